// The window's first frame, read from the pictures the build drew, is the
// picture it settles on once the display draws its text with the fonts, at
// every pixel ratio of the screens people use, and at ratios the build drew
// nothing for, where the window draws its first frame itself. Runs on
// offscreen screens of those ratios (ratio_screens.json); on one screen,
// only there.
#include "support/engine_fixture.h"
#include "window/calculator.h"
#include "window/key_table.h"
#include "window/readout_label.h"

#include <QBackingStore>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace calc::test {
namespace {

// The ratios the build must draw the first frame at.
bool Drawn(qreal ratio)
{
    for (const qreal drawn : {1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        if (std::abs(ratio - drawn) < 1e-3) // Qt may carry 1.1 as 1.09999
            return true;
    }
    return false;
}

TEST(FirstFrame, IsTheSettledFrameOnEveryScreen)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        SCOPED_TRACE("pixel ratio " + std::to_string(ratio));
        RecordingWarnings warnings;
        Calculator window(&warnings);
        window.move(screen->geometry().topLeft() + QPoint(20, 20));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.screen(), screen);
        auto* readout = window.findChild<ReadoutLabel*>(QStringLiteral("Readout"));
        EXPECT_EQ(readout->Settled(), !Drawn(ratio))
            << "the first frame is " << (readout->Settled() ? "drawn with the fonts" : "read from pictures");
        const QImage first = window.grab().toImage();
        readout->Settle();
        const QImage settled = window.grab().toImage();
        EXPECT_EQ(first.size(), window.size() * ratio);
        EXPECT_TRUE(first == settled) << "the first frame differs from the settled one";
    }
}

// What the first paint put in the window's backing store is the settled
// window drawn anew. On one screen, of
// the scale factor the test is run with (QT_SCALE_FACTOR), where the
// backing store holds device pixels.
TEST(FirstFrame, BackingStoreHoldsTheSettledFrame)
{
    RecordingWarnings warnings;
    Calculator window(&warnings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const qreal ratio = window.devicePixelRatioF();
    SCOPED_TRACE("pixel ratio " + std::to_string(ratio));
    QPaintDevice* store = window.backingStore()->paintDevice();
    ASSERT_EQ(store->devType(), QInternal::Image);
    const QImage first = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
    window.findChild<ReadoutLabel*>(QStringLiteral("Readout"))->Settle();
    const QImage settled = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(first.size(), window.size() * ratio);
    ASSERT_EQ(settled.size(), first.size());
    int differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            differing += first.pixel(x, y) != settled.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels of the first frame differ from the settled one";
}

} // namespace
} // namespace calc::test
