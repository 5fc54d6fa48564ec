// The panel found on one screen of several from the panels' struts, and where
// a window goes when the screens change under it.
#include <gtest/gtest.h>

#include "platform/desktop/NearestScreen.h"
#include "platform/desktop/PanelFromStruts.h"

using desktop::Panel;
using desktop::Rect;
using desktop::Strips;
using desktop::Strut;

namespace {

// A bottom panel of `height` along x from..to, on a root `rootHeight` high,
// as tint2 writes its _NET_WM_STRUT_PARTIAL.
Strut Bottom(int height, int from, int to, int rootHeight, int screenBottom) {
    Strut s;
    // The strut counts from the root's bottom: for a 30-high panel on the right screen, whose
    // bottom is 768 on an 800-high root, it is 800 - 768 + 30 = 62.
    s.bottom = rootHeight - screenBottom + height;
    s.bottomStartX = from;
    s.bottomEndX = to;
    return s;
}
Strut Top(int height, int from, int to, int screenTop) {
    Strut s;
    // A top strut counts from the root's top, so a screen starting at y 200 adds 200.
    s.top = screenTop + height;
    s.topStartX = from;
    s.topEndX = to;
    return s;
}
Strut Right(int width, int from, int to, int rootWidth, int screenRight) {
    Strut s;
    // A right strut counts from the root's right; on the right screen, which ends at 2304, a
    // 40-wide panel gives 40.
    s.right = rootWidth - screenRight + width;
    s.rightStartY = from;
    s.rightEndY = to;
    return s;
}
Strut Left(int width, int from, int to, int screenLeft) {
    Strut s;
    // A left strut counts from the root's left: a 40-wide panel on the right screen gives 1280 +
    // 40 = 1320.
    s.left = screenLeft + width;
    s.leftStartY = from;
    s.leftEndY = to;
    return s;
}

// A strut with the place of the window that holds it.
Strut At(Strut s, Rect window) {
    // The holder's rectangle lets StripsOnScreen tell a strut counted from the window's own screen
    // from one counted from the root's edge.
    s.window = window;
    return s;
}

// Two screens side by side: 1280 x 800 at 0,0 and 1024 x 768 at 1280,0, on a
// root of 2304 x 800.
const Rect kWide{0, 0, 1280, 800};
const Rect kNarrow{1280, 0, 1024, 768};
// The root is 1280 + 1024 = 2304 wide and as high as the taller screen.
constexpr int kRootW = 2304, kRootH = 800;

struct StripCase {
    const char* what;
    Rect screen;
    std::vector<Strut> struts;
    Strips expect;
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.what; }

class StripsOnScreenTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripsOnScreenTest, KeepsWhatLiesOnTheScreen) {
    const StripCase& c = GetParam();
    // Strips read left, top, right, bottom, as the cases show. Worked example for the shorter
    // right screen: its strut of 62 reaches 62 up from the root's bottom, the screen's bottom is
    // 32 above that, so 30 is kept. A plain strut of 62 gives the same 30; one of 2000 is capped
    // at the screen's 768.
    EXPECT_EQ(desktop::StripsOnScreen(c.screen, kRootW, kRootH, c.struts), c.expect) << c.what;
}

