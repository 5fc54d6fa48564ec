#pragma once
// Qt side of the forms: colours, twips and the event bridge of each control.
// Only platform sources include this.
#include <QColor>
#include <QObject>
#include <QWidget>

#include "platform/forms/Types.h"

namespace forms {
class Font;
class VisualControl;
}  // namespace forms

namespace forms::native {

// A colour value as Qt draws it; system colours come from the palette.
QColor ToQColor(OLE_COLOR colour);

// Twips to pixels on the screen, and back.
int PixelsX(Single twips);
int PixelsY(Single twips);
Single TwipsX(int pixels);
Single TwipsY(int pixels);

// The toolkit's mouse codes from Qt's.
Integer ButtonCode(Qt::MouseButton button);
Integer ButtonsCode(Qt::MouseButtons buttons);
Integer ShiftCode(Qt::KeyboardModifiers modifiers);

enum MouseKind { MouseDownKind = 0, MouseUpKind = 1, MouseMoveKind = 2 };

// Turns a widget's mouse events into the control's events. Labels and picture
// boxes take the events themselves (nothing reaches the form behind them);
// editors and buttons keep their own handling too.
class NativeEvents : public QObject {
public:
    NativeEvents(VisualControl& control, QWidget* source, bool consume)
        : control_(control), source_(source), consume_(consume) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* Source() const { return source_; }

private:
    VisualControl& control_;
    QWidget* source_;
    bool consume_;
    bool pressedInside_ = false;
};

// The font a control asks for, as Qt renders it.
QFont ToQFont(const Font& font);

}  // namespace forms::native
