// The launcher on the offscreen platform: its designed face, its place beside
// the panel, and "Create".
#include <QIcon>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "NoteFixture.h"
#include "platform/forms/Controls.h"
#include "platform/forms/native/NativeAccess.h"

using namespace forms;

namespace {

// Twips to pixels at 15 twips per pixel, as the native widget is placed.
int Px(float twips) { return static_cast<int>(std::lround(twips / 15.0f)); }

struct DesignedControl {
    const char* name;
    VisualControl& (*control)(Form1&);
    float left, top, width, height;
    std::string caption;
    const char* font;   // nullptr: the toolkit's default font
    std::optional<OLE_COLOR> back, fore;
    std::string tip;
    int tabIndex;
};

void PrintTo(const DesignedControl& d, std::ostream* os) { *os << d.name; }

const std::string kWelcome =
    "Welcome to Nimbet, to create your Nimbet notes, change the properties and click create.  "
    "From there you can set timers etc.";
constexpr OLE_COLOR kLightBlue = 0x00F0BA77, kNavy = 0x00800000;

class LauncherDesignTest : public NoteTest, public ::testing::WithParamInterface<DesignedControl> {};

TEST_P(LauncherDesignTest, ControlIsAsDesigned) {
    const DesignedControl& d = GetParam();
    Form1& launcher = StartLauncher();
    VisualControl& c = d.control(launcher);

    EXPECT_EQ(c.Left(), d.left);
    EXPECT_EQ(c.Top(), d.top);
    EXPECT_EQ(c.Width(), d.width);
    EXPECT_EQ(c.Height(), d.height);
    // A check box may take more room, up to the form's edge, for its caption.
    const QRect placed = forms::native::NativeOf(c)->geometry();
    EXPECT_EQ(placed.topLeft(), QPoint(Px(d.left), Px(d.top)));
    EXPECT_EQ(placed.height(), Px(d.height));
    EXPECT_GE(placed.width(), Px(d.width));
    if (!dynamic_cast<CheckBox*>(&c)) {
        EXPECT_EQ(placed.width(), Px(d.width));
    }
    EXPECT_LE(placed.right(), forms::native::NativeOf(launcher)->width() - 1);
    EXPECT_EQ(CaptionOf(c), d.caption);
    if (d.font) {
        EXPECT_EQ(c.Font().Name(), d.font);
        EXPECT_FLOAT_EQ(c.Font().Size(), 8.25f);
        EXPECT_FALSE(c.Font().Bold());
        EXPECT_FALSE(c.Font().Italic());
        EXPECT_EQ(forms::native::NativeOf(c)->font().family(), QString(d.font));
    }
    if (d.back) {
        EXPECT_EQ(c.BackColor(), *d.back);
    }
    if (d.fore) {
        EXPECT_EQ(c.ForeColor(), *d.fore);
    }
    EXPECT_EQ(c.ToolTipText(), d.tip);
    EXPECT_EQ(forms::native::NativeOf(c)->toolTip().toStdString(), d.tip);
    EXPECT_EQ(c.TabIndex(), d.tabIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, LauncherDesignTest,
    ::testing::Values(DesignedControl{"Label1", [](Form1& f) -> VisualControl& { return f.Label1; }, 105, 135, 1575,
                                      210, "Nimbet Note Colour", "Arial", std::nullopt, kNavy, "", 0},
                      DesignedControl{"Check1", [](Form1& f) -> VisualControl& { return f.Check1; }, 1605, 150, 1950,
                                      240, "Set Nimbet Note On Top", "Arial", kLightBlue, kNavy, "", 3},
                      DesignedControl{"Picture1", [](Form1& f) -> VisualControl& { return f.Picture1; }, 225, 390, 390,
                                      390, "", nullptr, 0x00C0FFFF, std::nullopt, "Back Colour", 1},
                      DesignedControl{"Picture2", [](Form1& f) -> VisualControl& { return f.Picture2; }, 765, 390, 390,
                                      390, "", nullptr, 0x00000000, std::nullopt, "Text Colour", 2},
                      DesignedControl{"Label2", [](Form1& f) -> VisualControl& { return f.Label2; }, 1320, 480, 2415,
                                      1095, kWelcome, "Arial", std::nullopt, kNavy, "", 5},
                      DesignedControl{"Command1", [](Form1& f) -> VisualControl& { return f.Command1; }, 150, 1200,
                                      1095, 270, "Create", nullptr, std::nullopt, std::nullopt, "", 4},
                      DesignedControl{"Text1", [](Form1& f) -> VisualControl& { return f.Text1; }, 2400, 1320, 615, 285,
                                      "150", nullptr, std::nullopt, std::nullopt, "", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTest, LauncherWindowIsABorderlessPanelWithoutTaskbarEntry) {
    Form1& launcher = StartLauncher();
    QWidget* window = forms::native::NativeOf(launcher);

    EXPECT_EQ(launcher.Caption(), "Drovak Nimbet 07");
    EXPECT_EQ(launcher.BorderStyle(), 0);
    EXPECT_EQ(launcher.Width(), 3855);
    EXPECT_EQ(launcher.Height(), 1650);
    EXPECT_EQ(launcher.ScaleWidth(), 3855);
    EXPECT_EQ(launcher.ScaleHeight(), 1650);
    EXPECT_EQ(window->size(), QSize(257, 110));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(launcher.BackColor(), kLightBlue);
    EXPECT_TRUE(fake.window(launcher.hWnd()).prepared);
    EXPECT_TRUE(fake.window(launcher.hWnd()).skipTaskbar);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(16, 16)));

    // The opacity field is never shown; its labels are transparent.
    EXPECT_EQ(launcher.Text1.Visible(), False);
    EXPECT_FALSE(forms::native::NativeOf(launcher.Text1)->isVisible());
    EXPECT_EQ(launcher.Label1.BackStyle(), 0);
    EXPECT_EQ(launcher.Label2.BackStyle(), 0);
    EXPECT_EQ(launcher.Check1.Value(), 0);

    // Tab order among what takes the focus: the swatches, the check box, the
    // button, the field.
    EXPECT_EQ(
        FocusOrder(window),
        (std::vector<QWidget*>{forms::native::NativeOf(launcher.Picture1), forms::native::NativeOf(launcher.Picture2),
                               forms::native::NativeOf(launcher.Check1), forms::native::NativeOf(launcher.Command1),
                               forms::native::NativeOf(launcher.Text1)}));
}

// Its window icon holds the drawn 16-pixel picture from the start, and the
// larger ones, read from the program's PNGs, once it has been drawn.
TEST_F(NoteTest, LauncherIconTakesItsLargerPicturesOnceDrawn) {
    Form1& launcher = StartLauncher();
    QWidget* window = forms::native::NativeOf(launcher);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowIcon().availableSizes().contains(QSize(256, 256)); }, 5000));
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

