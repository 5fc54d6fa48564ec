/*
 * A sticky note window with a title strip of glyph buttons, a resize grip and a hidden reminder
 * panel. The constructor builds the controls, Design lays them out and Wire routes each control
 * event to its handler, in that order. Form_Load then applies the launcher's settings:
 * translucency, colours and staying on top. The strip buttons close the note, roll it up, pin it
 * above other windows, hide it, or open the panel in Picture1. The panel's options drive Timer1,
 * which either counts down the minutes in Text2 or compares the clock with Text3, and Remind shows
 * the note again.
 */
#include "note/Form2.h"

#include "note/LauncherSettings.h"
#include "platform/forms/Application.h"
#include "platform/forms/Clock.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Conversions.h"
#include "platform/forms/Errors.h"
#include "platform/win32/Calls.h"
#include "winsvc/Trans.h"

using namespace errors;
using namespace forms;
using namespace win32;

namespace {

// Asks the default NoteSettingsSource for fresh settings on each call, so each guarded step in
// Form_Load reads them on its own.
LauncherSettings Launcher() { return DefaultInstance<NoteSettingsSource>().NoteSettings(); }

// Only the z-order changes: with NOSIZE and NOMOVE the zero position and size arguments are
// ignored, and NOACTIVATE leaves the focus where it is.
constexpr Long kZOrderOnly = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW;   // 0x53

// Makes a 165 by 165 Marlett label with a transparent back that sizes itself to its glyph. An
// empty tip leaves the tooltip unset, which is why Label1 and Label4 pass "".
void DesignGlyph(Label& label, Single left, Single top, const char* glyph, const char* tip) {
    label.Move(left, top, 165, 165);
    label.Font().Design("Marlett", 8.25f, 500, 2);
    label.setCaption(glyph);
    label.setBackStyle(0);
    label.setAutoSize(True);
    if (*tip) label.setToolTipText(tip);
}

// Cuts at the first CR or LF. With neither present, find_first_of returns npos and substr keeps
// the whole text, so "Set Note Here\r\n" gives "Set Note Here".
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

// Label2 is a group of five strip buttons. The controls from Option1 to Timer1 are parented on
// Picture1, so they appear and disappear with the panel.
Form2::Form2()
    : Form("Form2"),
      Text1(*this, "Text1", true),
      Label2(*this, "Label2", 5),
      Label1(*this, "Label1"),
      Picture1(*this, "Picture1"),
      Option1(Picture1, "Option1"),
      Text2(Picture1, "Text2", false),
      Label3(Picture1, "Label3"),
      Option2(Picture1, "Option2"),
      Text3(Picture1, "Text3", false),
      Option3(Picture1, "Option3"),
      Label4(Picture1, "Label4"),
      Timer1(Picture1, "Timer1") {
    Design();
    Wire();
}

void Form2::Design() {
    setBorderStyle(1);
    setCaption("");
    setShowInTaskbar(False);
    setStartUpPosition(3);
    setClientSize(2205, 1995);
    setBackColor(0x000000FF);

    Text1.Move(195, 345, 1845, 1410);
    Text1.setText("Set Note Here\r\n");
    Text1.setBorderStyle(0);

    DesignGlyph(Label2[0], 1920, 75, "r", "Close");
    DesignGlyph(Label2[1], 1695, 75, "v", "Resize");
    DesignGlyph(Label2[2], 1515, 75, "1", "Set Window Position");
    DesignGlyph(Label2[3], 1260, 60, "0", "Hide Till Reminder");
    DesignGlyph(Label2[4], 930, 75, "8", "Set Reminders");
    // From the keyboard and assistive technology the title strip is a row of
    // buttons named by their tooltips.
    for (int i = 0; i < Label2.Count(); ++i) Label2[i].setPressable(true);
    // Heard beside the tooltips: what each does, and the state of the two
    // that switch something on and off.
    Label2[0].setAccessibleDescription("Closes the note");
    Label2[1].setAccessibleName("Roll Up");
    Label2[1].setAccessibleDescription("Resize: rolls the note up to its title strip, or down again");
    // The rolled state is read from the height: 360 is the height RollUpOrDown sets when it rolls
    // the note up.
    Label2[1].AccessiblePressed = [this] { return Height() == 360.0f; };
    Label2[2].setAccessibleDescription("Keeps the note above other windows");
    // The pinned state is read from the caption: "2" is what ToggleOnTop and Form_Load show while
    // the note stays on top.
    Label2[2].AccessiblePressed = [this] { return Label2[2].Caption() == "2"; };
    Label2[3].setAccessibleDescription("Hides the note until its reminder brings it back");
    Label2[4].setAccessibleDescription("Opens the reminder panel");
    DesignGlyph(Label1, 1965, 1770, "o", "");

    Picture1.Move(30, 30, 2145, 1935);
    Picture1.setBackColor(vbWindowBackground);
    Picture1.setForeColor(vbWindowText);
    Picture1.setVisible(False);
    // Opened from the keyboard, the panel takes the focus to its selected option.
    Picture1.setAccessibleName("Reminders");
    Picture1.setFocusInsideOnShow(true);

    // Gives the panel's options and labels the system window colours. Text2 and Text3 are not
    // passed through it.
    auto panelColours = [](VisualControl& c) {
        c.setBackColor(vbWindowBackground);
        c.setForeColor(vbWindowText);
    };
    Option1.Move(135, 255, 1875, 210);
    Option1.setCaption("Remind In");
    panelColours(Option1);
    Text2.Move(165, 480, 975, 285);
    Text2.setText("10");
    Label3.Move(1185, 555, 555, 195);
    Label3.setCaption("Minutes");
    Label3.setAutoSize(True);
    panelColours(Label3);
    Option2.Move(105, 855, 1785, 225);
    Option2.setCaption("Remind At");
    panelColours(Option2);
    Text3.Move(120, 1095, 1770, 285);
    Text3.setText("13:15:00");
    Option3.Move(120, 1545, 1785, 225);
    Option3.setCaption("No Reminder");
    panelColours(Option3);
    // No Reminder starts selected, matching the disabled timer below.
    Option3.setValue(True);
    DesignGlyph(Label4, -15, 15, "w", "");
    Label4.setBackStyle(1);
    panelColours(Label4);
    // Escape closes the panel, as its "w" does.
    Label4.setPressable(true);
    Label4.setAccessibleName("Close Reminders");
    Label4.setCancel(true);
    Text1.setAccessibleName("Note");
    Text2.setAccessibleName("Remind In minutes");
    Text3.setAccessibleName("Remind At time");
    // A listener tells notes apart by their first line.
    AccessibleName = [this] { return "Note: " + FirstLine(Text1.Text()); };
    // The timer stays off, with no interval, until an option click sets both.
    Timer1.setEnabled(False);
    Timer1.setInterval(0);

    // Tabbing reaches the grip first, then the note text, then the strip with Resize before Close,
    // then the panel.
    Label1.setTabIndex(0);
    Text1.setTabIndex(1);
    Label2[1].setTabIndex(2);
    Label2[0].setTabIndex(3);
    Label2[2].setTabIndex(4);
    Label2[3].setTabIndex(5);
    Label2[4].setTabIndex(6);
    Picture1.setTabIndex(7);
    Option1.setTabIndex(8);
    Text2.setTabIndex(9);
    Label3.setTabIndex(10);
    Option2.setTabIndex(11);
    Text3.setTabIndex(12);
    Label4.setTabIndex(13);
    Option3.setTabIndex(14);
}

void Form2::Wire() {
    for (int i = 0; i < Label2.Count(); ++i) {
        Label2[i].OnMouseDown = [this, i](Integer b, Integer s, Single x, Single y) {
            Label2_MouseDown(i, b, s, x, y);
        };
        Label2[i].OnMouseUp = [this, i](Integer b, Integer s, Single x, Single y) { Label2_MouseUp(i, b, s, x, y); };
    }
    Text1.OnMouseMove = [this](Integer b, Integer s, Single x, Single y) { Text1_MouseMove(b, s, x, y); };
    Label1.OnMouseDown = [this](Integer b, Integer s, Single x, Single y) { Label1_MouseDown(b, s, x, y); };
    Label1.OnMouseMove = [this](Integer b, Integer s, Single x, Single y) { Label1_MouseMove(b, s, x, y); };
    Label4.OnMouseDown = [this](Integer b, Integer s, Single x, Single y) { Label4_MouseDown(b, s, x, y); };
    Label4.OnMouseUp = [this](Integer b, Integer s, Single x, Single y) { Label4_MouseUp(b, s, x, y); };
    Option1.OnClick = [this] { Option1_Click(); };
    Option2.OnClick = [this] { Option2_Click(); };
    Option3.OnClick = [this] { Option3_Click(); };
    Timer1.OnTimer = [this] { Timer1_Timer(); };
}

// Creation ---------------------------------------------------------------------

void Form2::Form_Load() {
    // Each step is wrapped on its own, so one failing step under onError does not stop the steps
    // after it.
    SkipOnError onError;

    onError([&] {
        // The alpha value comes from the text of the launcher's Text1. A non-number fails in CInt,
        // and only translucency is skipped.
        const Integer alpha = CInt(Launcher().Text1.Text());
        Trans::SetTranslucency(hWnd(), alpha);
    });

    // Each control takes Picture1's colour as its back colour and Picture2's colour as its fore
    // colour. These are two separate steps, so if one property fails the other is still tried.
    for (Control* control : Controls()) {
        onError([&] { control->SetProperty("BackColor", Launcher().Picture1.BackColor()); });
        onError([&] { control->SetProperty("ForeColor", Launcher().Picture2.BackColor()); });
    }

    onError([&] { setBackColor(Launcher().Picture1.BackColor()); });
    onError([&] { setForeColor(Launcher().Picture2.BackColor()); });

    // If reading Check1 fails, onTop stays false and the note is not pinned.
    bool onTop = false;
    onError([&] { onTop = Launcher().Check1.Value() == 1; });
    if (onTop) {
        // Showing "2" puts the caption in the pinned state that ToggleOnTop reads on the next
        // click.
        onError([&] { Label2[2].setCaption(CStr(2)); });
        onError([&] { SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, kZOrderOnly); });
    }

