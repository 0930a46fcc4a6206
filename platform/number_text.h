// Number text services: the regional conversions between numbers and the
// texts the calculator shows. Standard C++ only; the engine calls these for
// every conversion and never parses or formats a number itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

class NumberText {
public:
    // The separator is a value, not a global: the calculator is Italian
    // (decimal comma) whatever the machine's locale says.
    explicit NumberText(std::string decimalSeparator = ",");

    // FormatZero(",") — the separator alone, asked for afresh at each use.
    [[nodiscard]] std::string DecimalSeparator() const;

    // Zero formatted with a pattern: every ',' in the pattern becomes the
    // decimal separator, everything else is copied ("0," "-0," ",").
    [[nodiscard]] std::string FormatZero(std::string_view pattern) const;

    // Reads "[-]digits[sep digits][E[+|-]digits]", at least one mantissa
    // digit. Fails (nullopt) on anything else and on magnitudes beyond the
    // double range; magnitudes below it read as zero.
    [[nodiscard]] std::optional<double> ParseDouble(std::string_view text) const;

    // Same texts as ParseDouble, rounded exactly (on the decimal text, not
    // through a double) to the nearest whole number, ties to even. Fails
    // outside the 32-bit signed range.
    [[nodiscard]] std::optional<std::int32_t> ParseLong(std::string_view text) const;

    // At most 15 significant digits, no grouping, trailing zeros dropped;
    // exponent form ("1,5E-05", "1E+15") when the decimal exponent is below
    // -4 or at least 15. Negative zero gives "0". Every text it gives is read
    // back by ParseDouble. A value that is not finite gives the empty text.
    [[nodiscard]] std::string FormatDouble(double value) const;

    // Plain decimal digits, leading '-' for negatives, no grouping.
    [[nodiscard]] static std::string FormatWhole(std::int64_t value);

    // True when ParseDouble's grammar accepts the text, whatever its size.
    [[nodiscard]] bool IsNumberText(std::string_view text) const;

    // True when the text is a number text whose every digit is 0 ("0,",
    // "-0,", "0,000"); false for one too small for a double, which
    // ParseDouble reads as zero all the same, and for no number text.
    [[nodiscard]] bool IsZeroText(std::string_view text) const;

private:
    std::string separator_;
};

} // namespace calc
