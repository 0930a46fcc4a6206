// picture-render: draws one of the window's SVG pictures ahead, at the size
// of its control in the key table and a whole pixel ratio, exactly as the
// window would draw it:  picture-render picture.svg CONTROL ratio out.png
// (CONTROL: the control's name in the key table, such as Image1).
#include "window/key_table.h"
#include "window/svg_render.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: picture-render picture.svg CONTROL ratio out.png\n", stderr);
        return 2;
    }
    QSize size;
    for (const auto& control : calc::kControls) {
        if (control.name == std::string_view(argv[2]))
            size = calc::TwipsToPixels(control.rect).size();
    }
    const int ratio = std::atoi(argv[3]);
    if (size.isEmpty() || ratio < 1 || ratio > 4) {
        std::fputs("picture-render: CONTROL is a name in the key table, the ratio a whole number from 1 to 4\n", stderr);
        return 2;
    }
    // The lettering needs fonts, and so an application; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage image = calc::RenderSvg(QString::fromLocal8Bit(argv[1]), size, ratio);
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
        std::fprintf(stderr, "picture-render: cannot draw %s into %s\n", argv[1], argv[4]);
        return 1;
    }
    return 0;
}
