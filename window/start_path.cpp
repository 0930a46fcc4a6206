/*
 * Reads the names in CALC_START_WITHOUT once, at the first call to Takes, and answers for each
 * start part whether this start takes it.
 */
#include "start_path.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace calc {
namespace {

// Listed in the order of StartPart, since Takes indexes this by the enum's value.
constexpr std::array<std::string_view, 5> kNames{"stored-pictures", "bands", "icon-after", "fonts-after",
                                                 "display-picture"};

std::array<bool, kNames.size()> LeftOut()
{
    std::array<bool, kNames.size()> out{};
    const char* variable = std::getenv("CALC_START_WITHOUT");
    std::string_view list = variable != nullptr ? variable : "";
    // Unknown or empty names match nothing; "bands,fonts-after" marks entries 1 and 3.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        for (std::size_t i = 0; i < kNames.size(); ++i)
            out[i] = out[i] || name == kNames[i];
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return out;
}

} // namespace

bool Takes(StartPart part)
{
    // Static: later changes to the variable go unseen.
    static const std::array<bool, kNames.size()> leftOut = LeftOut();
    return !leftOut[static_cast<std::size_t>(part)];
}

} // namespace calc
