#include "tray/ShellIcon.h"

#include "platform/forms/Application.h"
#include "platform/forms/BuiltInPictures.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Form.h"
#include "platform/win32/Calls.h"
#include "platform/win32/CodePage.h"

using namespace forms;

namespace {

constexpr std::size_t kTipLength = 64;
constexpr Single kSizeTwips = 480;   // 32 pixels at 15 twips per pixel
constexpr Long kMenuFlags = 0x200;

// The text, its NUL, then spaces: exactly 64 characters, cut when longer.
std::u16string TipField(const std::string& text) {
    std::u16string field = win32::Utf16(text);
    field += u'\0';
    field.resize(kTipLength, u' ');
    return field;
}

}  // namespace

ShellIcon::ShellIcon(Container& parent, std::string name, bool userMode)
    : UserControl(parent, std::move(name), userMode) {
    // Designed properties: the built-in face, and a stopped 500 ms timer.
    setPicture(BuiltInShellIconPicture());
    tmrMenu.setEnabled(False);
    tmrMenu.setInterval(500);
    tmrMenu.OnTimer = [this] { tmrMenu_Timer(); };
    UserControl_Initialize();
}

ShellIcon::~ShellIcon() {
    // Through the toolkit: nothing runs once the program has ended, and a
    // failure must not leave a destructor.
    Fire([this] { UserControl_Terminate(); });
}

// Properties ----------------------------------------------------------------

std::string ShellIcon::ToolTipText() const { return win32::Utf8(m_NotifyData.szTip); }

void ShellIcon::setToolTipText(std::string New_ToolTipText) {
    m_ToolTipText = std::move(New_ToolTipText);
    m_NotifyData.szTip = TipField(m_ToolTipText);
    PropertyChanged("ToolTipText");
    if (m_InTray) win32::Shell_NotifyIconA(win32::NIM_MODIFY, m_NotifyData);
}

Picture ShellIcon::Icon() const { return UserControl::Picture(); }

void ShellIcon::setIcon(const forms::Picture& New_Icon) {
    setPicture(New_Icon);
    PropertyChanged("Icon");
    m_NotifyData.hIcon = HandleOf(New_Icon);
    if (m_InTray) win32::Shell_NotifyIconA(win32::NIM_MODIFY, m_NotifyData);
}

Boolean ShellIcon::Visible() const { return m_Visible; }

void ShellIcon::setVisible(Boolean New_Visible) {
    m_Visible = Bool(New_Visible != False);
    PropertyChanged("Visible");
    ShowInTray(m_Visible);
}

Boolean ShellIcon::SysMenu() const { return m_SysMenu; }

void ShellIcon::setSysMenu(Boolean New_SysMenu) {
    m_SysMenu = Bool(New_SysMenu != False);
    PropertyChanged("SysMenu");
}

void ShellIcon::ShowSysMenu(Long hWnd) {
    if (hWnd == 0) hWnd = Parent().hWnd();
    win32::POINTAPI point;
    win32::GetCursorPos(point);
    const Long menu = win32::GetSystemMenu(hWnd, False);
    win32::TrackPopupMenu(menu, kMenuFlags, point.x, point.y, 0, hWnd, nullptr);
}

// The icon ------------------------------------------------------------------

void ShellIcon::ShowInTray(Boolean show) {
    if (show && !m_InTray) {
        if (!Ambient().UserMode) return;
        win32::Shell_NotifyIconA(win32::NIM_ADD, m_NotifyData);
        m_InTray = True;
    } else if (!show && m_InTray) {
        win32::Shell_NotifyIconA(win32::NIM_DELETE, m_NotifyData);
        m_InTray = False;
    }
}

// The control's events ------------------------------------------------------

void ShellIcon::UserControl_Initialize() {
    m_NotifyData.cbSize = 88;
    m_NotifyData.hWnd = hWnd();
    m_NotifyData.uID = 1;
    m_NotifyData.uFlags = win32::NIF_MESSAGE + win32::NIF_ICON + win32::NIF_TIP;
    m_NotifyData.uCallbackMessage = win32::WM_MOUSEMOVE;
}

void ShellIcon::UserControl_ReadProperties(PropertyBag& PropBag) {
    m_ToolTipText = AsString(PropBag.ReadProperty("ToolTipText", std::string()));
    m_NotifyData.szTip = TipField(m_ToolTipText);
    setPicture(AsPicture(PropBag.ReadProperty("Icon", forms::Picture())));
    m_Visible = AsBoolean(PropBag.ReadProperty("Visible", False));
    m_SysMenu = AsBoolean(PropBag.ReadProperty("SysMenu", True));
    m_NotifyData.hIcon = HandleOf(UserControl::Picture());
    if (Ambient().UserMode) ShowInTray(m_Visible);
}

void ShellIcon::UserControl_WriteProperties(PropertyBag& PropBag) {
    PropBag.WriteProperty("ToolTipText", m_ToolTipText, std::string());
    PropBag.WriteProperty("Icon", UserControl::Picture(), forms::Picture());
    PropBag.WriteProperty("Visible", m_Visible, False);
    PropBag.WriteProperty("SysMenu", m_SysMenu, True);
}

void ShellIcon::UserControl_Resize() {
    setWidth(kSizeTwips);
    setHeight(kSizeTwips);
}

// The shell's callback arrives as a mouse move whose X is its mouse message.
void ShellIcon::UserControl_MouseMove(Integer, Integer, Single X, Single) {
    if (X == 512) {          // move
        RaiseEvent(MouseMoveEvent);
    } else if (X == 513) {   // left button down
        RaiseEvent(MouseDownEvent, vbLeftButton);
    } else if (X == 514) {   // left button up; a second one within the interval stops the timer
        RaiseEvent(MouseUpEvent, vbLeftButton);
        RaiseEvent(ClickEvent, vbLeftButton);
        tmrMenu.setEnabled(tmrMenu.Enabled() ? False : True);
    } else if (X == 515) {   // left double click
        RaiseEvent(DblClickEvent, vbLeftButton);
    } else if (X == 516) {   // right button down
        RaiseEvent(MouseDownEvent, vbRightButton);
    } else if (X == 517) {   // right button up
        if (m_SysMenu) {
            ShowSysMenu(0);
        } else {
            RaiseEvent(MouseUpEvent, vbRightButton);
            RaiseEvent(ClickEvent, vbRightButton);
        }
    } else if (X == 518) {   // right double click
        RaiseEvent(DblClickEvent, vbRightButton);
    }
}

// No second release came within the interval: it was a single click.
void ShellIcon::tmrMenu_Timer() {
    tmrMenu.setEnabled(False);
    RaiseEvent(SingleClickEvent, vbLeftButton);
}

void ShellIcon::UserControl_Terminate() {
    if (m_InTray) ShowInTray(False);
}