    onError([&] { Label1.setForeColor(vb3DDKShadow); });
    onError([&] { Label1.setBackStyle(0); });
    onError([&] { Label1.setAutoSize(True); });
    onError([&] { Label1.Font().setSize(12); });
    onError([&] { Label1.Font().setName("Marlett"); });
    onError([&] { Label1.setCaption("o"); });
    onError([&] { Label1.setFontBold(false); });

    // Lays the controls out once after the grip has taken its final font, so its autosized size is
    // used.
    onError([&] { Form_Resize(); });
}

// Layout: the grip keeps to the bottom-right corner, the strip to the right edge.
void Form2::Form_Resize() {
    SkipOnError onError;
    onError([&] {
        // Keeps the grip 40 twips in from the bottom-right corner. For example, with ScaleLeft 0,
        // ScaleWidth 2205 and a grip 165 wide, Left = 2205 - 205 = 2000.
        Label1.Move((ScaleLeft() + ScaleWidth()) - (Label1.Width() + 40),
                    (ScaleTop() + ScaleHeight()) - (Label1.Height() + 40));
    });
    // The text area leaves 500 twips of the width free. Its height leaves room for the grip and
    // 380 twips for the strip.
    onError([&] { Text1.setWidth(CSng(Width() - 500.0f)); });
    onError([&] { Text1.setHeight(CSng(Height() - Label1.Height() - 380.0f)); });
    // Close sits 500 twips in from the right edge and each button is 200 to the left of the one
    // before. With a Width of 2300, the Lefts are 1800, 1600, 1400, 1200 and 1000.
    onError([&] { Label2[0].setLeft(CSng(Width() - 500.0f)); });
    onError([&] { Label2[1].setLeft(CSng(Label2[0].Left() - 200.0f)); });
    onError([&] { Label2[2].setLeft(CSng(Label2[1].Left() - 200.0f)); });
    onError([&] { Label2[3].setLeft(CSng(Label2[2].Left() - 200.0f)); });
    onError([&] { Label2[4].setLeft(CSng(Label2[3].Left() - 200.0f)); });
}

