// Which window system the program runs on: chosen once, from the platform
// Qt started on.
#include "window/window_system.h"

#include "window/wayland/wayland_window_system.h"
#include "window/x11/x11_window_system.h"

#include <QGuiApplication>

#include <memory>

namespace calc {
namespace {

std::unique_ptr<WindowSystem> ChooseForThisPlatform()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return std::make_unique<X11WindowSystem>();
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandWindowSystem>();
    return std::make_unique<WindowSystem>();
}

} // namespace

WindowSystem& WindowSystem::Current()
{
    static const std::unique_ptr<WindowSystem> current = ChooseForThisPlatform();
    return *current;
}

} // namespace calc
