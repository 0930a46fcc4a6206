/*
 * Decides, before Qt starts, whether the process should run through X11 on a GNOME Wayland
 * session, and sets QT_QPA_PLATFORM when it should. PlatformToRunOn reads the environment only
 * through the lookup it is given, so tests can feed it any environment. ChooseWindowSystem feeds
 * it getenv, and it must run before the QApplication is made.
 */
#include "platform_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace calc {
namespace {

// Unset and empty count alike, so an empty QT_QPA_PLATFORM or DISPLAY is no choice.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// Whether a colon-separated list of desktop names (XDG_CURRENT_DESKTOP)
// names GNOME, in any case.
bool NamesGnome(std::string_view desktops)
{
    while (!desktops.empty()) {
        // find gives npos after the last name, so end is then the rest of the list: for
        // "ubuntu:GNOME", end is 6, then 5 on the second pass.
        const std::size_t end = std::min(desktops.find(':'), desktops.size());
        const std::string_view name = desktops.substr(0, end);
        // Only the lower-cased name is compared, so "GNOME" matches; "GNOME-Classic" does not, its
        // length differing.
        if (std::equal(name.begin(), name.end(), std::string_view("gnome").begin(), std::string_view("gnome").end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return true;
        // end + 1 skips the colon; the cap lets the last name, with no colon after it, empty the
        // list.
        desktops.remove_prefix(std::min(end + 1, desktops.size()));
    }
    return false;
}

} // namespace

std::string_view PlatformToRunOn(const std::function<const char*(const char*)>& variable, int argc,
                                 const char* const* argv)
{
    if (Set(variable("QT_QPA_PLATFORM")))
        return {};
    // Starts at 1, since argv[0] is the program itself.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform" || argument.starts_with("-platform=")
            || argument.starts_with("--platform="))
            return {};
    }
    const char* session = variable("XDG_SESSION_TYPE");
    // XDG_SESSION_TYPE decides when set; only without it does a WAYLAND_DISPLAY mean Wayland.
    const bool wayland = Set(session) ? std::string_view(session) == "wayland" : Set(variable("WAYLAND_DISPLAY"));
    const char* desktop = variable("XDG_CURRENT_DESKTOP");
    // Wayland stays the fallback, should the X display not answer.
    if (wayland && Set(desktop) && NamesGnome(desktop) && Set(variable("DISPLAY")))
        return "xcb;wayland";
    return {};
}

void ChooseWindowSystem(int argc, const char* const* argv)
{
    const std::string_view platform =
        PlatformToRunOn([](const char* name) { return std::getenv(name); }, argc, argv);
    if (!platform.empty())
        ::setenv("QT_QPA_PLATFORM", std::string(platform).c_str(), 1); // read by QGuiApplication
}

} // namespace calc
