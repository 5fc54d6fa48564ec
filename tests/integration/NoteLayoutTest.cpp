// A note's layout as the window manager or the program changes its size.
#include <QRect>
#include <QWidget>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "NoteFixture.h"
#include "platform/forms/native/NativeAccess.h"

using namespace forms;

namespace {

// Twips to pixels at 15 twips per pixel, rounded to nearest: 1735 / 15 = 115.67 gives 116.
int Px(float twips) { return static_cast<int>(std::lround(twips / 15.0f)); }

// The reminder panel where it was designed, natively too (inside the 1-pixel border).
void ExpectPanelInPlace(Form2& note) {
    // Checked in form units and natively: 30 twips is 2 px, shifted by the 1-pixel border to (3,
    // 3); 2145 / 15 = 143 and 1935 / 15 = 129.
    EXPECT_EQ(note.Picture1.Left(), 30);
    EXPECT_EQ(note.Picture1.Top(), 30);
    EXPECT_EQ(note.Picture1.Width(), 2145);
    EXPECT_EQ(note.Picture1.Height(), 1935);
    EXPECT_EQ(forms::native::NativeOf(note.Picture1)->geometry(), QRect(1 + 2, 1 + 2, 143, 129));
}

// The parts a resize must leave alone: Text1's origin, the strip buttons' tops and sizes, and the
// panel. The buttons' lefts are checked separately because they follow the right edge.
void ExpectUnmovedParts(Form2& note) {
    EXPECT_EQ(note.Text1.Left(), 195);
    EXPECT_EQ(note.Text1.Top(), 345);
    // The Hide button sits at 60, the others at 75, as in the design table.
    const float tops[] = {75, 75, 75, 60, 75};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(note.Label2[i].Top(), tops[i]) << i;
        EXPECT_EQ(note.Label2[i].Width(), 165) << i;
        EXPECT_EQ(note.Label2[i].Height(), 165) << i;
    }
    ExpectPanelInPlace(note);
}

TEST_F(NoteTest, LayoutAtTheDesignedSize) {
    Form2& note = CreateNote();

    // 149 × 15 = 2235 and 135 × 15 = 2025; the scale sizes are 30 smaller, the client area.
    EXPECT_EQ(note.Width(), 2235);
    EXPECT_EQ(note.Height(), 2025);
    EXPECT_EQ(note.ScaleWidth(), 2205);
    EXPECT_EQ(note.ScaleHeight(), 1995);
    EXPECT_EQ(forms::native::NativeOf(note)->size(), QSize(149, 135));
    const float lefts[] = {1735, 1535, 1335, 1135, 935};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(note.Label2[i].Left(), lefts[i]) << i;
    // Matches the resize rule W - 500: 2235 - 500 = 1735.
    EXPECT_EQ(note.Text1.Width(), 1735);
    EXPECT_EQ(note.Text1.Height(), 2025 - note.Label1.Height() - 380);
    EXPECT_EQ(forms::native::NativeOf(note.Text1)->size(), QSize(Px(1735), Px(note.Text1.Height())));
    // The grip's right and bottom edges 40 twips inside the client area.
    EXPECT_EQ(note.Label1.Left() + note.Label1.Width(), 2205 - 40);
    EXPECT_EQ(note.Label1.Top() + note.Label1.Height(), 1995 - 40);
    ExpectUnmovedParts(note);
}

struct SizeCase {
    const char* what;
    QSize pixels;           // as the window manager gives it
    // true when the close button's centre falls outside the open panel, so childAt finds it.
    bool stripBesidePanel;  // the strip's right end and the grip lie outside the open panel
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

class NoteResizeTest : public NoteTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(NoteResizeTest, StripAndGripFollowTheCornerAndThePanelStays) {
    const SizeCase& c = GetParam();
    Form2& note = CreateNote();
    // Saved before resizing, because a negative computed size leaves the text's size unchanged.
    const float textWidth = note.Text1.Width(), textHeight = note.Text1.Height();
    PressButton(note, 4);   // the open panel must not follow either
    ASSERT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());

    // Resizing in pixels through Qt, as the window manager does; the form sizes must then be
    // pixels × 15.
    forms::native::NativeOf(note)->resize(c.pixels);

