/*
 * Wraps the XCB calls the X11 room makes on Qt's own connection. Connection asks Qt's native X11
 * interface and gives null on any other platform, which callers check first. Values and Root each
 * make one round trip and free their reply through Reply. AskWindowManager and PollUntil work as a
 * pair: a request goes to the root window, then the caller polls a property for the answer.
 * XcbWatch subclasses see every XCB event Qt reads, from their construction until their
 * destruction.
 */
#include "xcb_tools.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <thread>

namespace calc::x11 {

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// winId makes the native window if there is none yet, unlike internalWinId, which gives 0 then.
xcb_window_t IdOf(QWidget& window) { return static_cast<xcb_window_t>(window.winId()); }

std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    // An unset property, or one of another type or format, gives an empty vector rather than
    // values read the wrong way.
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so four bytes make one value; at most 1024 values are asked for.
    return {values, values + xcb_get_property_value_length(reply.get()) / sizeof(std::uint32_t)};
}

xcb_window_t Root(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

void AskWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                      const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // Sent to the root with these masks, the message reaches the window manager, which selects
    // substructure redirect there.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

bool PollUntil(std::chrono::milliseconds most, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (!done()) {
        // `done` is asked before the deadline is checked, so it is asked at least once, even with
        // a zero limit.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

XcbWatch::XcbWatch(QObject* parent) : QObject(parent) { QCoreApplication::instance()->installNativeEventFilter(this); }

XcbWatch::~XcbWatch() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool XcbWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type == "xcb_generic_event_t")
        Seen(*static_cast<const xcb_generic_event_t*>(message));
    // Returning false leaves the event to Qt, so a watch only looks and never takes an event away.
    return false;
}

} // namespace calc::x11
