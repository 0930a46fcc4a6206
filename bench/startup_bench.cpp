// Start-up, memory and idle cost of desktop programs, observed from outside
// through the X server, the same way for each of them.
//
//   startup_bench [--runs N] [--idle SECONDS] [--settle MS] [--timeout S]
//                 [--tsv FILE] [--check-first-frame DIR] NAME=COMMAND...
//
// A COMMAND may start with VAR=value words, set in that program's environment.
//
// It prints a markdown table; --tsv also writes one line per program (name,
// runs, first frame median, lower and upper quartile in ms, RSS median in
// KiB, idle CPU in ms, wake-ups, repaints, all settled 1/0, start-up CPU
// median in ms, threads at the start and end of the idle spell, runs whose
// first drawn frame was the settled picture) for scripts.
// --check-first-frame makes it a check: it ends with status 1 when, in any
// run that settled, the first frame a program drew (the first read-back not
// of one colour) was not the picture it settled on, and leaves both pictures
// of each such run in DIR as PPMs.
// The first program is the reference: every figure is also printed as a ratio
// to it. The runs of the programs alternate, in an order where each follows
// each of the others equally often (StartOrder), after one unmeasured
// warm-up run each.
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
//
// The work is shared out: startup_bench_probe.* (one run), startup_bench_x.*
// (the window through the X server), startup_bench_proc.* (the process
// through /proc).
#include "startup_bench_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using startup::Program;
using startup::Sample;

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
                         "[--tsv FILE] [--check-first-frame DIR] NAME=COMMAND...\n(the first program is the reference; a "
                         "program whose command is not found is left out)\n");
}

// The order the programs are started in, over and over: each follows each
// of the others equally often (a circuit through every ordered pair of two
// programs, once). What ran just before tells on a start: on this machine a
// Qt program started right after another is some milliseconds quicker than
// one started after xcalc, and a fixed round (a, b, c, a, b, c, ...) would
// have given that to the same programs every time.
std::vector<std::size_t> StartOrder(std::size_t count)
{
    if (count < 2)
        return std::vector<std::size_t>(count, 0);
    // Hierholzer's walk over the complete directed graph without loops.
    std::vector<std::vector<std::size_t>> next(count);
    for (std::size_t from = 0; from < count; ++from) {
        for (std::size_t to = count; to-- > 0;) {
            if (to != from)
                next[from].push_back(to);
        }
    }
    std::vector<std::size_t> stack{0}, circuit;
    while (!stack.empty()) {
        const std::size_t at = stack.back();
        if (next[at].empty()) {
            circuit.push_back(at);
            stack.pop_back();
        } else {
            stack.push_back(next[at].back());
            next[at].pop_back();
        }
    }
    std::reverse(circuit.begin(), circuit.end());
    circuit.pop_back(); // back at the first: the order repeats from there
    return circuit;
}

