// Does the toolkit's 1,000 ms timer see every second of the clock?
//
//   skipped_seconds [TICKS]        (300 by default)
//
// Runs a forms::Timer of 1,000 ms on the real desktop (QtDesktop), as a
// "Remind At" reminder does, reads the local time of day at each tick and
// counts the seconds that no tick saw (a reminder set to one of them would
// never fire), those of them that the wall clock itself ran past between two
// ticks (set forward, or running ahead of the timer's clock by more than the
// half second each tick keeps from an edge), and the seconds seen by two
// ticks. It also prints where in the second the ticks fall, how evenly they
// come and how fast the wall clock drifts against the timer's clock. Exits 1
// when the timer itself missed a second.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/desktop/qt/QtDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Clock.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Runtime.h"

namespace {

double Clock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Tick {
    std::time_t second;  // the local time of day the tick read, as a calendar second
    double wallMs;       // CLOCK_REALTIME at the tick
    double monoMs;       // CLOCK_MONOTONIC at the tick
};

// The program's desktop, less the window key: a form loaded on it would take
// Ctrl+Alt+N, and every nimbet-note the bench starts meanwhile would find the
// key held, tell the user so, and be measured doing it.
class TimerDesktop : public desktop::qt::QtDesktop {
public:
    void onWindowKey(std::function<void()>) override {}
};

class TickForm : public forms::Form {
public:
    TickForm() : Form("TickForm"), Timer1(*this, "Timer1") {}
    forms::Timer Timer1;
};

}  // namespace

int main(int argc, char** argv) {
    const long wanted = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
    if (wanted < 2 || wanted > 10'000'000) {
        std::fprintf(stderr, "usage: skipped_seconds [TICKS >= 2]\n");
        return 2;
    }
    // The program's own platform when there is a display, else none at all.
    static char arg0[] = "skipped_seconds", arg1[] = "-platform", xcb[] = "xcb", offscreen[] = "offscreen";
    const char* display = std::getenv("DISPLAY");
    static char* qtArgv[] = {arg0, arg1, display && *display ? xcb : offscreen, nullptr};
    static int qtArgc = 3;
    QApplication app(qtArgc, qtArgv);

    TimerDesktop desk;
    forms::Runtime runtime(desk);

    std::vector<Tick> ticks;
    ticks.reserve(size_t(wanted));
    TickForm& form = forms::New<TickForm>();
    form.Timer1.OnTimer = [&] {
        std::tm now = forms::Now();
        ticks.push_back({std::mktime(&now), Clock(CLOCK_REALTIME), Clock(CLOCK_MONOTONIC)});
        if (long(ticks.size()) >= wanted) {
            form.Timer1.setEnabled(forms::False);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    };
    forms::Load(form);
    form.Timer1.setInterval(1000);
    form.Timer1.setEnabled(forms::True);
    app.exec();

    long skipped = 0, twice = 0, back = 0, byClock = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        const std::time_t d = ticks[i].second - ticks[i - 1].second;
        if (d == 0) ++twice;
        else if (d > 1) {
            skipped += long(d - 1);
            // Had the wall clock kept the timer's pace since the last tick, the
            // tick would have read this second; the rest the clock itself ran
            // past between the two ticks, where no tick could see them.
            const double paced = ticks[i - 1].wallMs + (ticks[i].monoMs - ticks[i - 1].monoMs);
            const long atPace = long(std::floor(paced / 1000) - std::floor(ticks[i - 1].wallMs / 1000));
            byClock += long(d - 1) - std::clamp(atPace - 1, 0L, long(d - 1));
        } else if (d < 0) ++back;
    }
    // Where in its second each tick falls, and the spacing of the ticks on the
    // monotonic clock (their jitter).
    double phaseMin = 1000, phaseMax = 0, edge = 1000;
    double gapMin = 1e9, gapMax = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const double phase = std::fmod(ticks[i].wallMs, 1000.0);
        phaseMin = std::min(phaseMin, phase);
        phaseMax = std::max(phaseMax, phase);
        edge = std::min({edge, phase, 1000.0 - phase});
        if (i == 0) continue;
        const double gap = ticks[i].monoMs - ticks[i - 1].monoMs;
        gapMin = std::min(gapMin, gap);
        gapMax = std::max(gapMax, gap);
    }
    const Tick& first = ticks.front();
    const Tick& last = ticks.back();
    const double spanS = (last.monoMs - first.monoMs) / 1000;
    // Wall clock against the timer's clock, in ms per hour.
    const double driftPerHour = ((last.wallMs - first.wallMs) - (last.monoMs - first.monoMs)) / spanS * 3600;
    std::printf(
        "skipped ticks=%zu seconds=%lld skipped=%ld skipped_by_clock=%ld twice=%ld clock_back=%ld phase_min_ms=%.3f "
        "phase_max_ms=%.3f edge_margin_ms=%.3f gap_min_ms=%.3f gap_max_ms=%.3f drift_ms_per_h=%.3f\n",
        ticks.size(), static_cast<long long>(last.second) - first.second + 1, skipped, byClock, twice, back, phaseMin,
        phaseMax, edge, gapMin, gapMax, driftPerHour);
    return skipped == byClock ? 0 : 1;
}
