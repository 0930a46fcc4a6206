/*
 * Marks the program ended and leaves the event loop with status 0; destruction is watched for at
 * most once.
 */
#include "program_end.h"

#include "window/window_system.h"

#include <QCoreApplication>

namespace calc {

void ProgramEnd::WatchForDestruction(QWidget& window)
{
    if (watching_)
        return;
    watching_ = true;
    WindowSystem::Current().WhenDestroyedFromOutside(window, [this] { Now(); });
}

void ProgramEnd::Now()
{
    ended_ = true;
    QCoreApplication::exit(0);
}

} // namespace calc
