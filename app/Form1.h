#pragma once
// The launcher: the start-up window in the bottom-right corner beside the
// panel. It holds the settings that new notes take and creates them.
#include "note/LauncherSettings.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "tray/ShellIcon.h"

class Form1 : public forms::Form, public NoteSettingsSource {
public:
    Form1();

    forms::Label Label1;
    forms::CheckBox Check1;        // new notes on top
    forms::PictureBox Picture1;    // back-colour swatch
    forms::PictureBox Picture2;    // text-colour swatch
    forms::Label Label2;
    forms::CommandButton Command1;
    forms::TextBox Text1;          // opacity of new notes, never shown
    forms::CommonDialog cd1;
    ShellIcon ShellIcon1;
    // The tray menu: hidden, popped up by the right button on the icon.
    forms::Menu main;
    forms::MenuItem backcol, txtcol, line1, loadvis, line2, restoring, line3, exit;

    // What a new note takes from the launcher at its Load.
    LauncherSettings NoteSettings() const override { return {Text1, Picture1, Picture2, Check1}; }

    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(forms::Integer& Cancel) override;
    void Form_DisplayChange() override;
    void Picture1_Click();
    void Picture2_Click();
    void Command1_Click();
    void ShellIcon1_MouseUp(forms::Integer& Button);
    void backcol_Click();
    void txtcol_Click();
    void loadvis_Click();
    void restoring_Click();
    void exit_Click();

private:
    void Design();
    void Wire();
    static void PickColour(forms::CommonDialog& dialog, forms::PictureBox& swatch);
};