    const float W = c.pixels.width() * 15.0f, H = c.pixels.height() * 15.0f;
    ASSERT_EQ(note.Width(), W);
    ASSERT_EQ(note.Height(), H);
    const float gripW = note.Label1.Width(), gripH = note.Label1.Height();
    // W - 30 is the client width, 2205 at the designed 2235, and the grip sits 40 twips inside it.
    EXPECT_EQ(note.Label1.Left(), (W - 30) - (gripW + 40));
    EXPECT_EQ(note.Label1.Top(), (H - 30) - (gripH + 40));
    // At W = 2235 this gives 1735, 1535, 1335, 1135 and 935, the designed lefts.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(note.Label2[i].Left(), W - 500 - 200 * i) << i;
    // A negative size is refused: that statement alone is skipped.
    EXPECT_EQ(note.Text1.Width(), W - 500 >= 0 ? W - 500 : textWidth);
    EXPECT_EQ(note.Text1.Height(), H - gripH - 380 >= 0 ? H - gripH - 380 : textHeight);
    EXPECT_EQ(forms::native::NativeOf(note.Text1)->size(), QSize(Px(note.Text1.Width()), Px(note.Text1.Height())));
    ExpectUnmovedParts(note);
    EXPECT_TRUE(forms::native::NativeOf(note.Picture1)->isVisible());

    QWidget* window = forms::native::NativeOf(note);
    const QPoint close = forms::native::NativeOf(note.Label2[0])->geometry().center();
    const QPoint grip = forms::native::NativeOf(note.Label1)->geometry().center();
    // At 250 px the close button's left is 3750 - 500 = 3250 twips, past the panel's right edge at
    // 30 + 2145 = 2175. At the designed size it is 1735, under the panel.
    if (c.stripBesidePanel) {
        EXPECT_EQ(window->childAt(close), forms::native::NativeOf(note.Label2[0]));
        EXPECT_EQ(window->childAt(grip), forms::native::NativeOf(note.Label1));
    } else {
        EXPECT_NE(window->childAt(close), forms::native::NativeOf(note.Label2[0]));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoteResizeTest,
                         ::testing::Values(SizeCase{"designed", QSize(149, 135), false},
                                           SizeCase{"wider and taller", QSize(250, 200), true},
                                           SizeCase{"narrower than 500 twips", QSize(30, 135), false},
                                           SizeCase{"rolled-up height", QSize(149, 24), false},
                                           SizeCase{"tiny", QSize(20, 20), false},
                                           SizeCase{"wider only", QSize(300, 135), true}),
                         [](const auto& info) {
                             // Only letters and digits are kept for the test name, so "wider and
                             // taller" becomes "widerandtaller".
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(NoteTest, RolledUpTextKeepsItsHeightAndGetsItBackRolledDown) {
    Form2& note = CreateNote();
    // 160 × 200 px is 2400 × 3000 twips, taller than designed.
    forms::native::NativeOf(note)->resize(160, 200);   // taller than designed first
    const float tall = note.Height();
    const float textHeight = note.Text1.Height();
    ASSERT_EQ(textHeight, tall - note.Label1.Height() - 380);

    // Resize (index 1) rolls the note up to 360 twips, 24 px. Text1 keeps its height while the
    // grip follows the new bottom at (360 - 30) - (gripH + 40).
    PressButton(note, 1);
    ASSERT_EQ(note.Height(), 360);
    EXPECT_EQ(forms::native::NativeOf(note)->height(), 24);
    EXPECT_EQ(note.Text1.Height(), textHeight);
    EXPECT_EQ(note.Label1.Top(), (360 - 30) - (note.Label1.Height() + 40));
    ExpectPanelInPlace(note);

    // A second press restores the tall height, and the text's height follows it again.
    PressButton(note, 1);
    ASSERT_EQ(note.Height(), tall);
    EXPECT_EQ(note.Text1.Height(), tall - note.Label1.Height() - 380);
    EXPECT_EQ(note.Label1.Top(), (tall - 30) - (note.Label1.Height() + 40));
    ExpectPanelInPlace(note);
}

}  // namespace
