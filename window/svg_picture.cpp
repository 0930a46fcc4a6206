#include "svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

#include <system_error>

namespace calc {

SvgPicture::~SvgPicture() = default;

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

void SvgPicture::Prepare(const std::vector<Order>& orders)
{
    struct Job {
        std::promise<QImage> promise;
        QString resource;
        QSize size;
        qreal devicePixelRatio;
    };
    std::vector<Job> jobs;
    std::vector<std::pair<SvgPicture*, std::future<QImage>>> futures;
    for (const Order& order : orders) {
        if (order.picture->prepared_.valid() || order.size.isEmpty())
            continue;
        Job& job = jobs.emplace_back(Job{{}, order.picture->resource_, order.size, order.devicePixelRatio});
        futures.emplace_back(order.picture, job.promise.get_future());
    }
    if (jobs.empty())
        return;
    std::shared_ptr<std::thread> worker;
    try {
        worker.reset(new std::thread([jobs = std::move(jobs)]() mutable {
                         for (Job& job : jobs)
                             job.promise.set_value(Render(job.resource, job.size, job.devicePixelRatio));
                     }),
                     [](std::thread* thread) {
                         thread->join();
                         delete thread;
                     });
    } catch (const std::system_error&) {
        return; // no thread to be had: At() renders each when it is needed
    }
    for (auto& [picture, future] : futures) {
        picture->prepared_ = std::move(future);
        picture->worker_ = worker;
    }
}

const QPixmap& SvgPicture::At(QSize size, qreal devicePixelRatio)
{
    if (pixmap_.deviceIndependentSize().toSize() == size && pixmap_.devicePixelRatio() == devicePixelRatio)
        return pixmap_;
    QImage image = prepared_.valid() ? prepared_.get() : QImage();
    worker_.reset();
    if (image.deviceIndependentSize().toSize() != size || image.devicePixelRatio() != devicePixelRatio)
        image = Render(resource_, size, devicePixelRatio);
    pixmap_ = QPixmap::fromImage(std::move(image));
    return pixmap_;
}

FacePicture::FacePicture(QWidget* parent) : QWidget(parent), picture_(QStringLiteral(":/calcolatrice/face.svg"))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SvgPicture::Order FacePicture::PictureOrder() { return {&picture_, size(), devicePixelRatioF()}; }

void FacePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_.At(size(), devicePixelRatioF()));
}

} // namespace calc
