// Several screens on the fake desktop: positions count from the primary's
// top-left, the launcher follows the screens and the panel, and a window the
// screens leave behind comes back onto one.
#include <QRect>
#include <QWidget>

#include <functional>

#include "NoteFixture.h"
#include "platform/forms/native/NativeAccess.h"
#include "platform/win32/Calls.h"

using namespace forms;

namespace {

// The primary (1024 x 768) right of a wider screen, with its bottom panel.
const desktop::Rect kLeftScreen{0, 0, 1280, 800};
const desktop::Rect kPrimaryRight{1280, 0, 1024, 768};
const desktop::Panel kPanelOnRight{3, desktop::Rect{1280, 738, 1024, 30}};
const desktop::Panel kPanelOnLeft{3, desktop::Rect{0, 770, 1280, 30}};

class ScreensTest : public NoteTest {
protected:
    void PrimaryOnTheRight() {
        fake.screenRects = {kPrimaryRight, kLeftScreen};
        fake.screenMetrics = {15360, 11520, 15, 15};
        fake.panelInfo = kPanelOnRight;
    }
    void PrimaryOnTheLeft() {
        fake.screenRects = {kLeftScreen, kPrimaryRight};
        fake.screenMetrics = {19200, 12000, 15, 15};
        fake.panelInfo = kPanelOnLeft;
    }
    static QRect Native(Form& f) { return forms::native::NativeOf(f)->geometry(); }
};

TEST_F(ScreensTest, TheLauncherSitsBesideThePanelOfAPrimaryOnTheRight) {
    PrimaryOnTheRight();
    Form1& launcher = StartLauncher();
    // The same Left and Top as on a lone screen, counted from the primary's corner.
    EXPECT_EQ(launcher.Top(), 9420);
    EXPECT_EQ(launcher.Left(), 11505);
    EXPECT_EQ(Native(launcher), QRect(1280 + 767, 628, 257, 110));
}

TEST_F(ScreensTest, PointerAndMenuPointsCountFromThePrimary) {
    PrimaryOnTheRight();
    Form1& launcher = StartLauncher();
    fake.pointerPos = {1300, 40};
    win32::POINTAPI p{};
    win32::GetCursorPos(p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 40);
    // A point on the screen left of the primary is negative.
    fake.pointerPos = {100, 40};
    win32::GetCursorPos(p);
    EXPECT_EQ(p.x, -1180);

    fake.menuAnswers.push_back("");
    win32::TrackPopupMenu(win32::GetSystemMenu(launcher.hWnd(), 0), 0, 20, 40, 0, launcher.hWnd(), nullptr);
    ASSERT_FALSE(fake.menusShown.empty());
    EXPECT_EQ(fake.menusShown.back().at, (desktop::Point{1300, 40}));
}

TEST_F(ScreensTest, TheTaskbarRecordCountsFromThePrimary) {
    PrimaryOnTheRight();
    win32::APPBARDATA data{};
    data.cbSize = 36;
    win32::SHAppBarMessage(win32::ABM_GETTASKBARPOS, data);
    EXPECT_EQ(data.uEdge, 3);
    EXPECT_EQ(data.rc.Left, 0);
    EXPECT_EQ(data.rc.Top, 738);
    EXPECT_EQ(data.rc.Right, 1024);
    EXPECT_EQ(data.rc.Bottom, 768);
}

// Each change as the desktop reports it: the launcher is where its Load
// would put it on the desktop as it is now.
TEST_F(ScreensTest, TheLauncherFollowsThePanelAndThePrimary) {
    Form1& launcher = StartLauncher();
    EXPECT_EQ(Native(launcher), QRect(767, 658, 257, 110));  // no panel: the plain corner

    struct Step {
        const char* what;
        std::function<void()> change;
        QRect expect;
    };
    const Step steps[] = {
        {"a panel that came late", [this] { fake.panelInfo = desktop::Panel{3, {0, 738, 1024, 30}}; },
         QRect(767, 628, 257, 110)},
        {"the panel moved to the right", [this] { fake.panelInfo = desktop::Panel{2, {984, 0, 40, 768}}; },
         QRect(727, 658, 257, 110)},
        {"a second screen, primary on the right", [this] { PrimaryOnTheRight(); }, QRect(2047, 628, 257, 110)},
        {"the left screen became the primary", [this] { PrimaryOnTheLeft(); }, QRect(1023, 660, 257, 110)},
        {"the panel went", [this] { fake.panelInfo.reset(); }, QRect(1023, 690, 257, 110)},
    };
    for (const Step& s : steps) {
        s.change();
        fake.changeDisplay();
        EXPECT_EQ(Native(launcher), s.expect) << s.what;
    }
}

// Away, minimized or hidden behind its icon, the launcher is left as the
// window manager keeps it; it takes its new corner once it is back.
TEST_F(ScreensTest, TheLauncherAwayTakesItsCornerWhenBack) {
    Form1& launcher = StartLauncher();
    const QRect corner(767, 658, 257, 110), besidePanel(767, 628, 257, 110);
    // With no notification area a minimized launcher stays minimized; with
    // one it hides behind its icon.
    for (const bool hidden : {false, true}) {
        fake.trayHostPresent = hidden;
        fake.panelInfo.reset();
        fake.changeDisplay();
        ASSERT_EQ(Native(launcher), corner);
        launcher.setWindowState(1);
        ASSERT_EQ(launcher.Visible(), hidden ? False : True);
        fake.panelInfo = desktop::Panel{3, {0, 738, 1024, 30}};
        fake.changeDisplay();
        EXPECT_EQ(Native(launcher), corner) << (hidden ? "hidden" : "minimized") << ": not moved while away";
        EXPECT_EQ(launcher.WindowState(), 1);
        launcher.setWindowState(0);
        launcher.Show();
        EXPECT_EQ(Native(launcher), besidePanel) << (hidden ? "hidden" : "minimized") << ": placed once back";
        // Back, it hears of the change once only.
        launcher.setTop(0);
        launcher.Show();
        EXPECT_EQ(launcher.Top(), 0);
    }
}

TEST_F(ScreensTest, ANoteLeftOffTheScreensComesBackWhole) {
    PrimaryOnTheLeft();
    StartLauncher();
    Form2& gone = CreateNote();     // on the right-hand screen, which goes away
    Form2& stays = CreateNote();    // wholly on the left one, at a place between pixels
    gone.setLeft(1500 * 15);
    gone.setTop(300 * 15);
    stays.setLeft(1735);
    stays.setTop(1222);
    const QRect goneSize = Native(gone);

    fake.screenRects = {kLeftScreen};
    fake.changeDisplay();

    // Moved by the least onto the remaining screen, its size kept.
    EXPECT_EQ(Native(gone), QRect(1280 - goneSize.width(), 300, goneSize.width(), goneSize.height()));
    EXPECT_EQ(gone.Left(), float((1280 - goneSize.width()) * 15));
    EXPECT_EQ(gone.Top(), 4500);
    // Untouched, to the twip.
    EXPECT_EQ(stays.Left(), 1735);
    EXPECT_EQ(stays.Top(), 1222);
}

TEST_F(ScreensTest, ANoteHiddenWhileTheScreensChangedComesBackWhenShown) {
    PrimaryOnTheLeft();
    StartLauncher();
    Form2& note = CreateNote();
    note.setLeft(2000 * 15);
    note.setTop(100 * 15);
    note.setVisible(False);

    fake.screenRects = {kLeftScreen};
    fake.changeDisplay();
    EXPECT_EQ(note.Left(), 30000) << "a hidden note moves only when it shows again";

    note.setVisible(True);
    const QRect at = Native(note);
    EXPECT_EQ(at.right(), 1279);
    EXPECT_EQ(at.top(), 100);
    // Shown again without a change since, it stays where it is.
    note.setVisible(False);
    note.setVisible(True);
    EXPECT_EQ(Native(note), at);
}

// The window stays on the root where it is; only the frame it counts from moves.
TEST_F(ScreensTest, AnotherPrimaryRenumbersLeftAndTop) {
    PrimaryOnTheLeft();
    StartLauncher();
    Form2& note = CreateNote();
    note.setLeft(1500 * 15);
    note.setTop(300 * 15);
    const QRect before = Native(note);

    PrimaryOnTheRight();
    fake.changeDisplay();

    EXPECT_EQ(Native(note), before);
    EXPECT_EQ(note.Left(), 220 * 15);
    EXPECT_EQ(note.Top(), 300 * 15);
}

TEST_F(ScreensTest, OneScreenResizedKeepsANoteThatStillFitsAndBringsBackOneThatDoesNot) {
    StartLauncher();
    Form2& inside = CreateNote();
    Form2& outside = CreateNote();
    inside.setLeft(100 * 15);
    inside.setTop(100 * 15);
    outside.setLeft(900 * 15);
    outside.setTop(600 * 15);
    const QRect size = Native(outside);

    fake.screenMetrics = {800 * 15, 600 * 15, 15, 15};
    fake.changeDisplay();

    EXPECT_EQ(inside.Left(), 1500);
    EXPECT_EQ(inside.Top(), 1500);
    EXPECT_EQ(Native(outside), QRect(800 - size.width(), 600 - size.height(), size.width(), size.height()));
}

}  // namespace
