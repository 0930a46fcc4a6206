// Calcolatrice: opens the calculator window and runs until OFF.
#include "window/calculator.h"

#include <QApplication>

#include <dlfcn.h>
#include <system_error>
#include <thread>

namespace {

// Loading the font configuration (fontconfig's FcInit: parsing its XML files
// and caches) is the largest single step before the first frame, and Qt does
// it only when the display's font is first measured. Started on a thread of
// its own right away, it overlaps the start of the application instead, and
// is waited for before the window (and so Qt's font database) is built: Qt
// then finds the configuration loaded rather than loading a second one.
// Fontconfig is in the process as a library of Qt's; found by name, so the
// program needs no link of its own to it.
std::thread LoadFontConfigurationAhead()
{
    using Init = int (*)();
    auto* init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init == nullptr)
        return {};
    try {
        return std::thread(init);
    } catch (const std::system_error&) {
        return {};
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::thread fontConfiguration = LoadFontConfigurationAhead();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("calcolatrice"));
    QApplication::setApplicationDisplayName(QStringLiteral("Calcolatrice"));
    QGuiApplication::setDesktopFileName(QStringLiteral("it.calcolatrice.Calcolatrice"));
    if (fontConfiguration.joinable())
        fontConfiguration.join();
    calc::Calculator calculator;
    calculator.show();
    return QApplication::exec();
}
