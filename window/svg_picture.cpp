#include "svg_picture.h"

#include "window/svg_render.h"

#include <atomic>
#include <system_error>

namespace calc {

// A picture to draw ahead, done by whichever thread comes to it first: the
// worker, or the window's own thread when it needs the picture before the
// worker has begun it (on a busy machine a new thread can wait some
// milliseconds for a processor; the window does not wait for it to start).
struct SvgPicture::Job {
    Job(QString svg, QSize logical, qreal pixelRatio) : resource(std::move(svg)), size(logical), ratio(pixelRatio) {}

    QImage Draw() const { return LoadOrRenderSvg(resource, size, ratio); }

    const QString resource;
    const QSize size;
    const qreal ratio;
    std::atomic<bool> taken{false};
    std::promise<QImage> drawn;
    std::future<QImage> picture = drawn.get_future();
};

SvgPicture::~SvgPicture() = default;

void SvgPicture::Prepare(const std::vector<Order>& orders)
{
    std::vector<std::shared_ptr<Job>> jobs;
    for (const Order& order : orders) {
        if (order.picture->prepared_ || order.size.isEmpty())
            continue;
        jobs.push_back(std::make_shared<Job>(order.picture->resource_, order.size, order.devicePixelRatio));
        order.picture->prepared_ = jobs.back();
    }
    if (jobs.empty())
        return;
    std::shared_ptr<std::thread> worker;
    try {
        worker.reset(new std::thread([jobs] {
                         for (const auto& job : jobs) {
                             if (!job->taken.exchange(true))
                                 job->drawn.set_value(job->Draw());
                         }
                     }),
                     [](std::thread* thread) {
                         thread->join();
                         delete thread;
                     });
    } catch (const std::system_error&) {
        return; // no thread to be had: At() draws each when it is needed
    }
    for (const Order& order : orders)
        order.picture->worker_ = worker;
}

const QPixmap& SvgPicture::At(QSize size, qreal devicePixelRatio)
{
    if (pixmap_.deviceIndependentSize().toSize() == size && pixmap_.devicePixelRatio() == devicePixelRatio)
        return pixmap_;
    QImage image;
    if (prepared_) {
        image = prepared_->taken.exchange(true) ? prepared_->picture.get() : prepared_->Draw();
        prepared_.reset();
    }
    if (image.deviceIndependentSize().toSize() != size || image.devicePixelRatio() != devicePixelRatio)
        image = LoadOrRenderSvg(resource_, size, devicePixelRatio);
    pixmap_ = QPixmap::fromImage(std::move(image));
    return pixmap_;
}

} // namespace calc
