// picture-render: draws, at build time, a picture of the window exactly as
// the window draws it, into a PNG or a PPM:
//   picture-render picture.svg SIZE RATIO out.(png|ppm)
//   picture-render display RATIO out.ppm
//   picture-render keys picture.svg out.txt
// SIZE is a control's name in the key table (face: the face at the size of
// its control) or WIDTHxHEIGHT in pixels (32x32: an icon for the theme).
// "display" is the display at its place, showing the text the calculator
// opens with, drawn by the display's own class under the scale factor the
// window then has, so with the same fonts, hinting and rounding. "keys"
// lists where the picture draws each key of the key table (its element
// "keyrect-" followed by the key's face id): a line "view" with the view
// box, then one line per key, its id and rectangle (left, top, width,
// height, in the picture's units); the face answers from it where a key is,
// with no SVG to parse. RATIO is a
// pixel ratio in quarter steps from 1 to 4. A PPM holds no transparency: it
// is written only when every pixel of the picture that the window shows is
// opaque (the face reaches past the window's edges, where a fractional ratio
// leaves its last device pixels half covered); others go into PNGs.
#include "window/key_table.h"
#include "window/readout_label.h"
#include "window/svg_render.h"

#include <QApplication>
#include <QFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

int Usage()
{
    std::fputs("usage: picture-render picture.svg SIZE RATIO out.(png|ppm)\n"
               "       picture-render display RATIO out.ppm\n"
               "       picture-render keys picture.svg out.txt\n"
               "SIZE is a control of the key table or WIDTHxHEIGHT up to 4096, RATIO a pixel ratio\n"
               "in quarter steps from 1 to 4\n",
               stderr);
    return 2;
}

// The picture's place in the window, in logical pixels: a control's, or
// for a size in pixels, the whole picture.
QRect Place(std::string_view name)
{
    for (const auto& control : calc::kControls) {
        if (control.name == name)
            return calc::TwipsToPixels(control.rect);
    }
    if (const auto x = name.find('x'); x != std::string_view::npos)
        return {0, 0, std::atoi(name.data()), std::atoi(name.data() + x + 1)};
    return {};
}

// Opaque wherever the window shows the picture placed there.
bool OpaqueWhereShown(const QImage& image, QRect place)
{
    const qreal ratio = image.devicePixelRatio();
    const QSize window = calc::TwipsToPixels(calc::kWindowTwips).size() * ratio;
    const QPoint origin(qRound(place.x() * ratio), qRound(place.y() * ratio));
    const QRect shown = QRect(-origin, window) & image.rect();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = shown.left(); x <= shown.right(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

int WriteKeyPlaces(const char* svg, const char* out)
{
    const QSvgRenderer drawing(QString::fromLocal8Bit(svg));
    const QRectF view = drawing.viewBoxF();
    QFile file(QString::fromLocal8Bit(out));
    if (!drawing.isValid() || view.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "picture-render: cannot read %s or write %s\n", svg, out);
        return 1;
    }
    QTextStream list(&file);
    list.setRealNumberPrecision(17); // every double read back exactly
    const auto line = [&list](const QString& name, const QRectF& r) {
        list << name << ' ' << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << '\n';
    };
    line(QStringLiteral("view"), view);
    for (const auto& control : calc::kControls) {
        if (control.faceId.empty())
            continue;
        const QString faceId = QString::fromLatin1(control.faceId.data(), static_cast<qsizetype>(control.faceId.size()));
        const QString id = QStringLiteral("keyrect-") + faceId;
        if (!drawing.elementExists(id)) {
            std::fprintf(stderr, "picture-render: %s draws no %s\n", svg, qPrintable(id));
            return 1;
        }
        line(faceId, drawing.transformForElement(id).mapRect(drawing.boundsOnElement(id)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "keys")
        return WriteKeyPlaces(argv[2], argv[3]);
    const bool display = argc == 4 && std::string_view(argv[1]) == "display";
    if (argc != 5 && !display)
        return Usage();
    const QRect place = Place(display ? "Readout" : argv[2]);
    const QSize size = place.size();
    const qreal ratio = std::strtod(argv[display ? 2 : 3], nullptr);
    const QString out = QString::fromLocal8Bit(argv[display ? 3 : 4]);
    if ((!display && (size.isEmpty() || size.width() > 4096 || size.height() > 4096)) || !(ratio >= 1 && ratio <= 4) ||
        ratio * 4 != std::floor(ratio * 4))
        return Usage();
    // Drawing needs fonts, and so an application; no screen is needed. The
    // display is drawn as the window draws it at this scale.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (display)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(ratio));
    QApplication app(argc, argv);
    QImage image;
    if (display) {
        QWidget window;
        window.setFixedSize(calc::TwipsToPixels(calc::kWindowTwips).size());
        auto* readout = new calc::ReadoutLabel(&window);
        readout->setGeometry(place);
        readout->setText(calc::ReadoutLabel::OpeningText());
        image = readout->grab().toImage();
        if (image.devicePixelRatio() != ratio) {
            std::fprintf(stderr, "picture-render: the display came out at pixel ratio %g, not %g\n",
                         image.devicePixelRatio(), ratio);
            return 1;
        }
    } else {
        image = calc::RenderSvg(QString::fromLocal8Bit(argv[1]), size, ratio);
    }
    const bool ppm = out.endsWith(u".ppm");
    if (ppm && !OpaqueWhereShown(image, place)) {
        std::fprintf(stderr, "picture-render: %s shows transparent pixels, which a PPM cannot hold: draw it into a PNG\n",
                     argv[1]);
        return 1;
    }
    if (image.isNull() ||
        !(ppm ? image.convertToFormat(QImage::Format_RGB32).save(out, "PPM") : image.save(out, "PNG"))) {
        std::fprintf(stderr, "picture-render: cannot draw %s into %s\n", argv[1], qPrintable(out));
        return 1;
    }
    return 0;
}
