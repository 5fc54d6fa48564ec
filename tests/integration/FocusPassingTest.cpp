// Where the focus goes when one of the program's windows goes, what the
// program's window key reaches, and what a screen reader is told: the strip's
// toggles, the reminder panel opened from the keyboard, a note brought back
// by its reminder.
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "NoteFixture.h"
#include "platform/forms/CommandOrigin.h"

using namespace forms;

namespace {

QWidget* Active() { return QApplication::activeWindow(); }

class FocusPassingTest : public NoteTest {
protected:
    // The program's window key; the activation it asks for is taken.
    void WindowKey() {
        fake.pressWindowKey();
        QCoreApplication::processEvents();
    }

    static void Activate(Form& form) {
        QWidget* w = forms::native::NativeOf(form);
        w->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(Active(), w);
    }

    // A key on the focused widget of the active window.
    static void Key(Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Active();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }

    // The note's notification child (a reminder's), if any.
    static QAccessibleInterface* Notice(Form2& note) {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(forms::native::NativeOf(note));
        for (int i = 0; i < window->childCount(); ++i)
            if (window->child(i)->role() == QAccessible::Notification) return window->child(i);
        return nullptr;
    }
};

// Close and Hide of the window that has the focus, where the window manager
// publishes no stacking: the window activated before it takes it (here the
// note after it, then round to the first), and the launcher once no note is left.
TEST_F(FocusPassingTest, AWindowThatGoesPassesTheFocusToTheNextNoteThenTheLauncher) {
    Form1& launcher = StartLauncher();
    Form2& first = CreateNote();
    Form2& second = CreateNote();
    Form2& third = CreateNote();

    Activate(second);
    PressButton(second, 3);  // Hide Till Reminder
    QCoreApplication::processEvents();
    EXPECT_EQ(Active(), forms::native::NativeOf(third));

    PressButton(third, 0);  // Close: no note after it, round to the first
    QCoreApplication::processEvents();
    EXPECT_EQ(Active(), forms::native::NativeOf(first));

    PressButton(first, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher));
}

// Where the window manager publishes its stacking and workspaces, the focus
// goes to the program's window highest on the workspace the user is on: not
// the next in load order, which may lie under the others or on a workspace the
// window manager would take the user to; the launcher where no note is there.
enum StackedWindow { L, A, B, C };
struct StackingCase {
    const char* name;
    std::vector<StackedWindow> stacking;  // the lowest first; the last one has the focus and goes
    std::vector<std::pair<StackedWindow, int>> workspaces;  // the others are on the current one, 0
    StackedWindow expected;
    int current = 0;  // the workspace the user is on
};

class HandOffByStackingTest : public FocusPassingTest, public ::testing::WithParamInterface<StackingCase> {};

TEST_P(HandOffByStackingTest, TheFocusGoesToTheHighestWindowOnThisWorkspace) {
    const StackingCase& c = GetParam();
    Form1& launcher = StartLauncher();
    Form2& a = CreateNote();
    Form2& b = CreateNote();
    Form2& third = CreateNote();
    Form* forms[] = {&launcher, &a, &b, &third};
    fake.stacking.emplace();
    for (StackedWindow w : c.stacking) fake.stacking->push_back(forms[w]->hWnd());
    fake.currentWorkspace = c.current;
    for (auto [w, workspace] : c.workspaces) fake.workspaceOf[forms[w]->hWnd()] = workspace;
    auto& going = dynamic_cast<Form2&>(*forms[c.stacking.back()]);
    Activate(going);
    PressButton(going, 0);  // Close
    QCoreApplication::processEvents();
    EXPECT_EQ(Active(), forms::native::NativeOf(*forms[c.expected]));
}

constexpr int kEvery = desktop::fake::FakeDesktop::kEveryWorkspace;

