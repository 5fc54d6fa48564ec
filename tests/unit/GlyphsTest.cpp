// The glyph captions' symbols and the program's own pictures.
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

#include "platform/forms/Glyphs.h"
#include "platform/forms/Icons.h"

namespace {

using forms::GlyphExtent;
using forms::IsGlyphFont;
using forms::PaintGlyph;

// Side of the square canvas; every box used below, such as (7, 9) plus 33 or (4, 5) plus 40, ends
// inside it, so stray pixels stay visible.
constexpr int kCanvas = 48;

// A glyph painted on a clear canvas, away from its corner.
struct Painted {
    QImage image;
    // The pixel area the glyph may use: toAlignedRect rounds the float box outward to whole
    // pixels.
    QRect box;

    // Counts pixels with any coverage; a QRect's right and bottom are inclusive edges, hence the
    // <=.
    int Count(const QRect& area) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) ++n;
        return n;
    }
    int Inside() const { return Count(box); }
    int Total() const { return Count(image.rect()); }
    // Smallest rectangle around all drawn pixels, built by uniting 1x1 rects; it stays a null
    // QRect when nothing was drawn.
    QRect Bounds() const {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) r |= QRect(x, y, 1, 1);
        return r;
    }
};

// end() finishes painting before the image is returned and read.
Painted Paint(char16_t glyph, const QRectF& box, const QColor& colour, bool bold) {
    // Premultiplied format, so the colour check below reads channels already scaled by alpha.
    Painted out{QImage(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied), box.toAlignedRect()};
    out.image.fill(Qt::transparent);
    QPainter p(&out.image);
    PaintGlyph(p, box, glyph, colour, bold);
    p.end();
    return out;
}

struct GlyphCase {
    char16_t glyph;
    int side;
};

// char(c.glyph) narrows to one byte, which prints readably only for ASCII glyphs like those
// listed.
void PrintTo(const GlyphCase& c, std::ostream* os) { *os << '\'' << char(c.glyph) << "' at " << c.side << " px"; }

// Gives names such as glyph_r_11px; each glyph and side pair appears once in the list, so the
// generated names stay unique.
std::string Name(const testing::TestParamInfo<GlyphCase>& info) {
    return std::string("glyph_") + char(info.param.glyph) + "_" + std::to_string(info.param.side) + "px";
}

class GlyphSymbol : public testing::TestWithParam<GlyphCase> {
protected:
    // Box at an odd offset, so the glyph is not anchored at the canvas corner.
    QRectF Box() const { return QRectF(7, 9, GetParam().side, GetParam().side); }
};

TEST_P(GlyphSymbol, DrawsOnlyInsideItsBoxInTheColour) {
    const QColor colour(20, 90, 200);
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const Painted g = Paint(GetParam().glyph, Box(), colour, bold);
        EXPECT_GT(g.Inside(), 0);
        EXPECT_EQ(g.Total(), g.Inside()) << "pixels drawn outside the box";
        int solid = 0;
        for (int y = 0; y < kCanvas; ++y)
            for (int x = 0; x < kCanvas; ++x) {
                const QRgb px = g.image.pixel(x, y);
                const int a = qAlpha(px);
                if (a == 0) continue;
                // Premultiplied: an edge pixel is the colour at partial coverage, never another hue.
                EXPECT_NEAR(qRed(px), colour.red() * a / 255.0, 2.0) << x << "," << y;
                EXPECT_NEAR(qGreen(px), colour.green() * a / 255.0, 2.0) << x << "," << y;
                EXPECT_NEAR(qBlue(px), colour.blue() * a / 255.0, 2.0) << x << "," << y;
                // A fully opaque premultiplied pixel equals the plain colour, so at least one
                // pixel must be fully covered.
                if (px == colour.rgba()) ++solid;
            }
        EXPECT_GT(solid, 0) << "no pixel in the full colour";
    }
}

TEST_P(GlyphSymbol, FillsTheBoxAndBoldIsHeavier) {
    const Painted regular = Paint(GetParam().glyph, Box(), Qt::black, false);
    const Painted bold = Paint(GetParam().glyph, Box(), Qt::black, true);
    EXPECT_GT(bold.Total(), regular.Total());
    const QRect bounds = regular.Bounds();
    // For side 11 the drawn extent must reach 4.4, so at least 5 pixels in width or height.
    EXPECT_GE(std::max(bounds.width(), bounds.height()), 0.4 * GetParam().side)
        << "the symbol does not scale to its box";
}

