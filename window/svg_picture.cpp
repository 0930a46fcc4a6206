#include "svg_picture.h"

#include "window/start_pictures.h"
#include "window/svg_render.h"

#include <QPaintEngine>
#include <QPainter>

namespace calc {

const QPixmap& SvgPicture::At(QSize size, qreal devicePixelRatio)
{
    if (!pixmap_.isNull() && pixmap_.deviceIndependentSize().toSize() == size &&
        pixmap_.devicePixelRatio() == devicePixelRatio)
        return pixmap_;
    // A pixel more or less at the edge is of no account for a picture of
    // its own (the face reaches past the window's edges).
    QImage image = start_pictures::Read(startName_, devicePixelRatio, size * devicePixelRatio, 1);
    if (image.isNull())
        image = RenderSvg(resource_, size, devicePixelRatio);
    pixmap_ = QPixmap::fromImage(std::move(image));
    return pixmap_;
}

bool SvgPicture::PaintStraight(QPainter& painter, QSize size, qreal devicePixelRatio)
{
    if (!pixmap_.isNull() || painter.hasClipping())
        return false;
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    const QTransform toDevice = painter.deviceTransform();
    if (device == nullptr || device->devType() != QInternal::Image || toDevice.type() > QTransform::TxScale ||
        !qFuzzyCompare(toDevice.m11(), devicePixelRatio) || !qFuzzyCompare(toDevice.m22(), devicePixelRatio))
        return false;
    auto& image = *static_cast<QImage*>(device);
    // The painter's own clip on the device: what this paint may change.
    const QRegion clip = engine->systemClip().isEmpty() ? QRegion(image.rect()) : engine->systemClip();
    // Placed as At()'s picture is, at the device pixel the widget's corner
    // rounds to.
    return start_pictures::DrawOnto(image, toDevice.map(QPoint(0, 0)), clip, startName_, devicePixelRatio,
                                    size * devicePixelRatio, 1);
}

} // namespace calc
