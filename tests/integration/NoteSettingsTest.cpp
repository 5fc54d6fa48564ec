// What a new note takes from the launcher: colours, on top, opacity.
#include <QColor>
#include <QPalette>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <string>
#include <vector>

#include "NoteFixture.h"
#include "platform/forms/Errors.h"
#include "platform/forms/native/NativeAccess.h"

using namespace errors;
using namespace forms;

namespace {

// OLE_COLOR packs 0x00BBGGRR, so kRed fills the low byte and kBlue the third; Rgb below unpacks
// the same order.
constexpr OLE_COLOR kPaleYellow = 0x00C0FFFF, kRed = 0x000000FF, kBlue = 0x00FF0000, kGreen = 0x0000FF00;
constexpr OLE_COLOR kShadow = 0x80000015;

class NoteSettingsTest : public NoteTest {
protected:
    // The user clicks a swatch; the colour dialog gives this answer.
    void PickColour(PictureBox& swatch, std::optional<std::uint32_t> answer) {
        // The answer is queued before the click because the click opens the dialog. std::nullopt
        // stands for a cancelled dialog, as in the Pick cases.
        fake.colourAnswers.push_back(answer);
        Click(forms::native::NativeOf(swatch));
    }
};

TEST_F(NoteSettingsTest, DefaultNoteIsPaleYellowBlackTranslucentAndNotOnTop) {
    Form2& note = CreateNote();
    const auto& window = fake.window(note.hWnd());

    EXPECT_EQ(note.BackColor(), kPaleYellow);
    EXPECT_EQ(note.ForeColor(), 0x00000000u);
    EXPECT_EQ(note.Text1.BackColor(), kPaleYellow);
    EXPECT_EQ(note.Text1.ForeColor(), 0x00000000u);
    ASSERT_TRUE(window.opacity.has_value());
    // The fake records the opacity the note set, expected as 150 of 255.
    EXPECT_DOUBLE_EQ(*window.opacity, 150.0 / 255.0);
    EXPECT_FALSE(window.keepAbove);
    // Zero calls: keep-above was never requested, not merely turned off.
    EXPECT_EQ(window.keepAboveCalls, 0);
    // The OnTop button shows "1" on a note that is not topmost and "2" on a topmost one, as
    // OnTopSettingTest checks.
    EXPECT_EQ(note.Label2[2].Caption(), "1");
    EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
    EXPECT_EQ(note.Text1.Text(), "Set Note Here\r\n");
}

TEST_F(NoteSettingsTest, ConfirmedColoursReachOnlyLaterNotes) {
    Form1& launcher = Launcher();
    Form2& before = CreateNote();

    PickColour(launcher.Picture1, kBlue);
    EXPECT_EQ(launcher.Picture1.BackColor(), kBlue);
    EXPECT_EQ(launcher.Picture2.BackColor(), 0x00000000u);
    PickColour(launcher.Picture2, kGreen);
    EXPECT_EQ(launcher.Picture2.BackColor(), kGreen);
    EXPECT_EQ(launcher.Picture1.BackColor(), kBlue);

    Form2& after = CreateNote();
    // The note made before the picks keeps the defaults; only the later note takes them.
    EXPECT_EQ(before.BackColor(), kPaleYellow);
    EXPECT_EQ(before.Text1.BackColor(), kPaleYellow);
    EXPECT_EQ(before.Text1.ForeColor(), 0x00000000u);
    EXPECT_EQ(after.BackColor(), kBlue);
    EXPECT_EQ(after.ForeColor(), kGreen);
    EXPECT_EQ(after.Text1.BackColor(), kBlue);
    EXPECT_EQ(after.Text1.ForeColor(), kGreen);
}

TEST_F(NoteSettingsTest, SwatchOpensTheDialogOnlyForAClickOnIt) {
    Form1& launcher = Launcher();
    QWindow* window = forms::native::NativeOf(launcher)->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint swatch = forms::native::NativeOf(launcher.Picture1)->geometry().center();

    // Pressed on the swatch, let go beside it: no click.
    QTest::mousePress(window, Qt::LeftButton, {}, swatch);
    // The release at (3, 3) in window coordinates lies away from the swatch, and
    // colourDialogInitials, one entry per dialog opened, stays empty.
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(fake.colourDialogInitials.empty());

    fake.colourAnswers.push_back(kGreen);
    // A full click on the swatch opens exactly one dialog and sets only that swatch.
    QTest::mouseClick(window, Qt::LeftButton, {}, swatch);
    EXPECT_EQ(fake.colourDialogInitials.size(), 1u);
    EXPECT_EQ(launcher.Picture1.BackColor(), kGreen);
    EXPECT_EQ(launcher.Picture2.BackColor(), 0x00000000u);
}

// A sequence of colour picks on the one dialog; a cancel writes back what it holds.
struct Pick {
    int swatch;   // 1 back colour, 2 text colour
    std::optional<std::uint32_t> answer;
};
struct PickCase {
    const char* what;
    std::vector<Pick> picks;
    OLE_COLOR back, text;
    // The initial colour each dialog opening received, in order, as the fake records it.
    std::vector<std::uint32_t> openedOn;
};

class ColourPickTest : public NoteSettingsTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ColourPickTest, SwatchTakesWhatTheDialogHolds) {
    const PickCase& c = GetParam();
    Form1& launcher = Launcher();
    for (const Pick& p : c.picks) PickColour(p.swatch == 1 ? launcher.Picture1 : launcher.Picture2, p.answer);