INSTANTIATE_TEST_SUITE_P(AtLabelSizes, GlyphSymbol,
                         testing::Values(GlyphCase{u'r', 11}, GlyphCase{u'v', 11}, GlyphCase{u'1', 11},
                                         GlyphCase{u'2', 11}, GlyphCase{u'0', 11}, GlyphCase{u'8', 11},
                                         GlyphCase{u'o', 11}, GlyphCase{u'w', 11}, GlyphCase{u'r', 16},
                                         GlyphCase{u'v', 16}, GlyphCase{u'1', 16}, GlyphCase{u'2', 16},
                                         GlyphCase{u'0', 16}, GlyphCase{u'8', 16}, GlyphCase{u'o', 16},
                                         GlyphCase{u'w', 16}, GlyphCase{u'8', 33}, GlyphCase{u'o', 33}),
                         Name);

// '1' and '2' are the off and on states: they must differ in at least side pixels, and the on
// state must cover more.
TEST(GlyphSymbols, OnTopOnAndOffLookDifferentAndOnIsFilled) {
    for (int side : {11, 16}) {
        SCOPED_TRACE(side);
        const QRectF box(7, 9, side, side);
        const Painted off = Paint(u'1', box, Qt::black, false);
        const Painted on = Paint(u'2', box, Qt::black, false);
        int differing = 0;
        for (int y = 0; y < kCanvas; ++y)
            for (int x = 0; x < kCanvas; ++x)
                if (off.image.pixel(x, y) != on.image.pixel(x, y)) ++differing;
        EXPECT_GE(differing, side) << "the two states are hard to tell apart";
        EXPECT_GT(on.Total(), off.Total());
    }
}

TEST(GlyphSymbols, EachCharacterHasItsOwnSymbol) {
    const std::u16string glyphs = u"rv1208ow";
    // Each pair is compared once (j > i), so the eight glyphs give 28 image comparisons.
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
            const QRectF box(7, 9, 16, 16);
            EXPECT_NE(Paint(glyphs[i], box, Qt::black, false).image, Paint(glyphs[j], box, Qt::black, false).image)
                << char(glyphs[i]) << " and " << char(glyphs[j]);
        }
}

TEST(GlyphSymbols, StayInsideTheirBoxAtEverySize) {
    // Sides 3 to 40 at (4, 5) still end within the 48-pixel canvas; small sides may draw nothing,
    // but never outside the box.
    for (int side = 3; side <= 40; ++side)
        for (char16_t glyph : std::u16string(u"rv1208ow"))
            for (bool bold : {false, true}) {
                const Painted g = Paint(glyph, QRectF(4, 5, side, side), Qt::black, bold);
                EXPECT_EQ(g.Total(), g.Inside()) << char(glyph) << " at " << side << (bold ? " bold" : "");
            }
    // A huge box: the symbol keeps a bounded size, centred far away from this canvas.
    EXPECT_EQ(Paint(u'r', QRectF(0, 0, 1e12, 1e12), Qt::black, false).Total(), 0);
}

TEST(GlyphSymbols, OtherCharactersDrawNothing) {
    for (char16_t c : {u'a', u'R', u'V', u'3', u'9', u' ', u'\0', char16_t(0x00E9), char16_t(0xFFFF)}) {
        EXPECT_EQ(Paint(c, QRectF(7, 9, 16, 16), Qt::black, false).Total(), 0) << int(c);
        EXPECT_FALSE(forms::IsKnownGlyph(c)) << int(c);
    }
}

TEST(GlyphSymbols, UnusableBoxOrColourDrawsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A null rect, negative width, zero height, a 2x2 box, and NaN or infinite geometry must each
    // leave the canvas untouched, as must the invalid QColor after the loop.
    for (const QRectF& box : {QRectF(), QRectF(7, 9, -16, 16), QRectF(7, 9, 16, 0), QRectF(7, 9, 2, 2),
                              QRectF(nan, 9, 16, 16), QRectF(7, 9, inf, inf), QRectF(7, 9, nan, 16)}) {
        EXPECT_EQ(Paint(u'r', box, Qt::black, false).Total(), 0) << box.x() << " " << box.width();
    }
    EXPECT_EQ(Paint(u'r', QRectF(7, 9, 16, 16), QColor(), false).Total(), 0);
}

