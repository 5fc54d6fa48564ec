#include "platform/forms/Glyphs.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace forms {
namespace {

// The glyph's square on the device: the largest square centred in the box,
// its corner and side on whole pixels so that straight strokes land crisply.
struct Square {
    double x = 0;
    double y = 0;
    double side = 0;   // pixels
    double stroke = 1; // pen width in pixels
};

// Below this many pixels a symbol cannot be told from a blot; above the largest
// the symbol stays that size, centred in its box.
constexpr double kSmallestSide = 3;
constexpr double kLargestSide = 1024;

bool Fit(const QRectF& box, bool bold, Square& sq) {
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height()))
        return false;
    const double side = std::floor(std::min({box.width(), box.height(), kLargestSide}));
    if (!(side >= kSmallestSide)) return false;
    // Round the corner inwards, then shrink the side so the square stays inside.
    sq.x = std::ceil(box.x() + (box.width() - side) / 2);
    sq.y = std::ceil(box.y() + (box.height() - side) / 2);
    sq.side = std::min(side, std::min(std::floor(box.right() - sq.x), std::floor(box.bottom() - sq.y)));
    if (!(sq.side >= kSmallestSide)) return false;
    // One pixel at 11 pixels, growing with the size; the pressed look is heavier.
    const double regular = std::max(1.0, std::round(sq.side / 11.0 * 2.0) / 2.0);
    sq.stroke = bold ? std::round(regular * 1.8 * 2.0) / 2.0 : regular;
    return true;
}

// Places a stroke of width w centred near c so that its edges fall on pixel edges.
double Crisp(double c, double w) { return std::round(c - w / 2) + w / 2; }

class Pen {
public:
    Pen(QPainter& p, const Square& sq, const QColor& colour) : p_(p), sq_(sq), colour_(colour) {}

    double X(double u) const { return sq_.x + u * sq_.side; }
    double Y(double v) const { return sq_.y + v * sq_.side; }
    // The same point with both coordinates set for a crisp stroke of width w,
    // kept far enough in for the stroke to stay inside the square.
    QPointF CrispAt(double u, double v, double w) const {
        auto inside = [&](double c, double from) { return std::clamp(c, from + w / 2, from + sq_.side - w / 2); };
        return {inside(Crisp(X(u), w), sq_.x), inside(Crisp(Y(v), w), sq_.y)};
    }
    double Stroke() const { return sq_.stroke; }
    double Side() const { return sq_.side; }

    void Line(QPointF a, QPointF b, double w, Qt::PenCapStyle cap = Qt::FlatCap) {
        p_.setPen(QPen(colour_, w, Qt::SolidLine, cap, Qt::MiterJoin));
        p_.setBrush(Qt::NoBrush);
        p_.drawLine(a, b);
    }
    void Outline(const QPolygonF& points, double w, bool filled) {
        p_.setPen(QPen(colour_, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p_.setBrush(filled ? QBrush(colour_) : QBrush(Qt::NoBrush));
        p_.drawPolygon(points);
    }
    void Ellipse(QPointF centre, double r, double w) {
        p_.setPen(QPen(colour_, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p_.setBrush(Qt::NoBrush);
        p_.drawEllipse(centre, r, r);
    }
    // A k-pixel square at whole-pixel offsets (i, j) from the glyph's corner.
    void Dot(int i, int j, int k) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour_);
        p_.drawRect(QRectF(sq_.x + i, sq_.y + j, k, k));
    }
    // A solid bar between whole-pixel edges.
    void Bar(double left, double top, double right, double bottom) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour_);
        p_.drawRect(QRectF(QPointF(std::round(left), std::round(top)), QPointF(std::round(right), std::round(bottom))));
    }

private:
    QPainter& p_;
    const Square& sq_;
    QColor colour_;
};

// Whole-pixel width for a stroke drawn as a staircase of squares.
int Thickness(double stroke) { return std::max(1, static_cast<int>(std::lround(stroke))); }

// A diagonal cross of squares of k pixels, inset by the margin on each side.
void Cross(Pen& pen, int margin, int k) {
    const int s = static_cast<int>(pen.Side());
    const int steps = s - 2 * margin - k;
    if (steps < 1) return;
    for (int j = 0; j <= steps; ++j) {
        pen.Dot(margin + j, margin + j, k);
        pen.Dot(s - margin - k - j, margin + j, k);
    }
}

// Roll up / down: a thick bar (the title strip) with an upward chevron beneath.
void RollUp(Pen& pen) {
    const int s = static_cast<int>(pen.Side());
    const int k = Thickness(pen.Stroke());
    const int side = static_cast<int>(std::lround(0.16 * s));
    const int barTop = static_cast<int>(std::lround(0.14 * s));
    const int barHeight = std::max(2, static_cast<int>(std::lround(pen.Stroke() + 0.1 * s)));
    pen.Bar(pen.X(0) + side, pen.Y(0) + barTop, pen.X(0) + s - side, pen.Y(0) + barTop + barHeight);
    // When k and the side differ in parity the apex is two columns wide, to stay symmetric.
    const int leftApex = (s - k) / 2;
    const int rightApex = s - k - leftApex;
    const int tip = std::max(barTop + barHeight + 1, static_cast<int>(std::lround(0.42 * s)));
    const int steps = std::min(leftApex - side + 1, s - 1 - (tip + k - 1) - static_cast<int>(std::lround(0.1 * s)));
    for (int j = 0; j <= steps; ++j) {
        pen.Dot(leftApex - j, tip + j, k);
        pen.Dot(rightApex + j, tip + j, k);
    }
}

