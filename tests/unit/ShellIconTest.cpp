/*
 * Tests for the tray control ShellIcon, run against a fake desktop that records tray calls, shown
 * menus and window moves, and that runs a virtual clock. Each test gets a runtime over the fake
 * and a loaded HostForm from SetUp. Make then sites a ShellIcon from a property bag and records
 * its events. The tests drive mouse messages, property writes and saves, and check the events, the
 * fake's tray state and the encoded notify record. TearDown drops the icon before the runtime, so
 * the control is destroyed while its runtime still exists.
 */
#include "tray/ShellIcon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/fake/FakeDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/BuiltInPictures.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Form.h"
#include "platform/forms/Runtime.h"
#include "platform/forms/native/PictureImages.h"
#include "platform/win32/Calls.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Records.h"
#include "platform/win32/WindowMessages.h"

using forms::False;
using forms::True;

namespace {

// Stands where a designer would: hears which saved properties its control changed.
class HostForm : public forms::Form {
public:
    HostForm() : Form("Host") {}
    // Keeps every reported name in order, repeats included, because tests compare the whole list,
    // for example one "Visible" per write even when the value did not change.
    void PropertyChanged(forms::Control&, const std::string& name) override { changed.push_back(name); }
    std::vector<std::string> changed;
};

// A tip field of up to 63 characters in UTF-8: the text, its NUL, spaces to 64
// characters.
std::string Field(const std::string& text) {
    // Pads by UTF-16 units, not UTF-8 bytes, so "abc" gives 3 units, then a NUL and 60 spaces, 64
    // bytes in all. Text with multibyte characters gives a string longer than 64 bytes. Callers
    // pass at most 63 units.
    const std::size_t characters = win32::Utf16(text).size();
    return text + '\0' + std::string(63 - characters, ' ');
}

class ShellIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime is built before the host form is made and loaded, the same order the
        // destruction test repeats when it rebuilds both.
        runtime.emplace(fake);
        // A fixed pointer position, so every system menu can be checked to pop up at {1003, 741}.
        fake.pointerPos = {1003, 741};
        host = &forms::New<HostForm>();
        forms::Load(*host);
    }

    void TearDown() override {
        // The icon goes first so its destructor, which may delete its tray entry, runs while the
        // runtime still exists.
        icon.reset();
        runtime.reset();
    }

    // A control sited from a saved bag, its events recorded.
    ShellIcon& Make(const forms::PropertyBag& saved = {}, bool userMode = true) {
        // Drops changes reported for earlier controls; siting itself is expected to report none
        // (see the defaults test).
        host->changed.clear();
        icon = std::make_unique<ShellIcon>(*host, "ShellIcon1", userMode);
        // Copied so the caller's bag, which may be a const default, is not handed to Site
        // directly.
        forms::PropertyBag bag = saved;
        icon->Site(bag);
        // Handlers are attached only after Site, so anything raised while siting is not logged.
        Record(*icon);
        return *icon;
    }

    static forms::PropertyBag Saved(forms::Boolean visible, forms::Boolean sysMenu = True,
                                    const std::string& tip = "") {
        // Each write gives the control's default as its last argument, so these bags look like
        // bags the control would save itself.
        forms::PropertyBag bag;
        bag.WriteProperty("ToolTipText", tip, std::string());
        bag.WriteProperty("Visible", visible, False);
        bag.WriteProperty("SysMenu", sysMenu, True);
        return bag;
    }

    void Record(ShellIcon& c) {
        const std::pair<int, const char*> names[] = {
            {ShellIcon::MouseDownEvent, "MouseDown"},     {ShellIcon::MouseUpEvent, "MouseUp"},
            {ShellIcon::DblClickEvent, "DblClick"},       {ShellIcon::ClickEvent, "Click"},
            {ShellIcon::SingleClickEvent, "SingleClick"},
        };
        for (auto [number, name] : names) {
            c.Handle(number, [this, name = std::string(name)](forms::Integer& Button) {
                events.push_back(name + "(" + std::to_string(Button) + ")");
                // Overwrites the by-reference button so a test sees whether each raise gets its
                // own value, e.g. "MouseUp(1)" followed by "Click(1)" rather than "Click(99)".
                Button = 99;   // must not reach the next raise
            });
        }
        c.Handle(ShellIcon::MouseMoveEvent, [this](forms::Integer&) { events.push_back("MouseMove"); });
    }

    // A mouse message for the icon: through the desktop when one of its tray
    // actions stands for it, else sent to the control's window as the shell would.
    void Deliver(int mouseMessage) {
        using desktop::TrayAction;
        for (TrayAction a : {TrayAction::PointerMove, TrayAction::LeftDown, TrayAction::LeftUp,
                             TrayAction::LeftDoubleClick, TrayAction::RightDown, TrayAction::RightUp,
                             TrayAction::RightDoubleClick, TrayAction::MiddleDown, TrayAction::MiddleUp}) {
            // A message with no tray action mapping to it falls through to the direct send below.
            if (win32::MouseMessageOf(a) != mouseMessage) continue;
            fake.deliverTray({icon->hWnd(), 1}, a);
            return;
        }
        forms::Long lParam = mouseMessage;
        // The shell's callback form: the control's callback message with wParam the icon id 1 and
        // lParam the mouse message, matching the id and message in the notify record.
        win32::SendMessageA(icon->hWnd(), win32::WM_MOUSEMOVE, 1, lParam);
    }

    // Only the kinds of call ("add", "modify", "delete") in order; keys and tips are checked from
    // trayCalls directly.
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& c : fake.trayCalls) out.push_back(c.what);
        return out;
    }

    // Declared first so it is destroyed last, after the runtime, icon and host that use it.
    desktop::fake::FakeDesktop fake;
    std::optional<forms::Runtime> runtime;
    HostForm* host = nullptr;
    std::unique_ptr<ShellIcon> icon;
    std::vector<std::string> events;
};

