#pragma once
// A form: a top-level window with twip geometry, its controls and its events.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Types.h"
#include "platform/win32/Handles.h"

class QWidget;
class QPoint;

namespace forms {

class Menu;
namespace native {
class FormWindow;
}  // namespace native

class Form : public Container, public win32::WindowTarget {
public:
    explicit Form(std::string name);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }

    // Designed window properties, set by the derived constructor.
    // BorderStyle 0: none; 1: fixed single, a one-pixel line drawn by the form.
    void setBorderStyle(Integer style);
    Integer BorderStyle() const { return borderStyle_; }
    void setCaption(const std::string& caption);
    const std::string& Caption() const { return caption_; }
    void setShowInTaskbar(Boolean show) { showInTaskbar_ = show; }
    // 0 manual, 2 centre of the screen, 3 the window system's default.
    void setStartUpPosition(Integer position) { startUpPosition_ = position; }
    void setClientSize(Single scaleWidth, Single scaleHeight);
    void setIcon(int which);   // 0 none, 1 the program's own icon

    // Outer rectangle on the screen, in twips.
    Single Left() const { return left_; }
    Single Top() const { return top_; }
    Single Width() const { return width_; }
    Single Height() const { return height_; }
    // Virtual so that a fixture can refuse a write.
    void setLeft(Single left);
    void setTop(Single top);
    void setWidth(Single width);
    void setHeight(Single height);

    // Client area.
    Single ScaleLeft() const { return 0; }
    Single ScaleTop() const { return 0; }
    Single ScaleWidth() const;
    Single ScaleHeight() const;

    OLE_COLOR BackColor() const { return backColor_; }
    OLE_COLOR ForeColor() const { return foreColor_; }
    void setBackColor(OLE_COLOR colour);
    void setForeColor(OLE_COLOR colour);

    Long hWnd() const { return hWnd_; }

    Boolean Visible() const { return visible_; }
    void setVisible(Boolean visible);
    void Show();
    void Hide();
    // 0 normal, 1 minimized.
    Integer WindowState() const { return windowState_; }
    void setWindowState(Integer state);

    void PopupMenu(Menu& menu);

    // Every control, those inside picture boxes and timers included.
    const std::vector<Control*>& Controls() const { return controls_; }

    bool Loaded() const { return loaded_; }

    // The name assistive technology reads for the window, asked for whenever
    // it is read; without it, the caption.
    std::function<std::string()> AccessibleName;
    // Presses the shown control whose Cancel is set (Escape); false if none.
    bool PressCancel();
    // The focus to the next (or previous) control in tab order.
    void MoveFocus(bool forward);
    // The window takes the focus, at the user's command.
    void Activate();
    // Shown by itself and not yet come to by the user.
    bool WaitsForUser() const { return waitsForUser_; }

    // Events.
    virtual void Form_Load() {}
    virtual void Form_Resize() {}
    virtual void Form_Unload(Integer& /*Cancel*/) {}
    virtual void Form_MouseDown(Integer, Integer, Single, Single) {}
    virtual void Form_MouseUp(Integer, Integer, Single, Single) {}
    virtual void Form_MouseMove(Integer, Integer, Single, Single) {}
    // The screens changed, or what the panels keep of the primary one.
    virtual void Form_DisplayChange() {}

    // Container.
    Form& OwnerForm() override { return *this; }
    int ClientOriginX() const override;
    int ClientOriginY() const override;

    // WindowTarget.
    bool Drawn() const override { return true; }
    void ShowNoActivate() override;
    void StartMove() override;
    void StartSizeFromBottomRight() override;
    void Restore() override { setWindowState(0); }
    void Minimize() override { setWindowState(1); }
    void Close() override { NativeCloseRequested(); }

    // Platform side.
    void Register(Control& control) { controls_.push_back(&control); }
    void Unregister(Control& control) { std::erase(controls_, &control); }
    void DoLoad();
    void DoUnload();
    void NativeResized();
    void NativeMoved();
    void NativeStateChanged(bool minimized);
    void NativeCloseRequested();
    // The screens changed: Left and Top count from the primary's top-left
    // again, then the form's DisplayChange event runs.
    void DisplayChanged();
    void RaisePendingDisplayChange();
    // After a screen change: a shown window not wholly on a screen moves onto
    // the nearest one; a hidden one does when it is shown again.
    void KeepReachable();
    void NativeActivated();
    void RaiseMouse(int kind, Integer button, Integer shift, Single x, Single y);
    void Shutdown();   // End: the window goes without events
    // Links the controls' native widgets in tab order, those made so far;
    // returns them in that order.
    std::vector<VisualControl*> ChainTabOrder();
    // The window is about to be drawn for the first time.
    void NativeExposed();
    bool Exposed() const { return exposed_; }
    // A notification area now shows the icons: a minimized form that was kept
    // on the screen for want of one hides as it was asked to.
    void TrayIconsShown();
    // The notification area went away for good: a form hidden while minimized
    // (reached only through the icon) is shown minimized again.
    void TrayIconsLost();

protected:
    QWidget* ClientWidget() override;

private:
    friend struct native::NativeAccess;
    QWidget* NativeWidget();
    void ApplyTabOrder();
    void PlaceNative();
    void RaiseResize();
    void RaiseFirstShowResize();
    void KeepPlaceOnShow();
    void KeepOnScreens();
    QPoint RootPosition() const;
    Form* PassFocusOn();   // the window given the focus, if any
    Single BorderTwipsX() const;
    Single BorderTwipsY() const;

    std::string name_;
    std::unique_ptr<native::FormWindow> window_;
    std::vector<Control*> controls_;
    Long hWnd_ = 0;
    Integer borderStyle_ = 2;
    std::string caption_;
    Boolean showInTaskbar_ = True;
    Integer startUpPosition_ = 3;
    Single left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    OLE_COLOR backColor_ = 0x8000000F;
    OLE_COLOR foreColor_ = 0x80000012;
    Boolean visible_ = False;
    Integer windowState_ = 0;
    bool loaded_ = false;
    bool shownOnce_ = false;
    bool exposed_ = false;
    int icon_ = 0;
    bool unloaded_ = false;
    bool placedByProgram_ = false;
    bool keepOnScreensWhenShown_ = false;
    bool displayChangePending_ = false;
    bool wmStateReport_ = false;
    bool hideWhenTrayShows_ = false;  // minimized, kept on the screen while no tray shows the icon
    bool waitsForUser_ = false;
};

// The focus to the program's next window: one that came back by itself and
// waits for the user first; else the one after the active window, the
// start-up form last; when none of the program's windows is active, the
// one last active. The desktop's window key runs it.
void FocusNextWindow();

}  // namespace forms
