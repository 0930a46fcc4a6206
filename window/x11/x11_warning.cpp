// The warning box on X11: its place, centred frame and all over the
// calculator, and its keyboard.
#include "x11_window_system.h"

#include "window/x11/xcb_tools.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace calc {
using namespace x11;
namespace {

// The frame extents the window manager has set on the window, in logical
// pixels; nullopt when it has set none.
std::optional<QMargins> FrameExtents(const QWidget& window, xcb_window_t id, xcb_atom_t extents)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return std::nullopt;
    const std::vector<std::uint32_t> sides = Values(connection, id, extents, XCB_ATOM_CARDINAL);
    if (sides.size() != 4)
        return std::nullopt;
    const qreal ratio = window.devicePixelRatioF();
    const auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
    return QMargins(logical(sides[0]), logical(sides[2]), logical(sides[1]), logical(sides[3]));
}

// Watches the frame extents a window manager sets on one window. A child
// of that window's widget, so it goes with it.
class FrameWatch final : public XcbWatch {
public:
    FrameWatch(QWidget& window, xcb_atom_t extents, std::function<void(QMargins)> then)
        : XcbWatch(&window), window_(window), id_(IdOf(window)), extents_(extents), then_(std::move(then))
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

    QWidget& window_;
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
    KeyboardReturn(QWidget& box, QWidget& owner) : XcbWatch(&box), box_(box), owner_(&owner) {}

private:
    void Seen(const xcb_generic_event_t& event) override
    {
        if (owner_ == nullptr || !box_.isVisible() || (event.response_type & 0x7f) != XCB_FOCUS_IN)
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
        const auto boxId = static_cast<xcb_window_t>(box_.internalWinId());
        if (connection == nullptr || boxId == XCB_WINDOW_NONE || !HasFocus(connection, ownerId))
            return;
        const xcb_window_t root = Root(connection, boxId);
        if (root == XCB_WINDOW_NONE)
            return;
        // Unmapped by another program (xdotool) while Qt holds it shown, the
        // box would stay off the screen, the calculator waiting for it: it
        // is mapped again (a window manager that had let it go takes it on
        // anew, one that had minimised it shows it).
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, boxId), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED)
            xcb_map_window(connection, boxId);
        const auto [active] = Atoms<1>(connection, {"_NET_ACTIVE_WINDOW"});
        constexpr std::uint32_t kPager = 2; // the source: a pager, which a window manager obeys
        AskWindowManager(connection, root, boxId, active, {kPager, UserTime(connection, ownerId), ownerId});
    }

    QWidget& box_;
    QPointer<QWidget> owner_;
};

} // namespace

// Placed before it is first shown, the box asks the window manager for its
// place as the program's own choice, rather than leaving it to Qt's guess at
// the size of a frame that is not there yet: the window manager says how
// wide the frame will be when asked (_NET_REQUEST_FRAME_EXTENTS).
std::optional<QMargins> X11WindowSystem::ComingFrame(QWidget& box)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return std::nullopt;
    const xcb_window_t id = IdOf(box);
    const xcb_window_t root = Root(connection, id);
    const auto [request, supportedAtom, extents] =
        Atoms<3>(connection, {"_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED", "_NET_FRAME_EXTENTS"});
    const std::vector<std::uint32_t> supported = Values(connection, root, supportedAtom, XCB_ATOM_ATOM);
    if (root == XCB_WINDOW_NONE || std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;
    AskWindowManager(connection, root, id, request);
    // The answer is a property on the window; a window manager that says it
    // answers does so at once, so this waits a moment at the most (one that
    // answers later is heard by WhenFramed).
    std::optional<QMargins> frame;
    PollUntil(std::chrono::milliseconds(200), [&] {
        frame = FrameExtents(box, id, extents);
        return frame.has_value();
    });
    return frame;
}

// For a window manager that frames a window without saying beforehand how
// (kwin 5.27 never answers _NET_REQUEST_FRAME_EXTENTS) or says it late (a
// busy mutter): _NET_FRAME_EXTENTS, each time it is set.
void X11WindowSystem::WhenFramed(QWidget& box, std::function<void(QMargins)> then)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    const auto [extents] = Atoms<1>(connection, {"_NET_FRAME_EXTENTS"});
    new FrameWatch(box, extents, std::move(then));
}

// The window manager is asked to activate the box (raised, with the
// keyboard) as a pager asks it, with the time of the user's last action in
// the owner. Qt itself gives the focus to a window clicked even while a
// modal box blocks it, then asks for the box as an application, which a
// window manager may ignore (kwin does when it believes it has just focused
// the box itself). The request is sent only while the owner holds the
// focus, so it passes the keyboard between two windows of this program and
// takes it from no other.
void X11WindowSystem::KeepKeyboardWhileShown(QWidget& box, QWidget& owner)
{
    if (Connection() != nullptr)
        new KeyboardReturn(box, *owner.window());
}

} // namespace calc
