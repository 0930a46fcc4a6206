// Start-up, memory and idle cost of desktop programs, observed from outside
// through the X server, the same way for each of them.
//
//   startup_bench [--runs N] [--idle SECONDS] [--settle MS] [--timeout S]
//                 [--tsv FILE] NAME=COMMAND...
//
// It prints a markdown table; --tsv also writes one line per program (name,
// runs, first frame median, lower and upper quartile in ms, RSS median in
// KiB, idle CPU in ms, wake-ups, repaints, all settled 1/0, start-up CPU
// median in ms, threads at the start and end of the idle spell) for scripts.
// The first program is the reference: every figure is also printed as a ratio
// to it. The runs of the programs alternate (one run of each, then the next
// round), after one unmeasured warm-up run each.
//
// One run: the root window is watched for a top-level window being mapped
// (SubstructureNotify; under a window manager the client window inside the
// frame, the one with WM_STATE, is used). The window's contents are then
// followed with the DAMAGE extension: after every change they are read back
// (XGetImage) and fingerprinted. Once nothing has changed for the settle time
// the contents are the window's settled picture, and
//   first frame = time from just before the process is spawned to the first
//                 read-back showing the settled picture (never a window of one
//                 colour). A read-back happens after the change, so this is
//                 at worst late by one read-back, never early.
// A window still changing 4 s after it was first drawn (a blinking cursor)
// is measured to its first read-back that is not of one colour, and marked
// with '*'.
//   RSS         = resident memory (VmRSS) of the process and its children
//                 once the picture has settled.
//   start-up CPU = CPU time (user + system, all threads) the process used in
//                 its whole life, from wait4() once it has been ended right
//                 after settling: the cost of starting, whatever the load.
//   idle        = CPU time (utime + stime, all threads, children included),
//                 wake-ups (context switches of the threads alive throughout,
//                 with the number of threads at its start and end) and
//                 repaints (DAMAGE reports) over the idle seconds that
//                 follow, untouched; measured on the last round only.
// Then the process is ended (SIGTERM, then SIGKILL) before the next run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

struct Program {
    std::string name;
    std::vector<std::string> argv;
};

struct Sample {
    double firstFrameMs = 0;
    bool settled = false;
    double rssKiB = 0;
    double cpuMs = 0; // in its whole life: start-up, plus an idle spell when measured
    std::optional<double> idleCpuMs;
    std::optional<long> idleWakeups;
    std::string idleThreads; // threads at the start and at the end of the idle spell
    std::optional<long> idleRepaints;
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// ---- /proc ---------------------------------------------------------------

std::vector<pid_t> ProcessTree(pid_t root)
{
    std::vector<pid_t> tree{root};
    std::vector<std::pair<pid_t, pid_t>> parents; // pid, ppid
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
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
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, ppid] : parents) {
            if (ppid == tree[i] && std::find(tree.begin(), tree.end(), pid) == tree.end())
                tree.push_back(pid);
        }
    }
    return tree;
}

long StatusField(pid_t pid, const std::string& task, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + task + "/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    }
    return 0;
}

double RssKiB(pid_t root)
{
    double total = 0;
    for (const pid_t pid : ProcessTree(root))
        total += static_cast<double>(StatusField(pid, "", "VmRSS"));
    return total;
}

struct CpuUse {
    double cpuMs = 0;
    std::map<std::string, long> switches; // by "pid/tid"
};

// Context switches of the threads present at both times, and how many
// threads there were then (a thread that ends takes its count with it).
struct Wakeups {
    long switches = 0;
    std::size_t threadsBefore = 0;
    std::size_t threadsAfter = 0;
};

Wakeups WakeupsBetween(const CpuUse& before, const CpuUse& after)
{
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
                if (entry->d_name[0] == '.')
                    continue;
                const std::string task = std::string("/task/") + entry->d_name;
                use.switches[std::to_string(pid) + task] = StatusField(pid, task, "voluntary_ctxt_switches") +
                                                           StatusField(pid, task, "nonvoluntary_ctxt_switches");
            }
            closedir(dir);
        }
    }
    return use;
}

// ---- X -------------------------------------------------------------------

bool HasWmState(Display* dpy, Window w)
{
    static const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(dpy, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                        &after, &data) == Success &&
                     type != None;
    if (data != nullptr)
        XFree(data);
    return has;
}