// Steps of a message table: a mouse message, a wait on the virtual clock, or a
// mark written into the event log.
constexpr int kMark = 0;
// Steps are told apart by sign: positive is a mouse message, 0 a mark, negative a wait, so
// Wait(499) is -499 and advances the clock 499 ms.
constexpr int Wait(int ms) { return -ms; }

struct MessageCase {
    const char* name;
    forms::Boolean sysMenu;
    std::vector<int> steps;
    std::vector<std::string> expected;
    // The number of system menus the case must pop up.
    std::size_t menus;
};

TEST_F(ShellIconTest, DecodesTheShellsMouseMessages) {
    // In the second case the release comes at time 0, the first mark at 499 ms and the second at
    // 500 ms. SingleClick therefore falls between the marks, and the last 2000 ms add nothing.
    // Every case has Visible True and differs only in SysMenu.
    const MessageCase cases[] = {
        {"left double click, second release within the interval",
         False,
         {513, 514, Wait(499), 515, 514, Wait(2000)},
         {"MouseDown(1)", "MouseUp(1)", "Click(1)", "DblClick(1)", "MouseUp(1)", "Click(1)"},
         0},
        {"single click comes 500 ms after the release, once",
         False,
         {513, 514, Wait(499), kMark, Wait(1), kMark, Wait(2000)},
         {"MouseDown(1)", "MouseUp(1)", "Click(1)", "|", "SingleClick(1)", "|"},
         0},
        {"a later release starts the timer again",
         False,
         {513, 514, Wait(600), 514, Wait(499), kMark, Wait(1)},
         {"MouseDown(1)", "MouseUp(1)", "Click(1)", "SingleClick(1)", "MouseUp(1)", "Click(1)", "|", "SingleClick(1)"},
         0},
        {"right click without the system menu",
         False,
         {516, 517, Wait(2000)},
         {"MouseDown(2)", "MouseUp(2)", "Click(2)"},
         0},
        {"right click leaves a running single-click timer alone",
         False,
         {513, 514, Wait(100), 516, 517, Wait(399), kMark, Wait(1)},
         {"MouseDown(1)", "MouseUp(1)", "Click(1)", "MouseDown(2)", "MouseUp(2)", "Click(2)", "|", "SingleClick(1)"},
         0},
        {"right click with the system menu", True, {516, 517, Wait(2000)}, {"MouseDown(2)"}, 1},
        {"right double click",
         False,
         {516, 517, 518, 517},
         {"MouseDown(2)", "MouseUp(2)", "Click(2)", "DblClick(2)", "MouseUp(2)", "Click(2)"},
         0},
        {"mouse move", False, {512}, {"MouseMove"}, 0},
        {"middle button and values outside 512 to 518",
         False,
         {519, 520, 521, 511, 522, 1, 1000, 65535, Wait(2000)},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.menusShown.clear();
        events.clear();
        // A fresh control each case replaces the last one, so no timer or button state carries
        // over.
        Make(Saved(True, c.sysMenu));
        for (int step : c.steps) {
            if (step > 0) Deliver(step);
            else if (step == kMark) events.push_back("|");
            else fake.advance(-step);
        }
        EXPECT_EQ(events, c.expected);
        ASSERT_EQ(fake.menusShown.size(), c.menus);
        // Each menu shown must sit at the fixed pointer position.
        for (const auto& m : fake.menusShown) EXPECT_EQ(m.at, fake.pointerPos);
        icon.reset();
    }
}

// The system menu pops up at the pointer and its command reaches the window it
// was shown for: the holding form for 0, else the window given.
TEST_F(ShellIconTest, SystemMenuCommandGoesToTheWindowAskedFor) {
    auto& other = forms::New<HostForm>();
    forms::Load(other);
    ShellIcon& c = Make(Saved(True, True));

    // The fake picks "Move" from the menu it shows, which moves the window the command is sent to.
    fake.menuAnswers = {"Move"};
    Deliver(516);
    // With SysMenu True the right release shows the menu and raises neither MouseUp nor Click (see
    // the events checked below).
    Deliver(517);
    EXPECT_EQ(fake.window(host->hWnd()).systemMoves, 1);
    EXPECT_EQ(fake.window(other.hWnd()).systemMoves, 0);

    fake.menuAnswers = {"Move"};
    // Shown directly for another window: the same command now lands on that form, not the host.
    c.ShowSysMenu(other.hWnd());
    EXPECT_EQ(fake.window(host->hWnd()).systemMoves, 1);
    EXPECT_EQ(fake.window(other.hWnd()).systemMoves, 1);

    ASSERT_EQ(fake.menusShown.size(), 2u);
    EXPECT_EQ(fake.menusShown[1].at, (desktop::Point{1003, 741}));
    // ShowSysMenu raises no event of its own; the only event is the right press.
    EXPECT_EQ(events, std::vector<std::string>{"MouseDown(2)"});
}

struct VisibleCase {
    const char* name;
    bool userMode;
    forms::Boolean saved;
    // Values passed to setVisible one after another once the control is sited.
    std::vector<forms::Boolean> writes;
    std::vector<std::string> calls;
};

TEST_F(ShellIconTest, VisibleAddsAndDeletesTheIconOnlyOnChange) {
    // A designer control (userMode false) reports each write but never touches the tray, even with
    // a saved True.
    const VisibleCase cases[] = {
        {"True twice adds once", true, False, {True, True}, {"add"}},
        {"False while not in the tray sends nothing", true, False, {False}, {}},
        {"in, out, out", true, False, {True, False, False}, {"add", "delete"}},
        {"a saved True adds at once", true, True, {True}, {"add"}},
        {"designer never adds", false, True, {True, False, True}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.trayCalls.clear();
        ShellIcon& s = Make(Saved(c.saved), c.userMode);
        for (forms::Boolean v : c.writes) s.setVisible(v);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(s.Visible(), c.writes.back());
        EXPECT_EQ(host->changed, std::vector<std::string>(c.writes.size(), "Visible"));
        icon.reset();
        // Clears entries the fake still holds, so a later case starts with an empty tray.
        fake.tray.clear();
    }
}

TEST_F(ShellIconTest, TipFieldIsTextNulAndSpacesCutAt64) {
    // Edge lengths: 63 leaves room for exactly one NUL, 64 leaves none, and 70 is cut to its first
    // 64 characters.
    const std::string s63(63, 'x'), s64(64, 'y'), s70 = std::string(64, 'z') + "tail..";
    struct {
        std::string text, field, shown;
    } const cases[] = {
        {"abc", Field("abc"), "abc"},
        {"", Field(""), ""},
        {s63, s63 + '\0', s63},
        {s64, s64, s64},
        {s70, s70.substr(0, 64), s70.substr(0, 64)},
    };
    ShellIcon& c = Make(Saved(True));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        c.setToolTipText(k.text);
        EXPECT_EQ(c.ToolTipText(), k.field);
        ASSERT_FALSE(fake.trayCalls.empty());
        EXPECT_EQ(fake.trayCalls.back().what, "modify");
        EXPECT_EQ(fake.trayCalls.back().tip, k.shown);
        const auto bytes = win32::Encode(c.NotifyData());
        // The tip starts 24 bytes in, after six 4-byte fields, and runs the 64 bytes to the
        // record's end.
        EXPECT_EQ(std::string(bytes.begin() + 24, bytes.end()), k.field);
    }
}

TEST_F(ShellIconTest, TipComesBackThroughTheAnsiCodePage) {
    // Until a text is set the field is 64 NULs.
    ShellIcon fresh(*host, "Fresh");
    // Never sited, so the field is all NULs rather than NUL and spaces.
    EXPECT_EQ(fresh.ToolTipText(), std::string(64, '\0'));

    ShellIcon& c = Make();
    // Not in the tray: no call yet, the text is held as written.
    c.setToolTipText("Notiz \u2713 \u20AC \u00E9");
    EXPECT_EQ(c.ToolTipText(), Field("Notiz \u2713 \u20AC \u00E9"));
    EXPECT_TRUE(fake.trayCalls.empty());
    // After a call the held tip is what came through Windows-1252.
    c.setVisible(True);
    // After the add the tip comes back through Windows-1252: the check mark, absent there, becomes
    // "?", while the euro and e-acute survive.
    EXPECT_EQ(c.ToolTipText(), Field("Notiz ? \u20AC \u00E9"));
    EXPECT_EQ(fake.trayCalls.back().tip, "Notiz ? \u20AC \u00E9");
}

TEST_F(ShellIconTest, RecordAfterAnAddHasTheControlsValues) {
    forms::Picture picture = forms::LauncherTrayIconPicture();
    forms::PropertyBag bag = Saved(True, False, "Nimbet Note ++");
    bag.WriteProperty("Icon", picture, forms::Picture());
    ShellIcon& c = Make(bag);

    ASSERT_EQ(Calls(), std::vector<std::string>{"add"});
    const std::int32_t h = c.hWnd(), hIcon = picture->Handle();
    ASSERT_NE(hIcon, 0);
    // 88 is the record size, six 4-byte fields plus the 64-byte tip, written little-endian as the
    // first field.
    std::vector<std::uint8_t> expected = {88, 0, 0, 0};
    for (std::int32_t v : {h, 1, 7, 0x200, hIcon})
        for (int k = 0; k < 4; ++k)
            expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    for (char ch : Field("Nimbet Note ++")) expected.push_back(static_cast<std::uint8_t>(ch));
    const auto bytes = win32::Encode(c.NotifyData());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);

    // The tray entry is keyed by the control's window and id 1.
    ASSERT_TRUE(fake.trayHas({h, 1}));
    const auto& shown = fake.tray.at({h, 1});
    EXPECT_EQ(shown.tip, std::string("Nimbet Note ++"));
    EXPECT_EQ(shown.icon.width, 32);
    EXPECT_EQ(shown.icon.height, 32);
}

