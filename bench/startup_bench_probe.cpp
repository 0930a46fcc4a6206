/*
 * Times one start of a program as seen from outside. Run spawns the program with its standard
 * streams on /dev/null and hands the pid and start time to Follow, then ends the process and keeps
 * its lifetime CPU time. Follow waits for the first top-level window larger than 8 by 8 pixels to
 * be mapped. It then reads that window's contents back on every damage event until they stay
 * unchanged for settleMs_, and records when the first frame and the settled frame appeared. After
 * that it takes resident memory and, when asked, counts repaints, CPU time and context switches
 * over an idle spell.
 */
#include "startup_bench_probe.h"

#include "startup_bench_proc.h"

#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <thread>

// The benchmark's own environment, appended after the program's extra variables.
extern char** environ;

namespace startup {
namespace {

// Elapsed milliseconds on the steady clock, kept as a fraction so sub-millisecond timings survive.
double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// A window still changing this long after it was first drawn (a blinking
// cursor) is given up on.
constexpr auto kGiveUpSettling = std::chrono::seconds(4);

} // namespace

std::optional<Sample> Probe::Run(const Program& program, int idleSeconds)
{
    const Window root = DefaultRootWindow(dpy_);
    // Selected before the spawn so the new window's MapNotify cannot arrive unobserved; Drain then
    // discards whatever was already queued.
    XSelectInput(dpy_, root, SubstructureNotifyMask);
    Drain(dpy_);

    std::vector<char*> argv;
    for (const auto& arg : program.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The program's own VAR=value entries are placed before every inherited one; the pointers stay
    // valid because program and environ outlive the spawn.
    std::vector<char*> envp;
    for (const auto& variable : program.environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    for (char** variable = environ; *variable != nullptr; ++variable)
        envp.push_back(*variable);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin, stdout and stderr all go to /dev/null, so its output never mixes into the
    // benchmark's report.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // Timing starts just before the spawn, so process creation and exec count in every figure.
    const auto start = Clock::now();
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno,
    // hence strerror(spawned).
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "%s: cannot start %s: %s\n", program.name.c_str(), argv[0], std::strerror(spawned));
        return std::nullopt;
    }
    auto sample = Follow(pid, start, idleSeconds);
    // The process is ended even when Follow found nothing, so no child outlives its run; the CPU
    // time is kept only when there is a sample.
    const double cpuMs = EndProcess(pid);
    if (sample)
        sample->cpuMs = cpuMs;
    // Root events are deselected and the queue drained so the next run starts with nothing left
    // over.
    XSelectInput(dpy_, root, NoEventMask);
    Drain(dpy_);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!sample)
        std::fprintf(stderr, "%s: no window shown within %d s\n", program.name.c_str(), timeoutS_);
    return sample;
}

