// One measured start of a program, observed from outside through the X
// server and /proc (startup_bench.cpp says what each figure means): spawn,
// the window mapped, its contents followed until they settle, memory, an
// optional idle spell, the end.
#pragma once

#include "startup_bench_x.h"

#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace startup {

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> environment; // VAR=value, added to the benchmark's own
};

struct Sample {
    double firstFrameMs = 0;
    bool settled = false;
    // Whether the first frame drawn (the first read-back not of one colour)
    // was already the settled picture; when not, both pictures.
    bool firstIsSettled = true;
    std::optional<Picture> firstDrawn;
    std::optional<Picture> settledPicture;
    double rssKiB = 0;
    double cpuMs = 0; // in its whole life: start-up, plus an idle spell when measured
    std::optional<double> idleCpuMs;
    std::optional<long> idleWakeups;
    std::string idleThreads; // threads at the start and at the end of the idle spell
    std::optional<long> idleRepaints;
};

class Probe {
public:
    Probe(Display* dpy, int damageEvent, int settleMs, int timeoutS)
        : dpy_(dpy), damageEvent_(damageEvent), settleMs_(settleMs), timeoutS_(timeoutS)
    {
    }

    // One start of the program, with an idle spell of this many seconds
    // after its picture has settled (none when 0); nothing when it showed no
    // window in time.
    std::optional<Sample> Run(const Program& program, int idleSeconds);

private:
    std::optional<Sample> Follow(pid_t pid, Clock::time_point start, int idleSeconds);

    Display* dpy_;
    int damageEvent_;
    int settleMs_;
    int timeoutS_;
};

} // namespace startup
