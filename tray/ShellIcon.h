#pragma once
// ShellIcon: a user control that owns one icon in the notification area, turns
// the shell's mouse messages for it into events, and can pop up a window's
// system menu at the mouse.
#include <string>

#include "platform/forms/Controls.h"
#include "platform/forms/Types.h"
#include "platform/forms/UserControl.h"
#include "platform/win32/Records.h"

class ShellIcon : public forms::UserControl {
public:
    // Events, by the numbers they are raised with. All but MouseMove carry the
    // button (1 left, 2 right).
    static constexpr int MouseMoveEvent = 1;
    static constexpr int MouseDownEvent = 2;
    static constexpr int MouseUpEvent = 3;
    static constexpr int DblClickEvent = 4;
    static constexpr int ClickEvent = 5;
    static constexpr int SingleClickEvent = 6;

    // userMode False: the instance lives in a designer and never shows its icon.
    ShellIcon(forms::Container& parent, std::string name, bool userMode = true);
    ~ShellIcon() override;

    // The whole 64-character tip field (text, NUL, spaces), as the shell last
    // gave it back, in UTF-8.
    static constexpr const char* ToolTipTextDescription =
        "Gibt den Text zurück, der angezeigt wird, wenn die Maus über dem Steuerelement verweilt, oder legt "
        "den Text fest.";
    std::string ToolTipText() const;
    void setToolTipText(std::string New_ToolTipText);

    forms::Picture Icon() const;
    // No picture fails with errNoObject, after the control's picture was cleared.
    void setIcon(const forms::Picture& New_Icon);

    forms::Boolean Visible() const;
    void setVisible(forms::Boolean New_Visible);

    forms::Boolean SysMenu() const;
    void setSysMenu(forms::Boolean New_SysMenu);

    // 0 means the form that holds the control.
    void ShowSysMenu(forms::Long hWnd);

    // Read-only view of the record handed to the shell, for tests.
    const win32::NOTIFYICONDATA& NotifyData() const { return m_NotifyData; }

private:
    void ShowInTray(forms::Boolean show);

    void UserControl_Initialize() override;
    void UserControl_ReadProperties(forms::PropertyBag& PropBag) override;
    void UserControl_WriteProperties(forms::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_MouseMove(forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y) override;
    void tmrMenu_Timer();
    void UserControl_Terminate() override;

    win32::NOTIFYICONDATA m_NotifyData;
    std::string m_ToolTipText;
    forms::Boolean m_Visible = forms::False;
    forms::Boolean m_InTray = forms::False;
    forms::Boolean m_SysMenu = forms::False;

    forms::Timer tmrMenu{*this, "tmrMenu"};
};
