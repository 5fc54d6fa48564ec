// Reminders on the virtual clock: "Remind In" minutes, "Remind At" a time of
// day in the user's long time format, and what a firing does.
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "NoteFixture.h"
#include "platform/forms/native/NativeAccess.h"
#include "support/ThreadLocale.h"

using namespace forms;

namespace {

// One minute in the milliseconds that fake.advance takes; a Remind In timer's Interval equals it,
// while a Remind At timer ticks every 1000.
constexpr int kMinute = 60000;

// Helpers that drive a single note's reminder panel through its own widgets, plus checks for the
// two states a reminder can be left in: still waiting, or fired.
class ReminderTest : public NoteTest {
protected:
    // The user replaces the field's text by typing.
    static void Type(TextBox& box, const std::string& text) {
        // The qobject_cast gives null if the native widget is not a QLineEdit; a failed ASSERT
        // here returns only from this helper, not from the calling test.
        auto* edit = qobject_cast<QLineEdit*>(forms::native::NativeOf(box));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(text));
        // Confirms that the form-level Text saw the keystrokes, because the timer reads the field
        // through it.
        ASSERT_EQ(box.Text(), text);
    }

    // Open the panel, fill in the field, choose the mode, close the panel
    // with its "w" and, when asked, hide the note.
    Form2& NoteReminding(OptionButton Form2::* mode, TextBox Form2::* field, const std::string& text, bool hide) {
        Form2& note = CreateNote();
        // Title button 4 opens the reminder panel.
        PressButton(note, 4);
        Type(note.*field, text);
        Choose(note.*mode);
        QWidget* w = forms::native::NativeOf(note.Label4);
        // The "w" shows bold only while it is pressed; the release is what closes the panel.
        Press(w, Qt::LeftButton);
        EXPECT_TRUE(note.Label4.FontBold());
        Release(w, Qt::LeftButton);
        EXPECT_FALSE(note.Label4.FontBold());
        EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
        // Closing the panel must leave the mode selected and the timer running.
        EXPECT_EQ((note.*mode).Value(), True) << "closing the panel changed the mode";
        EXPECT_EQ(note.Timer1.Enabled(), True);
        // Title button 3 hides the note, so that a firing can be seen as the note reappearing.
        if (hide) PressButton(note, 3);
        return note;
    }

    Form2& NoteRemindingIn(const std::string& minutes, bool hide = true) {
        return NoteReminding(&Form2::Option1, &Form2::Text2, minutes, hide);
    }
    Form2& NoteRemindingAt(const std::string& time, bool hide = true) {
        return NoteReminding(&Form2::Option2, &Form2::Text3, time, hide);
    }

    // Reads the native window's visibility, which is what a firing changes.
    static bool Shown(Form2& note) { return forms::native::NativeOf(note)->isVisible(); }

    // Still waiting in the mode chosen.
    void ExpectWaiting(Form2& note, OptionButton& mode, Long interval) {
        EXPECT_FALSE(Shown(note));
        EXPECT_EQ(mode.Value(), True);
        EXPECT_EQ(note.Option3.Value(), False);
        EXPECT_EQ(note.Timer1.Enabled(), True);
        EXPECT_EQ(note.Timer1.Interval(), interval);
    }

    // What a firing leaves: shown, panel closed, "No Reminder", timer stopped.
    void ExpectFired(Form2& note) {
        EXPECT_TRUE(Shown(note));
        EXPECT_EQ(note.Visible(), True);
        EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
        EXPECT_EQ(note.Option3.Value(), True);
        // Checks the native radio button as well as Option3's Value, so the choice has reached the
        // widget too.
        EXPECT_TRUE(qobject_cast<QRadioButton*>(forms::native::NativeOf(note.Option3))->isChecked());
        EXPECT_EQ(note.Option1.Value(), False);
        EXPECT_EQ(note.Option2.Value(), False);
        EXPECT_EQ(note.Timer1.Enabled(), False);
    }
};

// shown[i] is the field's text after tick i + 1; firesOn counts ticks from 1.
struct CountdownCase {
    const char* name;
    const char* locale;
    const char* minutes;
    std::vector<std::string> shown;   // after each tick
    int firesOn;                      // tick number, 0 for never
};

// Lets gtest print a failing case by its name.
void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.name; }

class CountdownTest : public ReminderTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, FieldCountsDownOncePerMinute) {
    const CountdownCase& c = GetParam();
    // The locale decides the decimal separator, so "2,5" counts down only under German.
    ThreadLocale locale(c.locale);
    ASSERT_LOCALE(locale);
    Form2& note = NoteRemindingIn(c.minutes);

