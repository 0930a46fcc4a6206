// SvgPicture: a picture drawn from an SVG in the resources, rendered once for
// a given size and device pixel ratio and kept as a pixmap, so painting only
// blits. At the sizes of their controls and the common pixel ratios the
// build has already drawn them (svg_render.h), and only that one picture is
// read. The work can be started ahead on a worker thread (Prepare), so that
// it overlaps the rest of the window's start-up instead of delaying its first
// frame; pictures prepared together are done one after the other on one
// thread, and one that the window needs before the worker has begun it, the
// window draws itself. The face (face_picture.h) and the OFF key (hotspot.h)
// hold one.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace calc {

class SvgPicture {
public:
    explicit SvgPicture(QString resource) : resource_(std::move(resource)) {}
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;
    ~SvgPicture();

    // A picture to render ahead, at this logical size and pixel ratio.
    struct Order {
        SvgPicture* picture;
        QSize size;
        qreal devicePixelRatio;
    };

    // Starts rendering these pictures, in this order, on one worker thread;
    // At() takes a picture's rendering when it asks for the same size and
    // ratio (or renders it itself if the worker has not begun it).
    static void Prepare(const std::vector<Order>& orders);

    // The rendering at this logical size and pixel ratio; redrawn only when
    // either changes.
    const QPixmap& At(QSize size, qreal devicePixelRatio);

private:
    struct Job;

    QString resource_;
    QPixmap pixmap_;
    std::shared_ptr<Job> prepared_;
    // The thread rendering ahead, shared by the pictures it renders; the
    // last of them to go joins it (long after it has ended: the window's
    // paint never waits for a thread to end).
    std::shared_ptr<std::thread> worker_;
};

} // namespace calc
