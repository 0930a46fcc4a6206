// How the calculator looks to assistive technology beyond what Qt gives by
// default: the window reads as a window (named by its caption), the display
// as static text whose name is the number shown. The hotspots need nothing
// here: as buttons they are push buttons with their Italian names.
#pragma once

namespace calc {

// Installs the interfaces above; safe to call more than once.
void InstallAccessibility();

} // namespace calc
