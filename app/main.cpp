// Calcolatrice: opens the calculator window and runs until OFF.
#include "window/calculator_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("calcolatrice"));
    QApplication::setApplicationDisplayName(QStringLiteral("Calcolatrice"));
    QGuiApplication::setDesktopFileName(QStringLiteral("it.calcolatrice.Calcolatrice"));
    calc::Calculator calculator;
    calculator.show();
    return QApplication::exec();
}
