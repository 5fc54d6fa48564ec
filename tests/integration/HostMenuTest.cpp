// The launcher on a tray that draws the icon's menu itself (a status-notifier
// host): the menu it shows is the launcher's tray menu, read and run through
// the launcher's own right-click path; and a desktop with no tray at all.
#include <functional>
#include <string>
#include <vector>

#include "NoteFixture.h"
#include "platform/forms/native/NativeAccess.h"

using namespace forms;

namespace {

std::vector<std::string> Texts(const std::vector<desktop::MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.text);
    return out;
}

const std::vector<std::string> kTrayMenu = {"Back Colour", "Text Colour", "-", "Load", "-", "Restore", "-", "Exit"};

class HostMenuTest : public NoteTest {
protected:
    desktop::TrayKey Key() { return {Launcher().ShellIcon1.hWnd(), 1}; }
};

TEST_F(HostMenuTest, HostReadsTheTrayMenuWithoutShowingOrRunningAnything) {
    StartLauncher();
    const std::size_t forms = Forms().size();
    const auto entries = fake.hostReadsMenu(Key());
    EXPECT_EQ(Texts(entries), kTrayMenu);
    for (const auto& e : entries) EXPECT_TRUE(e.enabled) << e.text;
    EXPECT_TRUE(fake.menusShown.empty()) << "the host shows the menu, not the program";
    EXPECT_TRUE(fake.colourDialogInitials.empty());
    EXPECT_EQ(Forms().size(), forms);
    EXPECT_FALSE(fake.programEnded);

    // The user's own right click still pops the menu up at the pointer.
    fake.deliverTray(Key(), desktop::TrayAction::RightDown);
    fake.deliverTray(Key(), desktop::TrayAction::RightUp);
    ASSERT_EQ(fake.menusShown.size(), 1u);
    EXPECT_EQ(Texts(fake.menusShown[0].entries), kTrayMenu);
    EXPECT_EQ(fake.menusShown[0].at, fake.pointerPos);
}