// Reports every run that showed no window, never settled, or whose first
// drawn frame was not its settled picture, and leaves both pictures of the
// last kind in the folder; true when there was none.
bool FirstFramesSettled(const std::vector<Program>& programs, const std::vector<std::vector<Sample>>& samples,
                        int runs, const std::string& folder)
{
    bool all = true;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        if (samples[p].size() != static_cast<std::size_t>(runs)) {
            std::printf("%s: %zu of %d runs showed a window\n", programs[p].name.c_str(), samples[p].size(), runs);
            all = false;
        }
        for (std::size_t run = 0; run < samples[p].size(); ++run) {
            const Sample& s = samples[p][run];
            if (!s.settled) {
                std::printf("%s, run %zu: the picture never settled\n", programs[p].name.c_str(), run + 1);
                all = false;
            }
            if (s.firstIsSettled)
                continue;
            all = false;
            const std::string stem = folder + "/" + programs[p].name + "-" + std::to_string(run + 1);
            const bool kept = s.firstDrawn->WritePpm(stem + "-first.ppm") && s.settledPicture &&
                              s.settledPicture->WritePpm(stem + "-settled.ppm");
            std::printf("%s, run %zu: the first frame drawn is not the picture it settled on%s%s\n",
                        programs[p].name.c_str(), run + 1, kept ? "; both in " : "", kept ? (stem + "-*.ppm").c_str() : "");
        }
    }
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    int idleSeconds = 10;
    int settleMs = 500;
    int timeoutS = 20;
    std::string tsvPath;
    std::optional<std::string> checkFolder;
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
        } else if (arg == "--check-first-frame" && i + 1 < argc) {
            checkFolder = argv[++i];
        } else if (const auto eq = arg.find('='); eq != std::string::npos && eq > 0) {
            Program program{arg.substr(0, eq), SplitWords(arg.substr(eq + 1)), {}};
            // Leading VAR=value words set the program's environment, as env(1) does.
            while (!program.argv.empty() && program.argv[0].find('=') != std::string::npos &&
                   program.argv[0].find('/') > program.argv[0].find('=')) {
                program.environment.push_back(program.argv.front());
                program.argv.erase(program.argv.begin());
            }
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
    XSetErrorHandler(startup::IgnoreXErrors);
    int damageEvent = 0, damageError = 0;
    if (XDamageQueryExtension(dpy, &damageEvent, &damageError) == 0) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    // The pointer off where windows open, in the screen's far corner, as
    // after a click on a panel or a dock: a window that opens under it has
    // Qt ask the server about the pointing devices before its first frame
    // (XInput, on the enter), which only the programs placed under it would
    // pay for (the calculator centres itself; the floor opens at 0,0).
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, DisplayWidth(dpy, DefaultScreen(dpy)) - 1,
                 DisplayHeight(dpy, DefaultScreen(dpy)) - 1);
    XSync(dpy, False);
    startup::Probe probe(dpy, damageEvent, settleMs, timeoutS);

    std::vector<std::vector<Sample>> samples(programs.size());
    const std::vector<std::size_t> order = StartOrder(programs.size());
    // Warm-up, one start each, ending with the program the order comes
    // round to before its first: caches, fontconfig, ...
    for (std::size_t k = 0; k < programs.size(); ++k)
        probe.Run(programs[(order.back() + 1 + k) % programs.size()], 0);
    std::vector<int> started(programs.size(), 0);
    for (bool more = true; more;) {
        more = false;
        for (const std::size_t p : order) {
            if (started[p] == runs)
                continue;
            more = true;
            const bool last = ++started[p] == runs;
            if (auto sample = probe.Run(programs[p], last ? idleSeconds : 0))
                samples[p].push_back(*sample);
        }
    }

    struct Row {
        double frame, frameLow, frameHigh, rss, cpu;
        bool allSettled;
        std::size_t count, firstSettled;
        std::optional<Sample> idle;
    };
    std::vector<Row> rows;
    for (const auto& list : samples) {
        std::vector<double> frames, rss, cpu;
        bool allSettled = true;
        std::size_t firstSettled = 0;
        std::optional<Sample> idle;
        for (const auto& s : list) {
            firstSettled += s.settled && s.firstIsSettled ? 1 : 0;
            frames.push_back(s.firstFrameMs);
            rss.push_back(s.rssKiB);
            if (!s.idleCpuMs)
                cpu.push_back(s.cpuMs);
            allSettled = allSettled && s.settled;
            if (s.idleCpuMs)
                idle = s;
        }
        rows.push_back({Quantile(frames, 0.5), Quantile(frames, 0.25), Quantile(frames, 0.75), Quantile(rss, 0.5),
                        Quantile(cpu, 0.5), allSettled, list.size(), firstSettled, idle});
    }
    if (rows[0].count == 0) {
        std::fprintf(stderr, "the reference program never showed a window\n");
        return 1;
    }
    std::printf("| program | runs | first frame (ms), median | quartiles | x %s | first frame = settled | RSS (MiB), "
                "median | x %s | start-up CPU (ms), median | idle %d s: CPU (ms) | wake-ups | repaints |\n",
                programs[0].name.c_str(), programs[0].name.c_str(), idleSeconds);
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const Row& row = rows[p];
        if (row.count == 0) {
            std::printf("| %s | 0 | - | - | - | - | - | - | - | - | - | - |\n", programs[p].name.c_str());
            continue;
        }
        std::string idleCpu = "-", wakeups = "-", repaints = "-";
        if (row.idle) {
            idleCpu = std::to_string(static_cast<long>(*row.idle->idleCpuMs + 0.5));
            wakeups = std::to_string(*row.idle->idleWakeups) + " (threads " + row.idle->idleThreads + ")";
            repaints = std::to_string(*row.idle->idleRepaints);
        }
        std::printf("| %s | %zu | %.1f%s | %.1f-%.1f | %.2f | %zu/%zu | %.1f | %.2f | %.1f | %s | %s | %s |\n",
                    programs[p].name.c_str(), row.count, row.frame, row.allSettled ? "" : "*", row.frameLow,
                    row.frameHigh, row.frame / rows[0].frame, row.firstSettled, row.count, row.rss / 1024.0,
                    row.rss / rows[0].rss, row.cpu, idleCpu.c_str(), wakeups.c_str(), repaints.c_str());
    }
    if (!tsvPath.empty()) {
        std::FILE* tsv = std::fopen(tsvPath.c_str(), "w");
        if (tsv == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", tsvPath.c_str());
            return 1;
        }
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const Row& row = rows[p];
            std::fprintf(tsv, "%s\t%zu\t%.2f\t%.2f\t%.2f\t%.0f\t%s\t%s\t%s\t%d\t%.2f\t%s\t%zu\n", programs[p].name.c_str(),
                         row.count, row.frame, row.frameLow, row.frameHigh, row.rss,
                         row.idle ? std::to_string(*row.idle->idleCpuMs).c_str() : "-",
                         row.idle ? std::to_string(*row.idle->idleWakeups).c_str() : "-",
                         row.idle ? std::to_string(*row.idle->idleRepaints).c_str() : "-", row.allSettled ? 1 : 0, row.cpu,
                         row.idle ? row.idle->idleThreads.c_str() : "-", row.firstSettled);
        }
        std::fclose(tsv);
    }
    XCloseDisplay(dpy);
    if (checkFolder && !FirstFramesSettled(programs, samples, runs, *checkFolder))
        return 1;
    return 0;
}
