#include "hotspot.h"

#include <QPainter>

namespace calc {

Hotspot::Hotspot(QWidget* parent, const QString& pictureResource) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    if (!pictureResource.isEmpty())
        picture_.emplace(pictureResource);
}

void Hotspot::Prepare()
{
    if (picture_)
        picture_->Prepare(size(), devicePixelRatioF());
}

void Hotspot::paintEvent(QPaintEvent*)
{
    if (!picture_)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_->At(size(), devicePixelRatioF()));
}

} // namespace calc
