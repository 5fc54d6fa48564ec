// Where the tray icons stand with the trays: each step of a run of looks, what
// the program is told, and what standard error says, once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/qt/TrayDocking.h"

using desktop::qt::TrayDocking;
using desktop::qt::TrayLook;
using State = TrayDocking::State;

namespace desktop::qt {
// A failure names the state.
void PrintTo(TrayDocking::State s, std::ostream* os) {
    static const char* const kNames[] = {"Idle", "Waiting", "Shown", "Away", "Lost"};
    *os << kNames[static_cast<int>(s)];
}
}  // namespace desktop::qt

namespace {

constexpr int kLostAfterMs = 40;

const TrayLook kShown{true, false, false, true};
const TrayLook kWaiting{true, false, false, false};
const TrayLook kNoneDocked{false, false, false, true};  // the waiting icons were removed
const TrayLook kRegistering{true, false, true, false};

const std::string kNoTray = "no notification area found";
const std::string kGone = "the notification area went away";

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct Docking {
    bool shownNow = false;
    int shown = 0, lost = 0;
    TrayDocking docking{[this] { return shownNow; }, kLostAfterMs};
    Docking() {
        docking.onShown([this] { ++shown; });
        docking.onLost([this] { ++lost; });
    }
    // Runs the event loop until the lost timer has ended, however late the
    // machine lets it run.
    void waitPastTheLostTimer() {
        QElapsedTimer t;
        t.start();
        do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (t.elapsed() < 2 * kLostAfterMs);
        QCoreApplication::processEvents();  // a timer due by now runs here
    }
};

struct Case {
    const char* name;
    std::vector<TrayLook> looks;
    State state;
    int shown;  // times the program was told the icons are shown again
    int saidNoTray;
};

const Case kCases[] = {
    {"a tray from the start", {kShown}, State::Shown, 0, 0},
    {"no tray at first, then one", {kWaiting, kWaiting, kShown}, State::Shown, 1, 1},
    {"the waiting icons removed", {kWaiting, kNoneDocked}, State::Idle, 1, 1},
    {"waiting again after that, said once", {kWaiting, kNoneDocked, kWaiting}, State::Waiting, 1, 1},
    {"a tray gone", {kShown, kWaiting, kWaiting}, State::Away, 0, 0},
    {"a tray gone and back in time", {kShown, kWaiting, kShown}, State::Shown, 1, 0},
    {"the icons removed while the tray is away", {kShown, kWaiting, kNoneDocked}, State::Shown, 1, 0},
    {"a registration under way changes nothing", {kRegistering, kShown, kRegistering}, State::Shown, 0, 0},
};

// A step of a run in time: a look, or the lost timer's length going by, with
// the icons shown at its end or not (a tray may be back before it is looked at).
struct Step {
    enum Kind { Look, TimerEnds, TimerEndsShown } kind;
    TrayLook look{};
};
const Step kTimerEnds{Step::TimerEnds};
const Step kTimerEndsShown{Step::TimerEndsShown};
Step See(const TrayLook& look) { return {Step::Look, look}; }

struct TimedCase {
    const char* name;
    std::vector<Step> steps;
    State state;
    int shown;
    int lost;
};

// A tray that goes must end in a tray again or in Lost: never in Away for good,
// which leaves a launcher hidden behind an icon nobody shows.
const TimedCase kTimedCases[] = {
    {"a watcher comes and refuses the item",
     {See(kShown), See(kWaiting), See(kRegistering), See(kWaiting), kTimerEnds},
     State::Lost,
     0,
     1},
    {"a watcher that refuses again and again",
     {See(kShown), See(kWaiting), See(kRegistering), See(kWaiting), See(kRegistering), See(kWaiting), kTimerEnds},
     State::Lost,
     0,
     1},
    {"the timer ends while a watcher decides",
     {See(kShown), See(kWaiting), See(kRegistering), kTimerEnds},
     State::Away,
     0,
     0},
    {"the timer ends while a watcher decides, which then refuses",
     {See(kShown), See(kWaiting), See(kRegistering), kTimerEnds, See(kWaiting)},
     State::Lost,
     0,
     1},
    {"the timer ends while a watcher decides, which then takes the item",
     {See(kShown), See(kWaiting), See(kRegistering), kTimerEnds, See(kShown)},
     State::Shown,
     1,
     0},
    {"a restarted watcher that refuses",
     {See(kShown), See(kRegistering), See(kWaiting), kTimerEnds},
     State::Lost,
     0,
     1},
    {"a tray back as the timer ends, gone again at the next look",
     {See(kShown), See(kWaiting), kTimerEndsShown, See(kWaiting), kTimerEnds},
     State::Lost,
     0,
     1},
    {"lost, then a watcher that refuses: told once",
     {See(kShown), See(kWaiting), kTimerEnds, See(kRegistering), See(kWaiting), kTimerEnds},
     State::Lost,
     0,
     1},
};

}  // namespace

