// MovesWindowsItself: a Wayland client cannot move its window; it asks the
// compositor to move it with the pointer (xdg_toplevel.move), which every
// compositor grants only while the button that started it is down.
//
// RaisesOnlyWhatIsShownAnew: a program may ask to have a window activated
// (xdg-activation), which a compositor is free to refuse, and sway does by
// default (it marks the window urgent and leaves it where it is, under the
// calculator that was just clicked). A window shown anew is what every
// compositor puts on top with the keyboard.
#include "wayland_window_system.h"

#include <cstdio>
#include <cstdlib>

namespace calc {

// Qt 6.4's Wayland client can deadlock tearing its connection down (the
// display's destructor waits for an event thread that waits for another),
// leaving the program running after OFF. There is nothing left to save or
// free that the system does not take back: the process ends here, with the
// event loop's status.
int WaylandWindowSystem::End(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace calc
