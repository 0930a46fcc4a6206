// icon-render: draws an SVG picture into a square PNG for the icon theme's
// fixed-size folders, so that those icons come from the program's own
// drawing:  icon-render picture.svg size out.png
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: icon-render picture.svg size out.png\n", stderr);
        return 2;
    }
    int size = 0;
    try {
        size = std::stoi(argv[2]);
    } catch (...) {
        size = 0;
    }
    if (size < 1 || size > 1024) {
        std::fputs("icon-render: the size is a number of pixels from 1 to 1024\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "icon-render: cannot read the SVG picture %s\n", argv[1]);
        return 1;
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "icon-render: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
