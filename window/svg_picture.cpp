#include "svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace calc {

const QPixmap& SvgPicture::At(QSize size, qreal devicePixelRatio)
{
    if (pixmap_.deviceIndependentSize().toSize() == size && pixmap_.devicePixelRatio() == devicePixelRatio)
        return pixmap_;
    QSvgRenderer renderer(resource_);
    pixmap_ = QPixmap(size * devicePixelRatio);
    pixmap_.setDevicePixelRatio(devicePixelRatio);
    pixmap_.fill(Qt::transparent);
    QPainter painter(&pixmap_);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap_;
}

FacePicture::FacePicture(QWidget* parent) : QWidget(parent), picture_(QStringLiteral(":/calcolatrice/face.svg"))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FacePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_.At(size(), devicePixelRatioF()));
}

} // namespace calc
