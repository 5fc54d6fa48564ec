// What assistive technology reads of the launcher and a note through Qt's
// accessibility interfaces, and what its press action does.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "NoteFixture.h"

using namespace forms;

namespace {

QAccessibleInterface* Of(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

std::string Name(QWidget* w) { return Of(w)->text(QAccessible::Name).toStdString(); }

bool HasPress(QWidget* w) {
    QAccessibleActionInterface* actions = Of(w)->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// An assistive technology's press; its command runs once the call is answered.
void AtPress(QWidget* w) {
    QAccessibleActionInterface* actions = Of(w)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
}

QStringList Actions(QWidget* w) {
    QAccessibleActionInterface* actions = Of(w)->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

// What this Qt offers a screen reader on a check box of its own: Qt 6.4
// toggles it only, Qt 6.8 also presses it (a click).
QStringList StockCheckBoxActions() {
    QCheckBox box;
    return Actions(&box);
}

struct Expected {
    const char* what;
    std::function<VisualControl&(Form1&, Form2&)> control;
    QAccessible::Role role;
    const char* name;
    bool pressable;
};

class AccessibilityTest : public NoteTest {};

TEST_F(AccessibilityTest, EveryControlHasItsRoleAndName) {
    Form1& launcher = Launcher();
    Form2& note = CreateNote();
    PressButton(note, 4);  // the panel's editors are made when shown
    const std::vector<Expected> table = {
        {"back swatch", [](Form1& l, Form2&) -> VisualControl& { return l.Picture1; }, QAccessible::Button,
         "Back Colour", true},
        {"text swatch", [](Form1& l, Form2&) -> VisualControl& { return l.Picture2; }, QAccessible::Button,
         "Text Colour", true},
        {"launcher Label1", [](Form1& l, Form2&) -> VisualControl& { return l.Label1; }, QAccessible::StaticText,
         "Nimbet Note Colour", false},
        {"welcome", [](Form1& l, Form2&) -> VisualControl& { return l.Label2; }, QAccessible::StaticText,
         "Welcome to Nimbet, to create your Nimbet notes, change the properties and click create.  From there you can "
         "set timers etc.",
         false},
        {"on top", [](Form1& l, Form2&) -> VisualControl& { return l.Check1; }, QAccessible::CheckBox,
         "Set Nimbet Note On Top", StockCheckBoxActions().contains(QAccessibleActionInterface::pressAction())},
        {"create", [](Form1& l, Form2&) -> VisualControl& { return l.Command1; }, QAccessible::Button, "Create", true},
        {"close", [](Form1&, Form2& n) -> VisualControl& { return n.Label2[0]; }, QAccessible::Button, "Close", true},
        // The two that switch something on and off are toggles, heard as check boxes.
        {"roll", [](Form1&, Form2& n) -> VisualControl& { return n.Label2[1]; }, QAccessible::CheckBox, "Roll Up",
         true},
        {"on top", [](Form1&, Form2& n) -> VisualControl& { return n.Label2[2]; }, QAccessible::CheckBox,
         "Set Window Position", true},
        {"hide", [](Form1&, Form2& n) -> VisualControl& { return n.Label2[3]; }, QAccessible::Button,
         "Hide Till Reminder", true},
        {"reminders", [](Form1&, Form2& n) -> VisualControl& { return n.Label2[4]; }, QAccessible::Button,
         "Set Reminders", true},
        {"panel close", [](Form1&, Form2& n) -> VisualControl& { return n.Label4; }, QAccessible::Button,
         "Close Reminders", true},
        {"remind in", [](Form1&, Form2& n) -> VisualControl& { return n.Option1; }, QAccessible::RadioButton,
         "Remind In", true},
        {"remind at", [](Form1&, Form2& n) -> VisualControl& { return n.Option2; }, QAccessible::RadioButton,
         "Remind At", true},
        {"no reminder", [](Form1&, Form2& n) -> VisualControl& { return n.Option3; }, QAccessible::RadioButton,
         "No Reminder", true},
        {"note text", [](Form1&, Form2& n) -> VisualControl& { return n.Text1; }, QAccessible::EditableText, "Note",
         false},
        {"minutes", [](Form1&, Form2& n) -> VisualControl& { return n.Text2; }, QAccessible::EditableText,
         "Remind In minutes", false},
        {"time", [](Form1&, Form2& n) -> VisualControl& { return n.Text3; }, QAccessible::EditableText,
         "Remind At time", false},
        {"minutes label", [](Form1&, Form2& n) -> VisualControl& { return n.Label3; }, QAccessible::StaticText,
         "Minutes", false},
    };
    for (const Expected& e : table) {
        QWidget* w = forms::native::NativeOf(e.control(launcher, note));
        ASSERT_NE(Of(w), nullptr) << e.what;
        EXPECT_EQ(Of(w)->role(), e.role) << e.what;
        EXPECT_EQ(Name(w), e.name) << e.what;
        EXPECT_EQ(HasPress(w), e.pressable) << e.what;
    }
    // The check box is toggled, and offers what Qt offers on any check box.
    QWidget* onTop = forms::native::NativeOf(launcher.Check1);
    EXPECT_TRUE(Actions(onTop).contains(QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(Actions(onTop), StockCheckBoxActions());
    // The description says what the button does, not its name again; the tooltips stay.
    EXPECT_EQ(Of(forms::native::NativeOf(note.Label2[0]))->text(QAccessible::Description), QString("Closes the note"));
    EXPECT_EQ(note.Label2[1].ToolTipText(), "Resize");
    EXPECT_EQ(Of(forms::native::NativeOf(note.Picture1))->role(), QAccessible::Grouping);
    EXPECT_EQ(Name(forms::native::NativeOf(note.Picture1)), "Reminders");
    // The options say which one is chosen.
    EXPECT_TRUE(Of(forms::native::NativeOf(note.Option3))->state().checked);
    EXPECT_FALSE(Of(forms::native::NativeOf(note.Option1))->state().checked);
    EXPECT_TRUE(Of(forms::native::NativeOf(note.Option1))->state().checkable);
    // Only the pressable glyphs are offered: the grip is no button, and its
    // caption is a symbol's code, not a name.
    EXPECT_NE(Of(forms::native::NativeOf(note.Label1))->role(), QAccessible::Button);
    EXPECT_EQ(Name(forms::native::NativeOf(note.Label1)), "");
    EXPECT_TRUE(Of(forms::native::NativeOf(note.Label2[0]))->state().focusable);
}

TEST_F(AccessibilityTest, WindowsAreNamedAndANoteByItsFirstLine) {
    Form1& launcher = Launcher();
    Form2& first = CreateNote();
    Form2& second = CreateNote();
    EXPECT_EQ(Of(forms::native::NativeOf(launcher))->role(), QAccessible::Window);
    EXPECT_EQ(Name(forms::native::NativeOf(launcher)), "Drovak Nimbet 07");
    EXPECT_EQ(Name(forms::native::NativeOf(first)), "Note: Set Note Here");

    auto* text = qobject_cast<QPlainTextEdit*>(forms::native::NativeOf(second.Text1));
    text->setPlainText("Buy milk\nand bread");
    EXPECT_EQ(Name(forms::native::NativeOf(second)), "Note: Buy milk");
    EXPECT_EQ(Name(forms::native::NativeOf(first)), "Note: Set Note Here");
    // The window keeps the designed empty caption.
    EXPECT_EQ(second.Caption(), "");
    EXPECT_EQ(forms::native::NativeOf(second)->windowTitle(), QString());
}

// The press action runs what a click runs, after the call has returned.
TEST_F(AccessibilityTest, PressRunsTheCommandOfAClick) {
    Form1& launcher = Launcher();
    Form2& note = CreateNote();

    Of(forms::native::NativeOf(note.Label2[4]))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible()) << "ran inside the assistive technology's call";
    QCoreApplication::processEvents();
    EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_FALSE(note.Label2[4].FontBold());

    AtPress(forms::native::NativeOf(note.Option2));
    EXPECT_EQ(note.Option2.Value(), True);
    EXPECT_EQ(note.Timer1.Interval(), 1000);
    EXPECT_EQ(note.Timer1.Enabled(), True);

    AtPress(forms::native::NativeOf(note.Label4));
    EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_EQ(note.Option2.Value(), True);

    fake.colourAnswers = {0x00112233u};
    AtPress(forms::native::NativeOf(launcher.Picture1));
    EXPECT_EQ(fake.colourDialogInitials.size(), 1u);
    EXPECT_EQ(launcher.Picture1.BackColor(), 0x00112233u);

    // Where Qt offers a press on the check box, it ticks the box as a click
    // does (Qt's press is an animated click: it ends on a timer).
    QWidget* onTop = forms::native::NativeOf(launcher.Check1);
    if (HasPress(onTop)) {
        ASSERT_EQ(launcher.Check1.Value(), 0);
        Of(onTop)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.Check1.Value() == 1; }, 2000));
    }
    // A screen reader's toggle flips the box without a click: the value, and
    // the notes made after it, follow as after a click.
    const Integer before = launcher.Check1.Value();
    Of(onTop)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(launcher.Check1.Value(), before == 1 ? 0 : 1);
    Of(onTop)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(launcher.Check1.Value(), before);
    if (before == 0) Of(onTop)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(launcher.Check1.Value(), 1);
    EXPECT_TRUE(fake.window(CreateNote().hWnd()).keepAbove);

    AtPress(forms::native::NativeOf(note.Label2[0]));
    EXPECT_FALSE(IsLoaded(note));
    EXPECT_TRUE(IsLoaded(launcher));
}

// A label that is not pressable offers no press; one without a tooltip or a
// name set is named by nothing but what it shows.
TEST_F(AccessibilityTest, PlainLabelsAndPanelsOfferNoPress) {
    Form2& note = CreateNote();
    for (QWidget* w : {forms::native::NativeOf(note.Label3), forms::native::NativeOf(note.Label1),
                       forms::native::NativeOf(note.Picture1)}) {
        EXPECT_FALSE(HasPress(w));
        EXPECT_FALSE(Of(w)->state().focusable);
    }
    // A box nobody named is a plain pane.
    EXPECT_EQ(Of(forms::native::NativeOf(note.Picture1))->role(), QAccessible::Grouping);
    PictureBox unnamed(note, "Unnamed");
    EXPECT_EQ(Of(forms::native::NativeOf(unnamed))->role(), QAccessible::Pane);
}

}  // namespace
