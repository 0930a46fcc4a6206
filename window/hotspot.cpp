#include "hotspot.h"

#include <QPainter>

namespace calc {

Hotspot::Hotspot(QWidget* parent, const QString& pictureResource) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    if (!pictureResource.isEmpty())
        picture_.emplace(pictureResource);
}

std::optional<SvgPicture::Order> Hotspot::PictureOrder()
{
    if (!picture_)
        return std::nullopt;
    return SvgPicture::Order{&*picture_, size(), devicePixelRatioF()};
}

void Hotspot::paintEvent(QPaintEvent*)
{
    if (!picture_)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_->At(size(), devicePixelRatioF()));
}

} // namespace calc
