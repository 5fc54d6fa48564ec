/*
 * Converts between Qt and the toolkit: colours, twips and pixels, mouse and shift codes, and
 * fonts. Each conversion reads the current screen and palette at call time. NativeEvents filters
 * one widget's events, turning mouse input into the control's mouse events and, for consuming
 * widgets, a click. Key presses go to HandleKey.
 */
#include "platform/forms/native/Native.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <cmath>

#include "platform/forms/Application.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Control.h"
#include "platform/forms/Font.h"
#include "platform/forms/Screen.h"
#include "platform/forms/native/Keyboard.h"
#include "platform/forms/native/NativeAccess.h"

namespace forms::native {

QColor ToQColor(OLE_COLOR colour) {
    // For a system colour, the low byte picks a palette role. One index is plain black, and any
    // unlisted index falls back to the window colour.
    if (IsSystemColour(colour)) {
        const QPalette palette = QApplication::palette();
        switch (colour & 0xFF) {
            case 5: return palette.color(QPalette::Base);
            case 6: return QColor(0, 0, 0);
            case 8: return palette.color(QPalette::Text);
            case 15: return palette.color(QPalette::Button);
            case 18: return palette.color(QPalette::ButtonText);
            case 21: return palette.color(QPalette::Shadow);
            default: return palette.color(QPalette::Window);
        }
    }
    // Otherwise the low byte is red, the next green and the third blue. For example, 0x0000FF is
    // pure red.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Divided and rounded to the nearest pixel. For example, 1507 twips at 15 per pixel gives 100.47,
// which rounds to 100. Going back, whole pixels multiply exactly.
int PixelsX(Single twips) { return static_cast<int>(std::lround(twips / Screen.TwipsPerPixelX())); }
int PixelsY(Single twips) { return static_cast<int>(std::lround(twips / Screen.TwipsPerPixelY())); }
Single TwipsX(int pixels) { return static_cast<Single>(pixels) * Screen.TwipsPerPixelX(); }
Single TwipsY(int pixels) { return static_cast<Single>(pixels) * Screen.TwipsPerPixelY(); }

Integer ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        // Any other button, or none, reports 0.
        default: return 0;
    }
}

Integer ButtonsCode(Qt::MouseButtons buttons) {
    Integer code = 0;
    // Held buttons combine as bits, so left and right together give 3.
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

Integer ShiftCode(Qt::KeyboardModifiers modifiers) {
    Integer code = 0;
    // Shift is 1, Ctrl 2 and Alt 4. Ctrl+Shift gives 3.
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

bool NativeEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return watched == NativeAccess::WidgetIfMade(control_) && HandleKey(control_, static_cast<QKeyEvent*>(event));
    if (watched != source_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            // A double-click counts as a press. Only a left press arms the synthesized click.
            pressedInside_ = e->button() == Qt::LeftButton;
            control_.RaiseMouse(MouseDownKind, ButtonCode(e->button()), ShiftCode(e->modifiers()),
                                TwipsX(qRound(e->position().x())), TwipsY(qRound(e->position().y())));
            return consume_;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            control_.RaiseMouse(MouseUpKind, ButtonCode(e->button()), ShiftCode(e->modifiers()),
                                TwipsX(qRound(e->position().x())), TwipsY(qRound(e->position().y())));
            // A click is fired only for a consuming widget, on a left release after a left press
            // there, with the pointer still inside. Dragging out before release gives no click.
            if (consume_ && e->button() == Qt::LeftButton && pressedInside_) {
                pressedInside_ = false;
                // Widget makes the native widget if it had been put off.
                QWidget* w = NativeAccess::Widget(control_);
                if (w && w->rect().contains(e->position().toPoint()) && control_.OnClick) {
                    Fire(control_.OwnerForm(), control_.OnClick);
                }
            }
            return consume_;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            control_.RaiseMouse(MouseMoveKind, ButtonsCode(e->buttons()), ShiftCode(e->modifiers()),
                                TwipsX(qRound(e->position().x())), TwipsY(qRound(e->position().y())));
            return consume_;
        }
        default: return false;
    }
}

QFont ToQFont(const Font& font) {
    QFont f;
    std::string family = font.Name();
    // One family name is swapped for another installed family. The size is set in points, and the
    // weight number passes through unchanged.
    if (family == "MS Sans Serif") family = "Liberation Sans";
    f.setFamily(QString::fromStdString(family));
    f.setPointSizeF(font.Size());
    f.setWeight(static_cast<QFont::Weight>(font.Weight()));
    f.setItalic(font.Italic());
    return f;
}

}  // namespace forms::native
