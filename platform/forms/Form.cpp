#include "platform/forms/Form.h"

#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/NearestScreen.h"
#include "platform/desktop/qt/NativeWindows.h"
#include "platform/forms/Application.h"
#include "platform/forms/CommandOrigin.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Icons.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Screen.h"
#include "platform/forms/native/Accessibility.h"
#include "platform/forms/native/Native.h"
#include "platform/forms/native/NativeAccess.h"
#include "platform/forms/native/Widgets.h"

namespace forms {

// Form -----------------------------------------------------------------------

Form::Form(std::string name) : name_(std::move(name)), window_(std::make_unique<native::FormWindow>(*this)) {
    hWnd_ = win32::RegisterWindow(this);
    desktop::qt::NameWindow(window_.get(), hWnd_);
    native::InstallAccessibility();
}

namespace {

// The program's window that last had the focus.
Form* lastActive = nullptr;
// The program's windows in the order they were last activated, the latest last.
std::vector<Form*> activationOrder;

bool Shown(Form& f) { return f.Loaded() && f.Visible() && f.WindowState() != 1 && native::NativeOf(f)->isVisible(); }

// The shown windows on the workspace the user is on, in load order (every
// shown window where the window manager does not say).
std::vector<Form*> ShownHere() {
    std::vector<Form*> shown;
    std::vector<desktop::WindowId> ids;
    for (Form* f : Forms())
        if (Shown(*f)) {
            shown.push_back(f);
            ids.push_back(f->hWnd());
        }
    const auto stacked = desktop::current().stackedHere(ids);
    if (!stacked) return shown;
    std::erase_if(shown,
                  [&](Form* f) { return std::find(stacked->begin(), stacked->end(), f->hWnd()) == stacked->end(); });
    return shown;
}

// The shown window after `from`: the notes in load order, wrapping round,
// then the start-up form (loaded first); only those on the workspace the user
// is on, since reaching another's would take the user there.
Form* NextShown(Form* from) {
    std::vector<Form*> order = Forms();
    if (order.empty()) return nullptr;
    std::rotate(order.begin(), order.begin() + 1, order.end());   // the start-up form last
    const std::vector<Form*> here = ShownHere();
    auto at = std::find(order.begin(), order.end(), from);
    const std::size_t start = at == order.end() ? 0 : std::size_t(at - order.begin()) + 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Form* f = order[(start + i) % order.size()];
        if (f != from && std::find(here.begin(), here.end(), f) != here.end()) return f;
    }
    return nullptr;
}

// The shown window other than `going` that is highest as the window manager
// stacks them on the workspace the user is on; where it does not say, the one
// activated last. A window low in the stack or on another workspace would be
// raised, or the user taken to its workspace, for no more than the focus.
Form* HighestShown(Form* going) {
    std::vector<Form*> shown;
    for (Form* f : Forms())
        if (f != going && Shown(*f)) shown.push_back(f);
    std::vector<desktop::WindowId> ids;
    for (Form* f : shown) ids.push_back(f->hWnd());
    if (const auto stacked = desktop::current().stackedHere(ids)) {
        if (stacked->empty()) return nullptr;
        return shown[std::size_t(std::find(ids.begin(), ids.end(), stacked->back()) - ids.begin())];
    }
    for (auto it = activationOrder.rbegin(); it != activationOrder.rend(); ++it)
        if (std::find(shown.begin(), shown.end(), *it) != shown.end()) return *it;
    return shown.empty() ? nullptr : shown.back();
}

}  // namespace

void FocusNextWindow() {
    if (Ended()) return;
    const std::vector<Form*> forms = Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if ((*it)->WaitsForUser() && Shown(**it)) return (*it)->Activate();
    Form* active = nullptr;
    for (Form* f : forms)
        if (native::NativeOf(*f)->isActiveWindow()) active = f;
    if (!active && lastActive) {
        const std::vector<Form*> here = ShownHere();
        if (std::find(here.begin(), here.end(), lastActive) != here.end()) return lastActive->Activate();
    }
    if (Form* next = NextShown(active)) next->Activate();
}

Form::~Form() {
    if (lastActive == this) lastActive = nullptr;
    std::erase(activationOrder, this);
    win32::UnregisterWindow(hWnd_);
}

QWidget* Form::ClientWidget() { return window_.get(); }
QWidget* Form::NativeWidget() { return window_.get(); }
int Form::ClientOriginX() const { return borderStyle_ ? 1 : 0; }
int Form::ClientOriginY() const { return borderStyle_ ? 1 : 0; }

Single Form::BorderTwipsX() const { return borderStyle_ ? Screen.TwipsPerPixelX() : 0; }
Single Form::BorderTwipsY() const { return borderStyle_ ? Screen.TwipsPerPixelY() : 0; }

void Form::setBorderStyle(Integer style) {
    borderStyle_ = style;
    window_->update();
}

void Form::setCaption(const std::string& caption) {
    caption_ = caption;
    window_->setWindowTitle(QString::fromStdString(caption));
}

