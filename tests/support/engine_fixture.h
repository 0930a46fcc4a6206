// Test support: an engine wired to a recording warning service, fresh as at
// window load, that presses key tokens ("1 2 + 3 =") and returns the outcome
// of the last key.
#pragma once

#include "engine/keypad_engine.h"
#include "support/recording_warnings.h"

#include <string>
#include <string_view>

namespace calc::test {

class EngineRig {
public:
    explicit EngineRig(std::string separator = ",");

    // Presses each white-space separated token; returns the last outcome.
    // An unknown token fails the current test.
    KeyOutcome PressTokens(std::string_view tokens);

    NumberText numbers;
    RecordingWarnings warnings;
    KeypadEngine engine;
};

} // namespace calc::test
