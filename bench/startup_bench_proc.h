// The start-up benchmark's view of a process through /proc and wait4(): its
// process tree, resident memory, CPU time and context switches, and its end.
// startup_bench.cpp says what each figure means.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace startup {

// The process and all its descendants.
std::vector<pid_t> ProcessTree(pid_t root);

// Resident memory (VmRSS) of the process tree, in KiB.
double RssKiB(pid_t root);

struct CpuUse {
    double cpuMs = 0;
    std::map<std::string, long> switches; // by "pid/tid"
};

// CPU time (utime + stime) of the process tree, and the context switches of
// each of its threads.
CpuUse CpuOf(pid_t root);

// Context switches of the threads present at both times, and how many
// threads there were then (a thread that ends takes its count with it).
struct Wakeups {
    long switches = 0;
    std::size_t threadsBefore = 0;
    std::size_t threadsAfter = 0;
};

Wakeups WakeupsBetween(const CpuUse& before, const CpuUse& after);

// Ends the process (SIGTERM, then SIGKILL); returns the CPU time (user +
// system, all its threads and waited-for children) it used in its whole
// life, in ms.
double EndProcess(pid_t pid);

} // namespace startup
