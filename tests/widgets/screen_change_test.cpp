// The calculator carried to a screen of another pixel ratio: it redraws
// there at that screen's ratio, as sharp as one opened there, and keeps
// working; a drag of its face carries it there. Runs on two offscreen
// screens (two_screens.json, ratios 1 and 2); with one screen only, it is
// skipped.
#include "support/engine_fixture.h"
#include "tests/widgets/eventually.h"
#include "window/calculator.h"
#include "window/key_table.h"
#include "window/readout_label.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace calc::test {
namespace {

QScreen* ScreenOfRatio(qreal ratio)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == ratio)
            return screen;
    }
    return nullptr;
}

void PutOn(Calculator& window, const QScreen& screen)
{
    window.move(screen.geometry().topLeft() + QPoint(40, 30));
    ASSERT_TRUE(Eventually([&] { return window.screen() == &screen; })) << "the window did not reach the screen";
}

// What the window shows now, drawn as it draws itself on its screen.
QImage Shown(Calculator& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

void PressAll(Calculator& window, std::initializer_list<Key> keys)
{
    for (const Key key : keys)
        window.Press(key);
}

// Shown on the screen, with 12 + 3 = keyed.
void OpenOnAndAdd(Calculator& window, const QScreen& screen)
{
    PutOn(window, screen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PressAll(window, {Key::Digit1, Key::Digit2, Key::Plus, Key::Digit3, Key::Equals});
}

// The two screens, and a calculator shown on the first with 12 + 3 = keyed.
class ScreenChange : public testing::Test {
protected:
    void SetUp() override
    {
        if (plain == nullptr || dense == nullptr)
            GTEST_SKIP() << "needs screens of ratios 1 and 2 (two_screens.json)";
        ASSERT_NO_FATAL_FAILURE(OpenOnAndAdd(carried, *plain));
    }

    QScreen* plain = ScreenOfRatio(1.0);
    QScreen* dense = ScreenOfRatio(2.0);
    RecordingWarnings warnings;
    Calculator carried{&warnings};
};

TEST_F(ScreenChange, ACalculatorCarriedToAnotherRatioRedrawsAsOneOpenedThere)
{
    const QImage beforeMove = Shown(carried);

    PutOn(carried, *dense);
    EXPECT_EQ(carried.devicePixelRatioF(), 2.0);
    RecordingWarnings otherWarnings;
    Calculator openedThere(&otherWarnings);
    ASSERT_NO_FATAL_FAILURE(OpenOnAndAdd(openedThere, *dense));
    const QImage moved = Shown(carried);
    EXPECT_EQ(moved.size(), carried.size() * 2);
    EXPECT_TRUE(moved == Shown(openedThere)) << "the carried calculator does not look as one opened at ratio 2";

    // It keeps working there, and back on the first screen.
    PressAll(carried, {Key::Times, Key::Digit2, Key::Equals});
    EXPECT_EQ(carried.findChild<ReadoutLabel*>(QStringLiteral("Readout"))->text(), "30");
    PutOn(carried, *plain);
    PressAll(carried, {Key::Cancel, Key::Digit1, Key::Digit2, Key::Plus, Key::Digit3, Key::Equals});
    EXPECT_TRUE(Shown(carried) == beforeMove) << "back at ratio 1 the calculator does not look as it did there";
}

// Dragged by its face from one screen onto the other, the window lands where
// the pointer took it: the part kept on the screen to grasp is kept on the
// screen the pointer is on, not on the one the drag began on.
TEST_F(ScreenChange, ADragCarriesTheWindowOntoTheOtherScreen)
{
    Calculator& window = carried;
    const QPoint grip(113, 313); // bare face under the keys
    const QPoint there = dense->availableGeometry().center();
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, grip);
    // The move straight to the widget, with the pointer's place on the
    // screen as given: QTest would map a window's point that lies on a
    // screen of another ratio to a place of its own.
    QMouseEvent move(QEvent::MouseMove, QPointF(there - window.pos()), QPointF(there), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    EXPECT_EQ(window.pos(), there - grip);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, grip);
    EXPECT_TRUE(Eventually([&] { return window.screen() == dense; })) << "the window is not on the other screen";
}

} // namespace
} // namespace calc::test
