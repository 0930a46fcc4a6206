// Every key answers over the whole of its drawn rectangle and not beyond:
// pointer presses a few device pixels inside each edge of each key run that
// key, and presses as far outside run whatever lies there (a neighbour, or
// nothing). Run at the screen's scale, 1, 1.5, 2.5 and 3 (QT_SCALE_FACTOR), with
// pointer positions in device pixels as a window system gives them.
//
// Where the keys are is written out here, in twips, independently of the
// window's own key table, so that a key table gone wrong cannot agree with
// itself: a key moved by a few pixels, or two keys' rectangles swapped. A key
// of the window missing from this table fails TheTableHoldsEveryKeyOfTheWindow.
#include "support/engine_fixture.h"
#include "window/calculator.h"

#include <QAbstractButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace calc::test {
namespace {

struct DrawnKey {
    const char* name; // as assistive technology reads it
    double left, top, width, height; // twips
};

// Topmost first: where two overlap by a pixel, the first one answers.
const DrawnKey kKeys[] = {
    {"uguale", 2040, 3840, 615, 495},
    {"per", 2640, 2400, 615, 495},
    {"meno", 2640, 2880, 615, 495},
    {"più", 2640, 3360, 615, 975},
    {"diviso", 2640, 1920, 615, 495},
    {"virgola", 1440, 3960, 615, 375},
    {"memoria più", 2040, 1920, 615, 495},
    {"memoria meno", 1440, 1920, 615, 495},
    {"richiama memoria", 840, 1920, 615, 495},
    {"azzera memoria", 240, 1920, 615, 495},
    {"percento", 240, 2520, 615, 375},
    {"cancella numero", 240, 3960, 615, 375},
    {"cancella tutto", 240, 3480, 615, 375},
    {"nove", 2040, 2520, 615, 375},
    {"otto", 1440, 2520, 615, 375},
    {"sette", 840, 2520, 615, 375},
    {"sei", 2040, 3000, 615, 375},
    {"cinque", 1440, 3000, 615, 375},
    {"quattro", 840, 3000, 615, 375},
    {"tre", 2040, 3480, 615, 375},
    {"due", 1440, 3480, 615, 375},
    {"uno", 840, 3480, 615, 375},
    {"zero", 840, 3960, 615, 375},
};

constexpr double kTwipsPerLogicalPixel = 15.0;
// How far inside or outside an edge each press lands, in device pixels: more
// than the rounding of a rectangle to whole pixels, far less than a key.
// Qt finds the widget under the pointer at the pointer's place rounded to a
// whole logical pixel, half a logical pixel off at the most: beyond a ratio
// of 2 that is more than two device pixels, and the margin grows with it
// (next to a seam two keys share, the upper key answers a press that rounds
// onto the seam).
int MarginAt(double scale) { return std::max(3, static_cast<int>(std::ceil(scale / 2)) + 2); }

// The key drawn at a point given in twips, topmost first; none on bare face.
std::optional<std::string> KeyAt(double x, double y)
{
    for (const DrawnKey& key : kKeys) {
        if (x >= key.left && x < key.left + key.width && y >= key.top && y < key.top + key.height)
            return key.name;
    }
    return std::nullopt;
}

class HotspotEdges : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (auto* button : window.findChildren<QAbstractButton*>()) {
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [this, button] { clicked.push_back(button->accessibleName().toStdString()); });
        }
        scale = window.devicePixelRatio();
    }

    // A press and release at a point of the window in device pixels, through
    // the window system's own entry, as a pointer gives it; what it clicked.
    std::optional<std::string> ClickAtDevicePixel(int x, int y)
    {
        clicked.clear();
        const QPointF local(x / scale, y / scale);
        const QPointF global = local + window.windowHandle()->position();
        timestamp += 1000; // never a double click
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            qt_handleMouseEvent(window.windowHandle(), local, global, held, Qt::LeftButton, type, {}, timestamp);
        }
        if (clicked.empty())
            return std::nullopt;
        EXPECT_EQ(clicked.size(), 1u);
        return clicked.front();
    }

    RecordingWarnings warnings; // 6 / 0 = may come up on the way
    Calculator window{&warnings};
    std::vector<std::string> clicked;
    qreal scale = 1.0;
    int timestamp = 0;
};

TEST_F(HotspotEdges, EachKeyAnswersJustInsideItsEdgesAndNotJustOutside)
{
    SCOPED_TRACE("device pixel ratio " + std::to_string(scale));
    const double devicePerTwip = scale / kTwipsPerLogicalPixel;
    int presses = 0;
    for (const DrawnKey& key : kKeys) {
        // The key's edges in device pixels, and a point a margin inside and
        // outside the middle of each.
        const double left = key.left * devicePerTwip;
        const double top = key.top * devicePerTwip;
        const double right = (key.left + key.width) * devicePerTwip;
        const double bottom = (key.top + key.height) * devicePerTwip;
        const int midX = static_cast<int>(std::floor((left + right) / 2));
        const int midY = static_cast<int>(std::floor((top + bottom) / 2));
        struct Edge {
            const char* side;
            int insideX, insideY, outsideX, outsideY;
        };
        const int l = static_cast<int>(std::ceil(left)), t = static_cast<int>(std::ceil(top));
        const int r = static_cast<int>(std::ceil(right)) - 1, b = static_cast<int>(std::ceil(bottom)) - 1;
        const int m = MarginAt(scale);
        const Edge edges[] = {
            {"left", l + m, midY, l - 1 - m, midY},
            {"right", r - m, midY, r + 1 + m, midY},
            {"top", midX, t + m, midX, t - 1 - m},
            {"bottom", midX, b - m, midX, b + 1 + m},
        };
        for (const Edge& edge : edges) {
            for (const bool inside : {true, false}) {
                const int x = inside ? edge.insideX : edge.outsideX;
                const int y = inside ? edge.insideY : edge.outsideY;
                const auto expected = KeyAt(x / devicePerTwip, y / devicePerTwip);
                if (inside)
                    ASSERT_EQ(expected, key.name) << "the table itself: " << edge.side; // the point is the key's own
                else
                    ASSERT_NE(expected, key.name);
                EXPECT_EQ(ClickAtDevicePixel(x, y), expected)
                    << (inside ? "just inside " : "just outside ") << edge.side << " edge of '" << key.name
                    << "' at device pixel " << x << "," << y;
                ++presses;
            }
        }
    }
    EXPECT_EQ(presses, static_cast<int>(std::size(kKeys)) * 8);
}

// The table holds every key of the window (OFF aside): a key added to the
// window is tried here too, or this fails.
TEST_F(HotspotEdges, TheTableHoldsEveryKeyOfTheWindow)
{
    std::vector<std::string> inWindow;
    for (const auto* button : window.findChildren<QAbstractButton*>()) {
        if (button->objectName() != QLatin1String("off"))
            inWindow.push_back(button->accessibleName().toStdString());
    }
    std::vector<std::string> inTable;
    for (const DrawnKey& key : kKeys)
        inTable.emplace_back(key.name);
    std::sort(inWindow.begin(), inWindow.end());
    std::sort(inTable.begin(), inTable.end());
    EXPECT_EQ(inTable, inWindow) << "the keys of kKeys above, then those of the window";
}

} // namespace
} // namespace calc::test
