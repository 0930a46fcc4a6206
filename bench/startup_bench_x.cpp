#include "startup_bench_x.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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

// The window's pixels copied by the server into memory shared with it
// (MIT-SHM): the server copies them in a moment and answers with a few bytes,
// where a plain GetImage sends them all down the connection. The reading
// then holds the server up as little as it can, whatever the program under
// test is drawing meanwhile. One segment, kept while the size holds.
class SharedReader {
public:
    // At exit the connection may be closed already: the server lets go of
    // the segment when the connection ends.
    ~SharedReader()
    {
        attached_ = false;
        Release();
    }

    XImage* Read(Display* dpy, Window w, const XWindowAttributes& attributes)
    {
        if (image_ == nullptr || image_->width != attributes.width || image_->height != attributes.height ||
            dpy != dpy_) {
            Release();
            if (!Attach(dpy, attributes))
                return nullptr;
        }
        return XShmGetImage(dpy, w, image_, 0, 0, AllPlanes) ? image_ : nullptr;
    }

private:
    bool Attach(Display* dpy, const XWindowAttributes& attributes)
    {
        if (!XShmQueryExtension(dpy))
            return false;
        dpy_ = dpy;
        image_ = XShmCreateImage(dpy, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                                 &info_, static_cast<unsigned>(attributes.width),
                                 static_cast<unsigned>(attributes.height));
        if (image_ == nullptr)
            return false;
        info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
                             IPC_CREAT | 0600);
        if (info_.shmid < 0) {
            Release();
            return false;
        }
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        shmctl(info_.shmid, IPC_RMID, nullptr); // gone once both sides let go
        info_.readOnly = False;
        if (info_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(dpy, &info_)) {
            info_.shmaddr = nullptr;
            Release();
            return false;
        }
        XSync(dpy, False);
        attached_ = true;
        return true;
    }

    void Release()
    {
        if (attached_)
            XShmDetach(dpy_, &info_);
        if (info_.shmaddr != nullptr && info_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(info_.shmaddr);
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
        image_ = nullptr;
        info_ = {};
        attached_ = false;
    }

    Display* dpy_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
    bool attached_ = false;
};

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

std::optional<Picture> ReadBack(Display* dpy, Window w, bool keepPixels)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, w, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    static SharedReader shared;
    XImage* image = shared.Read(dpy, w, attributes);
    const auto destroy = [](XImage* read) { XDestroyImage(read); };
    std::unique_ptr<XImage, decltype(destroy)> owned(nullptr, destroy);
    if (image == nullptr) { // no shared memory with this server
        image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        owned.reset(image);
    }
    if (image == nullptr)
        return std::nullopt;
    Picture picture;
    picture.taken = Clock::now(); // the pixels are here; what follows is our own work
    picture.width = image->width;
    picture.height = image->height;
    // Our own work delays the reading of the next change and takes a
    // processor from the program measured, so it is kept short: one pass
    // over the pixels where they lie, hashed in four lanes (a single chain of
    // multiplications took a millisecond at a ratio of 3), and no copy of
    // them unless asked for (a fresh copy took as long again in page faults).
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    std::uint64_t lanes[4] = {1469598103934665603ULL ^ static_cast<std::uint64_t>(attributes.width) << 32 ^
                                  static_cast<std::uint64_t>(attributes.height),
                              1, 2, 3};
    const std::uint32_t first = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xffffffUL);
    std::uint32_t differs = 0;
    const bool fast = image->bits_per_pixel == 32;
    const std::size_t width = static_cast<std::size_t>(image->width);
    std::vector<std::uint32_t> row(width);
    const auto readRow = [&](int y) {
        if (fast) {
            std::memcpy(row.data(), image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, width * 4);
            for (std::uint32_t& pixel : row)
                pixel &= 0xffffffU;
        } else {
            for (std::size_t x = 0; x < width; ++x)
                row[x] = static_cast<std::uint32_t>(XGetPixel(image, static_cast<int>(x), y) & 0xffffffUL);
        }
    };
    for (int y = 0; y < image->height; ++y) {
        readRow(y);
        std::size_t x = 0;
        for (; x + 4 <= width; x += 4) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                differs |= row[x + lane] ^ first;
                lanes[lane] = (lanes[lane] ^ row[x + lane]) * kPrime;
            }
        }
        for (; x < width; ++x) {
            differs |= row[x] ^ first;
            lanes[0] = (lanes[0] ^ row[x]) * kPrime;
        }
    }
    picture.uniform = differs == 0;
    picture.fingerprint = ((lanes[0] * kPrime ^ lanes[1]) * kPrime ^ lanes[2]) * kPrime ^ lanes[3];
    if (keepPixels && !picture.uniform) {
        picture.pixels.reserve(width * static_cast<std::size_t>(image->height));
        for (int y = 0; y < image->height; ++y) {
            readRow(y);
            picture.pixels.insert(picture.pixels.end(), row.begin(), row.end());
        }
    }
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
