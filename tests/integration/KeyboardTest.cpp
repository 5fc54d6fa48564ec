// The launcher and a note driven from the keyboard alone: the tab order, the
// keys that press the swatches, "Create", the title strip and the panel's
// close, and which windows take the focus.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <string>
#include <tuple>
#include <vector>

#include "NoteFixture.h"

using namespace forms;

namespace {

class KeyboardTest : public NoteTest {
protected:
    // A key as the focused control of the window receives it.
    static void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, key, mods);
    }

    // The widget that has the window's focus after each of n Tabs.
    static std::vector<QWidget*> Tabs(QWidget* window, int n, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        std::vector<QWidget*> seen;
        for (int i = 0; i < n; ++i) {
            Key(window, Qt::Key_Tab, mods);
            seen.push_back(window->focusWidget());
        }
        return seen;
    }

    // A note made with Return on a focused "Create".
    Form2& NoteFromKeyboard() {
        Form1& launcher = Launcher();
        forms::native::NativeOf(launcher.Command1)->setFocus();
        const std::size_t before = Forms().size();
        Key(forms::native::NativeOf(launcher), Qt::Key_Return);
        EXPECT_EQ(Forms().size(), before + 1);
        return dynamic_cast<Form2&>(*Forms().back());
    }
};

TEST_F(KeyboardTest, LauncherTabsThroughTheDesignedOrderWithTheSwatches) {
    Form1& launcher = StartLauncher();
    QWidget* window = forms::native::NativeOf(launcher);
    // Tab index 0 is a label: the back-colour swatch is first to have the focus.
    ASSERT_EQ(window->focusWidget(), forms::native::NativeOf(launcher.Picture1));
    // The hidden opacity field is passed over.
    EXPECT_EQ(Tabs(window, 4),
              (std::vector<QWidget*>{
                  forms::native::NativeOf(launcher.Picture2), forms::native::NativeOf(launcher.Check1),
                  forms::native::NativeOf(launcher.Command1), forms::native::NativeOf(launcher.Picture1)}));
    EXPECT_EQ(Tabs(window, 2, Qt::ShiftModifier), (std::vector<QWidget*>{forms::native::NativeOf(launcher.Command1),
                                                                         forms::native::NativeOf(launcher.Check1)}));
    // A click does not move the focus to a swatch: the mouse works as before.
    forms::native::NativeOf(launcher.Command1)->setFocus();
    fake.colourAnswers = {std::nullopt};
    QTest::mouseClick(forms::native::NativeOf(launcher.Picture2), Qt::LeftButton);
    EXPECT_EQ(window->focusWidget(), forms::native::NativeOf(launcher.Command1));
}

// Space, Return and the keypad's Enter on a focused swatch: the colour pick,
// as a click runs it; other keys do nothing.
using SwatchCase = std::tuple<int, Qt::Key, Qt::KeyboardModifiers>;
class SwatchKeyTest : public KeyboardTest, public ::testing::WithParamInterface<SwatchCase> {};