TEST_F(HostMenuTest, EachEntryTheHostRunsDoesWhatThePoppedUpMenuDoes) {
    struct Case {
        const char* text;
        std::function<void(desktop::fake::FakeDesktop&, Form1&)> check;
    };
    const Case cases[] = {
        {"Back Colour",
         [](desktop::fake::FakeDesktop& fake, Form1& l) {
             ASSERT_EQ(fake.colourDialogInitials.size(), 1u);
             EXPECT_EQ(l.Picture1.BackColor(), 0x00123456u);
         }},
        {"Text Colour",
         [](desktop::fake::FakeDesktop& fake, Form1& l) {
             ASSERT_EQ(fake.colourDialogInitials.size(), 1u);
             EXPECT_EQ(l.Picture2.BackColor(), 0x00123456u);
         }},
        {"Load",
         [](desktop::fake::FakeDesktop&, Form1&) {
             ASSERT_EQ(Forms().size(), 2u);
             auto* note = dynamic_cast<Form2*>(Forms().back());
             ASSERT_NE(note, nullptr);
             EXPECT_TRUE(note->Visible());
         }},
        {"Restore",
         [](desktop::fake::FakeDesktop&, Form1& l) {
             EXPECT_EQ(l.WindowState(), 0);
             EXPECT_TRUE(l.Visible());
         }},
        {"Exit",
         [](desktop::fake::FakeDesktop& fake, Form1&) {
             EXPECT_TRUE(fake.programEnded);
             EXPECT_EQ(fake.trayIconsAtEnd, 0u) << "the icon goes before the end";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Form1& launcher = StartLauncher();
        launcher.setWindowState(1);  // hidden: the menu works all the same
        fake.colourAnswers.push_back(0x00123456);
        const auto entries = fake.hostReadsMenu(Key());
        int index = -1;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text == c.text) index = int(i);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(fake.hostChooses(Key(), index, c.text));
        EXPECT_TRUE(fake.menusShown.empty());
        c.check(fake, launcher);
        StartAfresh();
        launcher_ = nullptr;
    }
}

// What the host asks for must still be what the menu holds at that place.
TEST_F(HostMenuTest, AChoiceThatNoLongerMatchesTheMenuRunsNothing) {
    StartLauncher();
    const struct {
        int index;
        const char* text;
    } stale[] = {{3, "Exit"}, {2, "-"}, {8, "Exit"}, {-1, "Load"}};
    for (const auto& c : stale) {
        SCOPED_TRACE(c.index);
        EXPECT_FALSE(fake.hostChooses(Key(), c.index, c.text));
    }
    EXPECT_FALSE(fake.programEnded);
    EXPECT_EQ(Forms().size(), 1u);
    EXPECT_TRUE(fake.menusShown.empty());
}

// No notification area: hidden, a minimized launcher could never come back, so
// it stays minimized until a tray shows the icon, and then hides.
TEST_F(HostMenuTest, WithoutATrayTheMinimizedLauncherStaysMinimizedUntilOneShowsTheIcon) {
    fake.trayHostPresent = false;
    Form1& launcher = StartLauncher();
    launcher.setWindowState(1);
    EXPECT_EQ(launcher.WindowState(), 1);
    EXPECT_TRUE(launcher.Visible());
    EXPECT_TRUE(forms::native::NativeOf(launcher)->isVisible());

    fake.setTrayHostPresent(true);
    EXPECT_EQ(launcher.WindowState(), 1);
    EXPECT_FALSE(launcher.Visible());

    // With the tray there, minimizing hides at once, and Restore brings it back.
    fake.hostChooses(Key(), 5, "Restore");
    EXPECT_TRUE(launcher.Visible());
    launcher.setWindowState(1);
    EXPECT_FALSE(launcher.Visible());
}

TEST_F(HostMenuTest, ALauncherRestoredBeforeATrayCameStaysShownWhenOneComes) {
    fake.trayHostPresent = false;
    Form1& launcher = StartLauncher();
    launcher.setWindowState(1);
    launcher.setWindowState(0);
    EXPECT_TRUE(launcher.Visible());
    fake.setTrayHostPresent(true);
    EXPECT_TRUE(launcher.Visible());
    EXPECT_EQ(launcher.WindowState(), 0);
}

// A tray that goes away for good while the launcher is hidden minimized would
// leave no way back: it is shown minimized, and hides again when a tray comes.
// A note hidden till its reminder is not the tray's, and stays hidden.
TEST_F(HostMenuTest, ATrayGoneForGoodBringsTheHiddenLauncherBackMinimized) {
    Form1& launcher = StartLauncher();
    launcher.setWindowState(1);
    ASSERT_FALSE(launcher.Visible());

    fake.setTrayHostPresent(false);
    EXPECT_TRUE(launcher.Visible());
    EXPECT_EQ(launcher.WindowState(), 1);
    EXPECT_TRUE(forms::native::NativeOf(launcher)->isVisible());
    EXPECT_TRUE(forms::native::NativeOf(launcher)->isMinimized());

    fake.setTrayHostPresent(true);
    EXPECT_FALSE(launcher.Visible());
    EXPECT_EQ(launcher.WindowState(), 1);

    // Lost again: back again; restored by the window manager meanwhile, it stays.
    fake.setTrayHostPresent(false);
    ASSERT_TRUE(launcher.Visible());
    forms::native::NativeOf(launcher)->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(launcher.WindowState(), 0);
    fake.setTrayHostPresent(true);
    EXPECT_TRUE(launcher.Visible());
    EXPECT_EQ(launcher.WindowState(), 0);
}

TEST_F(HostMenuTest, ATrayGoneWhileTheLauncherIsShownChangesNothing) {
    Form1& launcher = StartLauncher();
    fake.setTrayHostPresent(false);
    EXPECT_TRUE(launcher.Visible());
    EXPECT_EQ(launcher.WindowState(), 0);
    fake.setTrayHostPresent(true);
    EXPECT_TRUE(launcher.Visible());
    EXPECT_EQ(launcher.WindowState(), 0);
}

}  // namespace
