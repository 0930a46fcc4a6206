// picture-render: draws an SVG picture into a PNG at build time, exactly as
// the window draws its pictures:  picture-render picture.svg SIZE ratio out.png
// SIZE is a control's name in the key table (face: the face at the size of
// its control) or WIDTHxHEIGHT in pixels (32x32: an icon for the theme).
#include "window/key_table.h"
#include "window/svg_render.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: picture-render picture.svg SIZE ratio out.png\n", stderr);
        return 2;
    }
    const std::string_view sizeName(argv[2]);
    QSize size;
    for (const auto& control : calc::kControls) {
        if (control.name == sizeName)
            size = calc::TwipsToPixels(control.rect).size();
    }
    if (const auto x = sizeName.find('x'); size.isEmpty() && x != std::string_view::npos)
        size = QSize(std::atoi(argv[2]), std::atoi(argv[2] + x + 1));
    const int ratio = std::atoi(argv[3]);
    if (size.isEmpty() || size.width() > 4096 || size.height() > 4096 || ratio < 1 || ratio > 4) {
        std::fputs("picture-render: SIZE is a control of the key table or WIDTHxHEIGHT up to 4096, "
                   "the ratio a whole number from 1 to 4\n",
                   stderr);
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
