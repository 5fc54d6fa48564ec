#include "platform/forms/Control.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include "platform/forms/Application.h"
#include "platform/forms/CommandOrigin.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Form.h"
#include "platform/forms/native/Accessibility.h"
#include "platform/forms/native/Native.h"
#include "platform/forms/native/NativeAccess.h"

namespace forms {

Control::Control(Container& container, std::string name, int index)
    : container_(container), name_(std::move(name)), index_(index) {
    container_.OwnerForm().Register(*this);
}

Control::~Control() { container_.OwnerForm().Unregister(*this); }

void Control::SetProperty(std::string_view, OLE_COLOR) { errors::Raise(errors::errNoSuchProperty); }

struct VisualControl::FocusReturn {
    QPointer<QWidget> to;
};

VisualControl::VisualControl(Container& container, std::string name, int index)
    : Control(container, std::move(name), index), font_([this] { ApplyFont(); }) {}

VisualControl::~VisualControl() {
    if (native_ && events_) native_->removeEventFilter(events_.get());
    if (events_ && events_->Source() != native_) events_->Source()->removeEventFilter(events_.get());
}

QWidget* VisualControl::Native() const {
    if (!native_) const_cast<VisualControl*>(this)->MakeNative();
    return native_;
}

void VisualControl::Attach(QWidget* native, QWidget* eventSource, bool consumeMouse) {
    native_ = native;
    native_->setMouseTracking(true);
    QWidget* source = eventSource ? eventSource : native;
    events_ = std::make_unique<native::NativeEvents>(*this, source, consumeMouse);
    source->setMouseTracking(true);
    source->installEventFilter(events_.get());
    if (!TakesFocus()) native_->setFocusPolicy(Qt::NoFocus);
    else if (pressable_) native_->setFocusPolicy(Qt::TabFocus);
    if (source != native_) native_->installEventFilter(events_.get());  // its keys
    if (!accessibleName_.empty()) native_->setAccessibleName(QString::fromStdString(accessibleName_));
    Place();
    ApplyColours();
    ApplyFont();
    if (!toolTip_.empty()) native_->setToolTip(QString::fromStdString(toolTip_));
    if (mousePointer_) setMousePointer(mousePointer_);
    // Made after its form was loaded: shown as the control is, in its tab place.
    if (OwnerForm().Loaded()) {
        native_->setVisible(visible_ != 0);
        OwnerForm().ChainTabOrder();
    }
}

void VisualControl::Place() {
    if (!native_) return;
    const Container& c = ContainerOf();
    native_->setGeometry(c.ClientOriginX() + native::PixelsX(left_), c.ClientOriginY() + native::PixelsY(top_),
                         native::PixelsX(width_), native::PixelsY(height_));
}

void VisualControl::setLeft(Single left) {
    left_ = left;
    Place();
}
void VisualControl::setTop(Single top) {
    top_ = top;
    Place();
}

void VisualControl::setWidth(Single width) {
    if (width < 0) errors::Raise(errors::errInvalidPropertyValue);
    width_ = width;
    Place();
}

void VisualControl::setHeight(Single height) {
    if (height < 0) errors::Raise(errors::errInvalidPropertyValue);
    height_ = height;
    Place();
}

void VisualControl::Move(Single left, Single top) {
    left_ = left;
    top_ = top;
    Place();
}

void VisualControl::Move(Single left, Single top, Single width, Single height) {
    if (width < 0 || height < 0) errors::Raise(errors::errInvalidPropertyValue);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Place();
}

namespace {

bool Holds(QWidget* w, QWidget* focus) { return focus && (focus == w || w->isAncestorOf(focus)); }

// The selected option button inside, else the first control in tab order.
QWidget* FirstInside(VisualControl& container) {
    QWidget* inside = native::NativeAccess::WidgetIfMade(container);
    QWidget* first = nullptr;
    int firstIndex = 0;
    for (Control* c : container.OwnerForm().Controls()) {
        auto* v = dynamic_cast<VisualControl*>(c);
        if (!v || v == &container || !v->Visible() || !v->TakesFocus()) continue;
        QWidget* w = native::NativeAccess::WidgetIfMade(*v);
        if (!w || !inside->isAncestorOf(w) || w->focusPolicy() == Qt::NoFocus) continue;
        if (auto* option = dynamic_cast<OptionButton*>(v); option && option->Value()) return w;
        if (!first || v->TabIndex() < firstIndex) {
            first = w;
            firstIndex = v->TabIndex();
        }
    }
    return first;
}

}  // namespace

void VisualControl::setVisible(Boolean visible) {
    const bool wasShown = native_ && native_->isVisible();
    const bool heldFocus = native_ && Holds(native_, QApplication::focusWidget());
    visible_ = visible ? True : False;
    if (!native_ && visible_ && OwnerForm().Loaded()) MakeNative();
    if (native_) native_->setVisible(visible_ != 0);
    if (native_ && visible_) native_->raise();
    if (!focusInsideOnShow_ || !native_) return;
    if (visible_ && !wasShown && native_->isVisible() && CurrentOrigin() == Origin::Keyboard) {
        if (QWidget* first = FirstInside(*this)) {
            if (!focusReturn_) focusReturn_ = std::make_unique<FocusReturn>();
            focusReturn_->to = QApplication::focusWidget();
            first->setFocus(Qt::TabFocusReason);
        }
    } else if (!visible_ && heldFocus && focusReturn_ && focusReturn_->to && focusReturn_->to->isVisible()) {
        focusReturn_->to->setFocus(Qt::TabFocusReason);
    }
}

void VisualControl::setBackColor(OLE_COLOR colour) {
    backColor_ = colour;
    ApplyColours();
}
void VisualControl::setForeColor(OLE_COLOR colour) {
    foreColor_ = colour;
    ApplyColours();
}

void VisualControl::SetProperty(std::string_view name, OLE_COLOR value) {
    if (name == "BackColor") setBackColor(value);
    else if (name == "ForeColor") setForeColor(value);
    else errors::Raise(errors::errNoSuchProperty);
}

void VisualControl::setToolTipText(const std::string& text) {
    toolTip_ = text;
    if (native_) native_->setToolTip(QString::fromStdString(text));
}

void VisualControl::setMousePointer(Integer pointer) {
    mousePointer_ = pointer;
    if (!native_) return;
    if (pointer == 8) native_->setCursor(Qt::SizeFDiagCursor);
    else native_->unsetCursor();
}

void VisualControl::setPressable(bool pressable) {
    pressable_ = pressable;
    if (!native_) return;
    if (pressable) native_->setFocusPolicy(Qt::TabFocus);
    else if (!TakesFocus()) native_->setFocusPolicy(Qt::NoFocus);
    if (OwnerForm().Loaded()) OwnerForm().ChainTabOrder();
}

void VisualControl::setAccessibleName(const std::string& name) {
    accessibleName_ = name;
    if (native_) native_->setAccessibleName(QString::fromStdString(name));
}

void VisualControl::Press() {
    Form& form = OwnerForm();
    const Single x = width_ / 2, y = height_ / 2;
    RaiseMouse(native::MouseDownKind, 1, 0, x, y);
    RaiseMouse(native::MouseUpKind, 1, 0, x, y);
    if (OnClick) Fire(form, OnClick);
}

void VisualControl::ApplyColours() {
    if (!native_) return;
    QPalette p = native_->palette();
    p.setColor(QPalette::Window, native::ToQColor(backColor_));
    p.setColor(QPalette::WindowText, native::ToQColor(foreColor_));
    p.setColor(QPalette::Base, native::ToQColor(backColor_));
    p.setColor(QPalette::Text, native::ToQColor(foreColor_));
    p.setColor(QPalette::Button, native::ToQColor(backColor_));
    p.setColor(QPalette::ButtonText, native::ToQColor(foreColor_));
    native_->setPalette(p);
    native_->update();
}

void VisualControl::ApplyFont() {
    if (native_) native_->setFont(native::ToQFont(font_));
}

void VisualControl::RaiseMouse(int kind, Integer button, Integer shift, Single x, Single y) {
    const MouseHandler* handler = kind == native::MouseDownKind ? &OnMouseDown
                                  : kind == native::MouseUpKind ? &OnMouseUp
                                                                : &OnMouseMove;
    if (!*handler) return;
    Fire(OwnerForm(), [&] { (*handler)(button, shift, x, y); });
    // A command ran: a listener hears the toggle's new state.
    if (kind == native::MouseUpKind && AccessiblePressed && OwnerForm().Loaded()) native::NotifyPressedChanged(native_);
}

}  // namespace forms