// Title strip ------------------------------------------------------------------

void Form2::Label2_MouseDown(int Index, Integer, Integer, Single, Single) { Label2[Index].setFontBold(true); }

void Form2::Label2_MouseUp(int Index, Integer, Integer, Single, Single) {
    Label2[Index].setFontBold(false);
    switch (Index) {
        case 0: Unload(*this); break;
        case 1: RollUpOrDown(); break;
        case 2: ToggleOnTop(); break;
        // The note stays hidden until Remind makes it visible again.
        case 3: setVisible(False); break;
        case 4: Picture1.setVisible(True); break;
        default: break;
    }
}

// At 360 the note is rolled up and is restored to the height saved when it was rolled.
void Form2::RollUpOrDown() {
    if (Height() == 360.0f) {
        setHeight(static_cast<Single>(m_RestoreHeight));
    } else {
        m_RestoreHeight = CLng(Height());
        setHeight(360);
    }
}

void Form2::ToggleOnTop() {
    // Caption "1" means the note is not pinned, so this pins it and shows "2". Any other caption
    // unpins it. Design starts the caption at "1".
    if (CDbl(Label2[2].Caption()) == 1) {
        SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, kZOrderOnly);
        Label2[2].setCaption("2");
    } else {
        SetWindowPos(hWnd(), HWND_NOTOPMOST, 0, 0, 0, 0, kZOrderOnly);
        Label2[2].setCaption("1");
    }
}

