// TaggedValue: the variable-typed value the keypad engine keeps in its fields.
// It is empty, a 16-bit whole number, a text kept exactly as given, or a
// double, and converts to a double or to text through the number text
// services (a text is parsed again at every use).
#pragma once

#include "platform/number_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace calc {

class TaggedValue {
public:
    enum class Kind { Empty, Integer, Text, Double };

    TaggedValue() = default;
    static TaggedValue Integer(std::int16_t value);
    static TaggedValue Text(std::string value);
    static TaggedValue Double(double value);

    [[nodiscard]] Kind kind() const;

    // Empty is 0, a text is ParseDouble of it (nullopt when that fails).
    [[nodiscard]] std::optional<double> AsDouble(const NumberText& numbers) const;
    // Empty is "", a whole number FormatWhole, a double FormatDouble.
    [[nodiscard]] std::string AsText(const NumberText& numbers) const;

    friend bool operator==(const TaggedValue&, const TaggedValue&) = default;

private:
    using Storage = std::variant<std::monostate, std::int16_t, std::string, double>;
    explicit TaggedValue(Storage value) : value_(std::move(value)) {}
    Storage value_;
};

} // namespace calc