TEST(TrayDocking, EachRunOfLooksEndsInItsStateAndTellsOnlyWhatChanged) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Docking d;
        testing::internal::CaptureStderr();
        for (const TrayLook& look : c.looks) d.docking.follow(look);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(d.docking.state(), c.state);
        EXPECT_EQ(d.shown, c.shown);
        EXPECT_EQ(d.lost, 0);
        EXPECT_EQ(Count(said, kNoTray), c.saidNoTray) << said;
        EXPECT_EQ(Count(said, kGone), 0) << said;
    }
}

TEST(TrayDocking, ATrayAwayTooLongIsLostOnceSaidAndToldEachTime) {
    Docking d;
    testing::internal::CaptureStderr();
    for (int round = 1; round <= 2; ++round) {
        d.docking.follow(kShown);
        d.docking.follow(kWaiting);
        d.waitPastTheLostTimer();
        EXPECT_EQ(d.docking.state(), State::Lost);
        EXPECT_EQ(d.lost, round);
        d.docking.follow(kWaiting);  // still none: nothing more
        EXPECT_EQ(d.lost, round);
    }
    d.docking.follow(kShown);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.docking.state(), State::Shown);
    EXPECT_EQ(d.shown, 2);
    EXPECT_EQ(Count(said, kGone), 1) << said;
    EXPECT_EQ(Count(said, kNoTray), 0) << said;
}

TEST(TrayDocking, ATrayBackWhenTheTimerEndsIsNotLost) {
    Docking d;
    d.docking.follow(kShown);
    d.docking.follow(kWaiting);
    d.shownNow = true;  // back, not yet looked at
    d.waitPastTheLostTimer();
    EXPECT_EQ(d.docking.state(), State::Away);
    EXPECT_EQ(d.lost, 0);
    d.docking.follow(kShown);
    EXPECT_EQ(d.shown, 1);
}

TEST(TrayDocking, ATrayBackInTimeStopsTheTimer) {
    Docking d;
    d.docking.follow(kShown);
    d.docking.follow(kWaiting);
    d.docking.follow(kShown);
    d.waitPastTheLostTimer();
    EXPECT_EQ(d.docking.state(), State::Shown);
    EXPECT_EQ(d.lost, 0);
}

TEST(TrayDocking, EachRunInTimeEndsShownOrLostAndTellsOnce) {
    for (const TimedCase& c : kTimedCases) {
        SCOPED_TRACE(c.name);
        Docking d;
        testing::internal::CaptureStderr();
        for (const Step& step : c.steps) {
            if (step.kind == Step::Look) {
                d.docking.follow(step.look);
                continue;
            }
            d.shownNow = step.kind == Step::TimerEndsShown;
            d.waitPastTheLostTimer();
            d.shownNow = false;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(d.docking.state(), c.state);
        EXPECT_EQ(d.shown, c.shown);
        EXPECT_EQ(d.lost, c.lost);
        EXPECT_EQ(Count(said, kGone), c.lost > 0 ? 1 : 0) << said;
    }
}
