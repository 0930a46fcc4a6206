#include "svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

#include <system_error>

namespace calc {

SvgPicture::~SvgPicture()
{
    if (prepared_.valid())
        prepared_.wait();
}

// Drawn into an image, which any thread may paint on; the pixels are those a
// pixmap of the raster engine gets, as it is an image of the same format.
QImage SvgPicture::Render(const QString& resource, QSize size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resource);
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void SvgPicture::Prepare(QSize size, qreal devicePixelRatio)
{
    if (prepared_.valid() || size.isEmpty())
        return;
    try {
        prepared_ = std::async(std::launch::async, &SvgPicture::Render, resource_, size, devicePixelRatio);
    } catch (const std::system_error&) {
        // No thread to be had: At() renders it when it is needed.
    }
}

const QPixmap& SvgPicture::At(QSize size, qreal devicePixelRatio)
{
    if (pixmap_.deviceIndependentSize().toSize() == size && pixmap_.devicePixelRatio() == devicePixelRatio)
        return pixmap_;
    QImage image = prepared_.valid() ? prepared_.get() : QImage();
    if (image.deviceIndependentSize().toSize() != size || image.devicePixelRatio() != devicePixelRatio)
        image = Render(resource_, size, devicePixelRatio);
    pixmap_ = QPixmap::fromImage(std::move(image));
    return pixmap_;
}

FacePicture::FacePicture(QWidget* parent) : QWidget(parent), picture_(QStringLiteral(":/calcolatrice/face.svg"))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FacePicture::Prepare() { picture_.Prepare(size(), devicePixelRatioF()); }

void FacePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_.At(size(), devicePixelRatioF()));
}

} // namespace calc
