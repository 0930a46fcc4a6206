// calcolatrice-keymap: prints every control of the calculator's window with
// its rectangle in logical pixels, one per line: object name, left, top,
// width, height, TAB-separated. Scripts that drive the real window with
// pointer events take their click points from it.
#include "window/key_table.h"

#include <cstdio>

int main()
{
    for (const auto& control : calc::kControls) {
        const QRect r = calc::TwipsToPixels(control.rect);
        std::printf("%s\t%d\t%d\t%d\t%d\n", qPrintable(calc::ObjectName(control)), r.left(), r.top(), r.width(),
                    r.height());
    }
    return 0;
}
