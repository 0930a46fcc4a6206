// first_key_bench: whether what the window puts off until after its first
// frame (the display's fonts, the drawing the keys' pushed-in look is cut
// from, the icon) is ready before anyone can click. Each run is a fresh
// process (the benchmark starts itself with --one) that opens the calculator
// as the program does, waits for its first frame, lets the event loop run
// for --wait ms (no person clicks sooner), clicks 7, lets it run as long
// again and clicks 8, timing each from the click to the display's repaint as
// key_latency_bench does. Both keys come after the same pause, as a person's
// do: a key pressed right after another finds the processor's caches warm
// from it, and would be quicker for that alone.
//
//   first_key_bench [--runs N] [--wait MS] [--tsv FILE]
//
// Prints, over the runs, the median and the highest of: the first key, the
// second key, the first less the second (in ms), and when all that follows
// the first frame was done (the window icon, which comes last, set), in ms
// after the first frame. --tsv writes them as one line (runs, wait, then
// first, second, difference, done: median and highest of each) for scripts. Run it on the platform
// to be measured (bench.sh: under Xvfb).
#include "window/calculator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Notes when a widget's events of one type have been seen.
class EventWatch final : public QObject {
public:
    explicit EventWatch(QEvent::Type type) : type_(type) {}
    std::vector<Clock::time_point> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            seen.push_back(Clock::now());
        return false;
    }

private:
    QEvent::Type type_;
};

// One run in this process: prints "first second settled", in ms.
int One(int argc, char** argv, int waitMs)
{
    QApplication app(argc, argv);
    calc::Calculator calculator;
    auto* face = calculator.findChild<QWidget*>(QStringLiteral("face"));
    auto* readout = calculator.findChild<QWidget*>(QStringLiteral("Readout"));
    auto* seven = calculator.findChild<QAbstractButton*>(QStringLiteral("number7"));
    auto* eight = calculator.findChild<QAbstractButton*>(QStringLiteral("number8"));
    if (face == nullptr || readout == nullptr || seven == nullptr || eight == nullptr) {
        std::fprintf(stderr, "a control is missing\n");
        return 1;
    }
    EventWatch faceWatch(QEvent::Paint), readoutWatch(QEvent::Paint), iconWatch(QEvent::WindowIconChange);
    face->installEventFilter(&faceWatch);
    readout->installEventFilter(&readoutWatch);
    calculator.installEventFilter(&iconWatch);
    calculator.show();
    while (faceWatch.seen.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto firstFrame = faceWatch.seen.front();
    QTest::qWait(waitMs);
    // The icon is the last of what follows the first frame.
    const double readyMs = iconWatch.seen.empty() ? -1 : MsBetween(firstFrame, iconWatch.seen.back());

    auto click = [&](QAbstractButton* key) {
        const std::size_t painted = readoutWatch.seen.size();
        const auto start = Clock::now();
        QTest::mouseClick(key, Qt::LeftButton);
        while (readoutWatch.seen.size() == painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return MsBetween(start, readoutWatch.seen.back());
    };
    const double first = click(seven);
    QTest::qWait(waitMs);
    const double second = click(eight);
    std::printf("%.4f %.4f %.3f\n", first, second, readyMs);
    return 0;
}

struct Figure {
    double median;
    double highest;
};

Figure Summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.back()};
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 10;
    int waitMs = 150;
    bool one = false;
    std::string tsvPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--one")
            one = true;
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--wait" && i + 1 < argc)
            waitMs = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--tsv" && i + 1 < argc)
            tsvPath = argv[++i];
    }
    if (one)
        return One(argc, argv, waitMs);

    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::fprintf(stderr, "cannot find this program\n");
        return 1;
    }
    const std::string command = std::string(self) + " --one --wait " + std::to_string(waitMs) + " 2>/dev/null";
    std::vector<double> firsts, seconds, differences, settles;
    for (int run = -1; run < runs; ++run) { // run -1 warms the caches up, unmeasured
        std::FILE* child = popen(command.c_str(), "r");
        double first = 0, second = 0, settled = 0;
        const bool read = child != nullptr && std::fscanf(child, "%lf %lf %lf", &first, &second, &settled) == 3;
        if (child == nullptr || pclose(child) != 0 || !read) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        if (run < 0)
            continue;
        firsts.push_back(first);
        seconds.push_back(second);
        differences.push_back(first - second);
        settles.push_back(settled);
    }
    const Figure f = Summary(firsts), s = Summary(seconds), d = Summary(differences), t = Summary(settles);
    std::printf("%d runs, clicked %d ms after the first frame\n", runs, waitMs);
    std::printf("first key            median %7.3f ms   highest %7.3f ms\n", f.median, f.highest);
    std::printf("second key           median %7.3f ms   highest %7.3f ms\n", s.median, s.highest);
    std::printf("first less second    median %7.3f ms   highest %7.3f ms\n", d.median, d.highest);
    std::printf("all done             median %7.1f ms   latest  %7.1f ms after the first frame\n", t.median, t.highest);
    if (!tsvPath.empty()) {
        std::FILE* tsv = std::fopen(tsvPath.c_str(), "w");
        if (tsv == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", tsvPath.c_str());
            return 1;
        }
        std::fprintf(tsv, "%d\t%d\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.2f\t%.2f\n", runs, waitMs, f.median, f.highest,
                     s.median, s.highest, d.median, d.highest, t.median, t.highest);
        std::fclose(tsv);
    }
    return 0;
}
