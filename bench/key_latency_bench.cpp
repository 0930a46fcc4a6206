// Key latency of the real calculator window, in process on Qt's offscreen
// platform: the time from a mouse click on a key's hotspot (QTest::mouseClick
// on the hotspot found by its object name) to the display having been
// repainted. After the click the event loop is run until the paint event of
// the "Readout" widget has been handled (caught by an event filter on it);
// when a key leaves the display's text as it was, until the events the click
// posted have been handled. Figures: median, 99th percentile and maximum over
// a long mixed working session, then on a display 1,000 digits long.
//
//   key_latency_bench [--passes N] [--tsv FILE]
//
// --tsv also writes one line per series (name, clicks, median, 99th
// percentile and maximum in microseconds) for scripts.
#include "bench/key_session.h"
#include "engine/keys.h"
#include "support/recording_warnings.h"
#include "window/calculator.h"
#include "window/key_table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the display's paint event has been handled.
class PaintWatch final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

class Keyboard {
public:
    explicit Keyboard(calc::Calculator& calculator) : calculator_(calculator)
    {
        for (const auto& control : calc::kControls) {
            if (!control.key)
                continue;
            auto* hotspot = calculator.findChild<QAbstractButton*>(calc::ObjectName(control));
            if (hotspot == nullptr) {
                std::fprintf(stderr, "no hotspot named %s\n", qPrintable(calc::ObjectName(control)));
                std::exit(1);
            }
            hotspots_[*control.key] = hotspot;
        }
        readout_ = calculator.findChild<QWidget*>(QStringLiteral("Readout"));
        if (readout_ == nullptr) {
            std::fprintf(stderr, "no Readout widget\n");
            std::exit(1);
        }
        readout_->installEventFilter(&watch_);
    }

    // One click and its repaint; returns the microseconds it took.
    double Click(calc::Key key)
    {
        QAbstractButton* hotspot = hotspots_.at(key);
        const std::string before = calculator_.engine().ReadoutText();
        watch_.painted = false;
        const auto start = Clock::now();
        QTest::mouseClick(hotspot, Qt::LeftButton);
        if (calculator_.engine().ReadoutText() != before) {
            while (!watch_.painted)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            QCoreApplication::processEvents();
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

private:
    calc::Calculator& calculator_;
    std::map<calc::Key, QAbstractButton*> hotspots_;
    QWidget* readout_ = nullptr;
    PaintWatch watch_;
};

void Print(const char* what, std::vector<double> us, std::FILE* tsv)
{
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) {
        return us[std::min(us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(us.size())))];
    };
    std::printf("%-34s clicks %6zu   median %8.1f us   p99 %8.1f us   max %8.1f us\n", what, us.size(), at(0.5),
                at(0.99), us.back());
    if (tsv != nullptr)
        std::fprintf(tsv, "%s\t%zu\t%.1f\t%.1f\t%.1f\n", what, us.size(), at(0.5), at(0.99), us.back());
}

} // namespace

int main(int argc, char** argv)
{
    int passes = 100;
    std::FILE* tsv = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--passes") {
            passes = std::max(1, std::atoi(argv[++i]));
        } else if (std::string(argv[i]) == "--tsv") {
            tsv = std::fopen(argv[++i], "w");
            if (tsv == nullptr) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    calc::test::RecordingWarnings warnings;
    calc::Calculator calculator(&warnings);
    calculator.show();
    if (!QTest::qWaitForWindowExposed(&calculator)) {
        std::fprintf(stderr, "the window was not exposed\n");
        return 1;
    }
    Keyboard keyboard(calculator);
    const auto session = *calc::KeysFromTokens(calc::bench::kKeySession);

    // Warm-up: first paints, glyph caches.
    for (const auto key : session)
        keyboard.Click(key);

    std::vector<double> mixed;
    for (int pass = 0; pass < passes; ++pass) {
        for (const auto key : session)
            mixed.push_back(keyboard.Click(key));
    }
    Print("mixed session", mixed, tsv);

    // A display 1,000 digits long: digits keep it growing, '+' is refused.
    keyboard.Click(calc::Key::Cancel);
    for (int i = 0; i < 1000; ++i)
        calculator.Press(static_cast<calc::Key>(static_cast<int>(calc::Key::Digit1) + i % 9));
    QCoreApplication::processEvents();
    std::vector<double> digits, plus;
    for (int i = 0; i < std::max(passes * 2, 50); ++i) {
        digits.push_back(keyboard.Click(static_cast<calc::Key>(static_cast<int>(calc::Key::Digit1) + i % 9)));
        plus.push_back(keyboard.Click(calc::Key::Plus));
    }
    Print("1,000-digit display: digit", digits, tsv);
    Print("1,000-digit display: + (refused)", plus, tsv);
    if (tsv != nullptr)
        std::fclose(tsv);
    std::printf("display length at the end: %zu characters\n", calculator.engine().ReadoutText().size());
    return 0;
}
