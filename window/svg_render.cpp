#include "svg_render.h"

#include <QFile>
#include <QImageReader>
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

QString PrerenderedName(const QString& resource, qreal devicePixelRatio)
{
    const qreal quarters = devicePixelRatio * 4;
    if (devicePixelRatio < 1 || quarters != std::floor(quarters))
        return {};
    const QString base = (resource.endsWith(u".svg") ? resource.chopped(4) : resource) + QLatin1Char('@') +
                         QString::number(devicePixelRatio);
    for (const QString& name : {base + QStringLiteral(".ppm"), base + QStringLiteral(".png")}) {
        if (QFile::exists(name))
            return name;
    }
    return {};
}

QImage LoadPrerendered(const QString& resource, QSize size, qreal devicePixelRatio)
{
    const QString name = PrerenderedName(resource, devicePixelRatio);
    if (name.isEmpty())
        return {};
    // Its format named, and no other tried: no plugin is asked.
    QImageReader reader(name, name.right(3).toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.size() != size * devicePixelRatio)
        return {};
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QImage LoadOrRenderSvg(const QString& svgResource, QSize size, qreal devicePixelRatio)
{
    QImage ahead = LoadPrerendered(svgResource, size, devicePixelRatio);
    return ahead.isNull() ? RenderSvg(svgResource, size, devicePixelRatio) : ahead;
}

} // namespace calc