// Keep on top: a pushpin. Off, it lies loose on its side, drawn in outline; on,
// it stands pushed in, filled.
void Pin(Pen& pen, bool on) {
    // Whole pixels, so that the outline's edges stay sharp.
    const double w = std::max(1.0, std::floor(pen.Stroke()));
    // Upright pin in unit coordinates, point down: head, flange, needle.
    struct P {
        double u, v;
    };
    const P head[] = {{0.34, 0.10}, {0.66, 0.10}, {0.66, 0.42}, {0.84, 0.42},
                      {0.84, 0.60}, {0.16, 0.60}, {0.16, 0.42}, {0.34, 0.42}};
    const P needleFrom{0.5, 0.60}, needleTo{0.5, 0.88};
    // Lying down: turned a quarter clockwise, point to the left.
    auto place = [&](P q) { return on ? pen.CrispAt(q.u, q.v, w) : pen.CrispAt(1 - q.v, q.u, w); };
    QPolygonF outline;
    for (const P& q : head) outline << place(q);
    pen.Outline(outline, w, on);
    pen.Line(place(needleFrom), place(needleTo), w, Qt::SquareCap);
}

// Hide: a bar along the bottom, as a minimize button has.
void Hide(Pen& pen) {
    const double s = pen.Side();
    const double height = std::max(2.0, std::round(pen.Stroke() + 0.1 * s));
    const double bottom = pen.Y(0) + std::round(0.82 * s);
    pen.Bar(pen.X(0.2), bottom - height, pen.X(0.8), bottom);
}

// Reminders: a clock face showing three o'clock.
void Clock(Pen& pen) {
    const double w = pen.Stroke();
    const double s = pen.Side();
    const QPointF centre(pen.X(0.5), pen.Y(0.5));
    const double r = 0.5 * s - w / 2 - 1;
    pen.Ellipse(centre, r, w);
    const double hand = std::max(1.0, std::round(w * 0.75 * 2) / 2);
    const double cx = Crisp(centre.x(), hand);
    const double cy = Crisp(centre.y(), hand);
    pen.Line(QPointF(cx, cy + hand / 2), QPointF(cx, cy - 0.62 * r), hand);     // minutes
    pen.Line(QPointF(cx - hand / 2, cy), QPointF(cx + 0.5 * r, cy), hand);      // hours
}

// Size grip: three ridges across the bottom-right corner.
void Grip(Pen& pen) {
    const int s = static_cast<int>(pen.Side());
    const int k = Thickness(pen.Stroke());
    const int last = s - 1 - k;  // corner of the ridges' last square, a pixel in from the edge
    // A staircase of k-pixel squares spans 2k - 1 diagonals; keep a clear one between ridges.
    const int gap = std::max(2 * k, static_cast<int>(std::lround(0.3 * last)));
    for (int length = gap; length <= last && length <= 3 * gap; length += gap)
        for (int j = 0; j <= length; ++j) pen.Dot(last - length + j, last - j, k);
}

}  // namespace

bool IsGlyphFont(std::string_view fontName) {
    constexpr std::string_view kName = "marlett";
    if (fontName.size() != kName.size()) return false;
    for (std::size_t i = 0; i < kName.size(); ++i) {
        char c = fontName[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kName[i]) return false;
    }
    return true;
}

bool IsKnownGlyph(char16_t glyph) {
    switch (glyph) {
        case u'r':
        case u'v':
        case u'1':
        case u'2':
        case u'0':
        case u'8':
        case u'o':
        case u'w': return true;
        default: return false;
    }
}

void PaintGlyph(QPainter& p, const QRectF& box, char16_t glyph, const QColor& colour, bool bold) {
    if (!IsKnownGlyph(glyph) || !colour.isValid()) return;
    Square sq;
    if (!Fit(box, bold, sq)) return;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    Pen pen(p, sq, colour);
    switch (glyph) {
        case u'r': {
            const int k = std::max(1, static_cast<int>(std::lround(sq.side / 9)));
            Cross(pen, static_cast<int>(std::lround(0.2 * sq.side)), bold ? k + 1 : k);
            break;
        }
        case u'w': Cross(pen, static_cast<int>(std::lround(0.28 * sq.side)), Thickness(sq.stroke)); break;
        case u'v': RollUp(pen); break;
        case u'1': Pin(pen, false); break;
        case u'2': Pin(pen, true); break;
        case u'0': Hide(pen); break;
        case u'8': Clock(pen); break;
        case u'o': Grip(pen); break;
        default: break;
    }
    p.restore();
}

QSize GlyphExtent(double pointSize, double logicalDpi) {
    const double pixels = std::round(pointSize * logicalDpi / 72.0);
    if (!(pixels > 0)) return QSize(0, 0);  // also catches NaN
    // No widget can be larger than this; it keeps the int conversion defined.
    constexpr double kLargest = 16777215;  // QWIDGETSIZE_MAX
    const int side = static_cast<int>(std::min(pixels, kLargest));
    return QSize(side, side);
}

}  // namespace forms
