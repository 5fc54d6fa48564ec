// The title strip's five buttons, moving the note and sizing it from the grip,
// driven with the mouse as a user does.
#include <QAbstractScrollArea>
#include <QCursor>
#include <QWidget>
#include <QWindow>

#include <string>
#include <tuple>
#include <utility>

#include "NoteFixture.h"
#include "platform/forms/native/NativeAccess.h"

using namespace forms;

namespace {

// Names for title buttons 0 to 4 in the order of Label2's indexes. The test names use them, and
// the switch below follows the same order.
const char* const kCommand[] = {"Close", "Roll", "OnTop", "Hide", "Reminders"};

// Which button, which mouse button, and whether the pointer left the button
// before the release.
using StripCase = std::tuple<int, Qt::MouseButton, bool>;

// Each case is a button index, a mouse button, and whether the pointer was released outside the
// button.
class TitleButtonTest : public NoteTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(TitleButtonTest, PressedLookThenTheCommandOnRelease) {
    const auto [index, mouse, outside] = GetParam();
    Form1& launcher = Launcher();
    Form2& note = CreateNote();
    // Held by reference, so the later reads see the fake's counters and flags as the commands
    // update them.
    const auto& window = fake.window(note.hWnd());
    Label& button = note.Label2[index];
    QWidget* native = forms::native::NativeOf(button);
    ASSERT_EQ(button.Font().Weight(), 500);

    // Any mouse button gives the pressed look.
    Press(native, mouse);
    EXPECT_TRUE(button.FontBold());
    EXPECT_EQ(button.Font().Weight(), 700);
    // Nothing runs before the release.
    EXPECT_TRUE(IsLoaded(note));
    EXPECT_EQ(note.Height(), 2025);
    EXPECT_EQ(note.Label2[2].Caption(), "1");
    EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
    EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());

    // Qt hands the release to the pressed widget, wherever the pointer is.
    Release(native, mouse, outside ? QPoint(-40, native->height() + 30) : QPoint());
    EXPECT_FALSE(button.FontBold());
    EXPECT_EQ(button.Font().Weight(), 400);

    // Close unloads the note and leaves the launcher up. Roll sets the height to 360 twips and
    // keeps 2025 to restore it; 2235 × 360 twips at 15 per pixel is the native 149 × 24. OnTop
    // switches the caption to "2" with one keep-above call, Hide leaves the note loaded, and
    // Reminders shows the panel.
    switch (index) {
        case 0:
            EXPECT_FALSE(IsLoaded(note));
            EXPECT_FALSE(forms::native::NativeOf(note)->isVisible());
            EXPECT_TRUE(IsLoaded(launcher));
            EXPECT_TRUE(forms::native::NativeOf(launcher)->isVisible());
            break;
        case 1:
            EXPECT_EQ(note.Height(), 360);
            EXPECT_EQ(note.m_RestoreHeight, 2025);
            EXPECT_EQ(note.Width(), 2235);
            EXPECT_EQ(forms::native::NativeOf(note)->size(), QSize(149, 24));
            break;
        case 2:
            EXPECT_EQ(note.Label2[2].Caption(), "2");
            EXPECT_TRUE(window.keepAbove);
            EXPECT_EQ(window.keepAboveCalls, 1);
            EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
            break;
        case 3:
            EXPECT_EQ(note.Visible(), False);
            EXPECT_FALSE(forms::native::NativeOf(note)->isVisible());
            EXPECT_TRUE(IsLoaded(note));
            break;
        case 4:
            EXPECT_EQ(note.Picture1.Visible(), True);
            EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
            break;
    }
    if (index != 0) {
        EXPECT_TRUE(IsLoaded(note));
    }
    // No title button ever hands a move to the window manager.
    EXPECT_EQ(window.systemMoves, 0);
}

// 5 buttons × 3 mouse buttons × 2 release places give 30 cases, with names such as
// "RollRightReleasedOutside".
INSTANTIATE_TEST_SUITE_P(Buttons, TitleButtonTest,
                         ::testing::Combine(::testing::Range(0, 5),
                                            ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(kCommand[std::get<0>(info.param)]) +
                                    (std::get<1>(info.param) == Qt::LeftButton    ? "Left"
                                     : std::get<1>(info.param) == Qt::RightButton ? "Right"
                                                                                  : "Middle") +
                                    (std::get<2>(info.param) ? "ReleasedOutside" : "ReleasedInside");
                         });

