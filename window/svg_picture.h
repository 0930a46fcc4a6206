// A picture drawn from an SVG in the resources, rendered once for a given
// size and device pixel ratio and kept as a pixmap, so painting only blits.
// FacePicture is the picture of the whole calculator (it takes no clicks:
// they fall through to the window, which moves when the face is dragged).
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace calc {

class SvgPicture {
public:
    explicit SvgPicture(QString resource) : resource_(std::move(resource)) {}

    // The rendering at this logical size and pixel ratio; redrawn only when
    // either changes.
    const QPixmap& At(QSize size, qreal devicePixelRatio);

private:
    QString resource_;
    QPixmap pixmap_;
};

class FacePicture final : public QWidget {
public:
    explicit FacePicture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SvgPicture picture_;
};

} // namespace calc
