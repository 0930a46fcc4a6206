// The memory keys: M+ and M- add the readout, rounded to a whole number, to
// the memory or take it away, in 32-bit whole-number arithmetic on the memory
// text; MR shows the memory, MC sets it to 0.
#include "keypad_engine.h"

#include <limits>

namespace calc {

bool KeypadEngine::AddToMemory(int sign)
{
    const auto shown = numbers_.ParseLong(fields_.Readout);
    const auto memory = numbers_.ParseLong(fields_.Memory);
    if (!shown || !memory)
        return false;
    const std::int64_t sum = std::int64_t{*memory} + sign * std::int64_t{*shown};
    if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max())
        return false;
    fields_.Memory = NumberText::FormatWhole(sum);
    return true;
}

bool KeypadEngine::RecallMemory()
{
    fields_.Readout = fields_.Memory;
    return true;
}

bool KeypadEngine::ClearMemory()
{
    fields_.Memory = NumberText::FormatWhole(0);
    return true;
}

} // namespace calc