// A note at exactly 360 twips that was never rolled has a restore height of 0, and Roll takes it
// to height 0. The layout formula then places Label1 above the top: (0 − 30) − (Label1.Height +
// 40).
TEST_F(NoteTest, RollOnANeverRolledNoteOfExactly360GivesHeightZero) {
    Form2& note = CreateNote();
    forms::native::NativeOf(note)->resize(149, 24);
    ASSERT_EQ(note.Height(), 360);
    ASSERT_EQ(note.m_RestoreHeight, 0);

    PressButton(note, 1);
    EXPECT_EQ(note.Height(), 0);
    EXPECT_EQ(note.m_RestoreHeight, 0);
    // The layout followed the new height.
    EXPECT_EQ(note.Label1.Top(), (0 - 30) - (note.Label1.Height() + 40));
}

// A grip resize of a rolled note to 60 px gives 900 twips and relays out the grip and the text.
// The next Roll saves 900 as the restore height, and the one after it returns to 900 twips, which
// is 60 px.
TEST_F(NoteTest, RollAfterTheGripChangedTheHeightSavesTheNewHeight) {
    Form2& note = CreateNote();
    PressButton(note, 1);
    ASSERT_EQ(note.Height(), 360);
    ASSERT_EQ(note.m_RestoreHeight, 2025);

    // The window manager resizes the rolled-up note from its grip.
    forms::native::NativeOf(note)->resize(149, 60);
    ASSERT_EQ(note.Height(), 900);
    EXPECT_EQ(note.Label1.Top(), (900 - 30) - (note.Label1.Height() + 40));
    EXPECT_EQ(note.Text1.Height(), 900 - note.Label1.Height() - 380);

    PressButton(note, 1);
    EXPECT_EQ(note.m_RestoreHeight, 900);
    EXPECT_EQ(note.Height(), 360);
    PressButton(note, 1);
    EXPECT_EQ(note.Height(), 900);
    EXPECT_EQ(forms::native::NativeOf(note)->height(), 60);
}

TEST_F(NoteTest, OnTopOfANoteCreatedOnTopReleasesIt) {
    // With Check1 set on the launcher, new notes start on top, so keepAboveCalls is already 1
    // before the first press here.
    Launcher().Check1.setValue(1);
    Form2& note = CreateNote();
    const auto& window = fake.window(note.hWnd());
    ASSERT_EQ(note.Label2[2].Caption(), "2");
    ASSERT_TRUE(window.keepAbove);

    PressButton(note, 2);
    EXPECT_FALSE(window.keepAbove);
    EXPECT_EQ(window.keepAboveCalls, 2);
    EXPECT_EQ(note.Label2[2].Caption(), "1");
    PressButton(note, 2);
    EXPECT_TRUE(window.keepAbove);
    EXPECT_EQ(note.Label2[2].Caption(), "2");
    // Only the z-order changes.
    EXPECT_EQ(note.Width(), 2235);
    EXPECT_EQ(note.Height(), 2025);
    EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
}

enum class Target { Body, Text, OpenPanel };
using MoveCase = std::tuple<Target, Qt::MouseButtons>;

class MoveTest : public NoteTest, public ::testing::WithParamInterface<MoveCase> {};

// Each MoveHolding with the left button held alone hands one move to the window manager and
// releases capture once. On the open panel nothing moves, whatever the buttons.
TEST_P(MoveTest, OnlyTheLeftButtonAloneMovesTheNote) {
    const auto [target, buttons] = GetParam();
    Form2& note = CreateNote();
    QWidget* w = nullptr;
    QPoint at;
    switch (target) {
        case Target::Body:   // bare form, left of the strip and above the text
            w = forms::native::NativeOf(note);
            at = QPoint(5, 5);
            // (5, 5) has no child widget, so the form itself receives the event.
            ASSERT_EQ(w->childAt(at), nullptr);
            break;
        case Target::Text:   // the text's own area, as the pointer reaches it
            // A scroll area takes its mouse events through its viewport, so the pointer is aimed
            // there.
            w = qobject_cast<QAbstractScrollArea*>(forms::native::NativeOf(note.Text1))->viewport();
            at = w->rect().center();
            break;
        case Target::OpenPanel:
            PressButton(note, 4);
            w = forms::native::NativeOf(note.Picture1);
            at = QPoint(70, 100);
            ASSERT_EQ(w->childAt(at), nullptr);
            break;
    }
    // A baseline is taken because opening the panel or creating the note may already have released
    // capture.
    const int captures = fake.releaseCaptures;

    MoveHolding(w, buttons, at);
    MoveHolding(w, buttons, at + QPoint(3, 2));

    const bool moves = buttons == Qt::LeftButton && target != Target::OpenPanel;
    EXPECT_EQ(fake.window(note.hWnd()).systemMoves, moves ? 2 : 0);
    EXPECT_EQ(fake.releaseCaptures - captures, moves ? 2 : 0);
    EXPECT_EQ(fake.window(note.hWnd()).systemResizes, 0);
}

