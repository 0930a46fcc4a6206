/*
 * Sets up a keypad engine for tests and presses keys on it from a string of tokens. The members
 * are built in the order the header declares them, so the number text and the recording warnings
 * already exist when the engine receives them. PressTokens converts the whole string before
 * pressing anything.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace calc::test {

EngineRig::EngineRig(std::string separator) : numbers(std::move(separator)), engine(numbers, warnings) {}

KeyOutcome EngineRig::PressTokens(std::string_view tokens)
{
    const auto keys = KeysFromTokens(tokens);
    // If any token is unknown, the test is marked failed, Refused is returned and no key is
    // pressed, not even the tokens before the bad one.
    if (!keys) {
        ADD_FAILURE() << "unknown key token in '" << tokens << "'";
        return KeyOutcome::Refused;
    }
    // An empty or all-blank token string presses nothing and reports Done.
    KeyOutcome last = KeyOutcome::Done;
    for (const Key key : *keys)
        last = engine.Press(key);
    return last;
}

} // namespace calc::test
