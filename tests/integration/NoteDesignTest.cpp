// A new note's window and controls as designed.
#include <QPlainTextEdit>
#include <QWidget>
#include <QWindow>

#include <ostream>
#include <string>
#include <vector>

#include "NoteFixture.h"
#include "platform/forms/native/NativeAccess.h"

using namespace forms;

namespace {

// One row of the designed-controls table. Positions and sizes are in the form's twips, and the
// test compares them with the control's Left, Top, Width and Height.
struct DesignedNoteControl {
    const char* name;
    // Plain function pointers, so a row can be built from captureless lambdas and from
    // OnForm/OnPanel. They are called on the note each test creates, because the rows exist before
    // any note does.
    VisualControl& (*control)(Form2&);
    Container& (*container)(Form2&);
    // A negative width also skips the height check, since the test compares size only when width
    // is at least zero.
    float left, top, width, height;   // width < 0: sized by its font
    std::string caption;
    // When true, the control must be a Label: the test's dynamic_cast to Label& throws
    // std::bad_cast for any other type.
    bool glyph;
    std::string tip;
    int tabIndex;
};

// GoogleTest uses this to print a failing parameter by its name rather than as raw bytes.
void PrintTo(const DesignedNoteControl& d, std::ostream* os) { *os << d.name; }

// The note itself as container, compared by address with the control's ContainerOf().
Container& OnForm(Form2& n) { return n; }
// The reminder panel Picture1 as container, for the controls designed inside it.
Container& OnPanel(Form2& n) { return n.Picture1; }

class NoteDesignTest : public NoteTest, public ::testing::WithParamInterface<DesignedNoteControl> {};

TEST_P(NoteDesignTest, ControlIsAsDesigned) {
    const DesignedNoteControl& d = GetParam();
    Form2& note = CreateNote();
    VisualControl& c = d.control(note);

    // Addresses are compared, so the control must sit in that exact container object.
    EXPECT_EQ(&c.ContainerOf(), &d.container(note));
    EXPECT_EQ(c.Left(), d.left);
    EXPECT_EQ(c.Top(), d.top);
    if (d.width >= 0) {
        EXPECT_EQ(c.Width(), d.width);
        EXPECT_EQ(c.Height(), d.height);
    }
    EXPECT_EQ(CaptionOf(c), d.caption);
    if (d.glyph) {
        // Every glyph row must match this exact font: name, 8.25 pt, weight 500, charset 2, not
        // italic, with AutoSize on.
        EXPECT_EQ(c.Font().Name(), "Marlett");
        EXPECT_FLOAT_EQ(c.Font().Size(), 8.25f);
        EXPECT_EQ(c.Font().Weight(), 500);
        EXPECT_EQ(c.Font().Charset(), 2);
        EXPECT_FALSE(c.Font().Italic());
        EXPECT_EQ(dynamic_cast<Label&>(c).AutoSize(), True);
    }
    // The tip is checked twice, on the control's property and on the native Qt widget, so a tip
    // that never reached the widget fails. Rows without a tip expect an empty string in both
    // places.
    EXPECT_EQ(c.ToolTipText(), d.tip);
    EXPECT_EQ(forms::native::NativeOf(c)->toolTip().toStdString(), d.tip);
    // The tab indexes in the table set the focus order checked in
    // NoteWindowIsCaptionlessWithItsPanelHidden.
    EXPECT_EQ(c.TabIndex(), d.tabIndex);
}

// Element i of the Label2 control array; the rows map Close, Resize, OnTop, Hide and Reminders to
// indexes 0 to 4.
VisualControl& Strip(Form2& n, int i) { return n.Label2[i]; }

// Each row gives name, control, container, left, top, width, height, caption, glyph, tip and tab
// index. Text1 and Label3 carry -1 sizes, so only their position is checked. The final lambda
// names each instance after its row, e.g. ControlIsAsDesigned/Close.
INSTANTIATE_TEST_SUITE_P(
    Controls, NoteDesignTest,
    ::testing::Values(DesignedNoteControl{"Text1", [](Form2& n) -> VisualControl& { return n.Text1; }, OnForm, 195, 345,
                                          -1, -1, "Set Note Here\r\n", false, "", 1},
                      DesignedNoteControl{"Close", [](Form2& n) -> VisualControl& { return Strip(n, 0); }, OnForm, 1735,
                                          75, 165, 165, "r", true, "Close", 3},
                      DesignedNoteControl{"Resize", [](Form2& n) -> VisualControl& { return Strip(n, 1); }, OnForm,
                                          1535, 75, 165, 165, "v", true, "Resize", 2},
                      DesignedNoteControl{"OnTop", [](Form2& n) -> VisualControl& { return Strip(n, 2); }, OnForm, 1335,
                                          75, 165, 165, "1", true, "Set Window Position", 4},
                      DesignedNoteControl{"Hide", [](Form2& n) -> VisualControl& { return Strip(n, 3); }, OnForm, 1135,
                                          60, 165, 165, "0", true, "Hide Till Reminder", 5},
                      DesignedNoteControl{"Reminders", [](Form2& n) -> VisualControl& { return Strip(n, 4); }, OnForm,
                                          935, 75, 165, 165, "8", true, "Set Reminders", 6},
                      DesignedNoteControl{"Panel", [](Form2& n) -> VisualControl& { return n.Picture1; }, OnForm, 30,
                                          30, 2145, 1935, "", false, "", 7},
                      DesignedNoteControl{"Option1", [](Form2& n) -> VisualControl& { return n.Option1; }, OnPanel, 135,
                                          255, 1875, 210, "Remind In", false, "", 8},
                      DesignedNoteControl{"Text2", [](Form2& n) -> VisualControl& { return n.Text2; }, OnPanel, 165,
                                          480, 975, 285, "10", false, "", 9},
                      DesignedNoteControl{"Label3", [](Form2& n) -> VisualControl& { return n.Label3; }, OnPanel, 1185,
                                          555, -1, -1, "Minutes", false, "", 10},
                      DesignedNoteControl{"Option2", [](Form2& n) -> VisualControl& { return n.Option2; }, OnPanel, 105,
                                          855, 1785, 225, "Remind At", false, "", 11},
                      DesignedNoteControl{"Text3", [](Form2& n) -> VisualControl& { return n.Text3; }, OnPanel, 120,
                                          1095, 1770, 285, "13:15:00", false, "", 12},
                      DesignedNoteControl{"Label4", [](Form2& n) -> VisualControl& { return n.Label4; }, OnPanel, -15,
                                          15, 165, 165, "w", true, "", 13},
                      DesignedNoteControl{"Option3", [](Form2& n) -> VisualControl& { return n.Option3; }, OnPanel, 120,
                                          1545, 1785, 225, "No Reminder", false, "", 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTest, NoteWindowIsCaptionlessWithItsPanelHidden) {
    Form2& note = CreateNote();
    QWidget* window = forms::native::NativeOf(note);

    // The form keeps BorderStyle 1 and an empty caption, while its native widget is frameless yet
    // still an ordinary Qt::Window.
    EXPECT_EQ(note.BorderStyle(), 1);
    EXPECT_EQ(note.Caption(), "");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowType(), Qt::Window);   // an ordinary window, not a tool window
    // skipTaskbar comes from the fake desktop's record for the note's hWnd, not from Qt.
    EXPECT_TRUE(fake.window(note.hWnd()).skipTaskbar);
    EXPECT_TRUE(window->windowIcon().isNull());
    EXPECT_EQ(note.ScaleLeft(), 0);
    EXPECT_EQ(note.ScaleTop(), 0);

    // The panel must be hidden both as a property and natively.
    EXPECT_EQ(note.Picture1.Visible(), False);
    EXPECT_FALSE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_EQ(note.Picture1.BorderStyle(), 1);
    // Option3 starts selected, and Timer1 is disabled with interval 0; the fake also counts no
    // running timers.
    EXPECT_EQ(note.Option3.Value(), True);
    EXPECT_EQ(note.Option1.Value(), False);
    EXPECT_EQ(note.Option2.Value(), False);
    EXPECT_EQ(note.Timer1.Enabled(), False);
    EXPECT_EQ(note.Timer1.Interval(), 0);
    EXPECT_EQ(fake.runningTimers(), 0u);
    EXPECT_EQ(note.Label3.AutoSize(), True);
    EXPECT_EQ(note.Label3.BackStyle(), 1);
    EXPECT_EQ(note.Label4.BackStyle(), 1);
    EXPECT_EQ(note.Label1.BackStyle(), 0);
    // Streaming i makes a failure name the index that broke.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(note.Label2[i].BackStyle(), 0) << i;

    // The text: multi-line, no border, no scroll bars.
    EXPECT_EQ(note.Text1.MultiLine(), True);
    // qobject_cast yields null if Text1's widget is not a QPlainTextEdit, and ASSERT_NE then ends
    // the test before the lines below dereference it.
    auto* text = qobject_cast<QPlainTextEdit*>(forms::native::NativeOf(note.Text1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(note.Text2.MultiLine(), False);
    EXPECT_EQ(note.Text3.MultiLine(), False);

    // The grip never takes the focus: the text is first and has it. The
    // title strip and the panel's close take it from the keyboard only.
    EXPECT_EQ(note.Label1.TabIndex(), 0);
    // The note's window gives the focus to Text1 first.
    EXPECT_EQ(window->focusWidget(), forms::native::NativeOf(note.Text1));
    // FocusOrder walks the focus chain from the focused widget and keeps only TabFocus widgets.
    // The expected list follows the table's tab indexes: Text1 1, Resize 2, Close 3, OnTop 4, Hide
    // 5, Reminders 6, then the panel's controls 8 to 14. Label1 is absent although its TabIndex is
    // 0.
    EXPECT_EQ(FocusOrder(window),
              (std::vector<QWidget*>{forms::native::NativeOf(note.Text1), forms::native::NativeOf(note.Label2[1]),
                                     forms::native::NativeOf(note.Label2[0]), forms::native::NativeOf(note.Label2[2]),
                                     forms::native::NativeOf(note.Label2[3]), forms::native::NativeOf(note.Label2[4]),
                                     forms::native::NativeOf(note.Option1), forms::native::NativeOf(note.Text2),
                                     forms::native::NativeOf(note.Option2), forms::native::NativeOf(note.Text3),
                                     forms::native::NativeOf(note.Label4), forms::native::NativeOf(note.Option3)}));
    // TabFocus without ClickFocus: the strip buttons take the focus from the keyboard only.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(forms::native::NativeOf(note.Label2[i])->focusPolicy(), Qt::TabFocus) << i;
}

TEST_F(NoteTest, OpenPanelLiesAboveTheStripAndTheText) {
    Form2& note = CreateNote();
    // Index 4 is the Reminders button, which opens the panel.
    PressButton(note, 4);
    // Clicks go to the QWindow so that Qt routes each one to whatever widget lies under the point,
    // as a real click would be routed.
    QWindow* window = forms::native::NativeOf(note)->windowHandle();
    ASSERT_NE(window, nullptr);

    // Where the close and hide buttons and the text are, the panel takes the pointer.
    for (QWidget* covered : {forms::native::NativeOf(note.Label2[3]), forms::native::NativeOf(note.Text1),
                             forms::native::NativeOf(note.Label2[0])}) {
        // The centre is taken in the covered widget's parent coordinates, and the loop uses it as
        // note-window coordinates for both childAt and the click.
        const QPoint at = covered->geometry().center();
        // childAt returns the topmost child at the point; getting anything but the covered widget
        // means something lies above it.
        EXPECT_NE(forms::native::NativeOf(note)->childAt(at), covered);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    }
    // After the clicks the note is still loaded and shown and the panel still open, so neither
    // close nor hide acted. systemMoves of 0 means no window drag was started either.
    ASSERT_TRUE(IsLoaded(note));
    EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
    EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());
    EXPECT_EQ(fake.window(note.hWnd()).systemMoves, 0);
}

}  // namespace
