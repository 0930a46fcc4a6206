// The few X11 calls the X11 room makes, on Qt's own connection to the X
// server: replies freed on their own, atoms asked for together, a property's
// values, a window's root, a watch on the events Qt reads.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace calc::x11 {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// Qt's connection; null when Qt does not run on X11.
[[nodiscard]] xcb_connection_t* Connection();

// The window's X11 id, the window made if it is not yet.
[[nodiscard]] xcb_window_t IdOf(QWidget& window);

// The atoms of these names, asked for together: one round trip to the
// server, not one each.
template <std::size_t N>
std::array<xcb_atom_t, N> Atoms(xcb_connection_t* connection, const std::array<const char*, N>& names)
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms{};
    for (std::size_t i = 0; i < N; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

// A property of 32-bit values of the given type; empty when it is not set.
[[nodiscard]] std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window,
                                                xcb_atom_t property, xcb_atom_t type);

[[nodiscard]] xcb_window_t Root(xcb_connection_t* connection, xcb_window_t window);

// Sends a client message about `window` to the window manager, through the
// root window it lies on, the way programs ask a window manager for things.
void AskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                      const std::array<std::uint32_t, 5>& data = {});

// Asks `done` every 2 ms until it says yes (true) or `most` has passed
// (false): for an answer the X server holds for us to read, a property a
// window manager sets, which comes as no event Qt hands on.
bool PollUntil(std::chrono::milliseconds most, const std::function<bool()>& done);

// Watches the X events Qt reads, for as long as its parent lives; never
// takes one from Qt.
class XcbWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit XcbWatch(QObject* parent);
    ~XcbWatch() override;
    XcbWatch(const XcbWatch&) = delete;
    XcbWatch& operator=(const XcbWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) final;

protected:
    virtual void Seen(const xcb_generic_event_t& event) = 0;
};

} // namespace calc::x11
