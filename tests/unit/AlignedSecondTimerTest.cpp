// The 1,000 ms timer of "Remind At" against a wall clock that runs fast or
// slow against the timer's own clock, or is set while it runs: the seconds the
// ticks read, over a run of ticks on a simulated pair of clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/desktop/qt/AlignedSecondTimer.h"

using desktop::qt::MsToNextTick;

namespace {

struct ClockCase {
    std::string name;
    double rate;        // wall-clock ms per ms of the timer's clock
    int lateMaxMs;      // each tick comes up to this late on the timer's clock
    int stepAt;         // the tick at which the wall clock is set (-1: never)
    qint64 stepMs;      // by how much
    bool duringTick;    // between the tick's reading of the clock and the re-arming
};

// The second of the day each tick reads, from ticks of a timer armed as
// AlignedSecondTimer arms it.
std::vector<qint64> SecondsSeen(const ClockCase& c, int ticks) {
    double wall = 1'765'000'000'123.0;  // an arbitrary start, 123 ms into a second
    qint64 from = qint64(wall);
    std::vector<qint64> seen;
    for (int i = 0; i < ticks; ++i) {
        const qint64 wait = MsToNextTick(from, qint64(wall), 1000);
        EXPECT_GT(wait, 0);
        EXPECT_LE(wait, 1500) << c.name << ": tick " << i;
        // Lateness as a busy event loop gives it: uneven, never above the bound.
        const double late = c.lateMaxMs ? double((i * 137) % (c.lateMaxMs + 1)) : 0.0;
        wall += (double(wait) + late) * c.rate;
        if (i == c.stepAt && !c.duringTick) wall += double(c.stepMs);
        from = qint64(wall);
        seen.push_back(from / 1000);
        if (i == c.stepAt && c.duringTick) wall += double(c.stepMs);
        wall += 2 * c.rate;  // the tick's own work
    }
    return seen;
}

TEST(AlignedSecondTimer, EachSecondOfTheWallClockIsSeenOnceWhateverTheDrift) {
    const ClockCase cases[] = {
        {"in step with the timer", 1.0, 0, -1, 0, false},
        {"4 % fast", 1.044, 0, -1, 0, false},
        {"4 % slow", 0.956, 0, -1, 0, false},
        {"4 % fast, ticks up to 400 ms late", 1.044, 400, -1, 0, false},
        {"4 % slow, ticks up to 400 ms late", 0.956, 400, -1, 0, false},
        {"10 % fast, ticks up to 300 ms late", 1.1, 300, -1, 0, false},
        // A clock set by whole seconds: the seconds it jumps over are gone for
        // every program, the ones it goes back over come again; the ticks go
        // on from there one second at a time.
        {"set 2 s forward between ticks", 1.044, 100, 700, 2000, false},
        {"set 3 s back between ticks", 0.956, 100, 700, -3000, false},
        {"set 2 s forward during a tick", 1.0, 0, 700, 2000, true},
        {"set an hour back during a tick", 1.0, 0, 700, -3'600'000, true},
    };
    for (const ClockCase& c : cases) {
        // 2,000 ticks: at 4 % a drift that added up would be 80 s by then.
        const std::vector<qint64> seen = SecondsSeen(c, 2000);
        // Set during a tick, the clock shows it at the tick after.
        const int stepTick = c.duringTick ? c.stepAt + 1 : c.stepAt;
        int wrong = 0;
        for (size_t i = 1; i < seen.size() && wrong < 3; ++i) {
            const qint64 expected = int(i) == stepTick ? 1 + c.stepMs / 1000 : 1;
            const qint64 gap = seen[i] - seen[i - 1];
            if (gap != expected) ++wrong;
            EXPECT_EQ(gap, expected) << c.name << ": tick " << i;
        }
    }
}

TEST(AlignedSecondTimer, WaitAimsAtTheMiddleOfTheSecondOneIntervalOn) {
    struct Wait {
        qint64 fromMs, nowMs;
        int intervalMs;
        qint64 expected;
    };
    const Wait waits[] = {
        {10'500, 10'500, 1000, 1000},   // on time: the next half second
        {10'999, 10'999, 1000, 501},    // late in its second: still the next one
        {11'000, 11'000, 1000, 1500},   // at a second's start: the next one's middle, not this one's
        {10'500, 11'700, 1000, 800},    // the tick took longer than a second: the next one ahead
        {10'500, 10'500, 60000, 60000}, // "Remind In": a minute on
    };
    for (const Wait& w : waits)
        EXPECT_EQ(MsToNextTick(w.fromMs, w.nowMs, w.intervalMs), w.expected)
            << "from " << w.fromMs << " now " << w.nowMs << " interval " << w.intervalMs;
}

}  // namespace
