#include "x11_hints.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace calc {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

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
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / sizeof(std::uint32_t)};
}

xcb_window_t Root(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Asks `done` every 2 ms until it says yes (true) or `most` has passed
// (false): for an answer the X server holds for us to read, a property a
// window manager sets, which comes as no event Qt hands on.
bool PollUntil(std::chrono::milliseconds most, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Watches the X events Qt reads, for as long as its parent lives; never
// takes one from Qt.
class XcbWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit XcbWatch(QObject* parent) : QObject(parent)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~XcbWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    XcbWatch(const XcbWatch&) = delete;
    XcbWatch& operator=(const XcbWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) final
    {
        if (type == "xcb_generic_event_t")
            Seen(*static_cast<const xcb_generic_event_t*>(message));
        return false;
    }

protected:
    virtual void Seen(const xcb_generic_event_t& event) = 0;
};

// Watches for the destruction of one window. A child of that window's
// widget, so it goes with it.
class DestroyWatch final : public XcbWatch {
public:
    DestroyWatch(QWidget* window, xcb_window_t id, std::function<void()> then)
        : XcbWatch(window), id_(id), then_(std::move(then))
    {
    }

private:
    void Seen(const xcb_generic_event_t& event) override
    {
        if ((event.response_type & 0x7f) == XCB_DESTROY_NOTIFY
            && reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == id_ && then_) {
            auto then = std::exchange(then_, nullptr);
            then();
        }
    }

    xcb_window_t id_;
    std::function<void()> then_;
};

// The frame extents the window manager has set on the window, in logical
// pixels; nullopt when it has set none.
std::optional<QMargins> FrameExtents(const QWidget* window, xcb_window_t id, xcb_atom_t extents)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return std::nullopt;
    const std::vector<std::uint32_t> sides = Values(connection, id, extents, XCB_ATOM_CARDINAL);
    if (sides.size() != 4)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    const auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
    return QMargins(logical(sides[0]), logical(sides[2]), logical(sides[1]), logical(sides[3]));
}

// Watches the frame extents a window manager sets on one window. A child
// of that window's widget, so it goes with it.
class FrameWatch final : public XcbWatch {
public:
    FrameWatch(QWidget* window, xcb_window_t id, xcb_atom_t extents, std::function<void(QMargins)> then)
        : XcbWatch(window), window_(window), id_(id), extents_(extents), then_(std::move(then))
    {
    }

private:
    void Seen(const xcb_generic_event_t& event) override
    {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return;
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (change.window != id_ || change.atom != extents_ || change.state != XCB_PROPERTY_NEW_VALUE)
            return;
        if (const auto frame = FrameExtents(window_, id_, extents_))
            then_(*frame);
    }

    QWidget* window_;
    xcb_window_t id_;
    xcb_atom_t extents_;
    std::function<void(QMargins)> then_;
};

// The time of the user's last action in the window, as Qt keeps it in
// _NET_WM_USER_TIME (on the window, or on the window it names for that in
// _NET_WM_USER_TIME_WINDOW); XCB_CURRENT_TIME when there is none.
xcb_timestamp_t UserTime(xcb_connection_t* connection, xcb_window_t window)
{
    const auto [userTime, userTimeWindow] =
        Atoms<2>(connection, {"_NET_WM_USER_TIME", "_NET_WM_USER_TIME_WINDOW"});
    const std::vector<std::uint32_t> named = Values(connection, window, userTimeWindow, XCB_ATOM_WINDOW);
    const std::vector<std::uint32_t> time =
        Values(connection, named.size() == 1 ? named[0] : window, userTime, XCB_ATOM_CARDINAL);
    return time.size() == 1 ? time[0] : xcb_timestamp_t{XCB_CURRENT_TIME};
}

// Whether the input focus is on the window or inside it.
bool HasFocus(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!reply)
        return false;
    xcb_window_t focus = reply->focus;
    while (focus != XCB_WINDOW_NONE && focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
        if (focus == window)
            return true;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, focus), nullptr));
        if (!tree || tree->parent == tree->root)
            return false;
        focus = tree->parent;
    }
    return false;
}