TEST_P(SwatchKeyTest, PickTheColourAsAClickDoes) {
    const auto [which, key, mods] = GetParam();
    Form1& launcher = StartLauncher();
    PictureBox& swatch = which == 1 ? launcher.Picture1 : launcher.Picture2;
    PictureBox& other = which == 1 ? launcher.Picture2 : launcher.Picture1;
    const OLE_COLOR otherBefore = other.BackColor();
    forms::native::NativeOf(swatch)->setFocus();
    fake.colourAnswers = {0x000000FFu};

    QTest::keyClick(forms::native::NativeOf(swatch), key, mods);
    EXPECT_EQ(fake.colourDialogInitials.size(), 1u);
    EXPECT_EQ(swatch.BackColor(), 0x000000FFu);
    EXPECT_EQ(other.BackColor(), otherBefore);

    // Ctrl+Space or a letter opens nothing.
    QTest::keyClick(forms::native::NativeOf(swatch), Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(forms::native::NativeOf(swatch), Qt::Key_A);
    EXPECT_EQ(fake.colourDialogInitials.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, SwatchKeyTest,
                         ::testing::Combine(::testing::Values(1, 2),
                                            ::testing::Values(Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter),
                                            ::testing::Values(Qt::NoModifier)));

// Return or Space on a focused "Create" makes one note, which takes the focus.
class CreateKeyTest : public KeyboardTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(CreateKeyTest, MakesOneNoteThatTakesTheFocus) {
    Form1& launcher = StartLauncher();
    forms::native::NativeOf(launcher)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(forms::native::NativeOf(launcher), 2000));
    forms::native::NativeOf(launcher.Command1)->setFocus();
    QTest::keyClick(forms::native::NativeOf(launcher.Command1), GetParam());
    ASSERT_EQ(Forms().size(), 2u);
    Form2& note = dynamic_cast<Form2&>(*Forms().back());
    EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(forms::native::NativeOf(note), 2000));
    EXPECT_EQ(QApplication::focusWidget(), forms::native::NativeOf(note.Text1));
    EXPECT_EQ(fake.window(note.hWnd()).attentionRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, CreateKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space));

TEST_F(KeyboardTest, CtrlTabLeavesTheTextForTheTitleStrip) {
    Form2& note = NoteFromKeyboard();
    QWidget* window = forms::native::NativeOf(note);
    auto* text = qobject_cast<QPlainTextEdit*>(forms::native::NativeOf(note.Text1));
    ASSERT_EQ(window->focusWidget(), text);

    // Tab is typed into the text.
    Key(window, Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), text);
    EXPECT_NE(note.Text1.Text().find('\t'), std::string::npos);

    // Ctrl+Tab leaves it; Tab then follows the designed order of the strip
    // (roll, close, on top, hide, reminders) and comes back to the text.
    Key(window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->focusWidget(), forms::native::NativeOf(note.Label2[1]));
    EXPECT_EQ(Tabs(window, 5),
              (std::vector<QWidget*>{forms::native::NativeOf(note.Label2[0]), forms::native::NativeOf(note.Label2[2]),
                                     forms::native::NativeOf(note.Label2[3]), forms::native::NativeOf(note.Label2[4]),
                                     text}));
    // Ctrl+Shift+Tab goes back from the text to the last of the strip.
    Key(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget(), forms::native::NativeOf(note.Label2[4]));
    EXPECT_EQ(note.Text1.Text().find("\t\t"), std::string::npos);
}

// Space or Return on a focused title-strip button runs its command, as a
// click does, and leaves the glyph regular.
using GlyphCase = std::tuple<int, Qt::Key>;
class GlyphKeyTest : public KeyboardTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphKeyTest, RunsTheCommandOfAClick) {
    const auto [index, key] = GetParam();
    Form2& note = NoteFromKeyboard();
    const auto& window = fake.window(note.hWnd());
    Label& button = note.Label2[index];
    forms::native::NativeOf(button)->setFocus();

    QTest::keyClick(forms::native::NativeOf(button), key);
    EXPECT_FALSE(button.FontBold());
    switch (index) {
        case 0: EXPECT_FALSE(IsLoaded(note)); break;
        case 1:
            EXPECT_EQ(note.Height(), 360);
            EXPECT_EQ(note.m_RestoreHeight, 2025);
            break;
        case 2:
            EXPECT_EQ(note.Label2[2].Caption(), "2");
            EXPECT_TRUE(window.keepAbove);
            break;
        case 3:
            EXPECT_FALSE(forms::native::NativeOf(note)->isVisible());
            EXPECT_TRUE(IsLoaded(note));
            break;
        case 4: EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible()); break;
    }
    EXPECT_EQ(window.systemMoves, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, GlyphKeyTest,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Values(Qt::Key_Space, Qt::Key_Return)));

