// The calculator on X11: what it asks of the X server and the window
// manager that Qt's widgets have no words for, and what Qt does not tell it.
// x11_window.cpp has the calculator's window and the program's end,
// x11_warning.cpp the warning box's place and keyboard; window_system.h
// says what each call is for.
#pragma once

#include "window/window_system.h"

namespace calc {

class X11WindowSystem final : public WindowSystem {
public:
    void KeepOutOfTaskbarAndPager(QWidget& window) override;
    void WhenDestroyedFromOutside(QWidget& window, std::function<void()> then) override;
    [[nodiscard]] std::optional<QPoint> PlaceOf(QWidget& window) override;

    [[nodiscard]] std::optional<QMargins> ComingFrame(QWidget& box) override;
    void WhenFramed(QWidget& box, std::function<void(QMargins)> then) override;
    void KeepKeyboardWhileShown(QWidget& box, QWidget& owner) override;

    int End(int status) override;
};

} // namespace calc
