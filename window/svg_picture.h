// A picture drawn from an SVG in the resources, rendered once for a given
// size and device pixel ratio and kept as a pixmap, so painting only blits.
// The rendering can be started ahead on a worker thread (Prepare), so that
// parsing and drawing the SVG overlap the rest of the window's start-up
// instead of delaying its first frame.
// FacePicture is the picture of the whole calculator (it takes no clicks:
// they fall through to the window, which moves when the face is dragged).
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <future>

namespace calc {

class SvgPicture {
public:
    explicit SvgPicture(QString resource) : resource_(std::move(resource)) {}
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;
    ~SvgPicture();

    // Starts rendering at this logical size and pixel ratio on a worker
    // thread; At() takes that rendering when it asks for the same.
    void Prepare(QSize size, qreal devicePixelRatio);

    // The rendering at this logical size and pixel ratio; redrawn only when
    // either changes.
    const QPixmap& At(QSize size, qreal devicePixelRatio);

private:
    static QImage Render(const QString& resource, QSize size, qreal devicePixelRatio);

    QString resource_;
    QPixmap pixmap_;
    std::future<QImage> prepared_;
};

class FacePicture final : public QWidget {
public:
    explicit FacePicture(QWidget* parent);

    // Starts rendering the face for the current size ahead of the first paint.
    void Prepare();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SvgPicture picture_;
};

} // namespace calc
