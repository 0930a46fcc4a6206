#include "startup_bench_x.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>

namespace startup {
namespace {

bool HasWmState(Display* dpy, Window w)
{
    static const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(dpy, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                        &after, &data) == Success &&
                     type != None;
    if (data != nullptr)
        XFree(data);
    return has;
}

} // namespace

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

Window ClientWindow(Display* dpy, Window w, int depth)
{
    if (HasWmState(dpy, w) || depth > 4)
        return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            const Window c = ClientWindow(dpy, children[i], depth + 1);
            if (c != children[i] || HasWmState(dpy, c))
                found = c;
        }
        if (children != nullptr)
            XFree(children);
    }
    return found != 0 ? found : w;
}

std::optional<Picture> ReadBack(Display* dpy, Window w)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, w, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    Picture picture;
    picture.width = image->width;
    picture.height = image->height;
    picture.pixels.reserve(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    std::uint64_t hash = 1469598103934665603ULL ^ static_cast<std::uint64_t>(attributes.width) << 32 ^
                         static_cast<std::uint64_t>(attributes.height);
    const unsigned long first = XGetPixel(image, 0, 0) & 0xffffffUL;
    const bool fast = image->bits_per_pixel == 32;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = 0;
            if (fast) {
                std::uint32_t p = 0;
                std::memcpy(&p, image->data + y * image->bytes_per_line + x * 4, 4);
                pixel = p & 0xffffffU;
            } else {
                pixel = XGetPixel(image, x, y) & 0xffffffUL;
            }
            if (pixel != first)
                picture.uniform = false;
            hash = (hash ^ pixel) * 1099511628211ULL;
            picture.pixels.push_back(static_cast<std::uint32_t>(pixel));
        }
    }
    picture.fingerprint = hash;
    XDestroyImage(image);
    return picture;
}

bool Picture::WritePpm(const std::string& path) const
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (const std::uint32_t pixel : pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0;
}

bool NextEvent(Display* dpy, XEvent& event, Clock::time_point deadline)
{
    while (XPending(dpy) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
    XNextEvent(dpy, &event);
    return true;
}

void Drain(Display* dpy)
{
    XSync(dpy, False);
    while (XPending(dpy) != 0) {
        XEvent event;
        XNextEvent(dpy, &event);
    }
}

} // namespace startup
