// The calculator's display on its own: how it fits, draws and describes a
// readout text.
#include "window/key_table.h"
#include "window/readout_label.h"

#include <gtest/gtest.h>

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

    const QString thousand = QString(999, QLatin1Char('7')) + QLatin1Char(',');
    readout->setText(thousand);
    EXPECT_EQ(readout->shownFont().pointSizeF(), ReadoutLabel::kFloorPointSize);
    EXPECT_TRUE(readout->shownText().startsWith(QChar(0x2026)) || readout->shownText().startsWith(QStringLiteral("...")));
    EXPECT_TRUE(thousand.endsWith(readout->shownText().sliced(readout->shownText().startsWith(QChar(0x2026)) ? 1 : 3)));
    EXPECT_EQ(readout->toolTip(), thousand);

    readout->setText(QStringLiteral("0,"));
    EXPECT_EQ(readout->shownFont().pointSizeF(), ReadoutLabel::kPointSize);
}

} // namespace
} // namespace calc::test