TEST(GlyphSymbols, WideOrTallBoxGetsACentredSquareSymbol) {
    struct Case {
        QRectF box;
        QRect square;  // where the symbol may go
    };
    // Worked squares: a 16 by 30 box at y 6 centres to 6 + (30 - 16) / 2 = 13; a 30-wide box at x
    // 4 centres to 11; the box 4.5..20.5 by 6.25..22.25 wholly covers pixels 5..19 and 7..21,
    // hence QRect(5, 7, 15, 15).
    for (const Case& c :
         {Case{QRectF(4, 6, 16, 30), QRect(4, 13, 16, 16)}, Case{QRectF(4, 6, 30, 16), QRect(11, 6, 16, 16)},
          Case{QRectF(4.5, 6.25, 16, 16), QRect(5, 7, 15, 15)}}) {
        for (char16_t glyph : std::u16string(u"rv1208ow")) {
            const Painted g = Paint(glyph, c.box, Qt::black, true);
            EXPECT_GT(g.Total(), 0);
            EXPECT_TRUE(c.square.contains(g.Bounds())) << char(glyph) << " at " << c.box.x() << "," << c.box.y();
        }
    }
}

TEST(GlyphSymbols, LeaveThePainterAsTheyFoundIt) {
    QImage image(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Pen, brush and the absent antialiasing hint are set before drawing and checked after, so
    // PaintGlyph must restore whatever it changes.
    p.setPen(QPen(Qt::red, 3));
    p.setBrush(Qt::green);
    for (char16_t glyph : std::u16string(u"rv1208ow")) PaintGlyph(p, QRectF(7, 9, 16, 16), glyph, Qt::blue, true);
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    EXPECT_EQ(p.pen().widthF(), 3.0);
    EXPECT_EQ(p.brush().color(), QColor(Qt::green));
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
}

TEST(GlyphFonts, OnlyTheSymbolFontsNameInAnyCase) {
    struct Case {
        const char* name;
        bool glyphs;
    };
    // The match ignores case but nothing else: a leading or trailing space, a missing letter or
    // any suffix each fail.
    for (const Case& c : {Case{"Marlett", true}, Case{"marlett", true}, Case{"MARLETT", true}, Case{"mArLeTt", true},
                          Case{"Arial", false}, Case{"", false}, Case{"Marlet", false}, Case{"Marlett ", false},
                          Case{" Marlett", false}, Case{"MarlettX", false}, Case{"Marlett Bold", false}}) {
        EXPECT_EQ(IsGlyphFont(c.name), c.glyphs) << '"' << c.name << '"';
    }
}

TEST(GlyphExtents, RoundedPixelsOfTheFontSize) {
    struct Case {
        double points, dpi;
        int side;
    };
    // Side is points * dpi / 72, rounded: 8.25 pt at 96 dpi gives 11; at 144 dpi, 16.5 rounds to
    // 17; 12 pt at 120 dpi gives 20; 0.3 pt at 96 dpi gives 0.4, so 0; zero or negative points or
    // dpi give 0.
    for (const Case& c : {Case{8.25, 96, 11}, Case{12, 96, 16}, Case{8.25, 144, 17}, Case{12, 120, 20},
                          Case{0.3, 96, 0}, Case{0, 96, 0}, Case{-12, 96, 0}, Case{12, 0, 0}, Case{12, -96, 0}}) {
        EXPECT_EQ(GlyphExtent(c.points, c.dpi), QSize(c.side, c.side)) << c.points << " pt at " << c.dpi;
    }
}

TEST(GlyphExtents, UnusableSizesStayInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(GlyphExtent(nan, 96), QSize(0, 0));
    EXPECT_EQ(GlyphExtent(12, nan), QSize(0, 0));
    EXPECT_EQ(GlyphExtent(-inf, 96), QSize(0, 0));
    // Infinite or huge sizes come back as a positive square no wider than QWIDGETSIZE_MAX, rather
    // than an overflowed int.
    for (double points : {inf, 1e300}) {
        const QSize s = GlyphExtent(points, 96);
        EXPECT_GT(s.width(), 0);
        EXPECT_LE(s.width(), QWIDGETSIZE_MAX);
        EXPECT_EQ(s.width(), s.height());
    }
}

// --- the program's pictures ---

int ColoursUsed(const QImage& indexed) {
    // Counts distinct palette indices in use, so it needs an indexed image.
    QSet<int> used;
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x) used.insert(indexed.pixelIndex(x, y));
    return int(used.size());
}

// A picture with a see-through surround and something drawn on it.
void ExpectIconLike(const QImage& img) {
    // Converted to ARGB32 so indexed and premultiplied inputs both yield plain alpha values.
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    int clear = 0, opaque = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(argb.pixel(x, y));
            if (a == 0) ++clear;
            if (a == 255) ++opaque;
        }
    EXPECT_GT(clear, 0);
    // More than half the area must be fully opaque, with at least one clear pixel for the
    // surround.
    EXPECT_GT(opaque, argb.width() * argb.height() / 2);
}

