// How the calculator looks to assistive technology beyond what Qt gives by
// default: the window reads as a window (named by its caption), the display
// as static text whose name is the number shown. The hotspots need nothing
// here: as buttons they are push buttons with their Italian names.
//
// This sits above the window: it knows the Calculator and the display, and
// neither knows it. main() installs it before it makes the window, and so
// does the widget tests' main.
#pragma once

namespace calc {

// Installs the interfaces above for every window made from then on; safe to
// call more than once.
void InstallAccessibility();

} // namespace calc
