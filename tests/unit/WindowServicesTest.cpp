// Corner placement and translucency against the fake shell.
#include <QWidget>

#include <limits>

#include "platform/forms/Errors.h"
#include "platform/forms/native/NativeAccess.h"
#include "platform/win32/Calls.h"
#include "support/DesktopFixture.h"
#include "winsvc/PerfectBottomRight.h"
#include "winsvc/Trans.h"

using namespace errors;
using namespace forms;

namespace {

// A borderless form of outer size 4000 x 2000 twips.
class PlainForm : public Form {
public:
    // Border style 0 keeps the outer size equal to the client size set here.
    PlainForm() : Form("Plain") {
        setBorderStyle(0);
        setClientSize(4000, 2000);
    }
};

// Screen and form sizes are in twips, and tpp serves both axes. The expected Top and Left are the
// form's position after the call.
struct PlacementCase {
    const char* what;
    std::optional<desktop::Panel> panel;
    float screenWidth, screenHeight, tpp;
    float formWidth, formHeight;
    float expectTop, expectLeft;
    Boolean expectResult;
};

class PlaceBottomRightTest : public DesktopTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlaceBottomRightTest, PutsTheFormBesideThePanel) {
    const PlacementCase& c = GetParam();
    fake.panelInfo = c.panel;
    fake.screenMetrics = {c.screenWidth, c.screenHeight, c.tpp, c.tpp};
    PlainForm& form = New<PlainForm>();
    form.setClientSize(c.formWidth, c.formHeight);
    // These are starting values the call must overwrite. Where it assigns nothing or fails first,
    // 222 and 111 are the expected results.
    form.setLeft(111);
    form.setTop(222);

    EXPECT_EQ(PerfectBottomRight::PlaceBottomRight(form), c.expectResult) << c.what;
    EXPECT_EQ(form.Top(), c.expectTop) << c.what;
    EXPECT_EQ(form.Left(), c.expectLeft) << c.what;
}

// Panels on a 1024 x 768 pixel screen. The first field is the edge, numbered as the names show.
const desktop::Panel kBottom{3, desktop::Rect{0, 738, 1024, 30}};
const desktop::Panel kRight{2, desktop::Rect{964, 0, 60, 768}};
const desktop::Panel kTop{1, desktop::Rect{0, 0, 1024, 30}};
const desktop::Panel kLeft{0, desktop::Rect{0, 0, 60, 768}};

// Examples at 15 twips per pixel. Bottom: top = (11520 - 2000) - (768 - 738) * 15 = 9070, and left
// = 15360 - 4000 = 11360. Right: top = 9520, and left = 11360 - (1024 - 964) * 15 = 10460. With a
// height of 11525 twips, 11525 / 15 becomes 768, giving a top of 9075.
INSTANTIATE_TEST_SUITE_P(
    Edges, PlaceBottomRightTest,
    ::testing::Values(PlacementCase{"bottom panel 30 px", kBottom, 15360, 11520, 15, 4000, 2000, 9070, 11360, True},
                      PlacementCase{"right panel 60 px", kRight, 15360, 11520, 15, 4000, 2000, 9520, 10460, True},
                      PlacementCase{"top panel", kTop, 15360, 11520, 15, 4000, 2000, 9520, 11360, True},
                      PlacementCase{"left panel", kLeft, 15360, 11520, 15, 4000, 2000, 9520, 11360, True},
                      PlacementCase{"no panel: the zeroed record reads as the left edge", std::nullopt, 15360, 11520,
                                    15, 4000, 2000, 9520, 11360, True},
                      PlacementCase{"an edge of 4 moves nothing", desktop::Panel{4, desktop::Rect{0, 738, 1024, 30}},
                                    15360, 11520, 15, 4000, 2000, 222, 111, True},
                      PlacementCase{"11525 twips high still counts 768 whole pixels", kBottom, 15360, 11525, 15, 4000,
                                    2000, 9075, 11360, True},
                      PlacementCase{"a form larger than the screen goes negative", kBottom, 15360, 11520, 15, 20000,
                                    15000, -3930, -4640, True},
                      PlacementCase{"zero twips per pixel is a division by zero", kBottom, 15360, 11520, 0, 4000, 2000,
                                    222, 111, False}));

