// A picture drawn from an SVG in the resources, rendered once for a given
// size and device pixel ratio and kept as a pixmap, so painting only blits.
// At the sizes of their controls and pixel ratios 1 and 2 the build has
// already drawn them (svg_render.h), and only their PNGs are read. The work
// can be started ahead on a worker thread (Prepare), so that it overlaps the
// rest of the window's start-up instead of delaying its first frame;
// pictures prepared together are done one after the other on one thread.
// FacePicture is the picture of the whole calculator (it takes no clicks:
// they fall through to the window, which moves when the face is dragged).
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QSvgRenderer;

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace calc {

class SvgPicture {
public:
    explicit SvgPicture(QString resource) : resource_(std::move(resource)) {}
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;
    ~SvgPicture();

    // A picture to render ahead, at this logical size and pixel ratio.
    struct Order {
        SvgPicture* picture;
        QSize size;
        qreal devicePixelRatio;
    };

    // Starts rendering these pictures, in this order, on one worker thread;
    // At() takes a picture's rendering when it asks for the same size and
    // ratio.
    static void Prepare(const std::vector<Order>& orders);

    // The rendering at this logical size and pixel ratio; redrawn only when
    // either changes.
    const QPixmap& At(QSize size, qreal devicePixelRatio);

private:
    QString resource_;
    QPixmap pixmap_;
    std::future<QImage> prepared_;
    // The thread rendering ahead, shared by the pictures it renders; the
    // last of them to go joins it.
    std::shared_ptr<std::thread> worker_;
};

class FacePicture final : public QWidget {
public:
    explicit FacePicture(QWidget* parent);
    ~FacePicture() override;

    // The face to render ahead of the first paint, at the current size.
    [[nodiscard]] SvgPicture::Order PictureOrder();

    // The face as drawn at the widget's size and pixel ratio.
    [[nodiscard]] const QPixmap& Picture();

    // Where the face draws the key with this id ("7", "plus", "MC"), in the
    // widget's coordinates; empty when it draws no such key. The drawing is
    // read the first time a key is asked for, not at start-up.
    [[nodiscard]] QRectF KeyBounds(const QString& faceId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SvgPicture picture_;
    std::unique_ptr<QSvgRenderer> drawing_;
};

} // namespace calc
