/*
 * Reads a process's figures from /proc for the benchmark. ProcessTree scans every /proc/<pid>/stat
 * once for parent pids, then collects descendants breadth-first from the root. RssKiB and CpuOf
 * each walk that tree: the first sums VmRSS, the second sums utime plus stime and records each
 * thread's context switches. WakeupsBetween compares two CpuOf readings taken around an idle
 * spell, and EndProcess terminates and reaps the child, returning the CPU time wait4 reports.
 */
#include "startup_bench_proc.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace startup {
namespace {

// Reads the number on a "Field:" line of /proc/<pid><task>/status, where task is empty for the
// process or "/task/<tid>" for one thread. atol skips the leading whitespace and stops at a unit
// such as " kB". A missing file or line, as for a process that has just exited, gives 0.
long StatusField(pid_t pid, const std::string& task, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + task + "/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        // Prefix test; the colon in the key keeps a field from matching a longer name that starts
        // the same way.
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    }
    return 0;
}

} // namespace

std::vector<pid_t> ProcessTree(pid_t root)
{
    std::vector<pid_t> tree{root};
    std::vector<std::pair<pid_t, pid_t>> parents; // pid, ppid
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            // Non-numeric entries such as "self" give 0 from atoi and are skipped.
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
            // The command name in parentheses may contain spaces or ')', so parsing starts after
            // the last ')'; close + 2 skips it and the following space.
            const auto close = line.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            pid_t ppid = 0;
            rest >> state >> ppid;
            parents.emplace_back(pid, ppid);
        }
        closedir(proc);
    }
    // tree grows while it is walked, so children found for tree[i] are searched in later passes,
    // and the find keeps a pid from being added twice.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, ppid] : parents) {
            if (ppid == tree[i] && std::find(tree.begin(), tree.end(), pid) == tree.end())
                tree.push_back(pid);
        }
    }
    return tree;
}

double RssKiB(pid_t root)
{
    double total = 0;
    for (const pid_t pid : ProcessTree(root))
        total += static_cast<double>(StatusField(pid, "", "VmRSS"));
    return total;
}

Wakeups WakeupsBetween(const CpuUse& before, const CpuUse& after)
{
    // Thread counts are the sizes of the two maps; a thread present only in after adds nothing to
    // switches.
    Wakeups w{0, before.switches.size(), after.switches.size()};
    for (const auto& [task, count] : after.switches) {
        if (const auto it = before.switches.find(task); it != before.switches.end()) {
            w.switches += count - it->second;
            if (count != it->second && std::getenv("STARTUP_BENCH_VERBOSE") != nullptr)
                std::fprintf(stderr, "  idle: %ld context switches in %s\n", count - it->second, task.c_str());
        }
    }
    return w;
}

CpuUse CpuOf(pid_t root)
{
    CpuUse use;
    // utime and stime are in clock ticks: at 100 ticks a second, 250 ticks become 2500 ms.
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const pid_t pid : ProcessTree(root)) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::vector<std::string> fields;
        for (std::string f; rest >> f;)
            fields.push_back(f);
        // fields[0] is field 3 (state); utime and stime are fields 14 and 15.
        if (fields.size() > 12)
            use.cpuMs += (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) * 1000.0 / tick;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        if (DIR* dir = opendir(tasks.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                // Skips "." and "..".
                if (entry->d_name[0] == '.')
                    continue;
                const std::string task = std::string("/task/") + entry->d_name;
                // Keyed as "<pid>/task/<tid>", e.g. "1234/task/1240", so threads of different
                // processes never collide.
                use.switches[std::to_string(pid) + task] = StatusField(pid, task, "voluntary_ctxt_switches") +
                                                           StatusField(pid, task, "nonvoluntary_ctxt_switches");
            }
            closedir(dir);
        }
    }
    return use;
}

double EndProcess(pid_t pid)
{
    // SIGTERM first, then wait4 is polled up to 200 times 10 ms, about 2 s, before SIGKILL and a
    // blocking wait.
    kill(pid, SIGTERM);
    rusage usage{};
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        // With WNOHANG, wait4 returns 0 while the child still runs; only a return of pid means it
        // was reaped and usage filled in.
        ended = wait4(pid, nullptr, WNOHANG, &usage) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        wait4(pid, nullptr, 0, &usage);
    }
    // For example, 1 s and 250000 µs give 1250 ms.
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace startup
