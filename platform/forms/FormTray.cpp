// A form minimized behind the notification-area icon: hidden once a tray
// shows the icon, kept minimized on the screen while none does, and shown
// minimized again when the tray that showed it stays away.
#include "platform/desktop/Desktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/native/Widgets.h"

namespace forms {

void Form::Hide() {
    if (windowState_ == 1 && loaded_) {
        desktop::current().onTrayIconsShown([] {
            for (Form* f : Forms()) f->TrayIconsShown();
        });
        desktop::current().onTrayIconsLost([] {
            for (Form* f : Forms()) f->TrayIconsLost();
        });
        if (!desktop::current().trayIconsShown()) {
            hideWhenTrayShows_ = true;
            return;
        }
    }
    hideWhenTrayShows_ = false;
    setVisible(False);
}

void Form::TrayIconsShown() {
    if (!hideWhenTrayShows_) return;
    hideWhenTrayShows_ = false;
    if (windowState_ == 1 && loaded_ && !Ended()) Fire(*this, [this] { Hide(); });
}

void Form::TrayIconsLost() {
    if (windowState_ != 1 || !loaded_ || visible_ || Ended()) return;
    KeepPlaceOnShow();
    // Mapped iconic: the window manager's list can bring it back.
    window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
    window_->show();
    visible_ = True;
    hideWhenTrayShows_ = true;
}

}  // namespace forms
