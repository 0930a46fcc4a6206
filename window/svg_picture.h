// SvgPicture: a picture of the window drawn from an SVG in the resources,
// kept as a pixmap for its size and device pixel ratio, so painting only
// blits. At the ratios the build drew it (start_pictures.h) it is read as
// drawn; at others it is drawn here, once. The face (face_picture.h) and the
// OFF key (hotspot.h) hold one.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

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

private:
    QString resource_;
    QString startName_;
    QPixmap pixmap_;
};

} // namespace calc
