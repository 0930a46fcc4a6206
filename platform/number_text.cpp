/*
 * Converts between numbers and decimal texts that use a configurable separator. Split checks the
 * text grammar and breaks it into a sign, whole and fraction digit runs, and a saturated exponent.
 * Magnitude then finds the position of the leading non-zero digit. ParseDouble uses both to
 * rebuild an ASCII text for std::from_chars, while ParseLong rounds directly on the decimal
 * digits. FormatDouble works the other way: std::to_chars gives fifteen significant digits, which
 * are laid out in plain or exponent form with the separator.
 */
#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace calc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number text split into its parts; the digit runs point into the text.
struct NumberParts {
    bool negative = false;
    std::string_view whole;       // digits before the separator
    std::string_view fraction;    // digits after it
    std::int64_t exponent = 0;    // saturated at +-kExponentCap
};

// Saturating at 10^12 keeps exponent * 10 + 9 far below the int64 limit. Any exponent this large
// already falls well outside the ±400 magnitude cut in ParseDouble.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

std::size_t DigitRun(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return end - at;
}

std::optional<NumberParts> Split(std::string_view text, std::string_view separator)
{
    NumberParts parts;
    std::size_t at = 0;
    // Only '-' is taken as a sign. A leading '+' leaves both digit runs empty, so the text fails.
    if (at < text.size() && text[at] == '-') {
        parts.negative = true;
        ++at;
    }
    std::size_t run = DigitRun(text, at);
    parts.whole = text.substr(at, run);
    at += run;
    // The separator may be several characters long; with an empty separator no fraction is ever
    // read. For example, "12," gives whole "12" and an empty fraction, and still counts as a
    // number.
    if (!separator.empty() && text.substr(at, separator.size()) == separator) {
        at += separator.size();
        run = DigitRun(text, at);
        parts.fraction = text.substr(at, run);
        at += run;
    }
    // A lone "," or "-" fails here, but "5," and ",5" pass.
    if (parts.whole.empty() && parts.fraction.empty())
        return std::nullopt;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negativeExponent = text[at] == '-';
            ++at;
        }
        run = DigitRun(text, at);
        // "1E" and "1E+" are rejected: the exponent needs at least one digit.
        if (run == 0)
            return std::nullopt;
        std::int64_t exponent = 0;
        for (char c : text.substr(at, run))
            exponent = std::min(kExponentCap, exponent * 10 + (c - '0'));
        parts.exponent = negativeExponent ? -exponent : exponent;
        at += run;
    }
    // Any character left over, such as a trailing space, rejects the whole text.
    if (at != text.size())
        return std::nullopt;
    return parts;
}

// Decimal exponent of the leading non-zero digit plus one (so 5 gives 1,
// 0,05 gives -1); nullopt when every digit is zero.
std::optional<std::int64_t> Magnitude(const NumberParts& parts)
{
    // For "0012" the first non-zero digit is at index 2, giving 4-2 = 2 plus the exponent. For
    // "0,05" the whole run is all zeros, so the fraction gives -1.
    const auto firstWhole = parts.whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos)
        return static_cast<std::int64_t>(parts.whole.size() - firstWhole) + parts.exponent;
    const auto firstFraction = parts.fraction.find_first_not_of('0');
    if (firstFraction != std::string_view::npos)
        return -static_cast<std::int64_t>(firstFraction) + parts.exponent;
    return std::nullopt;
}

} // namespace

NumberText::NumberText(std::string decimalSeparator) : separator_(std::move(decimalSeparator)) {}

// Returns separator_ itself, because FormatZero turns the single ',' into the separator.
std::string NumberText::DecimalSeparator() const { return FormatZero(","); }

std::string NumberText::FormatZero(std::string_view pattern) const
{
    std::string out;
    out.reserve(pattern.size() + separator_.size());
    for (char c : pattern) {
        if (c == ',')
            out += separator_;
        else
            out += c;
    }
    return out;
}

bool NumberText::IsNumberText(std::string_view text) const
{
    return Split(text, separator_).has_value();
}

bool NumberText::IsZeroText(std::string_view text) const
{
    const auto parts = Split(text, separator_);
    return parts && !Magnitude(*parts);
}