INSTANTIATE_TEST_SUITE_P(
    Stackings, HandOffByStackingTest,
    ::testing::Values(StackingCase{"HighestNotNextInLoadOrder", {L, C, A, B}, {}, A},
                      StackingCase{"HigherNoteOnAnotherWorkspacePassedOver", {L, B, A, C}, {{A, 2}}, B},
                      StackingCase{"LauncherAboveTheNotes", {A, C, L, B}, {}, L},
                      StackingCase{"LauncherWhereEveryOtherNoteIsElsewhere", {L, A, B, C}, {{A, 1}, {B, 2}}, L},
                      StackingCase{"NoteOnEveryWorkspaceIsHere", {L, B, A, C}, {{A, kEvery}, {L, kEvery}}, A},
                      StackingCase{"UserOnAnotherWorkspace", {L, A, C, B}, {{L, kEvery}, {A, 0}, {C, 3}}, C, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A window that goes without the focus leaves the focus where it is.
TEST_F(FocusPassingTest, AWindowWithoutTheFocusTakesNothingWithIt) {
    Form1& launcher = StartLauncher();
    Form2& note = CreateNote();
    Form2& other = CreateNote();
    Activate(launcher);
    PressButton(note, 3);
    PressButton(other, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher));
}

// The window key: a note that came back by itself first, then on round the
// program's windows, the launcher after the notes.
TEST_F(FocusPassingTest, TheWindowKeyReachesAReturnedNoteFirstThenEveryWindow) {
    Form1& launcher = StartLauncher();
    Form2& first = CreateNote();
    Form2& second = CreateNote();
    PressButton(second, 4);
    second.Option1.setValue(True);   // "Remind In", 10 minutes
    second.Text2.setText("1");
    PressButton(second, 3);
    Activate(launcher);

    fake.advance(60000);
    ASSERT_TRUE(forms::native::NativeOf(second)->isVisible());
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher)) << "the reminder took the focus";
    EXPECT_TRUE(second.WaitsForUser());

    WindowKey();
    EXPECT_EQ(Active(), forms::native::NativeOf(second));
    EXPECT_FALSE(second.WaitsForUser());
    WindowKey();
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher)) << "after the last note, the launcher";
    WindowKey();
    EXPECT_EQ(Active(), forms::native::NativeOf(first));
    // A hidden note is passed over.
    PressButton(second, 3);
    QCoreApplication::processEvents();
    Activate(first);
    WindowKey();
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher));
    // With none of the program's windows active, the key goes back to the last one.
    forms::native::NativeOf(launcher)->clearFocus();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(Active(), &elsewhere);
    WindowKey();
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher));
}

// A note back at its reminder is told as a notification naming it, shown for
// a listener without the focus; it ends once the user comes to the note.
TEST_F(FocusPassingTest, AReturnedNoteIsAnnouncedUntilTheUserComesToIt) {
    Form1& launcher = StartLauncher();
    Form2& note = CreateNote();
    PressButton(note, 4);
    note.Text2.setText("1");
    note.Option1.setValue(True);
    PressButton(note, 3);
    EXPECT_EQ(Notice(note), nullptr);
    Activate(launcher);

    fake.advance(60000);
    QAccessibleInterface* notice = Notice(note);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(QAccessible::Name), QString("Reminder: Note: Set Note Here"));
    EXPECT_FALSE(notice->state().invisible);
    EXPECT_FALSE(notice->state().focusable) << "it would take the focus from the user";
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher));

    Activate(note);
    EXPECT_TRUE(Notice(note)->state().invisible);
    // A note shown by the user is not announced.
    PressButton(note, 3);
    PressButton(note, 4);
    note.Option3.setValue(True);
    EXPECT_TRUE(Notice(note)->state().invisible);
}

// The strip's two toggles read their state from the note, pressed from the
// mouse or the keyboard.
TEST_F(FocusPassingTest, TheTogglesSayTheirStateAsItChanges) {
    StartLauncher();
    Form2& note = CreateNote();
    struct Case {
        int index;
        std::function<bool()> on;
    };
    const std::vector<Case> cases = {
        {1, [&] { return note.Height() == 360.0f; }},
        {2, [&] { return note.Label2[2].Caption() == "2"; }},
    };
    for (const Case& c : cases) {
        QWidget* w = forms::native::NativeOf(note.Label2[c.index]);
        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(w);
        EXPECT_TRUE(toggle->state().checkable) << c.index;
        EXPECT_FALSE(toggle->state().checked) << c.index;
        for (bool fromKeyboard : {false, true}) {
            if (fromKeyboard) {
                w->setFocus();
                QTest::keyClick(w, Qt::Key_Space);
            } else {
                PressButton(note, c.index);
            }
            ASSERT_TRUE(c.on()) << c.index;
            EXPECT_TRUE(toggle->state().checked) << c.index;
            PressButton(note, c.index);   // back off for the next round
            EXPECT_FALSE(toggle->state().checked) << c.index;
        }
    }
}

// "Set Reminders" from the keyboard takes the focus into the panel, to its
// selected option; closing the panel gives it back. A click leaves the focus.
TEST_F(FocusPassingTest, RemindersFromTheKeyboardTakeTheFocusIntoThePanelAndBack) {
    StartLauncher();
    Form2& note = CreateNote();
    Activate(note);
    QWidget* reminders = forms::native::NativeOf(note.Label2[4]);
    reminders->setFocus();
    Key(Qt::Key_Return);
    ASSERT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), forms::native::NativeOf(note.Option3));

    // Another option chosen: the next opening goes to it.
    note.Option2.setValue(True);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), reminders);
    Key(Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), forms::native::NativeOf(note.Option2));
    Key(Qt::Key_Escape);

    // The mouse: the panel opens, the focus stays in the text.
    QWidget* text = forms::native::NativeOf(note.Text1);
    text->setFocus();
    PressButton(note, 4);
    EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), text);
}

}  // namespace