    EXPECT_EQ(launcher.Picture1.BackColor(), c.back);
    EXPECT_EQ(launcher.Picture2.BackColor(), c.text);
    EXPECT_EQ(fake.colourDialogInitials, c.openedOn);
    Form2& note = CreateNote();
    EXPECT_EQ(note.BackColor(), c.back);
    EXPECT_EQ(note.ForeColor(), c.text);
}

// The single dialog keeps its last colour across swatches. In the first case red is picked for the
// text, so the back-colour dialog opens on red and a cancel writes red back to the back swatch.
INSTANTIATE_TEST_SUITE_P(
    Picks, ColourPickTest,
    ::testing::Values(
        PickCase{"red for the text, then the back-colour dialog cancelled",
                 {{2, kRed}, {1, std::nullopt}},
                 kRed,
                 kRed,
                 {0x00000000, kRed}},
        PickCase{"a cancel before any confirmation", {{1, std::nullopt}}, 0x00000000, 0x00000000, {0x00000000}},
        PickCase{"blue confirmed, then cancelled on the same swatch",
                 {{1, kBlue}, {1, std::nullopt}},
                 kBlue,
                 0x00000000,
                 {0x00000000, kBlue}},
        PickCase{
            "two confirmations, the second wins", {{1, kBlue}, {1, kGreen}}, kGreen, 0x00000000, {0x00000000, kBlue}}));

struct OnTopCase {
    // The check box value stored in the launcher; only 1 makes the note topmost.
    Integer value;
    bool onTop;
};

class OnTopSettingTest : public NoteSettingsTest, public ::testing::WithParamInterface<OnTopCase> {};

TEST_P(OnTopSettingTest, OnlyATickMakesTheNoteTopmostAndShownDuringLoad) {
    const OnTopCase& c = GetParam();
    Form1& launcher = Launcher();
    // Set directly rather than clicked, so that 2 can be tried as well.
    launcher.Check1.setValue(c.value);

    // The note is made and loaded without being shown, so its visibility afterwards shows whether
    // Load itself showed it.
    Form2& note = forms::New<Form2>();
    forms::Load(note);
    const auto& window = fake.window(note.hWnd());
    EXPECT_EQ(window.keepAbove, c.onTop);
    EXPECT_EQ(window.keepAboveCalls, c.onTop ? 1 : 0);
    EXPECT_EQ(note.Label2[2].Caption(), c.onTop ? "2" : "1");
    // Shown at the end of its Load only when made topmost, and without activation.
    EXPECT_EQ(note.Visible(), c.onTop ? True : False);
    EXPECT_EQ(forms::native::NativeOf(note)->isVisible(), c.onTop);
    EXPECT_EQ(window.shownWithoutActivating, c.onTop ? 1 : 0);

    // Showing the note afterwards keeps the topmost state.
    note.setVisible(True);
    EXPECT_TRUE(forms::native::NativeOf(note)->isVisible());
    EXPECT_EQ(window.keepAbove, c.onTop);
}

INSTANTIATE_TEST_SUITE_P(CheckValues, OnTopSettingTest,
                         ::testing::Values(OnTopCase{0, false}, OnTopCase{1, true}, OnTopCase{2, false}),
                         [](const auto& info) { return "Value" + std::to_string(info.param.value); });

TEST_F(NoteSettingsTest, TickingTheCheckBoxAffectsOnlyLaterNotes) {
    Form1& launcher = Launcher();
    QWidget* box = forms::native::NativeOf(launcher.Check1);
    // A point near the left edge at half the check box's height, clicked to toggle it.
    const QPoint onTheBox(6, box->height() / 2);

    Form2& plain = CreateNote();
    QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
    ASSERT_EQ(launcher.Check1.Value(), 1);
    Form2& onTop = CreateNote();
    QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
    ASSERT_EQ(launcher.Check1.Value(), 0);
    Form2& plainAgain = CreateNote();

    EXPECT_FALSE(fake.window(plain.hWnd()).keepAbove);
    EXPECT_EQ(plain.Label2[2].Caption(), "1");
    EXPECT_TRUE(fake.window(onTop.hWnd()).keepAbove);
    EXPECT_EQ(onTop.Label2[2].Caption(), "2");
    EXPECT_FALSE(fake.window(plainAgain.hWnd()).keepAbove);
    EXPECT_EQ(plainAgain.Label2[2].Caption(), "1");
}

