#include "svg_picture.h"

#include "window/svg_render.h"

#include <system_error>

namespace calc {

SvgPicture::~SvgPicture() = default;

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
                             job.promise.set_value(LoadOrRenderSvg(job.resource, job.size, job.devicePixelRatio));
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
        image = LoadOrRenderSvg(resource_, size, devicePixelRatio);
    pixmap_ = QPixmap::fromImage(std::move(image));
    return pixmap_;
}

} // namespace calc