// Reading the larger pictures (seven PNGs) takes as long as the rest of the
// launcher's making: they wait until the window is drawn, see NativeExposed.
void Form::setIcon(int which) {
    icon_ = which;
    window_->setWindowIcon(!which ? QIcon() : exposed_ ? LauncherIcon() : LauncherSmallIcon());
}

void Form::setClientSize(Single scaleWidth, Single scaleHeight) {
    width_ = scaleWidth + 2 * BorderTwipsX();
    height_ = scaleHeight + 2 * BorderTwipsY();
    PlaceNative();
}

Single Form::ScaleWidth() const { return width_ - 2 * BorderTwipsX(); }
Single Form::ScaleHeight() const { return height_ - 2 * BorderTwipsY(); }

// Left and Top count from the primary screen's top-left; the window lives
// on the whole root.
QPoint Form::RootPosition() const {
    const desktop::Point origin = desktop::PrimaryOrigin();
    return QPoint(origin.x + native::PixelsX(left_), origin.y + native::PixelsY(top_));
}

void Form::PlaceNative() {
    window_->resize(std::max(1, native::PixelsX(width_)), std::max(1, native::PixelsY(height_)));
    if (placedByProgram_) window_->move(RootPosition());
}

void Form::setLeft(Single left) {
    left_ = left;
    placedByProgram_ = true;
    window_->move(RootPosition());
}

void Form::setTop(Single top) {
    top_ = top;
    placedByProgram_ = true;
    window_->move(RootPosition());
}

void Form::setWidth(Single width) {
    if (width < 0) errors::Raise(errors::errInvalidPropertyValue);
    const bool changed = width != width_;
    width_ = width;
    PlaceNative();
    if (changed) RaiseResize();
}

void Form::setHeight(Single height) {
    if (height < 0) errors::Raise(errors::errInvalidPropertyValue);
    const bool changed = height != height_;
    height_ = height;
    PlaceNative();
    if (changed) RaiseResize();
}

void Form::setBackColor(OLE_COLOR colour) {
    backColor_ = colour;
    window_->update();
}

void Form::setForeColor(OLE_COLOR colour) {
    foreColor_ = colour;
    window_->update();
}

void Form::RaiseResize() {
    if (loaded_) Fire(*this, [this] { Form_Resize(); });
}

void Form::RaiseFirstShowResize() {
    if (shownOnce_) return;
    shownOnce_ = true;
    RaiseResize();
}

void Form::NativeExposed() {
    if (exposed_) return;
    exposed_ = true;
    // After this frame is painted (the exposure is seen before Qt paints it).
    if (icon_)
        QTimer::singleShot(0, window_.get(), [this] {
            if (icon_) window_->setWindowIcon(LauncherIcon());
        });
    for (Control* c : controls_)
        if (auto* v = dynamic_cast<VisualControl*>(c)) v->FormExposed();
}

void Form::DoLoad() {
    if (loaded_ || unloaded_) return;
    loaded_ = true;
    desktop::current().prepareTopLevel(hWnd_, showInTaskbar_ == False);
    // The start-up form, loaded first, is there on every workspace, as the
    // panel it stands beside; other forms stay where they were made.
    if (Forms().size() == 1) desktop::current().showOnEveryWorkspace(hWnd_);
    desktop::current().onWindowKey([] { FocusNextWindow(); });
    window_->WatchExposure();
    if (startUpPosition_ == 2) {
        left_ = (Screen.Width() - width_) / 2;
        top_ = (Screen.Height() - height_) / 2;
        placedByProgram_ = true;
        PlaceNative();
    }
    ApplyTabOrder();
    Fire(*this, [this] { Form_Load(); });
}

void Form::DoUnload() {
    if (!loaded_) return;
    Integer cancel = 0;
    Fire(*this, [&] { Form_Unload(cancel); });
    if (cancel || !loaded_) return;
    const bool hadFocus = window_->isActiveWindow();
    loaded_ = false;
    unloaded_ = true;
    Form* next = hadFocus ? PassFocusOn() : nullptr;
    Shutdown();
    if (next) next->Activate();
}

// The window manager may give the focus to no window when one that had it
// goes (openbox does for windows off the taskbar): the program's next window
// takes it, so that the keyboard is never left reaching nothing. Asked while
// this window is still there, so that sway, which hands the focus on by
// itself when the focused window goes, has nothing left to hand on; and asked
// again by the caller once it is gone, since KWin takes the request only then.
Form* Form::PassFocusOn() {
    native::EndAnnouncement(window_.get());
    if (Ended()) return nullptr;
    Form* next = HighestShown(this);
    if (next) next->Activate();
    return next;
}

void Form::Activate() {
    if (!loaded_ || Ended()) return;
    window_->raise();
    window_->activateWindow();
    desktop::current().giveFocus(hWnd_);
}

void Form::NativeActivated() {
    lastActive = this;
    std::erase(activationOrder, this);
    activationOrder.push_back(this);
    if (!waitsForUser_) return;
    waitsForUser_ = false;
    native::EndAnnouncement(window_.get());
}

void Form::Shutdown() {
    for (Control* c : controls_) c->Unloading();
    window_->hide();
    visible_ = False;
}

