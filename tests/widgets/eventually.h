// Runs the event loop until a condition holds, within a deadline that a
// healthy run never comes near; whether it held. (Qt's QTRY_ macros report
// to QtTest's log, which a GoogleTest run does not read.)
#pragma once

#include <QDeadlineTimer>
#include <QTest>

namespace calc::test {

template <class Condition>
[[nodiscard]] bool Eventually(Condition condition, int deadlineMs = 5000)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace calc::test
