// Calcolatrice: opens the calculator window and runs until OFF. The window's
// first frame needs no fonts (first_frame_settle.h), so nothing loads them
// here: Qt loads its font database, and fontconfig with it, once that frame
// is on the screen.
#include "window/accessibility.h"
#include "window/calculator.h"
#include "window/platform_choice.h"
#include "window/window_system.h"

#include <QApplication>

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
    return calc::WindowSystem::Current().End(QApplication::exec());
}
