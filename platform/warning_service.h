// The one message the calculator can show. The engine is handed an
// implementation of this interface: the window supplies a modal Qt message
// box, tests supply a recording fake.
#pragma once

#include <string_view>

namespace calc {

class WarningService {
public:
    virtual ~WarningService() = default;

    // Shows the message with a warning icon and one OK button; returns once
    // the user has dismissed it.
    virtual void ShowWarning(std::string_view message, std::string_view title) = 0;

protected:
    WarningService() = default;
    WarningService(const WarningService&) = default;
    WarningService& operator=(const WarningService&) = default;
};

} // namespace calc
