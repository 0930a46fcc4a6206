// The calculator's display on its own: how it fits, draws and describes a
// readout text. The drawing is checked in the pixels of real renderings with
// the installed faces.
#include "window/key_table.h"
#include "window/readout_label.h"

#include <QApplication>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace calc::test {
namespace {

const ControlDef& ReadoutControl()
{
    for (const auto& control : kControls) {
        if (control.kind == ControlKind::Readout)
            return control;
    }
    throw std::logic_error("no display in the key table");
}

// A display at its place and size on the calculator, with a text.
struct Display {
    QWidget parent;
    ReadoutLabel* readout = new ReadoutLabel(&parent);

    explicit Display(const QString& text)
    {
        readout->setGeometry(TwipsToPixels(ReadoutControl().rect));
        readout->setText(text);
    }
};

const QColor kYellow(255, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kBackground(0, 0, 255); // around the display: neither of its colours

// The display drawn at a device pixel ratio on a background, a few logical
// pixels in from the image's corner, and the device pixels it covers.
struct Rendering {
    QImage image;
    QRect window;
};

Rendering Render(ReadoutLabel& readout, qreal ratio)
{
    constexpr int kMargin = 4;
    const QSizeF logical = QSizeF(readout.size()) + QSizeF(2 * kMargin, 2 * kMargin);
    QImage image(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio), QImage::Format_RGB32);
    image.fill(kBackground);
    image.setDevicePixelRatio(ratio);
    readout.render(&image, QPoint(kMargin, kMargin));
    image.setDevicePixelRatio(1);
    // The widget's edges in device pixels, rounded to whole pixels.
    const auto device = [ratio](int pixels) { return qRound(pixels * ratio); };
    const QRect window(QPoint(device(kMargin), device(kMargin)),
                       QPoint(device(kMargin + readout.width()) - 1, device(kMargin + readout.height()) - 1));
    return {image, window};
}

// Mostly ink: an antialiased notch between two segments is not.
bool IsDark(QRgb pixel) { return qGray(pixel) < 64; }

// The bounding boxes of the connected dark shapes (8-neighbourhood) in an area.
std::vector<QRect> DarkShapes(const QImage& image, const QRect& area)
{
    std::vector<QRect> shapes;
    std::vector<bool> seen(static_cast<size_t>(image.width() * image.height()), false);
    const auto index = [&image](QPoint p) { return static_cast<size_t>(p.y() * image.width() + p.x()); };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (seen[index({x, y})] || !IsDark(image.pixel(x, y)))
                continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> stack{{x, y}};
            seen[index({x, y})] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(p.x() + dx, p.y() + dy);
                        if (area.contains(q) && !seen[index(q)] && IsDark(image.pixel(q))) {
                            seen[index(q)] = true;
                            stack.push_back(q);
                        }
                    }
                }
            }
            shapes.push_back(box);
        }
    }
    return shapes;
}

// A tooltip's text without its markup and line breaks.
QString TipText(const QString& tip)
{
    QString text = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    text.remove(QChar::LineSeparator).remove(QChar::ParagraphSeparator).remove(QLatin1Char('\n'));
    return text;
}

TEST(ReadoutLabel, TooLongTextShrinksThenShowsItsRightEnd)
{
    QWidget parent;
    auto* readout = new ReadoutLabel(&parent);
    readout->setGeometry(TwipsToPixels(ReadoutControl().rect));

    // The longest text a result can have fits whole, only smaller.
    readout->setText(QStringLiteral("-1,79769313486231E+308"));
    EXPECT_LT(readout->shownFont().pointSizeF(), ReadoutLabel::kPointSize);
    EXPECT_GE(readout->shownFont().pointSizeF(), ReadoutLabel::kFloorPointSize);
    EXPECT_EQ(readout->shownText(), readout->text());

    // Too long even at the floor: its right end, after a mark that is drawn
    // and not part of the shown text.
    const QString thousand = QString(999, QLatin1Char('7')) + QLatin1Char(',');
    readout->setText(thousand);
    EXPECT_EQ(readout->shownFont().pointSizeF(), ReadoutLabel::kFloorPointSize);
    EXPECT_LT(readout->shownText().size(), thousand.size());
    EXPECT_TRUE(thousand.endsWith(readout->shownText())) << readout->shownText().toStdString();
    EXPECT_EQ(TipText(readout->toolTip()), thousand);

    readout->setText(QStringLiteral("0,"));
    EXPECT_EQ(readout->shownFont().pointSizeF(), ReadoutLabel::kPointSize);
}

