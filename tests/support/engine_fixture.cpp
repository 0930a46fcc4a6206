#include "engine_fixture.h"

#include <gtest/gtest.h>
#include <sstream>

namespace calc::test {

EngineRig::EngineRig(std::string separator) : numbers(std::move(separator)), engine(numbers, warnings)
{
    engine.Form_Load();
}

KeyOutcome EngineRig::Press(std::string_view tokens)
{
    std::istringstream in{std::string(tokens)};
    KeyOutcome last = KeyOutcome::Done;
    for (std::string token; in >> token;) {
        const auto key = KeyFromToken(token);
        if (!key) {
            ADD_FAILURE() << "unknown key token '" << token << "'";
            return KeyOutcome::Refused;
        }
        last = calc::Press(engine, *key);
    }
    return last;
}

} // namespace calc::test