// A window shown again stays where it was left. Qt asks the window manager
// for a place of its own choosing unless the program placed the window
// itself; a window the user moved would be placed anew on its next map.
bool Form::PressCancel() {
    for (Control* c : controls_) {
        auto* v = dynamic_cast<VisualControl*>(c);
        if (v && v->Cancel() && native::NativeAccess::WidgetIfMade(*v) &&
            native::NativeAccess::WidgetIfMade(*v)->isVisible()) {
            v->Press();
            return true;
        }
    }
    return false;
}

void Form::MoveFocus(bool forward) { window_->MoveFocus(forward); }

void Form::setVisible(Boolean visible) {
    hideWhenTrayShows_ = false;
    if (visible) {
        if (!loaded_) Load(*this);
        if (!loaded_ || Ended()) return;
        KeepPlaceOnShow();
        bool shown = window_->isVisible();
        const Origin origin = CurrentOrigin();
        if (origin == Origin::Timer) {
            // Shown by itself, it comes to the workspace the user is on; one
            // shown on another is mapped anew here, as a hidden one comes (a
            // window manager may focus a window moved to the workspace shown).
            if (shown && desktop::current().onAnotherWorkspace(hWnd_)) {
                window_->hide();
                shown = false;
                KeepPlaceOnShow();
            }
            if (!shown) desktop::current().bringToCurrentWorkspace(hWnd_);
        }
        if (origin == Origin::Timer && !shown) {
            // Shown by itself, not at the user's command: the focus stays
            // where the user has it, and the window asks for attention.
            desktop::current().showWithoutActivating(hWnd_);
            desktop::current().demandAttention(hWnd_);
            waitsForUser_ = true;
            native::AnnounceReturn(window_.get());
        } else {
            window_->show();
            if (origin == Origin::Keyboard && !window_->isActiveWindow()) {
                window_->raise();
                window_->activateWindow();
            }
        }
        visible_ = True;
        RaiseFirstShowResize();
        RaisePendingDisplayChange();
    } else {
        const bool hadFocus = window_->isActiveWindow();
        visible_ = False;
        waitsForUser_ = false;
        Form* next = hadFocus ? PassFocusOn() : nullptr;
        if (!hadFocus) native::EndAnnouncement(window_.get());
        window_->hide();
        if (next) next->Activate();
    }
}

void Form::Show() {
    setVisible(True);
    if (!loaded_) return;
    window_->raise();
    window_->activateWindow();
}

// Hidden while minimized, a window is reached again only through the tray
// icon; with no notification area to show it, the window stays minimized, so
// the window manager can still bring it back.
void Form::ShowNoActivate() {
    if (!loaded_) return;
    KeepPlaceOnShow();
    desktop::current().showWithoutActivating(hWnd_);
    visible_ = True;
    RaiseFirstShowResize();
}

void Form::setWindowState(Integer state) {
    if (state != 0 && state != 1) errors::Raise(errors::errInvalidPropertyValue);
    const bool changed = state != windowState_;
    windowState_ = state;
    if (state == 1) {
        if (window_->isVisible()) window_->showMinimized();
        else window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
    } else {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    }
    if (changed) RaiseResize();
    if (state == 0) RaisePendingDisplayChange();
}

void Form::NativeResized() {
    const QSize s = window_->size();
    if (s == QSize(std::max(1, native::PixelsX(width_)), std::max(1, native::PixelsY(height_)))) return;
    width_ = native::TwipsX(s.width());
    height_ = native::TwipsY(s.height());
    RaiseResize();
}

void Form::NativeMoved() {
    const desktop::Point origin = desktop::PrimaryOrigin();
    const QPoint pos = window_->pos() - QPoint(origin.x, origin.y);
    if (pos.x() != native::PixelsX(left_)) left_ = native::TwipsX(pos.x());
    if (pos.y() != native::PixelsY(top_)) top_ = native::TwipsY(pos.y());
}

void Form::NativeStateChanged(bool minimized) {
    // A window manager may mark the windows of a workspace not shown iconic
    // (openbox does): they are not minimized.
    if (minimized && desktop::current().onAnotherWorkspace(hWnd_)) minimized = false;
    const Integer state = minimized ? 1 : 0;
    if (state == windowState_) return;
    windowState_ = state;
    // The window manager may report a window it maps iconic as normal for a
    // moment; nothing is placed from inside such a report.
    wmStateReport_ = true;
    RaiseResize();
    wmStateReport_ = false;
}

void Form::NativeCloseRequested() {
    if (loaded_ && !Ended()) Fire([this] { Unload(*this); });
}

void Form::RaiseMouse(int kind, Integer button, Integer shift, Single x, Single y) {
    Fire(*this, [&] {
        if (kind == native::MouseDownKind) Form_MouseDown(button, shift, x, y);
        else if (kind == native::MouseUpKind) Form_MouseUp(button, shift, x, y);
        else Form_MouseMove(button, shift, x, y);
    });
}

void Form::StartMove() { desktop::current().startSystemMove(hWnd_); }

void Form::StartSizeFromBottomRight() {
    desktop::current().startSystemResize(hWnd_, desktop::BottomEdge | desktop::RightEdge);
}

}  // namespace forms