TEST_F(KeyboardTest, HeldKeysDoNotRepeatACommand) {
    Form2& note = NoteFromKeyboard();
    QWidget* roll = forms::native::NativeOf(note.Label2[1]);
    roll->setFocus();
    QTest::keyPress(roll, Qt::Key_Space);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QCoreApplication::sendEvent(roll, &repeat);
    QTest::keyRelease(roll, Qt::Key_Space);
    EXPECT_EQ(note.Height(), 360);
}

TEST_F(KeyboardTest, EscapeClosesTheOpenPanelWhereverTheFocusIs) {
    Form2& note = NoteFromKeyboard();
    QWidget* window = forms::native::NativeOf(note);
    forms::native::NativeOf(note.Label2[4])->setFocus();
    Key(window, Qt::Key_Return);
    ASSERT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
    // Opened from the keyboard, the panel has the focus, on its selected option.
    EXPECT_EQ(window->focusWidget(), forms::native::NativeOf(note.Option3));

    // The panel's controls follow the strip in the tab order.
    forms::native::NativeOf(note.Label2[4])->setFocus();
    EXPECT_EQ(Tabs(window, 6),
              (std::vector<QWidget*>{forms::native::NativeOf(note.Option1), forms::native::NativeOf(note.Text2),
                                     forms::native::NativeOf(note.Option2), forms::native::NativeOf(note.Text3),
                                     forms::native::NativeOf(note.Label4), forms::native::NativeOf(note.Option3)}));
    // Choose "Remind In" from the keyboard, then Escape from its minutes.
    forms::native::NativeOf(note.Option1)->setFocus();
    Key(window, Qt::Key_Space);
    ASSERT_EQ(note.Option1.Value(), True);
    forms::native::NativeOf(note.Text2)->setFocus();
    Key(window, Qt::Key_Escape);
    EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_FALSE(note.Label4.FontBold());
    // The mode and its timer are left alone, as by the "w".
    EXPECT_EQ(note.Option1.Value(), True);
    EXPECT_EQ(note.Timer1.Enabled(), True);
    EXPECT_EQ(note.Timer1.Interval(), 60000);
    EXPECT_TRUE(IsLoaded(note));

    // With the panel closed Escape does nothing, from the text or the strip.
    for (QWidget* from : {forms::native::NativeOf(note.Text1), forms::native::NativeOf(note.Label2[3])}) {
        from->setFocus();
        Key(window, Qt::Key_Escape);
        EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
        EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
        EXPECT_EQ(note.Text1.Text(), "Set Note Here\r\n");
    }
}

// A reminder brings the note back without taking the focus from where the
// user has it, and asks for attention; a firing on a shown note asks nothing.
TEST_F(KeyboardTest, AReminderShowsTheNoteWithoutTheFocusAndAsksForAttention) {
    fake.setTimeOfDay(9, 0, 0);
    Form1& launcher = Launcher();
    Form2& hidden = CreateNote();
    Form2& shown = CreateNote();
    for (Form2* note : {&hidden, &shown}) {
        PressButton(*note, 4);
        Choose(note->Option1);
        qobject_cast<QLineEdit*>(forms::native::NativeOf(note->Text2))->setText("1");
    }
    PressButton(hidden, 3);
    ASSERT_FALSE(forms::native::NativeOf(hidden)->isVisible());
    const int shownBefore = fake.window(hidden.hWnd()).shownWithoutActivating;

    fake.advance(60000);
    EXPECT_TRUE(forms::native::NativeOf(hidden)->isVisible());
    EXPECT_EQ(fake.window(hidden.hWnd()).shownWithoutActivating, shownBefore + 1);
    EXPECT_EQ(fake.window(hidden.hWnd()).attentionRequests, 1);
    EXPECT_EQ(fake.window(shown.hWnd()).attentionRequests, 0);
    EXPECT_EQ(shown.Option3.Value(), True);
    // A note the mouse made asked for nothing either.
    EXPECT_EQ(fake.window(CreateNote().hWnd()).attentionRequests, 0);
    EXPECT_TRUE(forms::native::NativeOf(launcher)->isVisible());
}

}  // namespace
