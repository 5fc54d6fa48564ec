#pragma once
// Glyph captions: the symbol font's characters drawn as vector symbols of our
// own, since no such font exists on these desktops. The caption keeps the
// character (the program keeps state in it); only its drawing is ours.
#include <QColor>
#include <QRectF>
#include <QSize>

#include <string_view>

class QPainter;

namespace forms {

// True for the symbol font's name, "Marlett", in any letter case.
bool IsGlyphFont(std::string_view fontName);

// Draws the symbol of one glyph character into the box (a label's area): the
// symbol fills the largest square centred in the box (at most 1024 pixels a
// side), antialiased, in the colour.
// Bold draws heavier strokes (the pressed look). The characters drawn:
//   'r' close cross            'v' roll up / down
//   '1' keep on top, off       '2' keep on top, on
//   '0' hide                   '8' reminders (a clock)
//   'o' size grip              'w' the reminder panel's small close cross
// Any other character, and an empty or unusable box, draws nothing.
void PaintGlyph(QPainter& p, const QRectF& box, char16_t glyph, const QColor& colour, bool bold);

// True when PaintGlyph draws a symbol for the character.
bool IsKnownGlyph(char16_t glyph);

// The square, in pixels, that an auto-sized glyph label takes at this point size
// and logical DPI: round(pointSize * dpi / 72) on each side (8.25 pt at 96 dpi is
// 11 pixels, 12 pt is 16). A size that is not positive or not a number gives 0 x 0.
QSize GlyphExtent(double pointSize, double logicalDpi);

}  // namespace forms
