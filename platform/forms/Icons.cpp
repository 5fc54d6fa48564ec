#include "platform/forms/Icons.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace forms {
namespace {

// The pictures' colours, few enough for a 16-colour table.
constexpr QRgb kClear = qRgba(0, 0, 0, 0);
constexpr QRgb kBorder = qRgb(0x1C, 0x3F, 0x94);   // deep blue
constexpr QRgb kPaper = qRgb(0xFF, 0xFF, 0xC0);    // a new note's own back colour
constexpr QRgb kFlap = qRgb(0xE9, 0xD5, 0x6B);     // the folded-over corner
constexpr QRgb kFold = qRgb(0xA8, 0x8A, 0x2E);     // the crease
constexpr QRgb kStrip = qRgb(0x77, 0xBA, 0xF0);    // the launcher's blue
constexpr QRgb kInk = qRgb(0x4A, 0x4A, 0x58);
constexpr QRgb kShade = qRgba(0x00, 0x00, 0x00, 0x50);  // drop shadow, 32-bit pictures only
constexpr QRgb kBlack = qRgb(0x00, 0x00, 0x00);
constexpr QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);
constexpr QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb kGrey = qRgb(0x80, 0x80, 0x80);
constexpr QRgb kTip = qRgb(0xFF, 0xFF, 0xE1);      // tooltip yellow

const QList<QRgb>& SixteenColours() {
    static const QList<QRgb> table{kClear, kBorder, kPaper, kFlap,   kFold, kStrip,
                                   kInk,   kBlack,  kWhite, kSilver, kGrey, kTip};
    return table;
}

// Pixel-exact drawing on a grid: antialiasing stays off, so every cell is one colour.
class Grid {
public:
    explicit Grid(QPainter& p) : p_(p) { p_.setRenderHint(QPainter::Antialiasing, false); }
    void Fill(int x0, int y0, int x1, int y1, QRgb c) {  // inclusive corners
        if (x1 < x0 || y1 < y0) return;
        p_.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), QColor::fromRgba(c));
    }
    void Dot(int x, int y, QRgb c) { Fill(x, y, x, y, c); }

private:
    QPainter& p_;
};

// One design of the note motif, in the cells of its own grid.
struct NoteDesign {
    int grid;             // 16 or 32 cells
    int lo, hi;           // the outline's first and last cell, both ways
    int cut;              // cells of the corner cut off by the fold
    int stripTop, stripBottom;
    struct Line {
        int y, x0, x1;
    };
    std::vector<Line> lines;
};

const NoteDesign& SmallNote() {
    static const NoteDesign d{16, 1, 14, 5, 2, 3, {{6, 3, 12}, {8, 3, 12}, {10, 3, 7}}};
    return d;
}

const NoteDesign& LargeNote() {
    static const NoteDesign d{32, 2, 29, 9, 3, 7, {{12, 6, 25}, {15, 6, 25}, {18, 6, 25}, {21, 6, 17}, {24, 6, 13}}};
    return d;
}

// The note's outline, filled, offset by (dx, dy): the shape of the page with its
// corner cut, used for the drop shadow.
void NoteShape(Grid& g, const NoteDesign& d, int dx, int dy, QRgb c) {
    const int foldAt = d.hi - d.cut;  // first row and column of the fold
    for (int y = d.lo; y <= d.hi; ++y) {
        const int right = y < foldAt ? d.hi : d.hi - (y - foldAt);
        g.Fill(d.lo + dx, y + dy, right + dx, y + dy, c);
    }
}

void DrawNote(Grid& g, const NoteDesign& d, bool shadow) {
    const int lo = d.lo, hi = d.hi;
    const int foldAt = hi - d.cut;
    if (shadow) NoteShape(g, d, 1, 1, kShade);
    NoteShape(g, d, 0, 0, kBorder);
    // The paper inside the one-cell border, left of the cut.
    for (int y = lo + 1; y < hi; ++y) {
        const int right = y < foldAt ? hi - 1 : hi - (y - foldAt) - 1;
        g.Fill(lo + 1, y, right, y, kPaper);
    }
    g.Fill(lo + 1, d.stripTop, hi - 1, d.stripBottom, kStrip);
    for (const auto& line : d.lines) g.Fill(line.x0, line.y, line.x1, line.y, kInk);
    // The corner folded over onto the page: its crease along the top and left
    // legs, its edge on the cut.
    for (int y = foldAt; y <= hi; ++y) {
        const int right = hi - (y - foldAt);  // the cut's cell on this row
        g.Fill(foldAt, y, right - 1, y, kFlap);
        g.Dot(right, y, kBorder);
    }
    g.Fill(foldAt, foldAt, hi - 1, foldAt, kFold);
    g.Fill(foldAt, foldAt, foldAt, hi - 1, kFold);
}