// The buttons are coded as bits, 1 left, 2 right, 4 middle: left with right gives "BodyButton3",
// and no button gives "Button0".
std::string MoveName(const ::testing::TestParamInfo<MoveCase>& info) {
    const char* const targets[] = {"Body", "Text", "OpenPanel"};
    const Qt::MouseButtons held = std::get<1>(info.param);
    const int code = (held & Qt::LeftButton ? 1 : 0) + (held & Qt::RightButton ? 2 : 0) +
                     (held & Qt::MiddleButton ? 4 : 0);
    return std::string(targets[static_cast<int>(std::get<0>(info.param))]) + "Button" + std::to_string(code);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MoveTest,
    ::testing::Combine(::testing::Values(Target::Body, Target::Text, Target::OpenPanel),
                       ::testing::Values(Qt::MouseButtons(Qt::LeftButton), Qt::MouseButtons(Qt::RightButton),
                                         Qt::MouseButtons(Qt::LeftButton | Qt::RightButton),
                                         Qt::MouseButtons(Qt::MiddleButton), Qt::MouseButtons(Qt::NoButton))),
    MoveName);

// Through the window: Qt finds the widget under the pointer and keeps it while
// the button is held.
TEST_F(NoteTest, DraggingTheBodyOrTheTextWithTheLeftButtonMovesTheNote) {
    Form2& note = CreateNote();
    QWindow* window = forms::native::NativeOf(note)->windowHandle();
    ASSERT_NE(window, nullptr);
    // This reference stays live, so each check below reads the current count.
    const auto& moves = fake.window(note.hWnd()).systemMoves;
    const QPoint body(5, 5);
    const QPoint text = forms::native::NativeOf(note.Text1)->geometry().center();

    // Other buttons (not the right one on the text: that opens its editing menu).
    for (auto [other, at] :
         {std::pair{Qt::RightButton, body}, std::pair{Qt::MiddleButton, body}, std::pair{Qt::MiddleButton, text}}) {
        QTest::mousePress(window, other, {}, at);
        QTest::mouseMove(window, at + QPoint(4, 3));
        QTest::mouseRelease(window, other, {}, at + QPoint(4, 3));
    }
    EXPECT_EQ(moves, 0);

    // A left drag on the body and then on the text each add exactly one move.
    QTest::mousePress(window, Qt::LeftButton, {}, body);
    QTest::mouseMove(window, body + QPoint(4, 3));
    QTest::mouseRelease(window, Qt::LeftButton, {}, body + QPoint(4, 3));
    EXPECT_EQ(moves, 1);
    QTest::mousePress(window, Qt::LeftButton, {}, text);
    QTest::mouseMove(window, text + QPoint(4, 3));
    QTest::mouseRelease(window, Qt::LeftButton, {}, text + QPoint(4, 3));
    EXPECT_EQ(moves, 2);
}

// Dragging away from the Reminders button never moves the note or releases capture, and releasing
// far away still opens the panel.
TEST_F(NoteTest, DraggingFromATitleButtonDoesNotMoveTheNote) {
    Form2& note = CreateNote();
    QWidget* button = forms::native::NativeOf(note.Label2[4]);

    Press(button, Qt::LeftButton);
    MoveHolding(button, Qt::LeftButton, QPoint(-60, 40));
    MoveHolding(button, Qt::LeftButton, QPoint(-90, 70));
    Release(button, Qt::LeftButton, QPoint(-90, 70));

    EXPECT_EQ(fake.window(note.hWnd()).systemMoves, 0);
    EXPECT_EQ(fake.releaseCaptures, 0);
    EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
}

TEST_F(NoteTest, PointerPressedOnATitleButtonStaysWithItAcrossTheBody) {
    // Through the window, so that Qt's own grab picks the receiver.
    Form2& note = CreateNote();
    QWindow* window = forms::native::NativeOf(note)->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint onButton = forms::native::NativeOf(note.Label2[3])->geometry().center();
    const QPoint onBody(5, 5);

    const QPoint outside(-30, 60);   // left of the window

    QTest::mousePress(window, Qt::LeftButton, {}, onButton);
    EXPECT_TRUE(note.Label2[3].FontBold());
    QTest::mouseMove(window, onBody);
    QTest::mouseMove(window, outside);
    QTest::mouseRelease(window, Qt::LeftButton, {}, outside);

    EXPECT_EQ(fake.window(note.hWnd()).systemMoves, 0);
    EXPECT_FALSE(note.Label2[3].FontBold());
    EXPECT_FALSE(forms::native::NativeOf(note)->isVisible());   // hidden by the button pressed
    EXPECT_TRUE(IsLoaded(note));
}

class GripTest : public NoteTest, public ::testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(GripTest, OnlyALeftPressResizesFromTheBottomRight) {
    const Qt::MouseButton mouse = GetParam();
    Form2& note = CreateNote();
    const auto& window = fake.window(note.hWnd());

