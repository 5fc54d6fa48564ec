#pragma once
// The base of a user control: a window of its own for messages, a picture,
// saved properties, events raised by number, and the toolkit's control events.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Picture.h"
#include "platform/forms/PropertyBag.h"
#include "platform/win32/Handles.h"

namespace forms {

struct AmbientProperties {
    Boolean UserMode = True;   // False in a designer
};

class UserControl : public Control, public Container, public win32::WindowTarget {
public:
    // userMode False: the instance lives in a designer.
    UserControl(Container& container, std::string name, bool userMode = true);
    ~UserControl() override;

    Long hWnd() const { return hWnd_; }
    Form& Parent() const { return Control::OwnerForm(); }
    const AmbientProperties& Ambient() const { return ambient_; }

    // Never no picture: assigning none leaves an empty picture (Handle 0).
    const forms::Picture& Picture() const { return picture_; }
    void setPicture(const forms::Picture& picture);

    // Size in twips; the scale inside is pixels.
    Single Width() const { return width_; }
    Single Height() const { return height_; }
    void setWidth(Single twips);
    void setHeight(Single twips);

    // Tells the container (a designer, where there is one) that a saved property changed.
    void PropertyChanged(const std::string& name) { ContainerOf().PropertyChanged(*this, name); }

    // The container's handlers, by event number. Each raise passes a fresh copy
    // of its argument.
    using EventHandler = std::function<void(Integer& Button)>;
    void Handle(int eventNumber, EventHandler handler) { handlers_[eventNumber] = std::move(handler); }
    void RaiseEvent(int eventNumber, Integer Button = 0);

    // A saved instance is loaded: ReadProperties, then Resize.
    void Site(PropertyBag& bag);
    // The instance is saved.
    void Save(PropertyBag& bag) { UserControl_WriteProperties(bag); }

    // The control's own events; a derived control calls its Initialize at the
    // end of its constructor and its Terminate from its destructor.
    virtual void UserControl_Initialize() {}
    virtual void UserControl_ReadProperties(PropertyBag&) {}
    virtual void UserControl_WriteProperties(PropertyBag&) {}
    virtual void UserControl_Resize() {}
    virtual void UserControl_MouseMove(Integer, Integer, Single, Single) {}
    virtual void UserControl_Terminate() {}

    // Container.
    Form& OwnerForm() override { return Control::OwnerForm(); }

    // WindowTarget: the control's window is never drawn at run time.
    bool Drawn() const override { return false; }
    void ShowNoActivate() override {}
    // The shell's callback: a mouse move in the control's pixel scale.
    void MouseMove(std::int32_t x, std::int32_t y) override;

protected:
    QWidget* ClientWidget() override;

private:
    Long hWnd_;
    AmbientProperties ambient_;
    forms::Picture picture_;
    Single width_ = 0, height_ = 0;
    std::map<int, EventHandler> handlers_;
};

}  // namespace forms