// The motif at any size: the nearer design, scaled to the picture.
QImage NotePicture(int size, bool shadow) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const NoteDesign& d = size < 24 ? SmallNote() : LargeNote();
    QPainter p(&img);
    p.scale(double(size) / d.grid, double(size) / d.grid);
    Grid g(p);
    DrawNote(g, d, shadow);
    p.end();
    return img;
}

QImage Indexed(const QImage& argb, const QList<QRgb>& table) {
    return argb.convertToFormat(QImage::Format_Indexed8, table,
                                Qt::ThresholdDither | Qt::ThresholdAlphaDither | Qt::AvoidDither);
}

// A 256-colour copy: partly transparent cells become wholly transparent or
// opaque, then the picture's own colours form the table.
QImage ReducedTo256(const QImage& argb) {
    QImage masked = argb.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> table;
    for (int y = 0; y < masked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            row[x] = qAlpha(row[x]) < 128 ? kClear : (row[x] | 0xFF000000u);
            if (!table.contains(row[x]) && table.size() < 256) table.append(row[x]);
        }
    }
    return Indexed(masked, table);
}

constexpr int kLargestPicture = 256;

}  // namespace

std::vector<QImage> LauncherIconImages() {
    const QImage trueColour = NotePicture(16, true);
    return {ReducedTo256(trueColour), trueColour};
}

QIcon LauncherSmallIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(LauncherIconImages().back()));
    return icon;
}

QIcon LauncherIcon() {
    QIcon icon = LauncherSmallIcon();
    // Built into the program from the SVG (packaging/), as the package installs them.
    for (int size : {22, 24, 32, 48, 64, 128, 256}) {
        const QImage drawn(QStringLiteral(":/icons/%1x%1/nimbet-note.png").arg(size));
        if (drawn.size() == QSize(size, size)) icon.addPixmap(QPixmap::fromImage(drawn));
    }
    return icon;
}

QImage TrayIconPicture(int size) {
    if (size < 1 || size > kLargestPicture) return QImage();
    return Indexed(NotePicture(size, false), SixteenColours());
}

QImage ShellIconPicture32() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Grid g(p);

    // A tooltip balloon, its corners rounded off by a cell.
    g.Fill(1, 2, 28, 14, kBlack);
    g.Dot(1, 2, kClear);
    g.Dot(28, 2, kClear);
    g.Dot(1, 14, kClear);
    g.Dot(28, 14, kClear);
    g.Fill(2, 3, 27, 13, kTip);
    g.Fill(4, 6, 23, 6, kInk);
    g.Fill(4, 9, 18, 9, kInk);
    // Its tail, pointing down at the icon.
    g.Fill(15, 14, 19, 14, kTip);
    g.Dot(14, 14, kBlack);
    g.Dot(20, 14, kBlack);
    for (int row = 0; row < 3; ++row) {
        const int y = 15 + row;
        g.Dot(15 + row, y, kBlack);
        g.Dot(19 - row, y, kBlack);
        g.Fill(16 + row, y, 18 - row, y, kTip);
    }

    // The panel along the bottom of the screen, with a raised button at its left.
    g.Fill(0, 20, 31, 31, kSilver);
    g.Fill(0, 20, 31, 20, kWhite);
    g.Fill(1, 22, 6, 22, kWhite);
    g.Fill(1, 22, 1, 30, kWhite);
    g.Fill(2, 30, 6, 30, kGrey);
    g.Fill(6, 23, 6, 30, kGrey);
    g.Fill(3, 25, 4, 27, kStrip);

    // The notification area, sunken, holding a small note icon and the clock.
    g.Fill(9, 22, 30, 22, kGrey);
    g.Fill(9, 22, 9, 30, kGrey);
    g.Fill(10, 30, 30, 30, kWhite);
    g.Fill(30, 23, 30, 30, kWhite);
    g.Fill(13, 23, 19, 29, kBorder);
    g.Fill(14, 24, 18, 28, kPaper);
    g.Fill(14, 24, 18, 24, kStrip);
    g.Fill(14, 26, 17, 26, kInk);
    g.Dot(19, 29, kSilver);
    g.Dot(18, 28, kBorder);
    for (int x : {22, 23, 25, 27, 28}) g.Fill(x, 25, x, 27, kInk);
    p.end();

    return Indexed(img, SixteenColours());
}

}  // namespace forms
