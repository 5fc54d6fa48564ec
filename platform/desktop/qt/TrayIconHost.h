#pragma once
// What a notification-area icon needs of the host that made it, in the
// desktop's own types: the sink its clicks go to, as of the moment of each.
#include <QObject>

#include <functional>
#include <initializer_list>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

struct TrayIconHost {
    // The icon's sink now; empty once the program removed the icon.
    std::function<TraySink()> sink;
    // Whether the host still shows the icon's key with this very icon (not
    // with one put in its place after the program removed and added it).
    std::function<bool(const QObject* icon)> shows;
    // The icon's standing with its tray changed: the host looks at the icons again.
    std::function<void()> changed;

    // The right-click route into the program, the same from both trays (the
    // menu a status-notifier host draws takes it from the sink on: HostMenu
    // clicks through the sink itself): the sink is the window calls'
    // NotifyIconCallback (platform/win32/Calls.cpp), which sends the
    // icon's callback message with the shell's mouse message (516, 517) to the
    // ShellIcon's window (WindowMessages.cpp, DeliverMessage); the control's
    // UserControl_MouseMove raises MouseUp (tray/ShellIcon.cpp), the launcher's
    // ShellIcon1_MouseUp calls PopupMenu (app/Form1.cpp), and Form::PopupMenu asks
    // the desktop for the menu: QtDesktop::popupMenu, where the host menu answers
    // a popup that a status-notifier host asked for instead of showing it.
    void deliver(std::initializer_list<TrayAction> actions) const {
        for (TrayAction a : actions) {
            const TraySink now = sink();  // the sink may replace itself
            if (!now) return;             // removed by an earlier action
            now(a);
        }
    }
};

}  // namespace desktop::qt
