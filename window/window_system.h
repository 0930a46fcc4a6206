// What the calculator asks of the window system it runs on that Qt has no
// words for. Each window system that needs anything has its room, which
// says beside each answer which desktop it is for and what that desktop
// does: X11 (window/x11/) and Wayland (window/wayland/). The one to ask is
// chosen once, from the platform Qt started on; with none of these (Qt's
// offscreen platform, say) nothing is asked and nothing happens.
#pragma once

#include <QMargins>
#include <QPoint>

#include <functional>
#include <optional>

class QWidget;

namespace calc {

class WindowSystem {
public:
    // The window system this program runs on; chosen on the first call,
    // which comes after the QApplication is made.
    static WindowSystem& Current();

    WindowSystem() = default;
    virtual ~WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Any of the program's windows, created and not yet shown: runs `then`
    // once another program has destroyed it (xdotool, a task manager), for
    // as long as the window lives.
    virtual void WhenDestroyedFromOutside(QWidget& /*window*/, std::function<void()> /*then*/) {}

    // The calculator's window, created and not yet shown.

    // Keeps it out of taskbars and pagers.
    virtual void KeepOutOfTaskbarAndPager(QWidget& /*window*/) {}

    // The calculator's window, shown.

    // Where it really is on the screen, its top-left corner in logical
    // pixels: the window system may have held a move back that Qt has not
    // heard of yet. nullopt when there is no telling.
    [[nodiscard]] virtual std::optional<QPoint> PlaceOf(QWidget& /*window*/) { return std::nullopt; }
    // Whether only the window system can move a window, and only while the
    // button that started the move is down: the drag is then asked of it at
    // the press. Otherwise the window follows the pointer itself.
    [[nodiscard]] virtual bool MovesWindowsItself() const { return false; }

    // The warning box, created and not yet shown, over `owner`.

    // The frame that will be put round the box, in logical pixels; nullopt
    // when the window system does not say within a moment.
    [[nodiscard]] virtual std::optional<QMargins> ComingFrame(QWidget& /*box*/) { return std::nullopt; }
    // Runs `then` with the frame put round the box, each time it is put or
    // changed, for as long as the box lives.
    virtual void WhenFramed(QWidget& /*box*/, std::function<void(QMargins)> /*then*/) {}
    // While the box is shown, hands the keyboard back to it whenever the
    // owner takes it. The watch goes with the box.
    virtual void KeepKeyboardWhileShown(QWidget& /*box*/, QWidget& /*owner*/) {}
    // Whether a shown window comes back on top with the keyboard only when
    // it is shown anew (hidden and shown again), not when it asks.
    [[nodiscard]] virtual bool RaisesOnlyWhatIsShownAnew() const { return false; }

    // The end: called once the event loop is done, with its status, before
    // the QApplication goes. Has the window system let go of the program's
    // windows, and gives the status to end with; it may end the process
    // itself.
    virtual int End(int status) { return status; }
};

} // namespace calc