TEST(Icons, LauncherIconInTwoDepthsOfOnePicture) {
    // Two copies of the 16-pixel picture: index 0 the 8-bit palette one, index 1 the 32-bit one
    // with alpha.
    const std::vector<QImage> images = forms::LauncherIconImages();
    ASSERT_EQ(images.size(), 2u);
    const QImage& reduced = images[0];
    const QImage& full = images[1];
    EXPECT_EQ(reduced.size(), QSize(16, 16));
    EXPECT_EQ(full.size(), QSize(16, 16));
    EXPECT_EQ(reduced.format(), QImage::Format_Indexed8);
    EXPECT_LE(reduced.colorCount(), 256);
    EXPECT_EQ(full.depth(), 32);
    EXPECT_TRUE(full.hasAlphaChannel());
    ExpectIconLike(full);
    // The reduced copy is the same picture: equal where the full one is opaque,
    // and wholly clear or wholly opaque everywhere.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb r = reduced.pixel(x, y);
            EXPECT_TRUE(qAlpha(r) == 0 || qAlpha(r) == 255) << x << "," << y;
            // Only pixels that are opaque in the full copy are compared, because its partly clear
            // edges cannot match the reduced copy's all-or-nothing alpha.
            if (qAlpha(full.pixel(x, y)) == 255) {
                EXPECT_EQ(r, full.pixel(x, y)) << x << "," << y;
            }
        }
}

TEST(Icons, LauncherIconOffersSixteenPixels) {
    const QIcon icon = forms::LauncherIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    const QImage shown = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // The icon's 16-pixel pixmap must equal the full-depth copy, the last of the two images.
    EXPECT_EQ(shown, forms::LauncherIconImages().back().convertToFormat(QImage::Format_ARGB32));
}

// Above 16 pixels the window icon is the program's SVG, drawn at each size:
// the page's paper and the blue strip, clear around the page.
TEST(Icons, LauncherIconUpTo256PixelsFromTheSvg) {
    const QIcon icon = forms::LauncherIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(sizes.contains(QSize(side, side)));
        const QImage img = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(side, side));
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        // Inside the page, below the strip, left of the text lines: paper.
        EXPECT_EQ(img.pixel(side * 5 / 32, side * 10 / 32), qRgb(0xFF, 0xFF, 0xC0));
        const QRgb strip = img.pixel(side / 2, side * 5 / 32);
        EXPECT_NEAR(qRed(strip), 0x77, 2);
        EXPECT_NEAR(qGreen(strip), 0xBA, 2);
        EXPECT_NEAR(qBlue(strip), 0xF0, 2);
    }
}

TEST(Icons, SixteenColourPictures) {
    struct Case {
        const char* what;
        QImage image;
        int side;
    };
    for (const Case& c :
         {Case{"control face", forms::ShellIconPicture32(), 32}, Case{"tray 32", forms::TrayIconPicture(32), 32},
          Case{"tray 16", forms::TrayIconPicture(16), 16}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.image.size(), QSize(c.side, c.side));
        EXPECT_EQ(c.image.format(), QImage::Format_Indexed8);
        EXPECT_LE(c.image.colorCount(), 16);
        // Each picture is 8-bit indexed but holds at most 16 palette entries, of which at least 4
        // must be used.
        EXPECT_GE(ColoursUsed(c.image), 4);
        ExpectIconLike(c.image);
    }
}

TEST(Icons, TrayIconIsTheLaunchersMotif) {
    const QImage tray = forms::TrayIconPicture(16).convertToFormat(QImage::Format_ARGB32);
    const QImage launcher = forms::LauncherIconImages().front().convertToFormat(QImage::Format_ARGB32);
    // Every non-clear tray pixel must match the reduced launcher copy at the same spot; clear tray
    // pixels are not checked.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(tray.pixel(x, y)) != 0) {
                EXPECT_EQ(tray.pixel(x, y), launcher.pixel(x, y)) << x << "," << y;
            }
}

TEST(Icons, TrayIconOfOtherSizes) {
    const QImage mid = forms::TrayIconPicture(24);
    EXPECT_EQ(mid.size(), QSize(24, 24));
    EXPECT_LE(mid.colorCount(), 16);
    // A non-positive size, 257 and the int extremes each give a null image, while 24 above gives a
    // full picture.
    for (int size : {0, -1, -32, 257, INT_MAX, INT_MIN}) EXPECT_TRUE(forms::TrayIconPicture(size).isNull()) << size;
}

}  // namespace
