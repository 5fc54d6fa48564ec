#pragma once
// The Qt widgets behind forms and controls. Private to platform/ (and the
// tests): the program's own code never reaches a widget.
#include <QWidget>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms::native {

struct NativeAccess {
    static QWidget* Window(Form& form) { return form.NativeWidget(); }
    static QWidget* ClientWidget(Container& container) { return container.ClientWidget(); }
    // Made now when the control had put it off.
    static QWidget* Widget(const VisualControl& control) { return control.Native(); }
    static QWidget* WidgetIfMade(const VisualControl& control) { return control.NativeIfMade(); }
};

// A form's top-level widget.
inline QWidget* NativeOf(Form& form) { return NativeAccess::Window(form); }
// A control's widget, made now when the control had put it off.
inline QWidget* NativeOf(const VisualControl& control) { return NativeAccess::Widget(control); }

}  // namespace forms::native