// Watches for the owner's taking the focus while the box is shown. A child
// of the box, so it goes with it.
class KeyboardReturn final : public XcbWatch {
public:
    KeyboardReturn(QWidget* box, QWidget* owner) : XcbWatch(box), box_(box), owner_(owner) {}

private:
    void Seen(const xcb_generic_event_t& event) override
    {
        if (owner_ == nullptr || !box_->isVisible() || (event.response_type & 0x7f) != XCB_FOCUS_IN)
            return;
        const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
        const auto ownerId = static_cast<xcb_window_t>(owner_->internalWinId());
        // The focus itself, not the pointer's passing over a focused root,
        // and not a window manager's keyboard grab starting or ending.
        const bool focused = focus.detail != XCB_NOTIFY_DETAIL_POINTER
            && focus.detail != XCB_NOTIFY_DETAIL_POINTER_ROOT && focus.detail != XCB_NOTIFY_DETAIL_NONE;
        const bool ordinary = focus.mode == XCB_NOTIFY_MODE_NORMAL || focus.mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
        if (ownerId != XCB_WINDOW_NONE && focus.event == ownerId && focused && ordinary)
            HandKeyboardToBox(ownerId);
    }

    void HandKeyboardToBox(xcb_window_t ownerId) const
    {
        xcb_connection_t* connection = Connection();
        const auto boxId = static_cast<xcb_window_t>(box_->internalWinId());
        if (connection == nullptr || boxId == XCB_WINDOW_NONE || !HasFocus(connection, ownerId))
            return;
        const xcb_window_t root = Root(connection, boxId);
        if (root == XCB_WINDOW_NONE)
            return;
        const auto [active] = Atoms<1>(connection, {"_NET_ACTIVE_WINDOW"});
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = boxId;
        request.type = active;
        request.data.data32[0] = 2; // the source: a pager, which a window manager obeys
        request.data.data32[1] = UserTime(connection, ownerId);
        request.data.data32[2] = ownerId; // the window active now
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(connection);
    }

    QWidget* box_;
    QPointer<QWidget> owner_;
};

// Whether a window manager holds the window: it keeps WM_STATE on the
// windows it manages, Normal or Iconic, and takes it off or marks it
// Withdrawn once it lets one go.
bool HeldByWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState)
{
    constexpr std::uint32_t withdrawn = 0;
    const std::vector<std::uint32_t> state = Values(connection, window, wmState, wmState);
    return !state.empty() && state[0] != withdrawn;
}

} // namespace

void WithdrawFromWindowManager()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    const auto [wmState] = Atoms<1>(connection, {"WM_STATE"});
    std::vector<xcb_window_t> held;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->internalWinId() == 0)
            continue;
        const auto id = static_cast<xcb_window_t>(window->internalWinId());
        if (HeldByWindowManager(connection, id, wmState)) {
            window->hide(); // unmapped, and the window manager told so
            held.push_back(id);
        }
    }
    xcb_flush(connection);
    // A window manager lets a withdrawn window go at once; one that does not
    // answer within a second is not waited for any longer.
    PollUntil(std::chrono::seconds(1), [&] {
        std::erase_if(held, [&](xcb_window_t id) { return !HeldByWindowManager(connection, id, wmState); });
        return held.empty();
    });
}

void WhenDestroyedFromOutside(QWidget* window, std::function<void()> then)
{
    if (Connection() == nullptr)
        return;
    new DestroyWatch(window, static_cast<xcb_window_t>(window->winId()), std::move(then));
}

void KeepKeyboardWhileShown(QWidget* box, QWidget* owner)
{
    if (Connection() == nullptr || owner == nullptr)
        return;
    new KeyboardReturn(box, owner->window());
}

void KeepOutOfTaskbarAndPager(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto [state, skipTaskbar, skipPager] = Atoms<3>(
        connection, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    std::vector<xcb_atom_t> atoms = Values(connection, id, state, XCB_ATOM_ATOM);
    for (const xcb_atom_t atom : {skipTaskbar, skipPager}) {
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
}

std::optional<QPoint> PlaceOnTheServer(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window == nullptr || window->internalWinId() == 0)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    const xcb_window_t root = Root(connection, id);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    const Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    if (!reply)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
}

std::optional<QMargins> ComingFrameExtents(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = Root(connection, id);
    const auto [request, supportedAtom, extents] =
        Atoms<3>(connection, {"_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED", "_NET_FRAME_EXTENTS"});
    const std::vector<std::uint32_t> supported = Values(connection, root, supportedAtom, XCB_ATOM_ATOM);
    if (root == XCB_WINDOW_NONE || std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The answer is a property on the window; a window manager that says it
    // answers does so at once, so this waits a moment at the most (one that
    // answers later is heard by WhenFramed).
    std::optional<QMargins> frame;
    PollUntil(std::chrono::milliseconds(200), [&] {
        frame = FrameExtents(window, id, extents);
        return frame.has_value();
    });
    return frame;
}

void WhenFramed(QWidget* window, std::function<void(QMargins)> then)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    const auto [extents] = Atoms<1>(connection, {"_NET_FRAME_EXTENTS"});
    new FrameWatch(window, static_cast<xcb_window_t>(window->winId()), extents, std::move(then));
}

} // namespace calc
