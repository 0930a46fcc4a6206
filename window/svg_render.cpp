#include "svg_render.h"

#include <QPainter>
#include <QSvgRenderer>

namespace calc {

// Drawn into an image; the pixels are those a pixmap of the raster engine
// gets, as it is an image of the same format.
QImage RenderSvg(const QString& file, QSize size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(file);
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace calc
