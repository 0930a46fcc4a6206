// The calculator's window on X11, and the program's end.
#include "x11_window_system.h"

#include "window/x11/xcb_tools.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace calc {
using namespace x11;
namespace {

// Watches for the destruction of one window. A child of that window's
// widget, so it goes with it.
class DestroyWatch final : public XcbWatch {
public:
    DestroyWatch(QWidget& window, std::function<void()> then)
        : XcbWatch(&window), id_(IdOf(window)), then_(std::move(then))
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

// Whether a window manager holds the window: it keeps WM_STATE on the
// windows it manages, Normal or Iconic, and takes it off or marks it
// Withdrawn once it lets one go.
bool HeldByWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState)
{
    constexpr std::uint32_t withdrawn = 0;
    const std::vector<std::uint32_t> state = Values(connection, window, wmState, wmState);
    return !state.empty() && state[0] != withdrawn;
}

// Keeps _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER in the
// window's _NET_WM_STATE. A window manager reads the state a window starts
// with when the window is mapped, and takes the property off a window it lets
// go: a window unmapped by another program (xdotool, a tray tool) and mapped
// again would come back in the taskbar. So, each time the property changes
// without them: while no window manager holds the window, they are written
// into it, for the next map; once one does, it is asked to add them (once
// from one unmapping of the window to the next, should it not know them).
class TaskbarHint final : public XcbWatch {
public:
    explicit TaskbarHint(QWidget& window) : XcbWatch(&window), id_(IdOf(window)) {}

    void Keep()
    {
        xcb_connection_t* connection = Connection();
        if (connection == nullptr)
            return;
        std::vector<xcb_atom_t> atoms = Values(connection, id_, atoms_[kState], XCB_ATOM_ATOM);
        bool missing = false;
        for (const xcb_atom_t atom : {atoms_[kSkipTaskbar], atoms_[kSkipPager]}) {
            if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) {
                atoms.push_back(atom);
                missing = true;
            }
        }
        // (The property changes with every change of focus: nothing more is
        // asked of the server while the hints are there.)
        if (!missing)
            return;
        if (!HeldByWindowManager(connection, id_, atoms_[kWmState])) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id_, atoms_[kState], XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(atoms.size()), atoms.data());
        } else if (!asked_) {
            const xcb_window_t root = Root(connection, id_);
            if (root == XCB_WINDOW_NONE)
                return;
            asked_ = true;
            constexpr std::uint32_t kAdd = 1;
            constexpr std::uint32_t kApplication = 1; // the source: the window's own program
            AskWindowManager(connection, root, id_, atoms_[kState],
                             {kAdd, atoms_[kSkipTaskbar], atoms_[kSkipPager], kApplication});
        }
        xcb_flush(connection);
    }

private:
    void Seen(const xcb_generic_event_t& event) override
    {
        const auto type = event.response_type & 0x7f;
        // Unmapped, the window may be let go and taken on anew, by the time
        // the program hears of it (a busy or stopped program).
        if (type == XCB_UNMAP_NOTIFY && reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == id_)
            asked_ = false;
        if (type != XCB_PROPERTY_NOTIFY)
            return;
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (change.window == id_ && (change.atom == atoms_[kState] || change.atom == atoms_[kWmState]))
            Keep();
    }

    enum { kState, kSkipTaskbar, kSkipPager, kWmState };
    xcb_window_t id_;
    std::array<xcb_atom_t, 4> atoms_ = Atoms<4>(
        Connection(), {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "WM_STATE"});
    bool asked_ = false;
};

} // namespace

// Set before the window is first mapped, and kept there by TaskbarHint.
void X11WindowSystem::KeepOutOfTaskbarAndPager(QWidget& window)
{
    if (Connection() != nullptr)
        (new TaskbarHint(window))->Keep();
}

// The X server reports a window destroyed by another program; Qt goes on
// as if it were there.
void X11WindowSystem::WhenDestroyedFromOutside(QWidget& window, std::function<void()> then)
{
    if (Connection() != nullptr)
        new DestroyWatch(window, std::move(then));
}

// As the X server has it: the window's corner translated to the root. The
// window manager may have held a move back that Qt has not heard of yet:
// mutter and kwin keep a window wholly on the screen, xfwm4 keeps 29 pixels
// of it.
std::optional<QPoint> X11WindowSystem::PlaceOf(QWidget& window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window.internalWinId() == 0)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    const xcb_window_t root = Root(connection, id);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    const Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    if (!reply)
        return std::nullopt;
    const qreal ratio = window.devicePixelRatioF();
    return QPoint(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
}

// The program's windows that a window manager holds are withdrawn, as a
// program does with windows it is done with, and the program waits until the
// window manager has let each one go (taken WM_STATE off it, or marked it
// withdrawn), or a second at the most; not at all for windows no window
// manager holds. Destroying a window the window manager is still taking news
// of can take the window manager down with it: mutter 43 ends on the X error
// when the window that Qt makes on the first click, to carry the time of the
// user's last action, is gone before it has looked at it.
int X11WindowSystem::End(int status)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return status;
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
    return status;
}

} // namespace calc