// The client window inside a window manager's frame, or the window itself.
Window ClientWindow(Display* dpy, Window w, int depth = 0)
{
    if (HasWmState(dpy, w) || depth > 4)
        return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            const Window c = ClientWindow(dpy, children[i], depth + 1);
            if (c != children[i] || HasWmState(dpy, c))
                found = c;
        }
        if (children != nullptr)
            XFree(children);
    }
    return found != 0 ? found : w;
}

struct Picture {
    std::uint64_t fingerprint = 0;
    bool uniform = true;
};

std::optional<Picture> ReadBack(Display* dpy, Window w)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, w, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    Picture picture;
    std::uint64_t hash = 1469598103934665603ULL ^ static_cast<std::uint64_t>(attributes.width) << 32 ^
                         static_cast<std::uint64_t>(attributes.height);
    const unsigned long first = XGetPixel(image, 0, 0) & 0xffffffUL;
    const bool fast = image->bits_per_pixel == 32;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = 0;
            if (fast) {
                std::uint32_t p = 0;
                std::memcpy(&p, image->data + y * image->bytes_per_line + x * 4, 4);
                pixel = p & 0xffffffU;
            } else {
                pixel = XGetPixel(image, x, y) & 0xffffffUL;
            }
            if (pixel != first)
                picture.uniform = false;
            hash = (hash ^ pixel) * 1099511628211ULL;
        }
    }
    picture.fingerprint = hash;
    XDestroyImage(image);
    return picture;
}

// Waits for an X event at most until the deadline; false on time-out.
bool NextEvent(Display* dpy, XEvent& event, Clock::time_point deadline)
{
    while (XPending(dpy) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
    XNextEvent(dpy, &event);
    return true;
}

void Drain(Display* dpy)
{
    XSync(dpy, False);
    while (XPending(dpy) != 0) {
        XEvent event;
        XNextEvent(dpy, &event);
    }
}

// Ends the process; returns the CPU time (user + system, all its threads and
// waited-for children) it used in its whole life, in ms.
double EndProcess(pid_t pid)
{
    kill(pid, SIGTERM);
    rusage usage{};
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = wait4(pid, nullptr, WNOHANG, &usage) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        wait4(pid, nullptr, 0, &usage);
    }
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

constexpr auto kGiveUpSettling = std::chrono::seconds(4);

class Probe {
public:
    Probe(Display* dpy, int damageEvent, int settleMs, int timeoutS)
        : dpy_(dpy), damageEvent_(damageEvent), settleMs_(settleMs), timeoutS_(timeoutS)
    {
    }

    std::optional<Sample> Run(const Program& program, int idleSeconds)
    {
        const Window root = DefaultRootWindow(dpy_);
        XSelectInput(dpy_, root, SubstructureNotifyMask);
        Drain(dpy_);

        std::vector<char*> argv;
        for (const auto& arg : program.argv)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

        const auto start = Clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::fprintf(stderr, "%s: cannot start %s: %s\n", program.name.c_str(), argv[0], std::strerror(spawned));
            return std::nullopt;
        }
        auto sample = Follow(pid, start, idleSeconds);
        const double cpuMs = EndProcess(pid);
        if (sample)
            sample->cpuMs = cpuMs;
        XSelectInput(dpy_, root, NoEventMask);
        Drain(dpy_);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!sample)
            std::fprintf(stderr, "%s: no window shown within %d s\n", program.name.c_str(), timeoutS_);
        return sample;
    }

