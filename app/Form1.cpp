#include "app/Form1.h"

#include "note/Form2.h"
#include "platform/forms/Application.h"
#include "platform/forms/BuiltInPictures.h"
#include "platform/forms/Errors.h"
#include "winsvc/PerfectBottomRight.h"

using namespace forms;

namespace {

constexpr OLE_COLOR kLightBlue = 0x00F0BA77;
constexpr OLE_COLOR kNavy = 0x00800000;

void DesignArialLabel(Label& label, Single left, Single top, Single width, Single height, const char* caption) {
    label.Move(left, top, width, height);
    label.Font().Design("Arial", 8.25f);
    label.setCaption(caption);
    label.setForeColor(kNavy);
    label.setBackStyle(0);
}

}  // namespace

Form1::Form1()
    : Form("Form1"),
      Label1(*this, "Label1"),
      Check1(*this, "Check1"),
      Picture1(*this, "Picture1"),
      Picture2(*this, "Picture2"),
      Label2(*this, "Label2"),
      Command1(*this, "Command1"),
      Text1(*this, "Text1", false),
      cd1(*this, "cd1"),
      ShellIcon1(*this, "ShellIcon1"),
      main(*this, "main", "main"),
      backcol(*this, "backcol", "Back Colour"),
      txtcol(*this, "txtcol", "Text Colour"),
      line1(*this, "line1", "-"),
      loadvis(*this, "loadvis", "Load"),
      line2(*this, "line2", "-"),
      restoring(*this, "restoring", "Restore"),
      line3(*this, "line3", "-"),
      exit(*this, "exit", "Exit") {
    Design();
    Wire();
}

void Form1::Design() {
    setCaption("Drovak Nimbet 07");
    setBorderStyle(0);
    setShowInTaskbar(False);
    setStartUpPosition(2);
    setClientSize(3855, 1650);
    setBackColor(kLightBlue);
    setIcon(1);

    DesignArialLabel(Label1, 105, 135, 1575, 210, "Nimbet Note Colour");

    Check1.Move(1605, 150, 1950, 240);
    Check1.Font().Design("Arial", 8.25f);
    Check1.setCaption("Set Nimbet Note On Top");
    Check1.setBackColor(kLightBlue);
    Check1.setForeColor(kNavy);
    Check1.setValue(0);

    Picture1.Move(225, 390, 390, 390);
    Picture1.setBackColor(0x00C0FFFF);
    Picture1.setToolTipText("Back Colour");
    Picture2.Move(765, 390, 390, 390);
    Picture2.setBackColor(0x00000000);
    Picture2.setToolTipText("Text Colour");

    DesignArialLabel(Label2, 1320, 480, 2415, 1095,
                     "Welcome to Nimbet, to create your Nimbet notes, change the properties and click create.  "
                     "From there you can set timers etc.");

    Command1.Move(150, 1200, 1095, 270);
    Command1.setCaption("Create");

    Text1.Move(2400, 1320, 615, 285);
    Text1.setText("150");
    Text1.setVisible(False);

    // From the keyboard and assistive technology the swatches are buttons,
    // named by their tooltips.
    Picture1.setPressable(true);
    Picture2.setPressable(true);

    Label1.setTabIndex(0);
    Picture1.setTabIndex(1);
    Picture2.setTabIndex(2);
    Check1.setTabIndex(3);
    Command1.setTabIndex(4);
    Label2.setTabIndex(5);
    Text1.setTabIndex(6);

    main.setVisible(False);
    for (MenuItem* item : {&backcol, &txtcol, &line1, &loadvis, &line2, &restoring, &line3, &exit}) main.Add(*item);

    // The icon's saved settings: it is in the tray before the Load event runs.
    PropertyBag stored;
    stored.WriteProperty("Icon", LauncherTrayIconPicture(), Picture{});
    stored.WriteProperty("Visible", True, False);
    stored.WriteProperty("SysMenu", False, True);
    ShellIcon1.Site(stored);
}

void Form1::Wire() {
    Picture1.OnClick = [this] { Picture1_Click(); };
    Picture2.OnClick = [this] { Picture2_Click(); };
    Command1.OnClick = [this] { Command1_Click(); };
    ShellIcon1.Handle(ShellIcon::MouseUpEvent, [this](Integer& Button) { ShellIcon1_MouseUp(Button); });
    backcol.OnClick = [this] { backcol_Click(); };
    txtcol.OnClick = [this] { txtcol_Click(); };
    loadvis.OnClick = [this] { loadvis_Click(); };
    restoring.OnClick = [this] { restoring_Click(); };
    exit.OnClick = [this] { exit_Click(); };
}

void Form1::Form_Load() {
    PerfectBottomRight::PlaceBottomRight(*this);
    ShellIcon1.setToolTipText("Nimbet Note ++");
    ShellIcon1.setVisible(True);
}

// The corner moved with the screens or the panel: the launcher goes where
// its Load would have put it on the desktop as it is now.
void Form1::Form_DisplayChange() { PerfectBottomRight::PlaceBottomRight(*this); }

// Minimized, the launcher hides: the tray menu is then its only way back.
void Form1::Form_Resize() {
    if (WindowState() == 1) Hide();
    else Show();
}

// The icon goes first: the end of the program runs no clean-up of the control.
void Form1::Form_Unload(Integer&) {
    ShellIcon1.setVisible(False);
    End();
}

void Form1::ShellIcon1_MouseUp(Integer& Button) {
    if (Button == vbRightButton) PopupMenu(main);
}

void Form1::backcol_Click() { Picture1_Click(); }
void Form1::txtcol_Click() { Picture2_Click(); }
void Form1::loadvis_Click() { Command1_Click(); }

void Form1::restoring_Click() {
    setWindowState(0);
    Show();
}

void Form1::exit_Click() { Unload(*this); }

// Both swatches share the one dialog: a cancel writes back what it holds.
void Form1::PickColour(CommonDialog& dialog, PictureBox& swatch) {
    SkipOnError onError;
    onError([&] { dialog.ShowColor(); });
    onError([&] { swatch.setBackColor(static_cast<OLE_COLOR>(dialog.Color())); });
}

void Form1::Picture1_Click() { PickColour(cd1, Picture1); }
void Form1::Picture2_Click() { PickColour(cd1, Picture2); }

void Form1::Command1_Click() {
    Form2& note = New<Form2>();
    Load(note);
    note.setVisible(True);
}