TEST_F(ShellIconTest, DestroyingTheControlDeletesAnIconInTheTray) {
    struct {
        const char* name;
        forms::Boolean visible;
        bool endFirst;
        std::vector<std::string> calls;
    } const cases[] = {
        {"in the tray", True, false, {"add", "delete"}},
        {"not in the tray", False, false, {}},
        {"after the program ended", True, true, {"add"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        fake.trayCalls.clear();
        fake.tray.clear();
        const std::int32_t h = Make(Saved(k.visible)).hWnd();
        // After forms::End the destructor sends no delete, so the entry added at siting is the
        // only call.
        if (k.endFirst) forms::End();
        icon.reset();
        EXPECT_EQ(Calls(), k.calls);
        if (k.calls.size() == 2) {
            EXPECT_EQ(fake.trayCalls.back().key, (desktop::TrayKey{h, 1}));
            EXPECT_FALSE(fake.trayHas({h, 1}));
        }
        // Rebuilt because the previous case may have ended the program, leaving the next case a
        // live runtime and host.
        runtime.reset();
        runtime.emplace(fake);
        host = &forms::New<HostForm>();
        forms::Load(*host);
    }
}

TEST_F(ShellIconTest, DefaultsAreNotSavedAndReadBackAsDefaults) {
    forms::PropertyBag saved;
    Make().Save(saved);
    // Nothing is written when every value equals its default.
    EXPECT_TRUE(saved.Entries().empty());

    ShellIcon& c = Make(saved);
    EXPECT_EQ(c.ToolTipText(), Field(""));
    EXPECT_EQ(c.Icon()->Handle(), 0);
    EXPECT_EQ(c.NotifyData().hIcon, 0);
    EXPECT_EQ(c.Visible(), False);
    EXPECT_EQ(c.SysMenu(), True);
    EXPECT_TRUE(host->changed.empty());
    EXPECT_TRUE(fake.trayCalls.empty());
    // Width and Height are fixed at 480 twips, whatever the bag holds.
    EXPECT_EQ(c.Width(), 480);
    EXPECT_EQ(c.Height(), 480);
}

TEST_F(ShellIconTest, SavedValuesReadBackInADesigner) {
    forms::PropertyBag bag = Saved(True, False, "Hallo");
    forms::Picture picture = forms::LauncherTrayIconPicture();
    bag.WriteProperty("Icon", picture, forms::Picture());
    forms::PropertyBag again;
    Make(bag, false).Save(again);
    // Four entries: tip, Visible, SysMenu and Icon, none at its default; a designer save keeps
    // them even though it never added the icon.
    EXPECT_EQ(again.Entries().size(), 4u);

    ShellIcon& c = Make(again, false);
    EXPECT_EQ(c.ToolTipText(), Field("Hallo"));
    EXPECT_EQ(c.Icon(), picture);
    EXPECT_EQ(c.NotifyData().hIcon, picture->Handle());
    EXPECT_EQ(c.Visible(), True);
    EXPECT_EQ(c.SysMenu(), False);
    EXPECT_TRUE(fake.trayCalls.empty());
}

// A new instance, never saved: every member zero, so its first save stores
// SysMenu False and its built-in face as the Icon.
TEST_F(ShellIconTest, NewInstanceSavesItsBuiltInPicture) {
    // Made without Site, so no saved values are read: SysMenu starts False, not the default True.
    icon = std::make_unique<ShellIcon>(*host, "ShellIcon1", false);
    EXPECT_EQ(icon->SysMenu(), False);
    EXPECT_EQ(icon->NotifyData().hIcon, 0);
    forms::PropertyBag bag;
    icon->Save(bag);
    // Only SysMenu, now different from its default, and the built-in Icon picture are written.
    ASSERT_EQ(bag.Entries().size(), 2u);
    EXPECT_EQ(forms::AsBoolean(bag.ReadProperty("SysMenu", True)), False);
    const forms::Picture face = forms::AsPicture(bag.ReadProperty("Icon"));
    ASSERT_TRUE(face);
    EXPECT_NE(face->Handle(), 0);
    ASSERT_FALSE(forms::native::PictureImages::Of(*face).empty());
    const QImage& image = forms::native::PictureImages::Of(*face).front();
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_LE(image.colorCount(), 16);
    EXPECT_GT(image.colorCount(), 0);
}

TEST_F(ShellIconTest, SizeStaysAt480Twips) {
    ShellIcon& c = Make();
    // Writes of other sizes are accepted but leave both sides at 480.
    c.setWidth(1000);
    c.setHeight(15);
    EXPECT_EQ(c.Width(), 480);
    EXPECT_EQ(c.Height(), 480);
}

TEST_F(ShellIconTest, IconAssignmentUpdatesTheTray) {
    ShellIcon& c = Make(Saved(True));
    forms::Picture picture = forms::LauncherTrayIconPicture();
    c.setIcon(picture);
    EXPECT_EQ(c.Icon(), picture);
    EXPECT_EQ(c.NotifyData().hIcon, picture->Handle());
    // Assigning an icon while in the tray sends a modify after the add made at siting.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"add", "modify"}));
    EXPECT_EQ(fake.tray.at({c.hWnd(), 1}).icon.width, 32);
    EXPECT_EQ(fake.tray.at({c.hWnd(), 1}).icon.height, 32);
}

TEST_F(ShellIconTest, AssigningNoPictureFailsAfterClearingIt) {
    ShellIcon& c = Make(Saved(True));
    forms::Picture old = forms::LauncherTrayIconPicture();
    c.setIcon(old);
    const std::size_t callsBefore = fake.trayCalls.size();

    try {
        // Clearing fails with errNoObject. By then the picture is already an empty one and the
        // change has been reported, yet the record keeps the old handle and the tray gets no call.
        c.setIcon(nullptr);
        FAIL() << "no error";
    } catch (const errors::ToolkitError& e) {
        EXPECT_EQ(e.Number(), errors::errNoObject);
    }
    ASSERT_TRUE(c.Icon());
    EXPECT_EQ(c.Icon()->Handle(), 0);
    EXPECT_EQ(host->changed.back(), "Icon");
    EXPECT_EQ(c.NotifyData().hIcon, old->Handle());
    EXPECT_EQ(fake.trayCalls.size(), callsBefore);
}

TEST_F(ShellIconTest, SavedIconThatIsNoPictureIsATypeError) {
    forms::PropertyBag bag = Saved(True);
    bag.WriteProperty("Icon", std::string("icon.ico"));
    icon = std::make_unique<ShellIcon>(*host, "ShellIcon1");
    try {
        // A string where a picture belongs stops siting with a type mismatch, before the saved
        // Visible True can add the icon.
        icon->Site(bag);
        FAIL() << "no error";
    } catch (const errors::ToolkitError& e) {
        EXPECT_EQ(e.Number(), errors::errTypeMismatch);
    }
    EXPECT_TRUE(fake.trayCalls.empty());
}

}  // namespace
