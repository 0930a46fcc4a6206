// Calcolatrice: opens the calculator window and runs until OFF. The window's
// first frame needs no fonts (calculator.cpp), so nothing loads them here:
// Qt loads its font database, and fontconfig with it, once that frame is on
// the screen.
#include "window/accessibility.h"
#include "window/calculator.h"
#include "window/platform_choice.h"
#include "window/x11_hints.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    calc::ChooseWindowSystem(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("calcolatrice"));
    QApplication::setApplicationDisplayName(QStringLiteral("Calcolatrice"));
    QGuiApplication::setDesktopFileName(QStringLiteral("it.calcolatrice.Calcolatrice"));
    calc::InstallAccessibility(); // before the window, whose interfaces Qt keeps once made
    calc::Calculator calculator;
    calculator.show();
    const int status = QApplication::exec();
    calc::WithdrawFromWindowManager();
    // Qt 6.4's Wayland client can deadlock tearing its connection down (the
    // display's destructor waits for an event thread that waits for
    // another), leaving the program running after OFF. There is nothing left
    // to save or free that the system does not take back: on Wayland the
    // process ends here, with the event loop's status.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
