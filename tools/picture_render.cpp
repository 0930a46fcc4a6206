// picture-render: draws, at build time, pictures exactly as the window
// draws them, with the window's own code:
//
//   picture-render draw NAME RATIO OUT [SVG]
//       one picture of the window's first frame at a pixel ratio (from 1 to
//       4): the face or the OFF key (NAME face or off, drawn from SVG), or
//       the display (NAME display) showing the text the calculator opens
//       with, drawn by the display's own class under the scale factor the
//       window then has, so with the same fonts, hinting and rounding. OUT
//       ends in the format it is stored in (start_pictures.h): .rgb32, only
//       when every pixel of the picture that the window shows is opaque (the
//       face reaches past the window's edges, where a fractional ratio
//       leaves its last device pixels half covered), or .argb32pm.
//   picture-render list OUT PICTURE...
//       the list of the pictures drawn (window/start_pictures.h), each named
//       NAME@RATIO.FORMAT: a line per picture, its name, ratio, width and
//       height in device pixels, format and file name, and for the display
//       the text it shows.
//   picture-render icon SVG SIZE OUT.png
//       the SVG as a square icon of SIZE pixels, for the icon theme.
//   picture-render keys SVG OUT.txt
//       where the face draws each key of the key table (its element
//       "keyrect-" followed by the key's face id): a line "view" with the
//       view box, then one line per key, its id and rectangle (left, top,
//       width, height, in the picture's units); the face answers from it
//       where a key is, with no SVG to parse.
#include "engine/keypad_engine.h"
#include "platform/number_text.h"
#include "platform/warning_service.h"
#include "window/key_table.h"
#include "window/readout_label.h"
#include "window/start_pictures.h"
#include "window/svg_render.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSvgRenderer>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

int Usage()
{
    std::fputs("usage: picture-render draw face|off|display RATIO OUT.(rgb32|argb32pm) [SVG]\n"
               "       picture-render list OUT PICTURE...\n"
               "       picture-render icon SVG SIZE OUT.png\n"
               "       picture-render keys SVG OUT.txt\n"
               "RATIO is a pixel ratio from 1 to 4, SIZE a whole number of pixels up to 4096\n",
               stderr);
    return 2;
}

// The control of the key table that shows a picture of the first frame.
std::string_view ControlOf(std::string_view picture)
{
    if (picture == "face" || picture == "off")
        return picture;
    if (picture == "display")
        return "Readout";
    return {};
}

QRect Place(std::string_view control)
{
    for (const auto& def : calc::kControls) {
        if (def.name == control)
            return calc::TwipsToPixels(def.rect);
    }
    return {};
}

// What the calculator's display shows when it opens: the engine's own text
// once reset.
QString OpeningText()
{
    class Unheard final : public calc::WarningService {
        void ShowWarning(std::string_view, std::string_view) override {}
    } unheard;
    const calc::NumberText numbers;
    const calc::KeypadEngine engine(numbers, unheard);
    return QString::fromStdString(engine.ReadoutText());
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

// A picture of the first frame in the window's own pixel format
// (start_pictures.h), an icon as a PNG.
int Save(const QImage& image, QRect place, const QString& out)
{
    const QString format = QFileInfo(out).suffix();
    if (format == u"rgb32" && !OpaqueWhereShown(image, place)) {
        std::fprintf(stderr, "picture-render: %s would show transparent pixels, which rgb32 cannot hold: "
                             "store it as argb32pm\n", qPrintable(out));
        return 1;
    }
    bool written = false;
    if (format == u"png") {
        written = !image.isNull() && image.save(out, "PNG");
    } else {
        const QByteArray bytes = calc::start_pictures::Encode(image, format);
        QFile file(out);
        written = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    if (!written) {
        std::fprintf(stderr, "picture-render: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

int Draw(int argc, char** argv)
{
    const std::string_view name = argv[2];
    const QRect place = Place(ControlOf(name));
    const qreal ratio = std::strtod(argv[3], nullptr);
    const QString out = QString::fromLocal8Bit(argv[4]);
    const bool display = name == "display";
    if (place.isEmpty() || !(ratio >= 1 && ratio <= 4) || (display ? argc != 5 : argc != 6))
        return Usage();
    // Drawing needs fonts, and so an application; no screen is needed. The
    // display is drawn as the window draws it at this scale.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (display)
        qputenv("QT_SCALE_FACTOR", argv[3]);
    QApplication app(argc, argv);
    QImage image;
    if (display) {
        QWidget window;
        window.setFixedSize(calc::TwipsToPixels(calc::kWindowTwips).size());
        auto* readout = new calc::ReadoutLabel(&window);
        readout->setGeometry(place);
        readout->setText(OpeningText());
        // Drawn in its place in the window, where a fractional ratio puts
        // its edges between device pixels, and taken pixel for pixel.
        const QImage whole = window.grab().toImage();
        image = whole.copy(calc::ReadoutLabel::DevicePixels(QRectF(place), whole.devicePixelRatio()));
        image.setDevicePixelRatio(whole.devicePixelRatio());
        if (std::abs(image.devicePixelRatio() - ratio) > 1e-3) { // 1.1 may come out as 1.09999
            std::fprintf(stderr, "picture-render: the display came out at pixel ratio %g, not %g\n",
                         image.devicePixelRatio(), ratio);
            return 1;
        }
    } else {
        image = calc::RenderSvg(QString::fromLocal8Bit(argv[5]), place.size(), ratio);
    }
    return Save(image, place, out);
}

int List(int argc, char** argv)
{
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "picture-render: cannot write %s\n", argv[2]);
        return 1;
    }
    QTextStream list(&file);
    const QString opening = OpeningText();
    for (int i = 3; i < argc; ++i) {
        const QFileInfo picture(QString::fromLocal8Bit(argv[i]));
        // NAME@RATIO.FORMAT
        const QString base = picture.completeBaseName();
        const qsizetype at = base.indexOf(u'@');
        QFile stored(picture.filePath());
        const QSize pixels = stored.open(QIODevice::ReadOnly)
                                 ? calc::start_pictures::Decode(stored.readAll(), picture.suffix()).size()
                                 : QSize();
        if (at <= 0 || pixels.isEmpty()) {
            std::fprintf(stderr, "picture-render: %s is no picture named NAME@RATIO.FORMAT\n", argv[i]);
            return 1;
        }
        const QString name = base.left(at);
        list << name << ' ' << base.mid(at + 1) << ' ' << pixels.width() << ' ' << pixels.height() << ' '
             << picture.suffix() << ' ' << picture.fileName();
        if (name == u"display")
            list << ' ' << opening;
        list << '\n';
    }
    return 0;
}

int Icon(int argc, char** argv)
{
    const int size = std::atoi(argv[3]);
    if (size <= 0 || size > 4096)
        return Usage();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QImage image = calc::RenderSvg(QString::fromLocal8Bit(argv[2]), QSize(size, size), 1);
    return Save(image, QRect(0, 0, size, size), QString::fromLocal8Bit(argv[4]));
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
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "draw" && argc >= 5)
        return Draw(argc, argv);
    if (command == "list" && argc >= 3)
        return List(argc, argv);
    if (command == "icon" && argc == 5)
        return Icon(argc, argv);
    if (command == "keys" && argc == 4)
        return WriteKeyPlaces(argv[2], argv[3]);
    return Usage();
}