private:
    std::optional<Sample> Follow(pid_t pid, Clock::time_point start, int idleSeconds)
    {
        const auto deadline = start + std::chrono::seconds(timeoutS_);
        // 1. A top-level window is mapped.
        Window window = 0;
        XEvent event;
        while (window == 0) {
            if (!NextEvent(dpy_, event, deadline))
                return std::nullopt;
            if (event.type != MapNotify || event.xmap.override_redirect)
                continue;
            const Window client = ClientWindow(dpy_, event.xmap.window);
            XWindowAttributes attributes;
            if (XGetWindowAttributes(dpy_, client, &attributes) != 0 && attributes.width > 8 && attributes.height > 8)
                window = client;
        }
        const double mappedMs = MsSince(start);
        // 2. Its contents, after every change, until they settle.
        const Damage damage = XDamageCreate(dpy_, window, XDamageReportNonEmpty);
        XSelectInput(dpy_, window, StructureNotifyMask);
        struct Seen {
            double ms;
            std::uint64_t fingerprint;
            bool uniform;
        };
        std::vector<Seen> seen;
        auto readBack = [&] {
            XDamageSubtract(dpy_, damage, None, None);
            if (auto picture = ReadBack(dpy_, window))
                seen.push_back({MsSince(start), picture->fingerprint, picture->uniform});
        };
        readBack();
        auto lastChange = Clock::now();
        bool settled = false;
        std::optional<Clock::time_point> drawnAt;
        while (true) {
            const bool drawn = !seen.empty() && !seen.back().uniform;
            if (drawn && !drawnAt)
                drawnAt = Clock::now();
            const auto settleAt = lastChange + std::chrono::milliseconds(settleMs_);
            if (drawn && Clock::now() >= settleAt) {
                settled = true;
                break;
            }
            // A window that keeps changing (a blinking cursor) is given up
            // on a few seconds after it was first drawn.
            if (Clock::now() >= deadline || (drawnAt && Clock::now() >= *drawnAt + kGiveUpSettling))
                break;
            if (!NextEvent(dpy_, event, drawn ? std::min({settleAt, deadline, *drawnAt + kGiveUpSettling}) : deadline))
                continue;
            if (event.type == damageEvent_ + XDamageNotify) {
                readBack();
                lastChange = Clock::now();
            } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
                return std::nullopt;
            }
        }
        if (std::getenv("STARTUP_BENCH_VERBOSE") != nullptr) {
            std::fprintf(stderr, "  map %.1f ms;", mappedMs);
            for (const auto& s : seen)
                std::fprintf(stderr, " %.1f%s%016llx", s.ms, s.uniform ? "u:" : ":",
                             static_cast<unsigned long long>(s.fingerprint));
            std::fprintf(stderr, "\n");
        }
        Sample sample;
        sample.settled = settled;
        const auto firstDrawn =
            std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return !s.uniform; });
        if (firstDrawn == seen.end()) {
            XDamageDestroy(dpy_, damage);
            return std::nullopt;
        }
        sample.firstFrameMs = firstDrawn->ms;
        if (settled) {
            const std::uint64_t final = seen.back().fingerprint;
            for (const auto& s : seen) {
                if (!s.uniform && s.fingerprint == final) {
                    sample.firstFrameMs = s.ms;
                    break;
                }
            }
        }
        sample.rssKiB = RssKiB(pid);
        // 3. Idle: untouched for a while; repaints are counted, not read back.
        if (idleSeconds > 0) {
            Drain(dpy_);
            const CpuUse before = CpuOf(pid);
            const auto idleEnd = Clock::now() + std::chrono::seconds(idleSeconds);
            long repaints = 0;
            while (NextEvent(dpy_, event, idleEnd)) {
                if (event.type == damageEvent_ + XDamageNotify) {
                    ++repaints;
                    XDamageSubtract(dpy_, damage, None, None);
                }
            }
            const CpuUse after = CpuOf(pid);
            sample.idleCpuMs = after.cpuMs - before.cpuMs;
            const Wakeups wakeups = WakeupsBetween(before, after);
            sample.idleWakeups = wakeups.switches;
            sample.idleThreads = std::to_string(wakeups.threadsBefore) + "->" + std::to_string(wakeups.threadsAfter);
            sample.idleRepaints = repaints;
        }
        XDamageDestroy(dpy_, damage);
        return sample;
    }

    Display* dpy_;
    int damageEvent_;
    int settleMs_;
    int timeoutS_;
};

