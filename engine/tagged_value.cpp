/*
 * Wraps one of four alternatives in a variant and converts it on demand. The factories each place
 * a single alternative in the private Storage, and kind() reads the variant's index. AsDouble and
 * AsText visit whichever alternative is active. They pass text parsing and double formatting to
 * the NumberText the caller supplies.
 */
#include "tagged_value.h"

namespace calc {
namespace {
// Overloaded merges the lambdas into one visitor, so std::visit calls the one whose parameter
// matches the active alternative.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

TaggedValue TaggedValue::Integer(std::int16_t value) { return TaggedValue(Storage(value)); }
TaggedValue TaggedValue::Text(std::string value) { return TaggedValue(Storage(std::move(value))); }
TaggedValue TaggedValue::Double(double value) { return TaggedValue(Storage(value)); }

// The cast is correct only while Kind lists Empty, Integer, Text and Double in the same order as
// Storage lists monostate, int16_t, string and double; reordering either one breaks kind().
TaggedValue::Kind TaggedValue::kind() const { return static_cast<Kind>(value_.index()); }

std::optional<double> TaggedValue::AsDouble(const NumberText& numbers) const
{
    // Each lambda returns std::optional<double>, because std::visit needs the same return type
    // from every alternative.
    return std::visit(Overloaded{
                          [](std::monostate) -> std::optional<double> { return 0.0; },
                          [](std::int16_t v) -> std::optional<double> { return v; },
                          [&](const std::string& v) { return numbers.ParseDouble(v); },
                          [](double v) -> std::optional<double> { return v; },
                      },
                      value_);
}

std::string TaggedValue::AsText(const NumberText& numbers) const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](std::int16_t v) { return NumberText::FormatWhole(v); },
                          [](const std::string& v) { return v; },
                          [&](double v) { return numbers.FormatDouble(v); },
                      },
                      value_);
}

} // namespace calc
