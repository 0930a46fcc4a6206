// Memory add and subtract: 32-bit whole-number arithmetic on the memory text.
// (The clear keys, recall and memory clear are one-liners in
// keypad_engine.cpp.)
#include "keypad_engine.h"

#include <limits>

namespace calc {

bool KeypadEngine::AddToMemory(int sign)
{
    const auto shown = numbers_.ParseLong(f_.Readout);
    const auto memory = numbers_.ParseLong(f_.Memory);
    if (!shown || !memory)
        return false;
    const std::int64_t sum = std::int64_t{*memory} + sign * std::int64_t{*shown};
    if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max())
        return false;
    f_.Memory = NumberText::FormatWhole(sum);
    return true;
}

} // namespace calc