// The q-quantile, interpolated between the nearest ranks (q = 0.5: median).
double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(rank);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - static_cast<double>(below));
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool OnPath(const std::string& command)
{
    if (command.find('/') != std::string::npos)
        return access(command.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (access((dir + "/" + command).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

void Usage()
{
    std::fprintf(stderr, "usage: startup_bench [--runs N] [--idle SECONDS] [--settle MS] [--timeout S] "
                         "[--tsv FILE] NAME=COMMAND...\n(the first program is the reference; a program whose command is "
                         "not found is left out)\n");
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    int idleSeconds = 10;
    int settleMs = 500;
    int timeoutS = 20;
    std::string tsvPath;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> int {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return std::atoi(argv[++i]);
        };
        if (arg == "--runs") {
            runs = std::max(1, value());
        } else if (arg == "--idle") {
            idleSeconds = std::max(0, value());
        } else if (arg == "--settle") {
            settleMs = std::max(50, value());
        } else if (arg == "--timeout") {
            timeoutS = std::max(1, value());
        } else if (arg == "--tsv" && i + 1 < argc) {
            tsvPath = argv[++i];
        } else if (const auto eq = arg.find('='); eq != std::string::npos && eq > 0) {
            Program program{arg.substr(0, eq), SplitWords(arg.substr(eq + 1))};
            if (program.argv.empty() || !OnPath(program.argv[0])) {
                if (programs.empty()) {
                    std::fprintf(stderr, "the reference program %s is not found\n", program.name.c_str());
                    return 1;
                }
                std::fprintf(stderr, "%s: not found, left out\n", program.name.c_str());
                continue;
            }
            programs.push_back(std::move(program));
        } else {
            Usage();
            return 2;
        }
    }
    if (programs.empty()) {
        Usage();
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "cannot open the X display (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);
    int damageEvent = 0, damageError = 0;
    if (XDamageQueryExtension(dpy, &damageEvent, &damageError) == 0) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    Probe probe(dpy, damageEvent, settleMs, timeoutS);

    std::vector<std::vector<Sample>> samples(programs.size());
    for (const auto& program : programs) // warm-up: caches, fontconfig, ...
        probe.Run(program, 0);
    for (int round = 0; round < runs; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            if (auto sample = probe.Run(programs[p], round == runs - 1 ? idleSeconds : 0))
                samples[p].push_back(*sample);
        }
    }

    struct Row {
        double frame, frameLow, frameHigh, rss, cpu;
        bool allSettled;
        std::size_t count;
        std::optional<Sample> idle;
    };
    std::vector<Row> rows;
    for (const auto& list : samples) {
        std::vector<double> frames, rss, cpu;
        bool allSettled = true;
        std::optional<Sample> idle;
        for (const auto& s : list) {
            frames.push_back(s.firstFrameMs);
            rss.push_back(s.rssKiB);
            if (!s.idleCpuMs)
                cpu.push_back(s.cpuMs);
            allSettled = allSettled && s.settled;
            if (s.idleCpuMs)
                idle = s;
        }
        rows.push_back({Quantile(frames, 0.5), Quantile(frames, 0.25), Quantile(frames, 0.75), Quantile(rss, 0.5),
                        Quantile(cpu, 0.5), allSettled, list.size(), idle});
    }
    if (rows[0].count == 0) {
        std::fprintf(stderr, "the reference program never showed a window\n");
        return 1;
    }
    std::printf("| program | runs | first frame (ms), median | quartiles | x %s | RSS (MiB), median | x %s | "
                "start-up CPU (ms), median | idle %d s: CPU (ms) | wake-ups | repaints |\n",
                programs[0].name.c_str(), programs[0].name.c_str(), idleSeconds);
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const Row& row = rows[p];
        if (row.count == 0) {
            std::printf("| %s | 0 | - | - | - | - | - | - | - | - | - |\n", programs[p].name.c_str());
            continue;
        }
        std::string idleCpu = "-", wakeups = "-", repaints = "-";
        if (row.idle) {
            idleCpu = std::to_string(static_cast<long>(*row.idle->idleCpuMs + 0.5));
            wakeups = std::to_string(*row.idle->idleWakeups) + " (threads " + row.idle->idleThreads + ")";
            repaints = std::to_string(*row.idle->idleRepaints);
        }
        std::printf("| %s | %zu | %.1f%s | %.1f-%.1f | %.2f | %.1f | %.2f | %.1f | %s | %s | %s |\n",
                    programs[p].name.c_str(), row.count, row.frame, row.allSettled ? "" : "*", row.frameLow,
                    row.frameHigh, row.frame / rows[0].frame, row.rss / 1024.0, row.rss / rows[0].rss, row.cpu,
                    idleCpu.c_str(), wakeups.c_str(), repaints.c_str());
    }
    if (!tsvPath.empty()) {
        std::FILE* tsv = std::fopen(tsvPath.c_str(), "w");
        if (tsv == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", tsvPath.c_str());
            return 1;
        }
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const Row& row = rows[p];
            std::fprintf(tsv, "%s\t%zu\t%.2f\t%.2f\t%.2f\t%.0f\t%s\t%s\t%s\t%d\t%.2f\t%s\n", programs[p].name.c_str(),
                         row.count, row.frame, row.frameLow, row.frameHigh, row.rss,
                         row.idle ? std::to_string(*row.idle->idleCpuMs).c_str() : "-",
                         row.idle ? std::to_string(*row.idle->idleWakeups).c_str() : "-",
                         row.idle ? std::to_string(*row.idle->idleRepaints).c_str() : "-", row.allSettled ? 1 : 0, row.cpu,
                         row.idle ? row.idle->idleThreads.c_str() : "-");
        }
        std::fclose(tsv);
    }
    XCloseDisplay(dpy);
    return 0;
}
