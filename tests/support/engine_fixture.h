// Test support: a warning service that records what it was asked to show
// (and can run something while it is up, as the modal box's event loop
// would), and an engine wired to it, reset as at window load, that presses
// key tokens ("1 2 + 3 =") and returns the outcome of the last key.
#pragma once

#include "engine/keypad_engine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calc::test {

class RecordingWarnings final : public WarningService {
public:
    struct Shown {
        std::string message;
        std::string title;
    };
    void ShowWarning(std::string_view message, std::string_view title) override
    {
        shown.push_back({std::string(message), std::string(title)});
        if (whileShown)
            whileShown();
    }
    std::vector<Shown> shown;
    std::function<void()> whileShown; // runs before the warning is dismissed
};

class EngineRig {
public:
    explicit EngineRig(std::string separator = ",");

    // Presses each white-space separated token; returns the last outcome.
    // An unknown token fails the current test.
    KeyOutcome Press(std::string_view tokens);

    NumberText numbers;
    RecordingWarnings warnings;
    KeypadEngine engine;
};

} // namespace calc::test
