// The key session the engine benchmark and the click-latency benchmark both
// press: one pass of an ordinary working session (entry, chained operators,
// percent, memory, division by zero, clears), as key tokens. It ends with C,
// so it can repeat.
#pragma once

#include <string_view>

namespace calc::bench {

inline constexpr std::string_view kKeySession =
    "1 2 3 . 4 5 + 6 7 8 X 9 . 1 - 2 / 3 = M+ 5 0 % = X 1 . 5 = "
    "- 4 + 2 0 0 X 1 0 % = M- 7 / 0 = AC 8 = MR + 1 = MC 3 X - 2 = "
    "9 9 9 9 9 9 9 9 X 9 9 9 9 9 9 9 9 = / 7 = C";

} // namespace calc::bench