// A left strut of 1320 seen from the right screen, which starts at 1280, keeps 40. Of two struts
// at one edge the deeper wins, 30 over 24. The 19-high bar's root-based band, rows 781 to 799,
// misses the right screen, but its window at 749 + 19 = 768 meets that screen's bottom, so 19 is
// kept. Moved up to 700, it keeps nothing.
INSTANTIATE_TEST_SUITE_P(
    Struts, StripsOnScreenTest,
    ::testing::Values(
        StripCase{"bottom panel on the left screen", kWide, {Bottom(30, 0, 1279, kRootH, 800)}, {0, 0, 0, 30}},
        StripCase{"the same panel seen from the other screen", kNarrow, {Bottom(30, 0, 1279, kRootH, 800)}, {}},
        // The right screen's bottom lies 32 px above the root's: the strut
        // counts those too.
        StripCase{
            "bottom panel on the shorter right screen", kNarrow, {Bottom(30, 1280, 2303, kRootH, 768)}, {0, 0, 0, 30}},
        StripCase{"it keeps nothing of the left screen", kWide, {Bottom(30, 1280, 2303, kRootH, 768)}, {}},
        StripCase{"top and bottom panels of one height",
                  kWide,
                  {Top(30, 0, 1279, 0), Bottom(30, 0, 1279, kRootH, 800)},
                  {0, 30, 0, 30}},
        StripCase{"right panel on the right screen", kNarrow, {Right(40, 0, 767, kRootW, 2304)}, {0, 0, 40, 0}},
        StripCase{"left panel on the right screen counts from the root's left",
                  kNarrow,
                  {Left(40, 0, 767, 1280)},
                  {40, 0, 0, 0}},
        StripCase{"a left panel on the left screen keeps nothing of the right one", kNarrow, {Left(40, 0, 799, 0)}, {}},
        StripCase{"the widest of two struts at one edge",
                  kWide,
                  {Bottom(24, 0, 1279, kRootH, 800), Bottom(30, 0, 600, kRootH, 800)},
                  {0, 0, 0, 30}},
        StripCase{"a plain strut spans every screen along its edge",
                  kNarrow,
                  {desktop::WholeEdgeStrut(0, 0, 0, 62)},
                  {0, 0, 0, 30}},
        StripCase{"a strut deeper than the screen keeps all of it",
                  kNarrow,
                  {desktop::WholeEdgeStrut(0, 0, 0, 2000)},
                  {0, 0, 0, 768}},
        StripCase{"no struts", kWide, {}, {}},
        // i3bar counts its strut from the bottom of its own screen: the band
        // from the root's bottom misses the shorter right screen it is on.
        StripCase{"a bar counting from its own screen's bottom",
                  kNarrow,
                  {At(Bottom(19, 1280, 2304, kRootH, kRootH), Rect{1280, 749, 1024, 19})},
                  {0, 0, 0, 19}},
        StripCase{"that bar keeps nothing of the other screen",
                  kWide,
                  {At(Bottom(19, 1280, 2304, kRootH, kRootH), Rect{1280, 749, 1024, 19})},
                  {}},
        StripCase{"a window off the screen's edge keeps only its band",
                  kNarrow,
                  {At(Bottom(19, 1280, 2304, kRootH, kRootH), Rect{1280, 700, 1024, 19})},
                  {}},
        StripCase{"a window against the edge without a strut there keeps nothing",
                  kNarrow,
                  {At(Top(25, 0, 1279, 0), Rect{1280, 749, 1024, 19})},
                  {}},
        StripCase{"a panel whose strut counts from the root's edge is read as before",
                  kWide,
                  {At(Bottom(30, 0, 1279, kRootH, 800), Rect{0, 770, 1280, 30})},
                  {0, 0, 0, 30}},
        StripCase{"a top bar of a screen that starts lower than the root",
                  Rect{1280, 200, 1024, 600},
                  {At(Top(25, 1280, 2303, 0), Rect{1280, 200, 1024, 25})},
                  {0, 25, 0, 0}},
        StripCase{"a right bar counting from its own screen's right",
                  kWide,
                  {At(Right(40, 0, 799, kRootW, kRootW), Rect{1240, 0, 40, 800})},
                  {0, 0, 40, 0}},
        StripCase{"a left bar counting from its own screen's left",
                  kNarrow,
                  {At(Left(40, 0, 767, 0), Rect{1280, 0, 40, 768})},
                  {40, 0, 0, 0}}));

struct PanelCase {
    const char* what;
    Strips strips;
    std::optional<Panel> expect;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.what; }

class PanelBesideTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelBesideTest, ChoosesThePanelBesideTheCorner) {
    const PanelCase& c = GetParam();
    // Edges are numbered 0 left, 1 top, 2 right, 3 bottom. The rectangle is the strip on kNarrow:
    // a bottom of 30 lies at y 768 - 30 = 738, and a right of 40 at x 1280 + 1024 - 40 = 2264.
    const std::optional<Panel> got = desktop::PanelBeside(kNarrow, c.strips);
    ASSERT_EQ(got.has_value(), c.expect.has_value()) << c.what;
    if (!got) return;
    EXPECT_EQ(got->edge, c.expect->edge) << c.what;
    EXPECT_EQ(got->rect, c.expect->rect) << c.what;
}

// As the cases show, the bottom strip wins ties with top and right and wins even over a deeper top
// (48 against 24). Against the right, the deeper one wins (40 over 30), and top beats a narrower
// left. Top and bottom strips of 400 each exceed the 768-high screen, so there is no panel.
INSTANTIATE_TEST_SUITE_P(
    Strips, PanelBesideTest,
    ::testing::Values(
        PanelCase{"bottom", {0, 0, 0, 30}, Panel{3, Rect{1280, 738, 1024, 30}}},
        PanelCase{"right", {0, 0, 40, 0}, Panel{2, Rect{2264, 0, 40, 768}}},
        PanelCase{"top", {0, 30, 0, 0}, Panel{1, Rect{1280, 0, 1024, 30}}},
        PanelCase{"left", {40, 0, 0, 0}, Panel{0, Rect{1280, 0, 40, 768}}},
        PanelCase{"top and bottom of one height: the bottom one", {0, 30, 0, 30}, Panel{3, Rect{1280, 738, 1024, 30}}},
        PanelCase{"a wider top panel still leaves the corner to the bottom one",
                  {0, 48, 0, 24},
                  Panel{3, Rect{1280, 744, 1024, 24}}},
        PanelCase{"bottom and right: the wider", {0, 0, 40, 30}, Panel{2, Rect{2264, 0, 40, 768}}},
        PanelCase{"bottom and right of one width: the bottom one", {0, 0, 30, 30}, Panel{3, Rect{1280, 738, 1024, 30}}},
        PanelCase{"left and top: the wider", {20, 30, 0, 0}, Panel{1, Rect{1280, 0, 1024, 30}}},
        PanelCase{"nothing kept", {}, std::nullopt},
        PanelCase{"strips that cover the screen leave no corner", {0, 400, 0, 400}, std::nullopt}));

