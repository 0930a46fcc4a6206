// ProgramEnd: how the calculator ends, whichever way it is asked to: OFF,
// a close of its window (from the window manager, a taskbar), or its window
// destroyed by another program. The event loop ends once the event at hand
// is done, and no key queued behind the end may run meanwhile. The window
// stays until then; main() then has the window system let it go
// (WindowSystem::End) before the program ends.
#pragma once

class QWidget;

namespace calc {

class ProgramEnd {
public:
    // Ends the program, once the window system reports the window destroyed
    // by another program (Qt goes on as if it were there). For a window
    // created and about to be shown; once is enough.
    void WatchForDestruction(QWidget& window);

    void Now();
    [[nodiscard]] bool Ended() const { return ended_; }

private:
    bool watching_ = false;
    bool ended_ = false;
};

} // namespace calc