// Digits, sign and exponent in a seven-segment face (a plain zero, a minus of
// one bar); the comma and the plus, which it lacks, in an LCD face as well,
// never in a face that draws them as text or as boxes.
TEST(ReadoutLabel, EveryCharacterIsDrawnInAnLcdFace)
{
    Display display(QStringLiteral("0,"));
    const QStringList sevenSegment{QStringLiteral("LcdD"), QStringLiteral("DSEG7 Classic")};
    const QStringList lcd = sevenSegment + QStringList{QStringLiteral("DSEG14 Classic")};
    const QString text = QStringLiteral("-1234567890,5E+308");
    QTextLayout layout(text, display.readout->shownFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList wrong;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        const QString family = runs.size() == 1 ? runs.front().rawFont().familyName() : QStringLiteral("?");
        const bool figure = c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('E');
        if (!(figure ? sevenSegment : lcd).contains(family))
            wrong << QStringLiteral("'%1' in %2").arg(c, family);
        else if (runs.front().glyphIndexes().value(0) == 0)
            wrong << QStringLiteral("'%1' as the missing-glyph box of %2").arg(c, family);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
}

TEST(ReadoutLabel, LoneMinusIsOneBar)
{
    Display display(QStringLiteral("-"));
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const Rendering drawn = Render(*display.readout, ratio);
        const int clear = qCeil(ratio) + 1; // of the border, whatever it looks like
        EXPECT_EQ(DarkShapes(drawn.image, drawn.window.adjusted(clear, clear, -clear, -clear)).size(), 1u);
    }
}

// The mark of a shortened number is neither a character of the number
// (an ellipsis that the LCD face draws as a decimal point, say) nor a shape
// that reads as one: it is as tall as it is wide or taller, unlike a minus,
// stands across the middle of the figures, unlike a point or a comma, and is
// shorter than they are.
TEST(ReadoutLabel, MarkOfAShortenedNumberReadsAsNoFigureSeparatorOrSign)
{
    const QString nines = QString(30, QLatin1Char('9')) + QLatin1Char(',');
    Display display(nines);
    const QString shown = display.readout->shownText();
    ASSERT_LT(shown.size(), nines.size());
    EXPECT_TRUE(nines.endsWith(shown)) << shown.toStdString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.front().isDigit()) << shown.toStdString();

    const Rendering drawn = Render(*display.readout, 1.0);
    std::vector<QRect> shapes = DarkShapes(drawn.image, drawn.window.adjusted(1, 1, -1, -1));
    ASSERT_GE(shapes.size(), 2u);
    std::sort(shapes.begin(), shapes.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    QRect figures;
    for (auto it = shapes.begin() + 1; it != shapes.end(); ++it)
        figures |= *it;
    const QRect mark = shapes.front();
    const int middle = figures.center().y();
    EXPECT_GE(mark.height(), mark.width());
    EXPECT_LT(mark.height(), figures.height());
    EXPECT_LT(mark.top(), middle);
    EXPECT_GT(mark.bottom(), middle);
    EXPECT_LT(mark.right(), figures.left());
}