// One screen of 1024 x 768 whose window manager publishes a work area: the
// panel the launcher sits beside, from that area and the panels' windows.
const Rect kOne{0, 0, 1024, 768};

struct OneScreenCase {
    const char* what;
    Rect workArea;
    std::vector<Strut> struts;
    std::optional<Panel> expect;
};

void PrintTo(const OneScreenCase& c, std::ostream* os) { *os << c.what; }

class PanelOnScreenTest : public ::testing::TestWithParam<OneScreenCase> {};

TEST_P(PanelOnScreenTest, KeepsTheLauncherOffWhatThePanelDraws) {
    const OneScreenCase& c = GetParam();
    // The work area's strip is set against each strut's window that reaches the edge. The floating
    // panel's window runs from 712 to 768, so its 56 rows beat the work area's 40. A work area
    // stopping at 700 keeps 68 rows, more than the 30-row window. A window ending at 760 misses
    // the edge, so only the 40 of the work area is kept.
    const std::optional<Panel> got = desktop::PanelOnScreen(kOne, c.workArea, c.struts);
    ASSERT_EQ(got.has_value(), c.expect.has_value()) << c.what;
    if (!got) return;
    EXPECT_EQ(got->edge, c.expect->edge) << c.what;
    EXPECT_EQ(got->rect, c.expect->rect) << c.what;
}

// A window 384 deep, half of 768, is ignored in favour of the work area's 40 rows. With no work
// area published, the window's 56 rows are used. With neither, the result is empty.
INSTANTIATE_TEST_SUITE_P(
    WorkAreaAndWindows, PanelOnScreenTest,
    ::testing::Values(
        // Plasma 6's floating panel: its strut keeps 40 rows, its window
        // (panel, margin and shadow) 56.
        OneScreenCase{"a floating panel drawn beyond its strut",
                      Rect{0, 0, 1024, 728},
                      {At(Bottom(40, 0, 1023, 768, 768), Rect{0, 712, 1024, 56})},
                      Panel{3, Rect{0, 712, 1024, 56}}},
        OneScreenCase{"a panel as deep as its strut (Plasma 5, tint2) as before",
                      Rect{0, 0, 1024, 724},
                      {At(Bottom(44, 0, 1023, 768, 768), Rect{0, 724, 1024, 44})},
                      Panel{3, Rect{0, 724, 1024, 44}}},
        OneScreenCase{"a work area that keeps more than the panel's window",
                      Rect{0, 0, 1024, 700},
                      {At(Bottom(30, 0, 1023, 768, 768), Rect{0, 738, 1024, 30})},
                      Panel{3, Rect{0, 700, 1024, 68}}},
        OneScreenCase{"a panel that floats clear of the edge keeps only the work area's strip",
                      Rect{0, 0, 1024, 728},
                      {At(Bottom(40, 0, 1023, 768, 768), Rect{0, 704, 1024, 56})},
                      Panel{3, Rect{0, 728, 1024, 40}}},
        OneScreenCase{"a window against the bottom with its strut at the top",
                      Rect{0, 40, 1024, 728},
                      {At(Top(40, 0, 1023, 0), Rect{0, 712, 1024, 56})},
                      Panel{1, Rect{0, 0, 1024, 40}}},
        OneScreenCase{
            "a top panel drawn beyond its strut leaves the corner to the bottom one",
            Rect{0, 40, 1024, 698},
            {At(Top(40, 0, 1023, 0), Rect{0, 0, 1024, 56}), At(Bottom(30, 0, 1023, 768, 768), Rect{0, 738, 1024, 30})},
            Panel{3, Rect{0, 738, 1024, 30}}},
        OneScreenCase{"a right dock drawn beyond its strut",
                      Rect{0, 0, 976, 768},
                      {At(Right(48, 0, 767, 1024, 1024), Rect{964, 0, 60, 768})},
                      Panel{2, Rect{964, 0, 60, 768}}},
        // A window with a strut as deep as half the screen is no panel: it
        // would leave the launcher no corner at all.
        OneScreenCase{"a strut's window half the screen deep",
                      Rect{0, 0, 1024, 728},
                      {At(Bottom(40, 0, 1023, 768, 768), Rect{0, 384, 1024, 384})},
                      Panel{3, Rect{0, 728, 1024, 40}}},
        OneScreenCase{"a strut whose window is not known",
                      Rect{0, 0, 1024, 728},
                      {Bottom(40, 0, 1023, 768, 768)},
                      Panel{3, Rect{0, 728, 1024, 40}}},
        OneScreenCase{"a panel's window with no work area published",
                      kOne,
                      {At(Bottom(40, 0, 1023, 768, 768), Rect{0, 712, 1024, 56})},
                      Panel{3, Rect{0, 712, 1024, 56}}},
        OneScreenCase{
            "a work area and no panel window (Cinnamon)", Rect{0, 0, 1024, 728}, {}, Panel{3, Rect{0, 728, 1024, 40}}},
        OneScreenCase{"nothing kept", kOne, {}, std::nullopt}));

