// Which window system the program runs on, from the environment a desktop
// gives it and the command line.
#include "window/platform_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace calc {
namespace {

// One way of starting the program: the whole environment it sees, the arguments after the
// program's name, and the platform string the choice should return (empty in every case below that
// is not GNOME on Wayland with a display, or where the user named a platform).
struct Case {
    const char* what;
    // A variable missing from this map reads as unset, which is not the same as one set to "", as
    // the "an empty DISPLAY" case shows.
    std::map<std::string, std::string> environment;
    std::vector<const char*> arguments;
    std::string_view platform;
};

// The baseline every case starts from; each case changes at most one variable of it or adds
// arguments, so a failing case points at that one difference.
const std::map<std::string, std::string> kGnomeWayland{
    {"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"},
    {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}};

// Takes the base by value, so kGnomeWayland stays as it is; a null value removes the variable,
// while "" keeps it set but empty.
std::map<std::string, std::string> With(std::map<std::string, std::string> base, const std::string& name,
                                        const char* value)
{
    if (value == nullptr)
        base.erase(name);
    else
        base[name] = value;
    return base;
}

TEST(PlatformChoice, XwaylandOnGnomeOnWaylandUnlessTheUserChose)
{
    const std::vector<Case> cases{
        {"GNOME on Wayland", kGnomeWayland, {}, "xcb;wayland"},
        {"Ubuntu's GNOME", With(kGnomeWayland, "XDG_CURRENT_DESKTOP", "ubuntu:GNOME"), {}, "xcb;wayland"},
        {"GNOME Classic, any case", With(kGnomeWayland, "XDG_CURRENT_DESKTOP", "gnome-classic:gnome"), {}, "xcb;wayland"},
        {"no session type, a Wayland display", With(kGnomeWayland, "XDG_SESSION_TYPE", nullptr), {}, "xcb;wayland"},
        {"the user's QT_QPA_PLATFORM", With(kGnomeWayland, "QT_QPA_PLATFORM", "wayland"), {}, ""},
        {"the user's -platform", kGnomeWayland, {"-platform", "wayland"}, ""},
        {"the user's --platform=", kGnomeWayland, {"--platform=wayland"}, ""},
        {"no Xwayland", With(kGnomeWayland, "DISPLAY", nullptr), {}, ""},
        {"an empty DISPLAY", With(kGnomeWayland, "DISPLAY", ""), {}, ""},
        {"GNOME on X11", With(kGnomeWayland, "XDG_SESSION_TYPE", "x11"), {}, ""},
        {"KDE on Wayland", With(kGnomeWayland, "XDG_CURRENT_DESKTOP", "KDE"), {}, ""},
        {"a name holding gnome", With(kGnomeWayland, "XDG_CURRENT_DESKTOP", "notgnome"), {}, ""},
        {"sway", With(kGnomeWayland, "XDG_CURRENT_DESKTOP", "sway"), {}, ""},
        {"no desktop named", With(kGnomeWayland, "XDG_CURRENT_DESKTOP", nullptr), {}, ""},
    };
    for (const Case& c : cases) {
        // The program's name goes first, so the case's arguments start at index 1, as on a real
        // command line.
        std::vector<const char*> argv{"calcolatrice"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // Plays the part of getenv over the case's map: the stored value, or nullptr for an unset
        // variable.
        const auto lookup = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(PlatformToRunOn(lookup, static_cast<int>(argv.size()), argv.data()), c.platform) << c.what;
    }
}

} // namespace
} // namespace calc