std::optional<double> NumberText::ParseDouble(std::string_view text) const
{
    const auto parts = Split(text, separator_);
    if (!parts)
        return std::nullopt;
    const auto magnitude = Magnitude(*parts);
    // When every digit is zero the result is a signed zero, so "-0," reads as -0.0.
    if (!magnitude)
        return parts->negative ? -0.0 : 0.0;
    // Far outside the double range either way: no need to ask from_chars.
    if (*magnitude > 400)
        return std::nullopt;
    if (*magnitude < -400)
        return parts->negative ? -0.0 : 0.0;

    std::string ascii;
    ascii.reserve(parts->whole.size() + parts->fraction.size() + 24);
    if (parts->negative)
        ascii += '-';
    // An empty whole run is written as "0", so ",5" becomes "0.5".
    ascii += parts->whole.empty() ? std::string_view("0") : parts->whole;
    if (!parts->fraction.empty()) {
        ascii += '.';
        ascii += parts->fraction;
    }
    if (parts->exponent != 0) {
        ascii += 'e';
        ascii += std::to_string(parts->exponent);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Magnitudes between the cut and the double range land here, for example "1E309" (magnitude
    // 310) or "1E-330" (magnitude -329). A positive magnitude means overflow and fails; any other
    // magnitude means underflow and reads as a signed zero.
    if (error == std::errc::result_out_of_range)
        return *magnitude > 0 ? std::nullopt : std::optional<double>(parts->negative ? -0.0 : 0.0);
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> NumberText::ParseLong(std::string_view text) const
{
    const auto parts = Split(text, separator_);
    if (!parts)
        return std::nullopt;
    const auto magnitude = Magnitude(*parts);
    // A negative magnitude means the value is below 0.1 (for example "0,05" has magnitude -1), so
    // it rounds to 0. The sign is dropped.
    if (!magnitude || *magnitude < 0)
        return 0; // below one half, or zero
    // Magnitude 11 means at least 10^10, which is beyond int32. Magnitude 10 still fits in the
    // int64 accumulator and is range-checked after rounding.
    if (*magnitude > 10)
        return std::nullopt;

    // All significant digits in one run; the first `magnitude` are whole.
    std::string digits(parts->whole);
    digits += parts->fraction;
    // The magnitude guarantees a non-zero digit, so this never erases everything, and digits[0] is
    // the first significant digit. For "0,05E2" the digits become "5" with magnitude 1, which
    // gives 5.
    digits.erase(0, digits.find_first_not_of('0'));
    const auto wholeCount = static_cast<std::size_t>(*magnitude);

    std::int64_t whole = 0;
    for (std::size_t i = 0; i < wholeCount; ++i)
        whole = whole * 10 + (i < digits.size() ? digits[i] - '0' : 0);

    // Round half to even on the exact decimal digits.
    if (wholeCount < digits.size()) {
        const char first = digits[wholeCount];
        const bool beyondHalf = digits.find_first_not_of('0', wholeCount + 1) != std::string::npos;
        // Rounding works on the absolute value. "2,5" stays 2, "3,5" becomes 4 and "2,51" becomes
        // 3. Applying the sign afterwards makes "-2,5" give -2.
        if (first > '5' || (first == '5' && (beyondHalf || whole % 2 != 0)))
            ++whole;
    }
    const std::int64_t value = parts->negative ? -whole : whole;
    // The range check comes after the sign is applied, so -2147483648 is accepted while 2147483648
    // fails.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string NumberText::FormatDouble(double value) const
{
    if (!std::isfinite(value))
        return {};
    // Both +0.0 and -0.0 compare equal to 0.0, so negative zero also gives "0".
    if (value == 0.0)
        return "0";

    // d.dddddddddddddde[+-]x: fifteen significant digits, correctly rounded.
    std::array<char, 40> buffer{};
    // Scientific form with precision 14 gives one digit before the point and fourteen after. For
    // example, 1234.5 becomes "1.23450000000000e+03".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific, 14);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const auto ePos = scientific.find('e');
    std::string digits;
    digits += scientific[0];
    // Index 1 is the '.', so it is skipped, leaving fifteen digits with no point.
    digits += scientific.substr(2, ePos - 2);
    int exponent = 0;
    // std::from_chars for int does not accept a leading '+', so the '+' is stepped over, while
    // "-05" parses as -5.
    std::from_chars(scientific.data() + ePos + (scientific[ePos + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);

    // Rounding the largest doubles up to fifteen digits lands beyond the
    // double range; round those down instead so the text reads back.
    if (exponent == 308 && digits > "179769313486231")
        digits = "179769313486231";

    // For a non-zero value digits[0] is non-zero, so at least one digit remains. For example,
    // "123450000000000" becomes "12345".
    digits.erase(digits.find_last_not_of('0') + 1);
    const std::string separator = DecimalSeparator();
    std::string out = value < 0 ? "-" : "";

    // 0.0001 has exponent -4 and stays plain as "0,0001", while 0.00001 gives "1E-05" and 1e15
    // gives "1E+15".
    if (exponent < -4 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out.append(digits, 1);
        }
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        const int size = std::abs(exponent);
        // The exponent is padded to at least two digits, so 5 is written "05".
        if (size < 10)
            out += '0';
        out += std::to_string(size);
    } else if (exponent >= 0) {
        const auto wholeCount = static_cast<std::size_t>(exponent) + 1;
        // For 1234.5 the exponent is 3, so wholeCount is 4 and the digits "12345" give "1234,5".
        // For 1200 the digits "12" are padded to "1200" with no separator.
        if (digits.size() <= wholeCount) {
            out += digits;
            out.append(wholeCount - digits.size(), '0');
        } else {
            out.append(digits, 0, wholeCount);
            out += separator;
            out.append(digits, wholeCount);
        }
    } else {
        out += '0';
        out += separator;
        // For 0.012 the exponent is -2, which gives "0,", then one zero, then "12", making
        // "0,012".
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

std::string NumberText::FormatWhole(std::int64_t value) { return std::to_string(value); }

} // namespace calc