    // The resize starts on the left press itself, from the bottom-right corner; moving and
    // releasing afterwards add nothing.
    Press(forms::native::NativeOf(note.Label1), mouse);
    const bool left = mouse == Qt::LeftButton;
    EXPECT_EQ(window.systemResizes, left ? 1 : 0);
    EXPECT_EQ(fake.releaseCaptures, left ? 1 : 0);
    if (left) {
        EXPECT_EQ(window.resizeEdges, desktop::Edges(desktop::BottomEdge | desktop::RightEdge));
    }
    MoveHolding(forms::native::NativeOf(note.Label1), mouse, QPoint(30, 30));
    Release(forms::native::NativeOf(note.Label1), mouse, QPoint(30, 30));
    EXPECT_EQ(window.systemResizes, left ? 1 : 0);
    EXPECT_EQ(window.systemMoves, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, GripTest, ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton), [](const auto& info) {
        return std::string(info.param == Qt::LeftButton ? "Left" : info.param == Qt::RightButton ? "Right" : "Middle");
    });

TEST_F(NoteTest, HoverOverTheGripShowsTheDiagonalSizingPointer) {
    Form2& note = CreateNote();
    QWidget* grip = forms::native::NativeOf(note.Label1);
    ASSERT_EQ(note.Label1.MousePointer(), 0);
    EXPECT_NE(grip->cursor().shape(), Qt::SizeFDiagCursor);

    // Hovering with no button held sets MousePointer from 0 to 8 and gives the native sizing
    // cursor, without starting a move or a resize.
    MoveHolding(grip, Qt::NoButton, QPoint(4, 4));
    EXPECT_EQ(note.Label1.MousePointer(), 8);
    EXPECT_EQ(grip->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(fake.window(note.hWnd()).systemResizes, 0);
    EXPECT_EQ(fake.window(note.hWnd()).systemMoves, 0);

    // Nothing sets it back.
    MoveHolding(forms::native::NativeOf(note), Qt::NoButton, QPoint(5, 5));
    EXPECT_EQ(note.Label1.MousePointer(), 8);
}

TEST_F(NoteTest, ClosingANoteWithARunningTimerLeavesTheRestAlone) {
    fake.panelInfo = desktop::Panel{3, desktop::Rect{0, 738, 1024, 30}};
    Form1& launcher = Launcher();
    Form2& closing = CreateNote();
    Form2& counting = CreateNote();
    Form2& idle = CreateNote();
    // Remind In is chosen without typing anything, so both counts start from the field's "10".
    for (Form2* n : {&closing, &counting}) {
        PressButton(*n, 4);
        Choose(n->Option1);
    }
    ASSERT_EQ(fake.runningTimers(), 2u);
    PressButton(closing, 4);   // its panel open too

    // Closing one note stops only its own timer. Its field stays at "10" while the other note's
    // ticks to "9".
    PressButton(closing, 0);
    EXPECT_FALSE(IsLoaded(closing));
    EXPECT_EQ(fake.runningTimers(), 1u);
    fake.advance(60000);
    EXPECT_EQ(closing.Text2.Text(), "10");
    EXPECT_EQ(counting.Text2.Text(), "9");

    forms::CollectUnloaded();   // the closed note is gone for good
    // The hidden note is shown again when its count reaches "0" nine minutes later.
    PressButton(counting, 3);
    fake.advance(9 * 60000);
    EXPECT_TRUE(forms::native::NativeOf(counting)->isVisible());
    EXPECT_EQ(counting.Text2.Text(), "0");
    EXPECT_EQ(fake.runningTimers(), 0u);

    // Three forms remain, the launcher and two notes, and the launcher keeps its place beside the
    // bottom panel.
    EXPECT_EQ(forms::Forms().size(), 3u);
    EXPECT_TRUE(IsLoaded(counting));
    EXPECT_TRUE(IsLoaded(idle));
    EXPECT_TRUE(forms::native::NativeOf(idle)->isVisible());
    EXPECT_TRUE(IsLoaded(launcher));
    EXPECT_TRUE(forms::native::NativeOf(launcher)->isVisible());
    EXPECT_EQ(launcher.Top(), 9420);
    EXPECT_EQ(launcher.Left(), 11505);
}

TEST_F(NoteTest, SetRemindersTwiceLeavesThePanelShown) {
    Form2& note = CreateNote();
    // Pressing Reminders while the panel is already open leaves it open instead of toggling it.
    PressButton(note, 4);
    PressButton(note, 4);
    EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_EQ(note.Picture1.Visible(), True);
    // Its own "w" closes it.
    Click(forms::native::NativeOf(note.Label4));
    EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
}

}  // namespace
