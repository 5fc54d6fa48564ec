#include "app/Form1.h"

#include "note/Form2.h"
#include "platform/forms/Application.h"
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
      cd1(*this, "cd1") {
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

    Label1.setTabIndex(0);
    Picture1.setTabIndex(1);
    Picture2.setTabIndex(2);
    Check1.setTabIndex(3);
    Command1.setTabIndex(4);
    Label2.setTabIndex(5);
    Text1.setTabIndex(6);
}

void Form1::Wire() {
    Picture1.OnClick = [this] { Picture1_Click(); };
    Picture2.OnClick = [this] { Picture2_Click(); };
    Command1.OnClick = [this] { Command1_Click(); };
}

void Form1::Form_Load() {
    PerfectBottomRight::PlaceBottomRight(*this);
}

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