// Unpacks OLE_COLOR into a QColor: 0x00123456 gives red 0x56, green 0x34, blue 0x12.
QColor Rgb(OLE_COLOR c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TEST_F(NoteSettingsTest, EveryControlTakesTheNoteColoursButTheGripItsShadow) {
    constexpr OLE_COLOR back = 0x00123456, text = 0x00654321;
    Form1& launcher = Launcher();
    PickColour(launcher.Picture1, back);
    PickColour(launcher.Picture2, text);
    Form2& note = CreateNote();

    EXPECT_EQ(note.BackColor(), back);
    EXPECT_EQ(note.ForeColor(), text);
    // Timer1 is not a VisualControl and is skipped. The 15 counted are Text1, the five Label2,
    // Label1, Picture1, the three option buttons, Text2, Text3, Label3 and Label4.
    int visual = 0;
    for (Control* c : note.Controls()) {
        auto* v = dynamic_cast<VisualControl*>(c);
        if (!v) continue;
        ++visual;
        EXPECT_EQ(v->BackColor(), back) << c->Name() << c->Index();
        // Only the grip Label1 has the shadow colour as its fore colour; every other control takes
        // the picked text colour.
        EXPECT_EQ(v->ForeColor(), c == &note.Label1 ? kShadow : text) << c->Name() << c->Index();
    }
    EXPECT_EQ(visual, 15);
    // The panel and what it holds lose their designed window colours.
    for (VisualControl* v : std::vector<VisualControl*>{&note.Picture1, &note.Option1, &note.Text2, &note.Label3,
                                                        &note.Option2, &note.Text3, &note.Option3, &note.Label4}) {
        EXPECT_EQ(v->BackColor(), back) << v->Name();
        EXPECT_EQ(v->ForeColor(), text) << v->Name();
    }
    // The editors and option buttons are drawn in them.
    for (VisualControl* v : std::vector<VisualControl*>{&note.Text1, &note.Text2, &note.Text3, &note.Option1}) {
        // The native palette's Base and Text roles must carry the same colours, converted by Rgb.
        EXPECT_EQ(forms::native::NativeOf(*v)->palette().color(QPalette::Base), Rgb(back)) << v->Name();
        EXPECT_EQ(forms::native::NativeOf(*v)->palette().color(QPalette::Text), Rgb(text)) << v->Name();
    }
}

TEST_F(NoteSettingsTest, GripIsARegularTwelvePointGlyphInTheShadowColour) {
    PickColour(Launcher().Picture2, kRed);
    Form2& note = CreateNote();

    EXPECT_EQ(note.Label1.ForeColor(), kShadow);
    EXPECT_EQ(note.Label1.BackStyle(), 0);
    EXPECT_EQ(note.Label1.AutoSize(), True);
    EXPECT_EQ(note.Label1.Font().Name(), "Marlett");
    EXPECT_FLOAT_EQ(note.Label1.Font().Size(), 12.0f);
    EXPECT_FALSE(note.Label1.FontBold());
    EXPECT_EQ(note.Label1.Font().Weight(), 400);
    EXPECT_EQ(note.Label1.Caption(), "o");
    // Sized to its glyph: 16 pixels at 12 pt on a 96 dpi screen.
    EXPECT_EQ(note.Label1.Width(), 240);
    EXPECT_EQ(note.Label1.Height(), 240);
}

// A note with one more control after its timer: the loop goes on past the
// timer's refused colour writes.
class NoteWithLateLabel : public Form2 {
public:
    // Declared after Form2's own members, so it comes last in Controls(), as asserted before Load.
    forms::Label Late{*this, "Late"};
};

TEST_F(NoteSettingsTest, TimerRefusesColoursWithoutStoppingTheLoop) {
    constexpr OLE_COLOR back = 0x00336699;
    Form1& launcher = Launcher();
    PickColour(launcher.Picture1, back);
    NoteWithLateLabel& note = forms::New<NoteWithLateLabel>();
    ASSERT_EQ(note.Controls().back(), &note.Late);
    forms::Load(note);

    try {
        // The colour write on the timer throws ToolkitError with errNoSuchProperty, and
        // ADD_FAILURE runs only if it does not.
        note.Timer1.SetProperty("BackColor", back);
        ADD_FAILURE() << "the timer took a colour";
    } catch (const ToolkitError& e) {
        EXPECT_EQ(e.Number(), errNoSuchProperty);
    }
    // Late, after the timer in Controls(), still got the back colour, so the loop went on past the
    // timer's refusal.
    EXPECT_EQ(note.Late.BackColor(), back);
    EXPECT_EQ(note.Late.ForeColor(), 0x00000000u);
    EXPECT_EQ(note.BackColor(), back);
    EXPECT_EQ(note.Label2[2].Caption(), "1");
    EXPECT_EQ(note.Label1.ForeColor(), kShadow);
}

}  // namespace
