/*
 * Paints the label and picture-box widgets by hand from their controls' properties. DrawnWidget
 * records whether focus arrived from the keyboard, and each paintEvent asks ShowsFocus before
 * drawing a dotted rectangle with PaintFocus.
 */
#include "platform/forms/native/Widgets.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/forms/Controls.h"
#include "platform/forms/Glyphs.h"
#include "platform/forms/native/Native.h"

namespace forms::native {

double LogicalDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no primary screen.
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Drawn widgets --------------------------------------------------------------

void DrawnWidget::focusInEvent(QFocusEvent* e) {
    // Only Tab and Backtab set the flag; a click or any other focus reason clears it.
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(e);
}

void DrawnWidget::focusOutEvent(QFocusEvent* e) {
    keyboardFocus_ = false;
    QWidget::focusOutEvent(e);
}

void PaintFocus(QPainter& p, const QRect& r, const QColor& under) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // Picks the pen by the background's lightness: black, at 0, gets a white pen and white, at
    // 255, a black one.
    p.setPen(QPen(under.lightness() < 128 ? Qt::white : Qt::black, 1, Qt::DotLine));
    // With a 1-pixel pen and no antialiasing, drawRect covers one pixel more than the rectangle in
    // each direction, so shrinking it by one keeps the outline inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

// Label ----------------------------------------------------------------------

LabelWidget::LabelWidget(Label& label, QWidget* parent) : DrawnWidget(parent), label_(label) {}

void LabelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Label& label = label_;
    // Only BackStyle 1 fills the rectangle; any other value leaves it unfilled.
    if (label.BackStyle() == 1) p.fillRect(rect(), ToQColor(label.BackColor()));
    const QColor fore = ToQColor(label.ForeColor());
    // A glyph font draws only the caption's first character, in a box sized from the font size and
    // the DPI. An empty caption returns before the focus rectangle is drawn.
    if (IsGlyphFont(label.Font().Name())) {
        if (label.Caption().empty()) return;
        const QSize extent = GlyphExtent(label.Font().Size(), LogicalDpi());
        p.setRenderHint(QPainter::Antialiasing);
        PaintGlyph(p, QRectF(QPointF(0, 0), QSizeF(extent)), static_cast<char16_t>(label.Caption()[0]), fore,
                   label.Font().Bold());
    } else {
        p.setPen(fore);
        p.setFont(ToQFont(label.Font()));
        // Without AutoSize the caption wraps at word boundaries within the widget's rectangle.
        const int flags = label.AutoSize() ? Qt::AlignLeft | Qt::AlignTop
                                           : Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        p.drawText(rect(), flags, QString::fromStdString(label.Caption()));
    }
    // Drawn last, so the rectangle lies over the caption.
    if (ShowsFocus()) PaintFocus(p, rect(), ToQColor(label.BackColor()));
}

// PictureBox -----------------------------------------------------------------

PictureWidget::PictureWidget(PictureBox& box, QWidget* parent) : DrawnWidget(parent), box_(box) {}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, ToQColor(box_.BackColor()));
    // Inset by 3 pixels so the rectangle stays clear of the two-pixel border drawn after it.
    if (ShowsFocus()) PaintFocus(p, r.adjusted(3, 3, -3, -3), ToQColor(box_.BackColor()));
    // A zero BorderStyle leaves the widget without an edge.
    if (!box_.BorderStyle()) return;
    // A sunken edge: dark above and left, light below and right.
    const QColor shadow(128, 128, 128), dark(64, 64, 64), light(255, 255, 255), face(212, 208, 200);
    p.setPen(shadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // The second ring, one pixel inside the first, repeats the pattern with darker top-left and
    // face-coloured bottom-right lines, which gives the edge its depth.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    p.setPen(dark);
    p.drawLine(inner.topLeft(), inner.topRight());
    p.drawLine(inner.topLeft(), inner.bottomLeft());
    p.setPen(face);
    p.drawLine(inner.bottomLeft(), inner.bottomRight());
    p.drawLine(inner.topRight(), inner.bottomRight());
}

}  // namespace forms::native