TEST_F(NoteTest, LauncherSitsBesideABottomPanel) {
    fake.panelInfo = desktop::Panel{3, desktop::Rect{0, 738, 1024, 30}};
    Form1& launcher = StartLauncher();

    EXPECT_EQ(launcher.Top(), 9420);
    EXPECT_EQ(launcher.Left(), 11505);
    // Its bottom-right corner on the panel's top-left edge, in pixels.
    EXPECT_EQ(forms::native::NativeOf(launcher)->geometry(), QRect(767, 628, 257, 110));
}

TEST_F(NoteTest, EachCreateMakesOneMoreNoteAndLeavesTheLauncherAlone) {
    fake.panelInfo = desktop::Panel{3, desktop::Rect{0, 738, 1024, 30}};
    Form1& launcher = StartLauncher();

    Form2& first = CreateNote();
    Form2& second = CreateNote();

    EXPECT_NE(&first, &second);
    EXPECT_NE(first.hWnd(), second.hWnd());
    EXPECT_EQ(forms::Forms().size(), 3u);
    EXPECT_TRUE(forms::native::NativeOf(first)->isVisible());
    EXPECT_TRUE(forms::native::NativeOf(second)->isVisible());
    EXPECT_EQ(launcher.Top(), 9420);
    EXPECT_EQ(launcher.Left(), 11505);
    EXPECT_TRUE(forms::native::NativeOf(launcher)->isVisible());
    EXPECT_EQ(launcher.Picture1.BackColor(), 0x00C0FFFFu);
    EXPECT_EQ(launcher.Check1.Value(), 0);
    // Each note is a window of its own, off the taskbar.
    EXPECT_NE(forms::native::NativeOf(first), forms::native::NativeOf(second));
    EXPECT_TRUE(fake.window(first.hWnd()).skipTaskbar);
    EXPECT_TRUE(fake.window(second.hWnd()).skipTaskbar);
}

}  // namespace

// The hidden opacity field has no editor until it is shown; what was written
// to it meanwhile is there when it is, in its place and its tab position.
TEST_F(NoteTest, HiddenFieldGetsItsEditorWhenShown) {
    Form1& launcher = StartLauncher();
    EXPECT_EQ(forms::native::NativeAccess::WidgetIfMade(launcher.Text1), nullptr);
    launcher.Text1.setText("99");
    EXPECT_EQ(launcher.Text1.Text(), "99");

    launcher.Text1.setVisible(True);
    auto* edit = qobject_cast<QLineEdit*>(forms::native::NativeAccess::WidgetIfMade(launcher.Text1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "99");
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->hasFrame());
    EXPECT_EQ(edit->geometry(), QRect(Px(2400), Px(1320), Px(615), Px(285)));
    EXPECT_EQ(FocusOrder(forms::native::NativeOf(launcher)),
              (std::vector<QWidget*>{
                  forms::native::NativeOf(launcher.Picture1), forms::native::NativeOf(launcher.Picture2),
                  forms::native::NativeOf(launcher.Check1), forms::native::NativeOf(launcher.Command1), edit}));
    edit->setText("120");
    EXPECT_EQ(launcher.Text1.Text(), "120");
}

// Our font runs wider than the designed one: once the launcher is drawn, the
// check box takes the room its caption needs, up to the window's edge.
TEST_F(NoteTest, CheckBoxCaptionIsNotCutOnceTheLauncherIsDrawn) {
    Form1& launcher = StartLauncher();
    QWidget* window = forms::native::NativeOf(launcher);
    QWidget* box = forms::native::NativeOf(launcher.Check1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // As designed, then with a caption longer than the room.
    for (const char* caption : {"", "Set Nimbet Note On Top Of Every Other Window"}) {
        SCOPED_TRACE(caption);
        if (*caption) launcher.Check1.setCaption(caption);
        const int room = window->width() - box->x();
        EXPECT_GE(box->width(), std::min(box->sizeHint().width(), room));
        EXPECT_LE(box->width(), std::max(room, Px(1950)));
        EXPECT_EQ(box->x(), Px(1605));
    }
}
