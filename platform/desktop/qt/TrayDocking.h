#pragma once
// Where the notification-area icons stand with the trays, as one state, and
// what the program is told when it changes: once that no tray shows them,
// when one shows them again, and when the tray that showed them has stayed
// away for kLostAfterMs.
#include <QTimer>

#include <functional>

namespace desktop::qt {

// The icons at one moment.
struct TrayLook {
    bool docked = false;       // some icon has gone to a tray
    bool xembed = false;       // some docked icon is in an XEmbed tray
    bool registering = false;  // a status-notifier item awaits the watcher's answer
    bool shown = false;        // every docked icon is shown (so also with none)
};

class TrayDocking {
public:
    enum class State {
        Idle,     // nothing waits, and no tray has shown an icon yet
        Waiting,  // an icon waits for a first tray
        Shown,    // a tray shows the icons
        Away,     // the tray that showed them went; it may come back within kLostAfterMs
        Lost,     // it stayed away, and the program was told
    };
    static constexpr int kLostAfterMs = 5000;

    // `shownNow` says whether the icons are shown at the moment the lost
    // timer ends (a tray may be back before the next look).
    explicit TrayDocking(std::function<bool()> shownNow, int lostAfterMs = kLostAfterMs);

    // Takes the step that the look calls for. A registration under way
    // changes nothing, and a tray lost meanwhile is told once it is answered.
    void follow(const TrayLook& look);
    State state() const { return state_; }

    void onShown(std::function<void()> handler) { shownHandler_ = std::move(handler); }
    void onLost(std::function<void()> handler) { lostHandler_ = std::move(handler); }

private:
    void toWaiting();
    void toShown(bool docked);
    void toAway();
    void stillAway();
    void awayTooLong();
    void toLost();

    std::function<bool()> shownNow_;
    State state_ = State::Idle;
    QTimer lostTimer_;
    bool registering_ = false;  // as of the last look
    bool lostDue_ = false;      // the timer ended while a watcher decided
    // Each notice is written once a run.
    bool saidNoTray_ = false;
    bool saidTrayGone_ = false;
    std::function<void()> shownHandler_;
    std::function<void()> lostHandler_;
};

}  // namespace desktop::qt