TEST(StripsOutside, AreTheScreenLessItsWorkArea) {
    // A work area of y 30 and height 708 leaves 30 at the top and 768 - 738 = 30 at the bottom.
    // The second screen's area ends at 2264 of 2304, so 40 remains on the right.
    EXPECT_EQ(desktop::StripsOutside(Rect{0, 0, 1024, 768}, Rect{0, 30, 1024, 708}), (Strips{0, 30, 0, 30}));
    EXPECT_EQ(desktop::StripsOutside(Rect{1280, 0, 1024, 768}, Rect{1280, 0, 984, 768}), (Strips{0, 0, 40, 0}));
}

struct KeepCase {
    const char* what;
    Rect window;
    Rect expect;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.what; }

class KeptOnScreensTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptOnScreensTest, MovesOnlyWhatNoScreenHoldsWhole) {
    const KeepCase& c = GetParam();
    // KeptOnScreens returns the window unmoved when one screen holds it whole; otherwise it moves
    // the window onto the screen it overlaps most, or the nearest one if it overlaps none.
    EXPECT_EQ(desktop::KeptOnScreens(c.window, {kWide, kNarrow}), c.expect) << c.what;
}

// Worked cases: 1100..1340 has 180 on the left screen and 60 on the right, so it moves to 1280 -
// 240 = 1040. 1250..1490 has 210 on the right, so it moves to x 1280. At y 780 it is below the
// right screen and moves to 768 - 200 = 568. At x 5000 it moves to 2304 - 240 = 2064. A window
// wider or taller than its screen is aligned to that screen's left or top.
INSTANTIATE_TEST_SUITE_P(
    Windows, KeptOnScreensTest,
    ::testing::Values(
        KeepCase{"wholly on the left screen", {100, 100, 240, 200}, {100, 100, 240, 200}},
        KeepCase{"wholly on the right screen, at its corner", {2064, 568, 240, 200}, {2064, 568, 240, 200}},
        KeepCase{"across the border, mostly left", {1100, 100, 240, 200}, {1040, 100, 240, 200}},
        KeepCase{"across the border, mostly right", {1250, 100, 240, 200}, {1280, 100, 240, 200}},
        // Below the right screen's bottom but beside it: the left screen
        // overlaps nothing of it either, the right one is nearer.
        KeepCase{"in the strip below the shorter screen", {1400, 780, 240, 200}, {1400, 568, 240, 200}},
        KeepCase{"far off to the right", {5000, 300, 240, 200}, {2064, 300, 240, 200}},
        KeepCase{"off the top and the left", {-500, -300, 240, 200}, {0, 0, 240, 200}},
        KeepCase{
            "wider than the screen it most lies on: to its left edge", {1000, 100, 1500, 200}, {1280, 100, 1500, 200}},
        KeepCase{"larger than its screen: to its top-left", {1500, 500, 1100, 900}, {1280, 0, 1100, 900}}));

TEST(KeptOnScreens, NoScreenMovesNothing) {
    // With no screens, the window comes back unmoved.
    EXPECT_EQ(desktop::KeptOnScreens(Rect{5000, 5000, 10, 10}, {}), (Rect{5000, 5000, 10, 10}));
}

TEST(KeptOnScreens, FarCoordinatesDoNotOverflow) {
    const Rect far{2147483000, 2147483000, 600, 600};
    // Near INT32_MAX, the only screen takes the window to its bottom-right corner: 1280 - 600 =
    // 680 and 800 - 600 = 200.
    EXPECT_EQ(desktop::KeptOnScreens(far, {kWide}), (Rect{680, 200, 600, 600}));
}

}  // namespace
