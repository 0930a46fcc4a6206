#include "svg_picture.h"

#include "window/start_pictures.h"
#include "window/svg_render.h"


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

} // namespace calc
