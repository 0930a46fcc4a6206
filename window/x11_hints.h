// What the calculator asks of an X11 window manager that Qt's widgets have
// no words for: to keep the window out of taskbars and pagers, the size of
// the frame it will put round a window not yet shown, and the keyboard for
// the warning when the calculator takes it; and what Qt does not tell: that
// the window was destroyed by another program. On any other window system
// (Wayland, offscreen) the compositor decides, and these do nothing.
#pragma once

#include <QMargins>
#include <QPoint>

#include <functional>

#include <optional>

class QWidget;

namespace calc {

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the
// window's _NET_WM_STATE, keeping whatever else it holds. Meant for a window
// that is created but not yet mapped, which is when a window manager reads
// the state it starts with; Qt keeps these when it maps the window.
void KeepOutOfTaskbarAndPager(QWidget* window);

// Where a shown window really is on the screen, its top-left corner in
// logical pixels, as the X server has it: a window manager may have held a
// move back that Qt has not heard of yet. nullopt off X11.
[[nodiscard]] std::optional<QPoint> PlaceOnTheServer(QWidget* window);

// The frame the window manager will put round this window, created but not
// yet mapped, in logical pixels, as it answers _NET_REQUEST_FRAME_EXTENTS;
// nullopt when it does not say within a moment.
[[nodiscard]] std::optional<QMargins> ComingFrameExtents(QWidget* window);

// Runs `then` with the frame the window manager has put round the window,
// in logical pixels, each time it sets it (_NET_FRAME_EXTENTS), for as long
// as the window lives. For a window manager that frames a window without
// saying beforehand how (kwin 5.27 never answers _NET_REQUEST_FRAME_EXTENTS)
// or says it late (a busy mutter).
void WhenFramed(QWidget* window, std::function<void(QMargins)> then);

// Runs `then` once the X server reports the window (created, shown or not)
// destroyed, as another program may do to any window (xkill, a task
// manager). Qt goes on as if it were there; the calculator ends instead.
// The watch lasts as long as the window.
void WhenDestroyedFromOutside(QWidget* window, std::function<void()> then);

// While `box` is shown, hands the keyboard back to it whenever `owner`, the
// window it blocks, takes the input focus: the window manager is asked to
// activate the box (raised, with the keyboard) as a pager asks it, with the
// time of the user's last action in `owner`. Qt itself gives the focus to a
// window clicked even while a modal box blocks it, then asks for the box as
// an application, which a window manager may ignore (kwin does when it
// believes it has just focused the box itself). The request is sent only
// while `owner` holds the focus, so it passes the keyboard between two
// windows of this program and takes it from no other. The watch goes with
// the box.
void KeepKeyboardWhileShown(QWidget* box, QWidget* owner);

// Withdraws the program's windows that a window manager holds, as a program
// does with windows it is done with, and returns once the window manager has
// let each one go (taken WM_STATE off it, or marked it withdrawn), or after a
// second at the most; at once for windows no window manager holds. Called
// before the program ends: destroying a window the window manager is still
// taking news of can take the window manager down with it (mutter 43 ends on
// the X error when the window that Qt makes on the first click, to carry the
// time of the user's last action, is gone before it has looked at it).
void WithdrawFromWindowManager();

} // namespace calc
