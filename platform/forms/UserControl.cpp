/*
 * Ties a user control to the toolkit. It holds a window handle from the win32 layer for its whole
 * life, and a picture that is never null. It raises Resize only when a size really changes or a
 * saved instance is sited. Container handlers are kept by event number and get a copy of their
 * argument. Mouse moves from the shell reach the control's MouseMove through its parent form.
 */
#include "platform/forms/UserControl.h"

#include "platform/forms/Application.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Form.h"
#include "platform/forms/native/NativeAccess.h"

namespace forms {

UserControl::UserControl(Container& container, std::string name, bool userMode)
    : Control(container, std::move(name)), picture_(std::make_shared<StdPicture>()) {
    ambient_.UserMode = userMode ? True : False;
    hWnd_ = win32::RegisterWindow(this);
}

// The handle registered in the constructor is released here.
UserControl::~UserControl() { win32::UnregisterWindow(hWnd_); }

QWidget* UserControl::ClientWidget() { return native::NativeAccess::ClientWidget(Control::OwnerForm()); }

void UserControl::setPicture(const forms::Picture& picture) {
    // A null picture is replaced by a new empty one, so Picture() can always be dereferenced.
    picture_ = picture ? picture : std::make_shared<StdPicture>();
}

void UserControl::setWidth(Single twips) {
    // A negative size raises before anything is stored. Setting the same value again stores it but
    // fires no Resize.
    if (twips < 0) errors::Raise(errors::errInvalidPropertyValue);
    const bool changed = twips != width_;
    width_ = twips;
    if (changed) UserControl_Resize();
}

void UserControl::setHeight(Single twips) {
    if (twips < 0) errors::Raise(errors::errInvalidPropertyValue);
    const bool changed = twips != height_;
    height_ = twips;
    if (changed) UserControl_Resize();
}

void UserControl::RaiseEvent(int eventNumber, Integer Button) {
    auto it = handlers_.find(eventNumber);
    if (it == handlers_.end() || !it->second) return;
    // The handler gets its own copy, so a change it makes to Button does not reach the caller.
    Integer fresh = Button;
    it->second(fresh);
}

void UserControl::Site(PropertyBag& bag) {
    UserControl_ReadProperties(bag);
    UserControl_Resize();
}

void UserControl::MouseMove(std::int32_t x, std::int32_t y) {
    // The shell's pixels are passed on as they are, not converted to twips.
    const Single X = static_cast<Single>(x), Y = static_cast<Single>(y);
    Fire(Parent(), [&] { UserControl_MouseMove(0, 0, X, Y); });
}

}  // namespace forms