    std::string before = c.minutes;
    for (std::size_t tick = 1; tick <= c.shown.size(); ++tick) {
        // Stopping 1 ms short of the minute proves that each tick comes exactly on the minute and
        // not sooner.
        fake.advance(kMinute - 1);
        ASSERT_EQ(note.Text2.Text(), before) << "tick " << tick << " came early";
        fake.advance(1);
        ASSERT_EQ(note.Text2.Text(), c.shown[tick - 1]) << "tick " << tick;
        // Judging by the cases, a firing comes only on the tick that takes the field to exactly 0.
        // "0" goes to "-1" and "2.5" steps over 0 to "-0.5", and neither of them ever fires.
        if (static_cast<int>(tick) == c.firesOn) {
            ExpectFired(note);
            EXPECT_EQ(fake.runningTimers(), 0u);
        } else {
            ExpectWaiting(note, note.Option1, kMinute);
        }
        before = c.shown[tick - 1];
    }
    // Nothing counts after a firing.
    fake.advance(5 * kMinute);
    // For a case that fired, five more minutes must leave the field where the firing left it.
    if (c.firesOn) {
        EXPECT_EQ(note.Text2.Text(), c.shown[c.firesOn - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, CountdownTest,
    ::testing::Values(CountdownCase{"DefaultTen", "C", "10", {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}, 10},
                      CountdownCase{"One", "C", "1", {"0"}, 1}, CountdownCase{"Zero", "C", "0", {"-1", "-2", "-3"}, 0},
                      CountdownCase{"MinusThree", "C", "-3", {"-4", "-5", "-6"}, 0},
                      CountdownCase{"TwoAndAHalfEnglish", "en_US.UTF-8", "2.5", {"1.5", "0.5", "-0.5", "-1.5"}, 0},
                      CountdownCase{"TwoAndAHalfGerman", "de_DE.UTF-8", "2,5", {"1,5", "0,5", "-0,5", "-1,5"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class FiringTest : public ReminderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FiringTest, ShowsTheNoteClosesThePanelAndSelectsNoReminder) {
    const bool hidden = GetParam();
    // With the note left visible, this checks that a firing also works on a note the user can
    // already see.
    Form2& note = NoteRemindingIn("1", hidden);
    // The panel is reopened so that the firing has to close it.
    PressButton(note, 4);   // the panel open again
    ASSERT_EQ(Shown(note), !hidden);

    fake.advance(kMinute);
    ExpectFired(note);
    EXPECT_EQ(fake.runningTimers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(NoteState, FiringTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hidden" : "Visible"; });

// Choosing No Reminder stops the count at "7" for good. The 20 s offset then shows that choosing
// Remind In again restarts the minute: chosen at 33:20, the next tick comes at 34:20, not on the
// old 34:00 grid.
TEST_F(ReminderTest, NoReminderKeepsTheMinutesAndRemindInCountsOnFromThem) {
    Form2& note = NoteRemindingIn("10");
    fake.advance(3 * kMinute);
    ASSERT_EQ(note.Text2.Text(), "7");

    PressButton(note, 4);
    Choose(note.Option3);
    EXPECT_EQ(note.Timer1.Enabled(), False);
    EXPECT_EQ(fake.runningTimers(), 0u);
    fake.advance(30 * kMinute);
    EXPECT_EQ(note.Text2.Text(), "7");
    EXPECT_FALSE(Shown(note));

    // A fresh minute from the choice.
    fake.advance(20000);
    Choose(note.Option1);
    fake.advance(kMinute - 1);
    EXPECT_EQ(note.Text2.Text(), "7");
    fake.advance(1);
    EXPECT_EQ(note.Text2.Text(), "6");
    ExpectWaiting(note, note.Option1, kMinute);
}

// Choosing Remind In again after a firing counts on from "0" to "-1" and "-2" without firing a
// second time.
TEST_F(ReminderTest, RemindInAgainRightAfterAFiringCountsOnBelowZero) {
    Form2& note = NoteRemindingIn("1");
    fake.advance(kMinute);
    ExpectFired(note);
    ASSERT_EQ(note.Text2.Text(), "0");

    PressButton(note, 4);
    Choose(note.Option1);
    PressButton(note, 3);
    fake.advance(2 * kMinute);
    EXPECT_EQ(note.Text2.Text(), "-2");
    ExpectWaiting(note, note.Option1, kMinute);
}

struct AtCase {
    const char* name;
    const char* locale;
    const char* entry;
    int startHour, startMinute, startSecond;
    // These are the times of day at which the note was seen shown again.
    std::vector<std::string> firesAt;   // clock times of the firings seen, as "HH:MM:SS"
};

// 16 bytes holds "HH:MM:SS" plus its terminator for any in-range tm fields.
std::string Clock(const std::tm& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

void PrintTo(const AtCase& c, std::ostream* os) { *os << c.name; }

class RemindAtTest : public ReminderTest, public ::testing::WithParamInterface<AtCase> {};

TEST_P(RemindAtTest, FiresWhenTheClockReadsTheEntry) {
    const AtCase& c = GetParam();
    ThreadLocale locale(c.locale);
    ASSERT_LOCALE(locale);
    fake.setTimeOfDay(c.startHour, c.startMinute, c.startSecond);
    Form2& note = NoteRemindingAt(c.entry);

    std::vector<std::string> fired;
    // 75 one-second steps from 13:14:57 run until 13:16:12, so they cover the whole of 13:15 and a
    // little more.
    for (int second = 1; second <= 75; ++second) {
        fake.advance(1000);
        if (!Shown(note)) continue;
        fired.push_back(Clock(fake.now()));
        // Hiding the note again means any later firing would be recorded too.
        PressButton(note, 3);   // hidden again, to see any further firing
    }

    EXPECT_EQ(fired, c.firesAt);
    if (c.firesAt.empty()) {
        ExpectWaiting(note, note.Option2, 1000);
        EXPECT_EQ(fake.runningTimers(), 1u);
    } else {
        EXPECT_EQ(note.Option3.Value(), True);
        EXPECT_EQ(note.Timer1.Enabled(), False);
        EXPECT_EQ(fake.runningTimers(), 0u);
    }
    // Remind At never rewrites its field, whether it fired or not.
    EXPECT_EQ(note.Text3.Text(), c.entry);
}

// The entry must match the clock exactly as the locale writes it. In English "01:15:00 PM" fires,
// but "13:15:00", "1:15:00 PM", "pm" and a leading space never do. In the ff_SN cases the entry
// has no seconds and fires on the first tick inside 13:15: started at 13:15:30 it fires at
// 13:15:31. Started at 13:15:59, the first tick lands at 13:16:00 and nothing fires.
INSTANTIATE_TEST_SUITE_P(
    TimeFormats, RemindAtTest,
    ::testing::Values(AtCase{"C24Hour", "C", "13:15:00", 13, 14, 57, {"13:15:00"}},
                      AtCase{"German24Hour", "de_DE.UTF-8", "13:15:00", 13, 14, 57, {"13:15:00"}},
                      AtCase{"EnglishNever24Hour", "en_US.UTF-8", "13:15:00", 13, 14, 57, {}},
                      AtCase{"EnglishAsTheLibraryWritesIt", "en_US.UTF-8", "01:15:00 PM", 13, 14, 57, {"13:15:00"}},
                      AtCase{"EnglishWithoutLeadingZero", "en_US.UTF-8", "1:15:00 PM", 13, 14, 57, {}},
                      AtCase{"EnglishLowerCase", "en_US.UTF-8", "01:15:00 pm", 13, 14, 57, {}},
                      AtCase{"NotTrimmed", "C", " 13:15:00", 13, 14, 57, {}},
                      AtCase{"NoSecondsFirstSecond", "ff_SN", "13:15", 13, 14, 58, {"13:15:00"}},
                      AtCase{"NoSecondsMidMinute", "ff_SN", "13:15", 13, 15, 30, {"13:15:31"}},
                      AtCase{"NoSecondsLastSecond", "ff_SN", "13:15", 13, 15, 58, {"13:15:59"}},
                      AtCase{"NoSecondsMinutePassed", "ff_SN", "13:15", 13, 15, 59, {}},
                      AtCase{"NoSecondsEntryWithSeconds", "ff_SN", "13:15:00", 13, 14, 57, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderTest, RemindAtPassedByAMomentFiresTheNextDay) {
    // The 500 ms means the first tick falls at 13:15:01.5, which is already past 13:15:00.
    fake.setTimeOfDay(13, 15, 0, 500);
    Form2& note = NoteRemindingAt("13:15:00");   // ticks fall at half past each second

    // After 24 h minus 2 s the clock reads 13:14:58.5; the next 2000 ms reach 13:15:00.5 and the
    // reminder fires.
    fake.advance(24LL * 3600 * 1000 - 2000);
    EXPECT_EQ(Clock(fake.now()), "13:14:58");
    ExpectWaiting(note, note.Option2, 1000);
    fake.advance(2000);
    ExpectFired(note);
}

// Each mode choice restarts the timer from that moment. Remind At chosen at 09:00:30 fires at
// 09:00:31, and Text2 stays "10" because the minute count never ticked. Remind In chosen at
// 09:00:31.250 then ticks at 09:01:31.250, and only one timer runs.
TEST_F(ReminderTest, EachChoiceOfModeStartsAFreshInterval) {
    Form2& note = NoteRemindingIn("10", false);   // at 09:00:00
    PressButton(note, 4);
    fake.advance(30000);
    Type(note.Text3, "09:00:31");
    Choose(note.Option2);   // at 09:00:30: the next second is looked for a second later
    EXPECT_EQ(note.Timer1.Interval(), 1000);
    fake.advance(999);
    EXPECT_EQ(note.Option2.Value(), True);
    fake.advance(1);
    ExpectFired(note);
    EXPECT_EQ(note.Text2.Text(), "10");

    fake.advance(250);
    PressButton(note, 4);
    Choose(note.Option1);   // at 09:00:31.250
    fake.advance(kMinute - 1);
    EXPECT_EQ(note.Text2.Text(), "10");
    fake.advance(1);
    EXPECT_EQ(note.Text2.Text(), "9");
    EXPECT_EQ(fake.runningTimers(), 1u);
}

// The three notes fire at 2, 3 and 5 minutes. The note that already fired keeps "0", and every
// other note keeps counting.
TEST_F(ReminderTest, RemindersOfDifferentNotesAreIndependent) {
    Form2& two = NoteRemindingIn("2");
    Form2& five = NoteRemindingIn("5");
    Form2& at = NoteRemindingAt("09:03:00");   // the fake day starts at 09:00:00
    ASSERT_EQ(fake.runningTimers(), 3u);

    fake.advance(2 * kMinute);
    ExpectFired(two);
    EXPECT_EQ(five.Text2.Text(), "3");
    ExpectWaiting(five, five.Option1, kMinute);
    ExpectWaiting(at, at.Option2, 1000);

    fake.advance(kMinute);
    ExpectFired(at);
    EXPECT_EQ(five.Text2.Text(), "2");
    ExpectWaiting(five, five.Option1, kMinute);
    EXPECT_EQ(two.Text2.Text(), "0");

    fake.advance(2 * kMinute);
    ExpectFired(five);
    EXPECT_EQ(fake.runningTimers(), 0u);
}

TEST_F(ReminderTest, ClosingTheNoteStopsItsReminder) {
    Form2& other = NoteRemindingIn("3");
    Form2& note = NoteRemindingAt("09:00:02", false);
    ASSERT_EQ(fake.runningTimers(), 2u);

    // Title button 0 closes the note and stops its timer at once. Advancing past 09:00:02 after
    // the note is collected checks that nothing runs for it afterwards.
    PressButton(note, 0);
    EXPECT_EQ(fake.runningTimers(), 1u);
    forms::CollectUnloaded();
    fake.advance(5000);
    EXPECT_EQ(forms::Forms().size(), 2u);   // the launcher and the other note
    fake.advance(3 * kMinute);
    ExpectFired(other);
    EXPECT_EQ(fake.runningTimers(), 0u);
}

class NotANumberTest : public ReminderTest, public ::testing::WithParamInterface<std::string> {};

// The timer keeps running on text that is not a number and leaves the field untouched. Typing "3"
// without choosing the mode again is picked up on the next tick (3 → 2), and the note fires two
// minutes later.
TEST_P(NotANumberTest, FieldStaysAsTypedAndTheReminderWaitsForANumber) {
    const std::string& typed = GetParam();
    Form2& note = NoteRemindingIn(typed);

    fake.advance(2 * kMinute);
    EXPECT_EQ(note.Text2.Text(), typed);
    ExpectWaiting(note, note.Option1, kMinute);
    EXPECT_EQ(fake.runningTimers(), 1u);

    PressButton(note, 4);
    Type(note.Text2, "3");
    fake.advance(kMinute);
    EXPECT_EQ(note.Text2.Text(), "2");
    fake.advance(2 * kMinute);
    ExpectFired(note);
}

INSTANTIATE_TEST_SUITE_P(Texts, NotANumberTest, ::testing::Values("", "abc", "1e400"), [](const auto& info) {
    return info.param.empty()    ? std::string("Empty")
           : info.param == "abc" ? std::string("Letters")
                                 : std::string("TooLarge");
});

}  // namespace
