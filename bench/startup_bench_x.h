// The start-up benchmark's view of a window through the X server: the client
// window inside a window manager's frame, its contents read back and
// fingerprinted, and waiting for events with a deadline.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace startup {

using Clock = std::chrono::steady_clock;

int IgnoreXErrors(Display*, XErrorEvent*);

// The client window inside a window manager's frame (the one with
// WM_STATE), or the window itself.
Window ClientWindow(Display* dpy, Window w, int depth = 0);

// A window's contents as read back: when, their fingerprint, whether they
// are all of one colour, and the pixels (0xRRGGBB, row by row) when they
// were kept.
struct Picture {
    Clock::time_point taken; // when the server had copied them out
    std::uint64_t fingerprint = 0;
    bool uniform = true;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // As a binary PPM; false when it cannot be written.
    bool WritePpm(const std::string& path) const;
};

// The window's contents now. Their pixels are kept only when asked for and
// not all of one colour.
std::optional<Picture> ReadBack(Display* dpy, Window w, bool keepPixels);

// Waits for an X event at most until the deadline; false on time-out.
bool NextEvent(Display* dpy, XEvent& event, Clock::time_point deadline);

// Drops every event that has arrived.
void Drain(Display* dpy);

} // namespace startup
