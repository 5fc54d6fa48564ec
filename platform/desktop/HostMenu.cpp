#include "platform/desktop/HostMenu.h"

namespace desktop {

void HostMenu::rightClick(const TraySink& sink, Mode mode) {
    mode_ = mode;
    answered_ = false;
    picked_ = false;
    entries_.clear();
    if (sink) {
        const TraySink keep = sink;  // the sink may remove the icon it belongs to
        keep(TrayAction::RightDown);
        // A popup already answered on the press: the release would open a second one.
        if (!answered_) keep(TrayAction::RightUp);
    }
    mode_ = Mode::None;  // a popup the program did not open for this click is its own
}

std::vector<MenuEntry> HostMenu::collect(const TraySink& sink) {
    rightClick(sink, Mode::Collect);
    return answered_ ? entries_ : std::vector<MenuEntry>{};
}

bool HostMenu::choose(const TraySink& sink, int index, const std::string& text) {
    index_ = index;
    text_ = text;
    rightClick(sink, Mode::Choose);
    return picked_;
}

std::optional<int> HostMenu::answer(const std::vector<MenuEntry>& entries) {
    if (mode_ == Mode::None || answered_) return std::nullopt;
    const Mode mode = mode_;
    // Answered before anything runs: the chosen entry may open popups of its own.
    mode_ = Mode::None;
    answered_ = true;
    if (mode == Mode::Collect) {
        entries_ = entries;
        return -1;
    }
    const bool same = index_ >= 0 && index_ < int(entries.size()) && entries[std::size_t(index_)].text == text_ &&
                      entries[std::size_t(index_)].enabled && text_ != "-";
    picked_ = same;
    return same ? index_ : -1;
}

}  // namespace desktop