// One device pixel of border on each side at every scale from 1 to 3 in
// quarter steps: black on the outermost device pixels of the display, yellow
// right inside them, and nothing drawn outside.
TEST(ReadoutLabel, BorderIsOneDevicePixelAtEveryScale)
{
    Display display(QStringLiteral("0,"));
    for (int quarters = 4; quarters <= 12; ++quarters) {
        const qreal ratio = quarters / 4.0;
        SCOPED_TRACE(ratio);
        const Rendering drawn = Render(*display.readout, ratio);
        const QRect& w = drawn.window;
        const QRect inner = w.adjusted(1, 1, -1, -1);
        int wrong = 0;
        QString first;
        for (int y = 0; y < drawn.image.height(); ++y) {
            for (int x = 0; x < drawn.image.width(); ++x) {
                const QColor expected = !w.contains(x, y) ? kBackground
                                        : !inner.contains(x, y) ? kBlack
                                        : !inner.adjusted(1, 1, -1, -1).contains(x, y) ? kYellow
                                                                                       : QColor();
                if (expected.isValid() && drawn.image.pixelColor(x, y) != expected && wrong++ == 0)
                    first = QStringLiteral("(%1, %2) is %3, not %4")
                                .arg(x)
                                .arg(y)
                                .arg(drawn.image.pixelColor(x, y).name(), expected.name());
            }
        }
        EXPECT_EQ(wrong, 0) << "display at " << w.x() << "," << w.y() << " " << w.width() << "x" << w.height()
                            << " device pixels; first wrong pixel " << first.toStdString();
    }
}

// However long the number, its figures (and the mark of a shortened one)
// keep the display's margin on both sides: 3 logical pixels inside each
// edge, its border and padding, are left yellow.
TEST(ReadoutLabel, ALongNumberKeepsTheMarginOnBothSides)
{
    constexpr int kMargin = 3;
    // Every length a number comes in, from one that just fits to one shown
    // by its right end, and the longest result.
    std::vector<QString> texts{QStringLiteral("-1,79769313486231E+308"), QString(999, QLatin1Char('8')) + ','};
    for (int figures = 8; figures <= 40; ++figures)
        texts.push_back(QString(figures, QLatin1Char('8')) + ',');
    for (const QString& text : texts) {
        Display display(text);
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(text.left(24).toStdString() + " at " + std::to_string(ratio));
            const Rendering drawn = Render(*display.readout, ratio);
            const QRect inner = drawn.window.adjusted(1, 1, -1, -1);
            const int left = drawn.window.left() + qRound(kMargin * ratio);
            const int right = drawn.window.right() - qRound(kMargin * ratio);
            int inkLeft = inner.right(), inkRight = inner.left();
            for (const QRect& shape : DarkShapes(drawn.image, inner)) {
                inkLeft = std::min(inkLeft, shape.left());
                inkRight = std::max(inkRight, shape.right());
            }
            EXPECT_GE(inkLeft, left) << "ink from device pixel " << inkLeft;
            EXPECT_LE(inkRight, right) << "ink up to device pixel " << inkRight;
            EXPECT_GT(inkRight - inkLeft, (right - left) / 2) << "the number does not fill the display";
        }
    }
}

// A number too long for one line of tooltip comes in lines that fit on the
// screen, all of it; a short one is its own plain tooltip.
TEST(ReadoutLabel, TooltipOfALongNumberFitsOnTheScreen)
{
    QString longNumber;
    for (int i = 0; i < 20; ++i)
        longNumber += QStringLiteral("1234567890");
    longNumber += QLatin1Char(',');
    Display display(longNumber);
    EXPECT_EQ(TipText(display.readout->toolTip()), longNumber);

    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QToolTip::showText(screen->geometry().center(), display.readout->toolTip(), display.readout);
    const QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(screen->geometry().contains(tip->frameGeometry()))
        << "tooltip " << tip->frameGeometry().width() << " pixels wide on a screen of "
        << screen->geometry().width();
    QToolTip::hideText();

    display.readout->setText(QStringLiteral("-1,79769313486231E+308"));
    EXPECT_EQ(display.readout->toolTip(), display.readout->text());
}

} // namespace
} // namespace calc::test
