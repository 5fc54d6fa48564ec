#pragma once
// The base of every control: a name, an optional index in a control array, a
// container, and property writes by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Font.h"
#include "platform/forms/Types.h"

class QWidget;

namespace forms {

class Control;
class Form;
namespace native {
class NativeEvents;
struct NativeAccess;
}  // namespace native

// Mouse event handler: Button, Shift, X, Y (X and Y in the control's scale).
using MouseHandler = std::function<void(Integer Button, Integer Shift, Single X, Single Y)>;

// Something that holds controls: a form or a picture box.
class Container {
public:
    virtual ~Container() = default;
    virtual Form& OwnerForm() = 0;
    // Where the client area starts inside the native widget, in pixels.
    virtual int ClientOriginX() const { return 0; }
    virtual int ClientOriginY() const { return 0; }
    // A user control inside says a saved property changed: a designer hosting
    // it saves the control again; a form at run time has nothing to save.
    virtual void PropertyChanged(Control& control, const std::string& name) {
        (void)control;
        (void)name;
    }

protected:
    friend struct native::NativeAccess;
    // The native widget that children are placed in.
    virtual QWidget* ClientWidget() = 0;
};

class Control {
public:
    Control(Container& container, std::string name, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    int Index() const { return index_; }
    Container& ContainerOf() const { return container_; }
    Form& OwnerForm() const { return container_.OwnerForm(); }

    // Property write by name at run time; fails with errNoSuchProperty on a
    // control that lacks the property.
    virtual void SetProperty(std::string_view name, OLE_COLOR value);

    // The form is going away: stop whatever runs on its own (timers).
    virtual void Unloading() {}

private:
    Container& container_;
    std::string name_;
    int index_;
};

// A control that is drawn: twip geometry relative to its container, colours,
// font, tooltip, tab order and mouse events.
class VisualControl : public Control {
public:
    VisualControl(Container& container, std::string name, int index = -1);
    ~VisualControl() override;

    Single Left() const { return left_; }
    Single Top() const { return top_; }
    Single Width() const { return width_; }
    Single Height() const { return height_; }
    void setLeft(Single left);
    void setTop(Single top);
    // A negative size fails with errInvalidPropertyValue.
    void setWidth(Single width);
    void setHeight(Single height);
    void Move(Single left, Single top);
    void Move(Single left, Single top, Single width, Single height);

    Boolean Visible() const { return visible_; }
    void setVisible(Boolean visible);

    OLE_COLOR BackColor() const { return backColor_; }
    OLE_COLOR ForeColor() const { return foreColor_; }
    void setBackColor(OLE_COLOR colour);
    void setForeColor(OLE_COLOR colour);
    void SetProperty(std::string_view name, OLE_COLOR value) override;

    forms::Font& Font() { return font_; }
    const forms::Font& Font() const { return font_; }
    bool FontBold() const { return font_.Bold(); }
    void setFontBold(bool bold) { font_.setBold(bold); }

    const std::string& ToolTipText() const { return toolTip_; }
    void setToolTipText(const std::string& text);
    int TabIndex() const { return tabIndex_; }
    void setTabIndex(int index) { tabIndex_ = index; }
    // 0 default pointer, 8 the diagonal sizing arrow (north-west to south-east).
    Integer MousePointer() const { return mousePointer_; }
    void setMousePointer(Integer pointer);

    MouseHandler OnMouseDown, OnMouseUp, OnMouseMove;
    std::function<void()> OnClick;

    // Keyboard and assistive technology. A pressable label or picture box
    // takes the focus from the keyboard (not from the mouse), and Space,
    // Return or an assistive technology's press action press it.
    bool Pressable() const { return pressable_; }
    void setPressable(bool pressable);
    // The name assistive technology reads; a pressable control without one
    // is named by its tooltip.
    const std::string& AccessibleName() const { return accessibleName_; }
    void setAccessibleName(const std::string& name);
    // What it does, read after its name.
    const std::string& AccessibleDescription() const { return accessibleDescription_; }
    void setAccessibleDescription(const std::string& text) { accessibleDescription_ = text; }
    // Set on a pressable control that switches something on and off: it is
    // then a toggle, on while this holds.
    std::function<bool()> AccessiblePressed;
    // A container whose first control (its selected option button, if it
    // has one) takes the focus when it is shown at a command from the
    // keyboard; hidden while it holds the focus, it gives the focus back.
    void setFocusInsideOnShow(bool on) { focusInsideOnShow_ = on; }
    // Escape anywhere in its form presses it while it is shown.
    bool Cancel() const { return cancel_; }
    void setCancel(bool cancel) { cancel_ = cancel; }
    // As a click of the left button in its middle: MouseDown, MouseUp, Click.
    virtual void Press();

    // Platform side.
    virtual bool TakesFocus() const { return true; }
    // Its form is about to be drawn for the first time.
    virtual void FormExposed() {}
    void RaiseMouse(int kind, Integer button, Integer shift, Single x, Single y);

protected:
    friend struct native::NativeAccess;
    // A control may put off making its native widget until it is first shown;
    // asking for the widget makes it now.
    QWidget* Native() const;
    QWidget* NativeIfMade() const { return native_; }
    // Called by the derived constructor once its native widget exists, or by
    // MakeNative for a control that puts it off.
    void Attach(QWidget* native, QWidget* eventSource = nullptr, bool consumeMouse = true);
    virtual void MakeNative() {}
    virtual void ApplyColours();
    virtual void ApplyFont();
    virtual void Place();

private:
    QWidget* native_ = nullptr;
    std::unique_ptr<native::NativeEvents> events_;
    Single left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    Boolean visible_ = True;
    OLE_COLOR backColor_ = 0x8000000F;
    OLE_COLOR foreColor_ = 0x80000012;
    forms::Font font_;
    std::string toolTip_;
    std::string accessibleName_;
    std::string accessibleDescription_;
    int tabIndex_ = 0;
    Integer mousePointer_ = 0;
    bool pressable_ = false;
    bool cancel_ = false;
    bool focusInsideOnShow_ = false;
    struct FocusReturn;
    std::unique_ptr<FocusReturn> focusReturn_;   // where the focus was before it came inside
};

}  // namespace forms