// Moving and sizing ---------------------------------------------------------------

void Form2::StartSystemMove() {
    // Releasing the capture and then sending a non-client left press on the caption makes the
    // system run its own window move, as if the title bar had been dragged.
    ReleaseCapture();
    Long noPosition = 0;
    SendMessageA(hWnd(), WM_NCLBUTTONDOWN, HTCAPTION, noPosition);
}

// Dragging with the left button anywhere on the form moves the window.
void Form2::Form_MouseMove(Integer Button, Integer, Single, Single) {
    if (Button == vbLeftButton) StartSystemMove();
}

void Form2::Text1_MouseMove(Integer Button, Integer, Single, Single) {
    if (Button == vbLeftButton) StartSystemMove();
}

void Form2::Label1_MouseDown(Integer Button, Integer, Single, Single) {
    if (Button != vbLeftButton) return;
    ReleaseCapture();
    Long noPosition = 0;
    // HTBOTTOMRIGHT starts the system's own sizing from the bottom-right corner instead of a move.
    SendMessageA(hWnd(), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, noPosition);
}

void Form2::Label1_MouseMove(Integer, Integer, Single, Single) { Label1.setMousePointer(8); }

// Reminders ----------------------------------------------------------------------

void Form2::Option1_Click() {
    // Remind In ticks once a minute, and each tick takes one from Text2.
    Timer1.setInterval(60000);
    Timer1.setEnabled(True);
}

void Form2::Option2_Click() {
    // Remind At ticks every second so that no second of the clock is missed.
    Timer1.setInterval(1000);
    Timer1.setEnabled(True);
}

void Form2::Option3_Click() { Timer1.setEnabled(False); }

void Form2::Label4_MouseDown(Integer, Integer, Single, Single) { Label4.setFontBold(true); }

void Form2::Label4_MouseUp(Integer, Integer, Single, Single) {
    Label4.setFontBold(false);
    Picture1.setVisible(False);
}

void Form2::Timer1_Timer() {
    if (Option2.Value()) {
        // The field must equal the text of TimeText(Now()) exactly, so a time typed in another
        // form never matches.
        if (TimeText(Now()) == Text3.Text()) Remind();
    }
    if (Option1.Value()) {
        // Minutes that are no number leave the field as typed and the reminder
        // waiting: the next tick counts on once the field holds a number.
        double minutes = 0;
        try {
            minutes = CDbl(Text2.Text());
        } catch (const ToolkitError&) {
            return;
        }
        // Starting from "10", the first tick writes 9, and the tenth tick writes 0, which triggers
        // Remind. The field is read again after writing to make that check.
        Text2.setText(CStr(minutes - 1));
        if (CDbl(Text2.Text()) == 0) Remind();
    }
}

// Shows the note, closes the panel, stops the timer and selects No Reminder, so the next reminder
// has to be set again.
void Form2::Remind() {
    setVisible(True);
    Picture1.setVisible(False);
    Timer1.setEnabled(False);
    Option3.setValue(True);
}