std::optional<Sample> Probe::Follow(pid_t pid, Clock::time_point start, int idleSeconds)
{
    // One deadline covers both the wait for the map and the settling: with timeoutS_ = 10, a
    // window mapped at 9 s has 1 s left to settle.
    const auto deadline = start + std::chrono::seconds(timeoutS_);
    // 1. A top-level window is mapped.
    Window window = 0;
    XEvent event;
    while (window == 0) {
        if (!NextEvent(dpy_, event, deadline))
            return std::nullopt;
        // Override-redirect windows such as menus and tooltips are not managed top-level windows
        // and are skipped.
        if (event.type != MapNotify || event.xmap.override_redirect)
            continue;
        // Under a window manager the mapped window is usually its frame; the client window inside
        // it is what gets watched.
        const Window client = ClientWindow(dpy_, event.xmap.window);
        XWindowAttributes attributes;
        // A window of 8 pixels or less on a side is passed over, as is one whose attributes cannot
        // be read.
        if (XGetWindowAttributes(dpy_, client, &attributes) != 0 && attributes.width > 8 && attributes.height > 8)
            window = client;
    }
    const double mappedMs = MsSince(start);
    // 2. Its contents, after every change, until they settle.
    const Damage damage = XDamageCreate(dpy_, window, XDamageReportNonEmpty);
    // StructureNotifyMask brings this window's DestroyNotify, which ends the run with no sample.
    XSelectInput(dpy_, window, StructureNotifyMask);
    struct Seen {
        double ms;
        std::uint64_t fingerprint;
        bool uniform;
    };
    // Every read-back in order, so seen.back() is always the latest.
    std::vector<Seen> seen;
    std::optional<Picture> firstPicture; // the first not of one colour, with its pixels
    // Damage is cleared before reading, so a change drawn during the read raises a fresh event;
    // pixels are requested only until a non-uniform picture has been kept.
    auto readBack = [&] {
        XDamageSubtract(dpy_, damage, None, None);
        if (auto picture = ReadBack(dpy_, window, !firstPicture)) {
            seen.push_back({std::chrono::duration<double, std::milli>(picture->taken - start).count(),
                            picture->fingerprint, picture->uniform});
            if (!firstPicture && !picture->uniform)
                firstPicture = std::move(picture);
        }
    };
    // Contents drawn before XDamageCreate may never raise an event, so the window is read once
    // right away.
    readBack();
    auto lastChange = Clock::now();
    bool settled = false;
    std::optional<Clock::time_point> drawnAt;
    while (true) {
        // A uniform read-back, such as a bare background, does not count as drawn, and settling
        // cannot begin until something else appears.
        const bool drawn = !seen.empty() && !seen.back().uniform;
        if (drawn && !drawnAt)
            drawnAt = Clock::now();
        // With settleMs_ = 300 and the last change at 1.2 s, the picture counts as settled at 1.5
        // s if no damage arrives in between.
        const auto settleAt = lastChange + std::chrono::milliseconds(settleMs_);
        if (drawn && Clock::now() >= settleAt) {
            settled = true;
            break;
        }
        // A window that keeps changing (a blinking cursor) is given up
        // on a few seconds after it was first drawn.
        if (Clock::now() >= deadline || (drawnAt && Clock::now() >= *drawnAt + kGiveUpSettling))
            break;
        // Once drawn, the wait ends at the earliest of settling, the deadline or giving up; a
        // timed-out wait loops back so those checks run again.
        if (!NextEvent(dpy_, event, drawn ? std::min({settleAt, deadline, *drawnAt + kGiveUpSettling}) : deadline))
            continue;
        // The damage extension's events are numbered from the base passed in at construction.
        if (event.type == damageEvent_ + XDamageNotify) {
            readBack();
            lastChange = Clock::now();
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            return std::nullopt;
        }
    }
    // Each read-back printed as its time, then 'u' when uniform, then its fingerprint in hex.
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
    // Only uniform pictures were ever read: no frame to report.
    if (firstDrawn == seen.end()) {
        XDamageDestroy(dpy_, damage);
        return std::nullopt;
    }
    sample.firstFrameMs = firstDrawn->ms;
    // Settling requires a non-uniform read-back, so firstPicture is set here; both pictures are
    // handed out only when the first and the final fingerprints differ.
    if (settled && firstPicture->fingerprint != seen.back().fingerprint) {
        sample.firstIsSettled = false;
        sample.firstDrawn = std::move(firstPicture);
        // Settled: what the window shows now is what was last read.
        sample.settledPicture = ReadBack(dpy_, window, true);
    }
    // The first frame time becomes the earliest non-uniform read-back already showing the final
    // fingerprint: read-backs A at 120 ms, B at 180 ms and A at 240 ms, settling on A, give 120
    // ms.
    if (settled) {
        const std::uint64_t final = seen.back().fingerprint;
        for (const auto& s : seen) {
            if (!s.uniform && s.fingerprint == final) {
                sample.firstFrameMs = s.ms;
                break;
            }
        }
    }
    // Summed over the process and all its descendants.
    sample.rssKiB = RssKiB(pid);
    // 3. Idle: untouched for a while; repaints are counted, not read back.
    if (idleSeconds > 0) {
        // Events queued during settling are dropped so that only the idle spell's repaints are
        // counted.
        Drain(dpy_);
        const CpuUse before = CpuOf(pid);
        const auto idleEnd = Clock::now() + std::chrono::seconds(idleSeconds);
        long repaints = 0;
        // Each damage event is counted and then cleared so that the next repaint raises another;
        // no pixels are read.
        while (NextEvent(dpy_, event, idleEnd)) {
            if (event.type == damageEvent_ + XDamageNotify) {
                ++repaints;
                XDamageSubtract(dpy_, damage, None, None);
            }
        }
        const CpuUse after = CpuOf(pid);
        sample.idleCpuMs = after.cpuMs - before.cpuMs;
        // Only threads alive at both readings contribute switches.
        const Wakeups wakeups = WakeupsBetween(before, after);
        sample.idleWakeups = wakeups.switches;
        // Written as before and after, e.g. "4->5".
        sample.idleThreads = std::to_string(wakeups.threadsBefore) + "->" + std::to_string(wakeups.threadsAfter);
        sample.idleRepaints = repaints;
    }
    XDamageDestroy(dpy_, damage);
    return sample;
}

} // namespace startup
