// Workspaces: the launcher on every one and notes where they were made, a
// window marked iconic on a workspace not shown not taken for minimized, a
// reminder bringing its note to the workspace the user is on, and the window
// key reaching only the windows there.
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "NoteFixture.h"

using namespace forms;

namespace {

using desktop::fake::FakeDesktop;
constexpr int kEvery = FakeDesktop::kEveryWorkspace;

QWidget* Active() { return QApplication::activeWindow(); }

class WorkspacesTest : public NoteTest {
protected:
    // The window manager marks the window iconic: a minimize, or (openbox)
    // its workspace no longer shown.
    static void MarkedIconic(Form& form) {
        QWidget* w = forms::native::NativeOf(form);
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
    }

    static void Activate(Form& form) {
        QWidget* w = forms::native::NativeOf(form);
        w->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(Active(), w);
    }

    // Every window the window manager stacks, in the order given, the lowest first.
    void Stack(const std::vector<Form*>& forms) {
        fake.stacking.emplace();
        for (Form* f : forms) fake.stacking->push_back(f->hWnd());
    }

    Form2& NoteRemindingInAMinute() {
        Form2& note = CreateNote();
        PressButton(note, 4);
        note.Option1.setValue(True);  // "Remind In"
        note.Text2.setText("1");
        return note;
    }
};

TEST_F(WorkspacesTest, TheLauncherIsOnEveryWorkspaceANoteOnTheOneItWasMadeOn) {
    Form1& launcher = StartLauncher();
    fake.currentWorkspace = 3;
    Form2& note = CreateNote();
    EXPECT_EQ(fake.workspaceOf.at(launcher.hWnd()), kEvery);
    EXPECT_EQ(fake.workspaceOf.count(note.hWnd()), 0u) << "the window manager's choice, the current one, stands";
}

// Iconic on a workspace the user is not on is no minimize: the launcher does
// not hide itself to the icon. Marked iconic where the user is, it does.
struct IconicCase {
    const char* name;
    int launcherOn;  // the user is on workspace 0
    bool minimized;
};

class IconicTest : public WorkspacesTest, public ::testing::WithParamInterface<IconicCase> {};

TEST_P(IconicTest, OnlyAWindowOfTheWorkspaceShownIsMinimized) {
    Form1& launcher = StartLauncher();
    fake.workspaceOf[launcher.hWnd()] = GetParam().launcherOn;
    MarkedIconic(launcher);
    EXPECT_EQ(launcher.WindowState(), GetParam().minimized ? 1 : 0);
    EXPECT_EQ(launcher.Visible() == True, !GetParam().minimized) << "hidden to the icon";
}

INSTANTIATE_TEST_SUITE_P(Workspaces, IconicTest,
                         ::testing::Values(IconicCase{"OnAWorkspaceNotShown", 2, false},
                                           IconicCase{"OnTheWorkspaceShown", 0, true},
                                           IconicCase{"OnEveryWorkspace", kEvery, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user has moved to another workspace when the reminder fires: the note,
// hidden or shown, comes there, in its place and with its keep-above, asks
// for attention without the focus, and the window key reaches it first.
struct BroughtCase {
    const char* name;
    bool hidden;
    int userOn;  // the note was made on workspace 0
    bool asksAttention;
};

class BroughtTest : public WorkspacesTest, public ::testing::WithParamInterface<BroughtCase> {};

TEST_P(BroughtTest, AFiringReminderBringsItsNoteToTheWorkspaceTheUserIsOn) {
    const BroughtCase& c = GetParam();
    Form1& launcher = StartLauncher();
    Form2& other = CreateNote();
    Form2& note = NoteRemindingInAMinute();
    PressButton(note, 2);  // Set Window Position: on top
    ASSERT_TRUE(fake.window(note.hWnd()).keepAbove);
    note.setLeft(1500);
    note.setTop(1200);
    const Single left = note.Left(), top = note.Top();
    if (c.hidden) PressButton(note, 3);  // Hide Till Reminder
    ASSERT_EQ(forms::native::NativeOf(note)->isVisible(), !c.hidden);
    Stack({&launcher, &note, &other});
    fake.workspaceOf[note.hWnd()] = 0;
    fake.workspaceOf[other.hWnd()] = 0;
    fake.currentWorkspace = c.userOn;
    Activate(launcher);

    fake.advance(60000);
    EXPECT_EQ(fake.workspaceOf.at(note.hWnd()), c.userOn);
    EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
    EXPECT_EQ(note.WindowState(), 0);
    EXPECT_EQ(note.Left(), left);
    EXPECT_EQ(note.Top(), top);
    EXPECT_TRUE(fake.window(note.hWnd()).keepAbove);
    EXPECT_EQ(fake.window(note.hWnd()).attentionRequests, c.asksAttention ? 1 : 0);
    EXPECT_EQ(note.WaitsForUser(), c.asksAttention);
    EXPECT_EQ(Active(), forms::native::NativeOf(launcher)) << "the reminder took the focus";

    if (c.asksAttention) {
        fake.pressWindowKey();
        QCoreApplication::processEvents();
        EXPECT_EQ(Active(), forms::native::NativeOf(note));
    }
    if (c.userOn != 0) {
        Activate(note);
        fake.pressWindowKey();
        QCoreApplication::processEvents();
        EXPECT_EQ(Active(), forms::native::NativeOf(launcher)) << "the window key reached the note left elsewhere";
    }
}

INSTANTIATE_TEST_SUITE_P(Workspaces, BroughtTest,
                         ::testing::Values(BroughtCase{"HiddenUserElsewhere", true, 2, true},
                                           BroughtCase{"ShownUserElsewhere", false, 2, true},
                                           BroughtCase{"HiddenUserThere", true, 0, true},
                                           BroughtCase{"ShownUserThere", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window key goes round the windows of the workspace the user is on and
// the launcher: a note left on another would take the user there.
TEST_F(WorkspacesTest, TheWindowKeyReachesOnlyTheWindowsOfThisWorkspace) {
    Form1& launcher = StartLauncher();
    Form2& a = CreateNote();
    Form2& b = CreateNote();
    Form2& c = CreateNote();
    Stack({&launcher, &a, &b, &c});
    fake.workspaceOf[a.hWnd()] = 0;
    fake.workspaceOf[b.hWnd()] = 1;
    fake.workspaceOf[c.hWnd()] = 0;
    struct Round {
        int userOn;
        std::vector<Form*> reached;  // from the launcher on
    };
    const Round rounds[] = {{0, {&a, &c, &launcher, &a}}, {1, {&b, &launcher, &b}}, {2, {&launcher, &launcher}}};
    for (const Round& r : rounds) {
        SCOPED_TRACE("user on workspace " + std::to_string(r.userOn));
        fake.currentWorkspace = r.userOn;
        Activate(launcher);
        for (Form* expected : r.reached) {
            fake.pressWindowKey();
            QCoreApplication::processEvents();
            EXPECT_EQ(Active(), forms::native::NativeOf(*expected));
        }
    }
}

}  // namespace
