// The calculator on Wayland, where the compositor alone places and moves
// windows, and what it needs there that Qt does not do by itself.
#pragma once

#include "window/window_system.h"

namespace calc {

class WaylandWindowSystem final : public WindowSystem {
public:
    [[nodiscard]] bool MovesWindowsItself() const override { return true; }
    [[nodiscard]] bool RaisesOnlyWhatIsShownAnew() const override { return true; }
    int End(int status) override;
};

} // namespace calc