// The bottom branch sets Top to 9070 before computing Left. An infinite width minus 4000 then
// fails Finite, so Left keeps its earlier value, 0 here, and the call returns False.
TEST_F(DesktopTest, PlacementFailingBetweenTopAndLeftKeepsTheNewTopAndTheOldLeft) {
    fake.panelInfo = kBottom;
    // A screen of no finite width: the top is computed, the left overflows.
    fake.screenMetrics.widthTwips = std::numeric_limits<float>::infinity();
    PlainForm& form = New<PlainForm>();
    form.setTop(222);
    EXPECT_EQ(PerfectBottomRight::PlaceBottomRight(form), False);
    EXPECT_EQ(form.Top(), 9070);
    EXPECT_EQ(form.Left(), 0);
}

TEST_F(DesktopTest, RightPanelEdgeComesFromTheRecordTheShellFilled) {
    // A right panel whose left edge is read from the record the shell filled in.
    fake.panelInfo = desktop::Panel{2, desktop::Rect{1000, 0, 24, 768}};
    PlainForm& form = New<PlainForm>();
    PerfectBottomRight::PlaceBottomRight(form);
    // 11360 - 24 * 15 gives 11000.
    EXPECT_EQ(form.Left(), (15360 - 4000) - (1024 - 1000) * 15);
}

// Translucency --------------------------------------------------------------

class TranslucencyTest : public DesktopTest {
protected:
    PlainForm& form = New<PlainForm>();
    // True when the extended style carries WS_EX_LAYERED.
    bool layered() { return win32::GetWindowLongA(form.hWnd(), win32::GWL_EXSTYLE) & win32::WS_EX_LAYERED; }
};

TEST_F(TranslucencyTest, ResultCodesAndEffects) {
    struct Case {
        Integer opacity;
        Long result;
        std::optional<double> drawnAt;
    };
    // Outside 0 to 255 the result is 1, with no style bit and no drawn opacity. Inside the range
    // the result is 0, the layered bit is set, and the window is drawn at opacity / 255 (150 gives
    // about 0.588).
    const Case cases[] = {
        {-1, 1, std::nullopt}, {256, 1, std::nullopt}, {0, 0, 0.0}, {255, 0, 1.0}, {150, 0, 150 / 255.0},
    };
    for (const Case& c : cases) {
        // A fresh form for each case, so no style bit from an earlier case carries over.
        PlainForm& f = New<PlainForm>();
        EXPECT_EQ(Trans::SetTranslucency(f.hWnd(), c.opacity), c.result) << c.opacity;
        EXPECT_EQ(fake.window(f.hWnd()).opacity, c.drawnAt) << c.opacity;
        EXPECT_EQ((win32::GetWindowLongA(f.hWnd(), win32::GWL_EXSTYLE) & win32::WS_EX_LAYERED) != 0, c.result == 0)
            << c.opacity;
    }
}

TEST_F(TranslucencyTest, SecondCallKeepsTheLayeredBitAndReplacesTheOpacity) {
    // An unrelated style bit shows that the layered bit is ORed in rather than replacing the
    // style.
    win32::SetWindowLongA(form.hWnd(), win32::GWL_EXSTYLE, 0x8);
    EXPECT_EQ(Trans::SetTranslucency(form.hWnd(), 150), 0);
    EXPECT_EQ(Trans::SetTranslucency(form.hWnd(), 40), 0);
    EXPECT_EQ(win32::GetWindowLongA(form.hWnd(), win32::GWL_EXSTYLE), 0x8 | win32::WS_EX_LAYERED);
    // The second call's 40 replaces the earlier 150.
    EXPECT_EQ(fake.window(form.hWnd()).opacity, 40 / 255.0);
}

TEST_F(TranslucencyTest, LayeredCallThatCannotBeMadeGivesTwoAfterTheStyleIsSet) {
    // The last step fails here. The style set by the step before it stays, nothing is drawn, and
    // the recorded failure turns the result into 2.
    win32::SetEntryPointAvailable("SetLayeredWindowAttributes", false);
    EXPECT_EQ(Trans::SetTranslucency(form.hWnd(), 150), 2);
    EXPECT_TRUE(layered());
    EXPECT_FALSE(fake.window(form.hWnd()).opacity.has_value());
}

}  // namespace
