// RecordingWarnings: the warning service of the tests, the rule checker and
// the benchmarks. It shows nothing: it counts the warnings it is asked
// to show, keeps the last one's message and title, and can run something
// while the warning is up, as the modal box's event loop would. A header of
// standard C++, so targets built without GoogleTest can use it.
#pragma once

#include "platform/warning_service.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace calc::test {

class RecordingWarnings final : public WarningService {
public:
    void ShowWarning(std::string_view message, std::string_view title) override
    {
        ++count;
        lastMessage.assign(message);
        lastTitle.assign(title);
        if (whileShown)
            whileShown();
    }

    std::size_t count = 0;            // warnings shown so far
    std::string lastMessage;          // the latest one's message and title
    std::string lastTitle;
    std::function<void()> whileShown; // runs before the warning is dismissed
};

} // namespace calc::test
