// The window system the program runs on, chosen before Qt starts: where a
// desktop serves the calculator better through another one that it offers,
// and the user has chosen none.
#pragma once

#include <functional>
#include <string_view>

namespace calc {

// The Qt platform to run on, or empty to leave the choice to Qt, given the
// environment (a lookup: nullptr when a variable is not set) and the
// command line.
//
// GNOME on Wayland: mutter 43 places a Wayland program's dialog where it
// pleases (an ordinary window to it, with Qt 6.4, opened in the work area's
// corner), and lets no program place its windows, keep them out of the
// taskbar or keep part of one on the screen. Through the Xwayland that
// GNOME runs, the calculator is an X11 program, and the shell, as on its
// X11 session, lets it do all that: its warning opens centred over it as a
// modal dialog. Xwayland draws it at the desktop's scale, which GNOME tells
// X11 programs (Xft.dpi), so it stays sharp. Wayland stays the fallback
// should the X display not answer, and a user's own choice
// (QT_QPA_PLATFORM, -platform) stands.
[[nodiscard]] std::string_view PlatformToRunOn(const std::function<const char*(const char*)>& variable, int argc,
                                               const char* const* argv);

// Applies that choice to this process, before its QApplication is made.
void ChooseWindowSystem(int argc, const char* const* argv);

} // namespace calc
