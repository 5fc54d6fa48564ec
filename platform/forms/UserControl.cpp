#include "platform/forms/UserControl.h"

#include "platform/forms/Application.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Form.h"
#include "platform/win32/Calls.h"

namespace forms {

UserControl::UserControl(Container& container, std::string name, bool userMode)
    : Control(container, std::move(name)), picture_(std::make_shared<StdPicture>()) {
    ambient_.UserMode = userMode ? True : False;
    hWnd_ = win32::RegisterWindow(this);
}

UserControl::~UserControl() { win32::UnregisterWindow(hWnd_); }

QWidget* UserControl::ClientWidget() { return Control::OwnerForm().ClientWidget(); }

void UserControl::setPicture(const forms::Picture& picture) {
    picture_ = picture ? picture : std::make_shared<StdPicture>();
}

void UserControl::setWidth(Single twips) {
    if (twips < 0) Raise(errInvalidPropertyValue);
    const bool changed = twips != width_;
    width_ = twips;
    if (changed) UserControl_Resize();
}

void UserControl::setHeight(Single twips) {
    if (twips < 0) Raise(errInvalidPropertyValue);
    const bool changed = twips != height_;
    height_ = twips;
    if (changed) UserControl_Resize();
}

void UserControl::RaiseEvent(int eventNumber, Integer Button) {
    auto it = handlers_.find(eventNumber);
    if (it == handlers_.end() || !it->second) return;
    Integer fresh = Button;
    it->second(fresh);
}

void UserControl::Site(PropertyBag& bag) {
    UserControl_ReadProperties(bag);
    UserControl_Resize();
}

void UserControl::WindowMessage(std::int32_t msg, std::int32_t, std::int32_t lParam) {
    // The shell's callback is the mouse-move message: X is its low word, in
    // the control's pixel scale, Y the high word.
    if (msg != win32::WM_MOUSEMOVE) return;
    const Single x = static_cast<Single>(lParam & 0xFFFF);
    const Single y = static_cast<Single>((lParam >> 16) & 0xFFFF);
    Fire(Parent(), [&] { UserControl_MouseMove(0, 0, x, y); });
}

}  // namespace forms
