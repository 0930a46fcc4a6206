// The number text services: the exact texts the display shows and reads.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace calc {
namespace {

// A default-built NumberText; the Separator test shows that its decimal separator is a comma.
const NumberText kItalian;

// Pairs a double with its text, used in both directions: what FormatDouble must write and what
// ParseDouble must read.
struct FormatCase {
    double value;
    const char* text;
};

// The cases show rounding to fifteen significant digits: 0.1 + 0.2 becomes "0,3", and 10/3 keeps
// fifteen digits. 999999999999999 still prints plainly, 1e15 switches to the exponent form, and
// 9999999999999995 rounds up to "1E+16". Below 0,0001 the exponent form takes over, with at least
// two exponent digits.
TEST(FormatDouble, FifteenDigitsAndExponentForms)
{
    const FormatCase cases[] = {
        {0.1 + 0.2, "0,3"},
        {10.0 / 3.0, "3,33333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {0.0001, "0,0001"},
        {0.000015, "1,5E-05"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {-2.5e20, "-2,5E+20"},
        {-0.0, "0"},
        {0.0, "0"},
        {7.0, "7"},
        {-1.0, "-1"},
        {20.0, "20"},
        {0.5, "0,5"},
        {123456.789, "123456,789"},
        {1e-5, "1E-05"},
        {1.25e-100, "1,25E-100"},
        {1e300, "1E+300"},
        {9999999999999995.0, "1E+16"},
        {DBL_MAX, "1,79769313486231E+308"},
        {-DBL_MAX, "-1,79769313486231E+308"},
        {4.9406564584124654e-324, "4,94065645841247E-324"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kItalian.FormatDouble(c.value), c.text) << c.value;
}

// An empty text stands for a value the display cannot show.
TEST(FormatDouble, NotFiniteGivesEmptyText)
{
    EXPECT_EQ(kItalian.FormatDouble(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(kItalian.FormatDouble(std::numeric_limits<double>::quiet_NaN()), "");
}

// Checks the round trip at the level of text, format(parse(format x)) == format x. It does not
// require the parsed value to equal x, only to print the same way.
TEST(FormatDouble, EveryTextReadsBack)
{
    // Across the whole range, including the largest and smallest doubles:
    // parse(format(x)) must succeed and agree with x to fifteen digits.
    for (double x : {DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, 1.0 / 3, 1e15 - 1, 123.456e-7, 6.02214076e23}) {
        const auto text = kItalian.FormatDouble(x);
        const auto back = kItalian.ParseDouble(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(kItalian.FormatDouble(*back), text);
    }
}

// The parser accepts a trailing separator, leading zeros, a missing integer part (",5") and
// trailing fraction zeros. The "-0," case is compared with ==, so its sign goes unchecked here.
TEST(ParseDouble, ReadsRegionalTexts)
{
    const FormatCase cases[] = {
        {78.0, "78,"}, {0.0, "-0,"}, {5.0, "05,"}, {12.5, "12,5"}, {12.5, "12,50"}, {-42.0, "-42,"},
        {15.0, "15"},  {1e15, "1E+15"}, {1.5e-5, "1,5E-05"}, {-2.5e20, "-2,5E+20"}, {0.5, ",5"},
    };
    for (const auto& c : cases) {
        const auto value = kItalian.ParseDouble(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

// "1,79769313486232E+308" is just above the text that DBL_MAX formats to, so it must fail as an
// overflow. "+1" fails because only the exponent may carry a plus sign.
TEST(ParseDouble, RejectsNonNumbersAndOverflow)
{
    for (const char* text : {"-", "", ",", "-,", "1.5", "1,2,3", "1E", "1E+", "+1", "--5", "1 ", "abc", "1E+309",
                             "1,79769313486232E+308"})
        EXPECT_FALSE(kItalian.ParseDouble(text).has_value()) << text;
    EXPECT_FALSE(kItalian.ParseDouble(std::string(400, '9') + ",").has_value());
}

// Underflow reads as zero rather than failing, and a negative input keeps the sign of zero. An
// exponent far beyond the range of a double still parses.
TEST(ParseDouble, TinyMagnitudesReadAsZero)
{
    EXPECT_EQ(kItalian.ParseDouble("1E-400"), 0.0);
    EXPECT_EQ(kItalian.ParseDouble("0," + std::string(500, '0') + "1"), 0.0);
    EXPECT_TRUE(std::signbit(*kItalian.ParseDouble("-1E-999999999999")));
}

// A tiny value parses to 0.0, so only IsZeroText can tell it from a real zero: the digits
// themselves must all be zeros.
TEST(IsZeroText, TellsATrueZeroFromOneTooSmallForADouble)
{
    for (const char* text : {"0,", "-0,", "0,000", ",0", "0", "0E+5", "-0,0E-999"})
        EXPECT_TRUE(kItalian.IsZeroText(text)) << text;
    const std::string tiny = "0," + std::string(500, '0') + "1";
    for (const std::string& text : {tiny, "-" + tiny, std::string("1E-400"), std::string("0,5"), std::string("-"),
                                    std::string(""), std::string("0.0")})
        EXPECT_FALSE(kItalian.IsZeroText(text)) << text;
}

// The rounding works on the text, not on a double. "2,50000000000000000000001" would become 2.5 as
// a double and round to 2, but the text gives 3.
TEST(ParseLong, RoundsHalfToEvenOnTheDecimalText)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"2,5", 2},  {"3,5", 4},  {"-2,5", -2}, {"-3,5", -4}, {"0,4", 0}, {"-0,5", 0}, {"0,5", 0},
        {"1,5", 2},  {"2,51", 3}, {"2,50000000000000000000001", 3}, {"2147483646,5", 2147483646},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"15", 15}, {"1,5E-05", 0},
        {"2,5E+1", 25}, {"1E+9", 1000000000}, {"-0,", 0}, {"0004,", 4},
    };
    for (const auto& c : cases) {
        const auto value = kItalian.ParseLong(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

// "2147483647,5" rounds half to even up to 2147483648, which is out of range.
TEST(ParseLong, FailsOutsideThe32BitRangeAndOnNonNumbers)
{
    for (const char* text : {"2147483648", "-2147483649", "2147483647,5", "1E+15", "-", "", "99999999999999999999"})
        EXPECT_FALSE(kItalian.ParseLong(text).has_value()) << text;
}

// FormatWhole is static and takes no separator.
TEST(Separator, IsAValueNotTheMachineLocale)
{
    const NumberText dot(".");
    EXPECT_EQ(kItalian.DecimalSeparator(), ",");
    EXPECT_EQ(dot.DecimalSeparator(), ".");
    EXPECT_EQ(dot.FormatZero("-0,"), "-0.");
    EXPECT_EQ(dot.FormatDouble(-2.5e20), "-2.5E+20");
    EXPECT_EQ(dot.ParseDouble("12.5"), 12.5);
    EXPECT_FALSE(dot.ParseDouble("12,5").has_value());
    EXPECT_EQ(dot.ParseLong("3.5"), 4);
    EXPECT_EQ(NumberText::FormatWhole(-3), "-3");
}

} // namespace
} // namespace calc
