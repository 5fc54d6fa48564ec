#include "platform/forms/native/Keyboard.h"

#include <QWidget>

#include "platform/forms/CommandOrigin.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

namespace forms::native {

namespace {

bool IsPressKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

bool HandleKey(VisualControl& control, QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) return control.OwnerForm().PressCancel();

    // Tab types a tab into a multi-line box; Ctrl+Tab moves on, Ctrl+Shift+Tab back.
    auto* text = dynamic_cast<TextBox*>(&control);
    if (text && text->MultiLine() && (mods & Qt::ControlModifier) && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        const bool forward = key == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        control.OwnerForm().MoveFocus(forward);
        return true;
    }

    if (e->isAutoRepeat() || mods != Qt::NoModifier) return false;
    // A command button is pressed here rather than by Qt's Space, so that the
    // command knows it came from the keyboard.
    const bool button = dynamic_cast<CommandButton*>(&control) != nullptr;
    if ((button || control.Pressable()) && IsPressKey(key)) {
        OriginScope keyboard(Origin::Keyboard);
        control.Press();
        return true;
    }
    return false;
}

}  // namespace forms::native
