#include "svg_render.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace calc {

// Drawn into an image, which any thread may paint on; the pixels are those a
// pixmap of the raster engine gets, as it is an image of the same format.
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

QString PrerenderedName(const QString& svgResource, qreal devicePixelRatio)
{
    if (devicePixelRatio < 1 || devicePixelRatio != std::floor(devicePixelRatio) || !svgResource.endsWith(u".svg"))
        return {};
    return svgResource.chopped(4) + QStringLiteral("@%1.png").arg(static_cast<int>(devicePixelRatio));
}

QImage LoadOrRenderSvg(const QString& svgResource, QSize size, qreal devicePixelRatio)
{
    const QString ahead = PrerenderedName(svgResource, devicePixelRatio);
    if (!ahead.isEmpty() && QFile::exists(ahead)) {
        QImage image(ahead);
        if (image.size() == size * devicePixelRatio) {
            image.setDevicePixelRatio(devicePixelRatio);
            return image;
        }
    }
    return RenderSvg(svgResource, size, devicePixelRatio);
}

} // namespace calc
