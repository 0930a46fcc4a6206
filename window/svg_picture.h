// SvgPicture: a picture of the window drawn from an SVG in the resources,
// kept as a pixmap for its size and device pixel ratio, so painting only
// blits. At the ratios the build drew it (start_pictures.h) it is read as
// drawn; at others it is drawn here, once. The face (face_picture.h) and the
// OFF key (hotspot.h) hold one.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;

namespace calc {

class SvgPicture {
public:
    // The SVG, and the name under which the build draws the picture ahead.
    SvgPicture(QString resource, QString startName)
        : resource_(std::move(resource)), startName_(std::move(startName))
    {
    }

    // The picture at this logical size and pixel ratio; read or drawn again
    // only when either changes.
    const QPixmap& At(QSize size, qreal devicePixelRatio);

    // Until the picture is made, paints the one the build drew at this size
    // and ratio straight onto the painter's device, where that is an image
    // painted one device pixel to one of the picture's (a window's backing
    // store), through the painter's clip; the first frame then makes no
    // picture of its own in memory. False when it cannot (the picture is
    // made, the build drew none such, another device or transformation):
    // the caller then paints At().
    bool PaintStraight(QPainter& painter, QSize size, qreal devicePixelRatio);

private:
    QString resource_;
    QString startName_;
    QPixmap pixmap_;
};

} // namespace calc
