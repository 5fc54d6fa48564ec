// The host menu: a right click delivered for a tray host, whose popup is read
// or answered instead of shown.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/desktop/HostMenu.h"

using desktop::HostMenu;
using desktop::MenuEntry;
using desktop::TrayAction;

namespace {

const std::vector<MenuEntry> kMenu = {{"Open", true}, {"-", true}, {"Off", false}, {"Quit", true}};

// A program that pops its menu on the action `on` and records what each
// popup returned.
struct Program {
    explicit Program(HostMenu& h, std::optional<TrayAction> popupOn = TrayAction::RightUp) : host(h), on(popupOn) {}
    HostMenu& host;
    std::optional<TrayAction> on;
    std::vector<TrayAction> messages;
    std::vector<int> popups;  // what popupMenu returned; -2: shown to the user
    desktop::TraySink sink() {
        return [this](TrayAction m) {
            messages.push_back(m);
            if (m != on) return;
            const auto answer = host.answer(kMenu);
            popups.push_back(answer ? *answer : -2);
        };
    }
};

TEST(HostMenu, CollectReadsThePopupOfARightClickAndRunsNothing) {
    HostMenu host;
    Program p(host);
    const auto entries = host.collect(p.sink());
    ASSERT_EQ(entries.size(), kMenu.size());
    EXPECT_EQ(entries[2].text, "Off");
    EXPECT_FALSE(entries[2].enabled);
    EXPECT_EQ(p.messages, (std::vector<TrayAction>{TrayAction::RightDown, TrayAction::RightUp}));
    EXPECT_EQ(p.popups, (std::vector<int>{-1}));
    // The next popup is the user's own again.
    EXPECT_FALSE(host.answer(kMenu).has_value());
}

TEST(HostMenu, ChoosePicksOnlyAnEnabledEntryThatStillReadsTheSame) {
    const struct {
        int index;
        const char* text;
        int picked;  // -1: nothing
    } cases[] = {{0, "Open", 0}, {3, "Quit", 3}, {1, "-", -1}, {2, "Off", -1}, {3, "Open", -1}, {4, "Quit", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        HostMenu host;
        Program p(host);
        EXPECT_EQ(host.choose(p.sink(), c.index, c.text), c.picked >= 0);
        EXPECT_EQ(p.popups, (std::vector<int>{c.picked}));
    }
}

TEST(HostMenu, AProgramThatShowsNoMenuGivesNoEntries) {
    HostMenu host;
    Program p(host, std::nullopt);
    EXPECT_TRUE(host.collect(p.sink()).empty());
    EXPECT_EQ(p.messages, (std::vector<TrayAction>{TrayAction::RightDown, TrayAction::RightUp}));
    EXPECT_FALSE(host.answer(kMenu).has_value());
}

// A menu popped on the press is the host's; the release must not pop a second
// one in front of the user.
TEST(HostMenu, AMenuOpenedOnThePressTakesNoReleaseAfterIt) {
    HostMenu host;
    Program p(host, TrayAction::RightDown);
    EXPECT_TRUE(host.choose(p.sink(), 0, "Open"));
    EXPECT_EQ(p.messages, (std::vector<TrayAction>{TrayAction::RightDown}));
    EXPECT_EQ(p.popups, (std::vector<int>{0}));
}

}  // namespace
