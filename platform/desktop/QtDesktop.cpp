#include "platform/desktop/QtDesktop.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "platform/desktop/Ewmh.h"
#include "platform/desktop/SizeHold.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace desktop {

using namespace ewmh;

namespace {

// ---- signals ---------------------------------------------------------------

int signalPipe[2] = {-1, -1};
const int closeSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onCloseSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (signalPipe[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    }
    errno = saved;
}

QWidget* topLevel(QWidget* w) { return w ? w->window() : nullptr; }

// A position in Qt's device-independent pixels as the X server counts them.
QPoint nativePoint(QWidget* w, QPoint p) {
    const qreal ratio = w->devicePixelRatioF();
    return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio));
}

// The native window, created if need be.
xcb_window_t nativeOf(QWidget* w) { return xcb_window_t(w->winId()); }

bool mapped(QWidget* w) { return w->windowHandle() && w->windowHandle()->isVisible(); }

std::uint32_t toBgr(const QColor& c) {
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

QIcon iconFrom(const QImage& image) {
    if (!image.isNull()) return QIcon(QPixmap::fromImage(image));
    // Qt shows no icon at all without a picture; keep an empty square to click.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

}  // namespace

QtDesktop::QtDesktop() : sizeHold_(new SizeHold(this)) {}

QtDesktop::~QtDesktop() {
    if (drag_) endDrag();
    for (auto& [key, entry] : tray_) delete entry.icon;
    tray_.clear();
    if (signalNotifier_) {
        for (int s : closeSignals) std::signal(s, SIG_DFL);
        delete signalNotifier_;
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    for (auto it = hints_.begin(); it != hints_.end(); ++it) it.key()->removeEventFilter(this);
}

// ---- window manager ----------------------------------------------------------

QtDesktop::WindowHints& QtDesktop::hintsFor(QWidget* w) {
    auto it = hints_.find(w);
    if (it != hints_.end()) return *it;
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this, w] { hints_.remove(w); });
    return *hints_.insert(w, WindowHints{});
}

void QtDesktop::applyHints(QWidget* w, bool beforeMap) {
    const WindowHints h = hints_.value(w);
    if (h.opacity && w->windowHandle()) w->windowHandle()->setOpacity(*h.opacity);
    xcb_connection_t* c = xcb();
    if (!c) return;
    const xcb_window_t win = nativeOf(w);
    // Qt may have asked for the map already (leaving the minimized state maps
    // a hidden window at once), so the window manager can be taking the window
    // while the property is written: ask it as well. It handles the requests
    // after that map, and drops them for a window it does not manage yet.
    if (beforeMap) writeStateProperty(c, win, h.skipTaskbar, h.above);
    const Atoms& a = atoms(c);
    requestState(c, win, h.skipTaskbar, a.skipTaskbar, a.skipPager);
    if (h.above) requestState(c, win, *h.above, a.above, XCB_ATOM_NONE);
}

void QtDesktop::prepareTopLevel(QWidget* window, bool skipTaskbar) {
    QWidget* w = topLevel(window);
    if (!w) return;
    hintsFor(w).skipTaskbar = skipTaskbar;
    w->winId();
    if (QWindow* h = w->windowHandle()) h->installEventFilter(this);  // sees the presses of every child
    applyHints(w, !mapped(w));
}

void QtDesktop::setOpacity(QWidget* window, double opacity) {
    QWidget* w = topLevel(window);
    if (!w) return;
    if (!std::isfinite(opacity)) opacity = 1.0;
    opacity = std::clamp(opacity, 0.0, 1.0);
    hintsFor(w).opacity = opacity;
    w->winId();
    // On xcb this writes _NET_WM_WINDOW_OPACITY = round(opacity * 0xFFFFFFFF) on
    // the native window, and Qt writes it again whenever that window is recreated.
    w->setWindowOpacity(opacity);
    if (QWindow* h = w->windowHandle()) h->setOpacity(opacity);  // the widget keeps it in 1/255 steps
    flushX();
}

void QtDesktop::setKeepAbove(QWidget* window, bool above) {
    QWidget* w = topLevel(window);
    if (!w) return;
    hintsFor(w).above = above;
    w->winId();
    xcb_connection_t* c = xcb();
    if (!c) {
        // No window manager protocol to talk to: the flag recreates the native
        // window, which is acceptable off X11 only.
        const bool wasVisible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, above);
        if (wasVisible) showWithoutActivating(w);
        return;
    }
    const xcb_window_t win = nativeOf(w);
    if (mapped(w))
        requestState(c, win, above, atoms(c).above, XCB_ATOM_NONE);
    else
        writeStateProperty(c, win, hints_.value(w).skipTaskbar, above);
}

void QtDesktop::showWithoutActivating(QWidget* window) {
    QWidget* w = topLevel(window);
    if (!w) return;
    const bool had = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->winId();
    QWindow* h = w->windowHandle();
    const QVariant before = h ? h->property("_q_showWithoutActivating") : QVariant();
    if (h) h->setProperty("_q_showWithoutActivating", true);
    w->show();
    if (h) h->setProperty("_q_showWithoutActivating", before);
    w->setAttribute(Qt::WA_ShowWithoutActivating, had);
    flushX();
}

// Both follow a held left button, as the press that asks for them does; with
// the button up there is nothing to follow.
void QtDesktop::startSystemMove(QWidget* window) {
    QWidget* w = topLevel(window);
    if (!w || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    w->winId();
    if (xcb_connection_t* c = xcb(); c && leftPress_ &&
        requestMoveResize(c, nativeOf(w), nativePoint(w, *leftPress_), moveResizeDirection({})))
        return;
    if (w->windowHandle() && w->windowHandle()->startSystemMove()) {
        flushX();
        return;
    }
    startOwnDrag(w, {});
}

void QtDesktop::startSystemResize(QWidget* window, Qt::Edges edges) {
    QWidget* w = topLevel(window);
    if (!w || !edges || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    w->winId();
    if (xcb_connection_t* c = xcb(); c && leftPress_ &&
        requestMoveResize(c, nativeOf(w), nativePoint(w, *leftPress_), moveResizeDirection(edges)))
        return;
    if (w->windowHandle() && w->windowHandle()->startSystemResize(edges)) {
        flushX();
        return;
    }
    startOwnDrag(w, edges);
}

void QtDesktop::releaseCapture() {
    if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
    flushX();
}

// The window manager would not move or size the window: follow the pointer
// ourselves until the left button comes up.
void QtDesktop::startOwnDrag(QWidget* w, Qt::Edges edges) {
    if (drag_) endDrag();
    drag_ = Drag{w, edges, QCursor::pos(), QRect(w->pos(), w->size())};
    qApp->installEventFilter(this);
    w->grabMouse();
}

void QtDesktop::followDrag() {
    QWidget* w = drag_->window;
    if (!w) return;
    const QPoint d = QCursor::pos() - drag_->startPointer;
    const QRect g = drag_->startGeometry;
    if (!drag_->edges) {
        w->move(g.topLeft() + d);
        return;
    }
    const QSize minimum = w->minimumSize().expandedTo(QSize(1, 1));
    const QSize maximum = w->maximumSize();
    const Qt::Edges e = drag_->edges;
    int width = g.width(), height = g.height();
    if (e & Qt::RightEdge) width = g.width() + d.x();
    if (e & Qt::LeftEdge) width = g.width() - d.x();
    if (e & Qt::BottomEdge) height = g.height() + d.y();
    if (e & Qt::TopEdge) height = g.height() - d.y();
    width = std::clamp(width, minimum.width(), std::max(minimum.width(), maximum.width()));
    height = std::clamp(height, minimum.height(), std::max(minimum.height(), maximum.height()));
    // A left or top edge moves; the opposite one stays where it was.
    const int x = (e & Qt::LeftEdge) ? g.x() + g.width() - width : g.x();
    const int y = (e & Qt::TopEdge) ? g.y() + g.height() - height : g.y();
    w->move(x, y);
    w->resize(width, height);
}

void QtDesktop::endDrag() {
    if (!drag_) return;
    QPointer<QWidget> w = drag_->window;
    drag_.reset();
    qApp->removeEventFilter(this);
    if (w && QWidget::mouseGrabber() == w) w->releaseMouse();
}

bool QtDesktop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) leftPress_ = press->globalPosition().toPoint();
        sizeHold_->pressed(static_cast<QWindow*>(watched));
    }
    if (drag_ && watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                endDrag();
                return false;
            }
            followDrag();
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                followDrag();
                endDrag();
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed())
        sizeHold_->exposed(static_cast<QWindow*>(watched));
    if (event->type() == QEvent::Expose && !windowExposed_ && watched->isWindowType() &&
        static_cast<QWindow*>(watched)->isExposed()) {
        windowExposed_ = true;
        dockIcons();
    }
    if (watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (hints_.contains(w)) {
            // Show comes before Qt maps the window: the property is still ours to
            // write, and the window manager erases it when a window is withdrawn.
            if (event->type() == QEvent::Show && !static_cast<QShowEvent*>(event)->spontaneous()) {
                if (xcb() && !mapped(w)) sizeHold_->hold(w);
                applyHints(w, !mapped(w));
            }
            else if (event->type() == QEvent::WinIdChange && w->internalWinId()) {
                if (QWindow* h = w->windowHandle()) h->installEventFilter(this);
                applyHints(w, !mapped(w));
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- shell -------------------------------------------------------------------

ScreenMetrics QtDesktop::screen() {
    ScreenMetrics m;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return m;
    const double dpiX = s->logicalDotsPerInchX(), dpiY = s->logicalDotsPerInchY();
    if (dpiX > 0) m.twipsPerPixelX = float(1440.0 / dpiX);
    if (dpiY > 0) m.twipsPerPixelY = float(1440.0 / dpiY);
    m.widthTwips = float(s->geometry().width()) * m.twipsPerPixelX;
    m.heightTwips = float(s->geometry().height()) * m.twipsPerPixelY;
    return m;
}

std::optional<Panel> QtDesktop::panel() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return std::nullopt;
    const QRect g = s->geometry();
    QRect a = s->availableGeometry();
    if (xcb_connection_t* c = xcb(); c && a == g) {
        if (auto st = strutsWithoutWorkArea(c))
            a = g.adjusted(st->left, st->top, -st->right, -st->bottom);
    }
    if (a == g || a.isEmpty()) return std::nullopt;
    // The strip the work area leaves free at each edge: 0 left, 1 top, 2 right, 3 bottom.
    const int strip[4] = {a.left() - g.left(), a.top() - g.top(), g.right() - a.right(), g.bottom() - a.bottom()};
    const int edge = int(std::max_element(strip, strip + 4) - strip);
    if (strip[edge] <= 0) return std::nullopt;
    Panel p;
    p.edge = edge;
    switch (edge) {
    case 0: p.rect = QRect(g.left(), g.top(), strip[0], g.height()); break;
    case 1: p.rect = QRect(g.left(), g.top(), g.width(), strip[1]); break;
    case 2: p.rect = QRect(a.right() + 1, g.top(), strip[2], g.height()); break;
    default: p.rect = QRect(g.left(), a.bottom() + 1, g.width(), strip[3]); break;
    }
    return p;
}

void QtDesktop::trayAdd(TrayKey key, const QImage& image, const QString& tip, TrayMessageSink sink) {
    auto& entry = tray_[{key.window, key.id}];
    entry.sink = std::move(sink);
    if (!entry.icon) {
        entry.icon = new QSystemTrayIcon(this);
        // Each activation comes in from the icon's own mouse handler; the program
        // answers it outside that handler, where it may delete the icon or run a
        // modal menu.
        connect(entry.icon, &QSystemTrayIcon::activated, this,
                [this, key](QSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                    case QSystemTrayIcon::Trigger: deliverTray(key, {513, 514}); break;
                    case QSystemTrayIcon::DoubleClick: deliverTray(key, {515, 514}); break;
                    case QSystemTrayIcon::Context: deliverTray(key, {516, 517}); break;
                    case QSystemTrayIcon::MiddleClick: deliverTray(key, {519, 520}); break;
                    default: break;
                    }
                },
                Qt::QueuedConnection);
    }
    entry.icon->setIcon(iconFrom(image));
    entry.icon->setToolTip(tip);
    dockIcons();
}

// An icon added before the program has a window on the screen waits until its
// first window is drawn (or a quarter second has gone by): the X server and the
// window manager then serve that window's map first, which is what the user
// waits for.
void QtDesktop::dockIcons() {
    if (!windowExposed_) {
        if (!dockFallback_) {
            dockFallback_ = new QTimer(this);
            dockFallback_->setSingleShot(true);
            connect(dockFallback_, &QTimer::timeout, this, [this] {
                windowExposed_ = true;
                dockIcons();
            });
            dockFallback_->start(250);
        }
        return;
    }
    if (dockQueued_) return;
    dockQueued_ = true;
    // On the next turn: never inside the caller, which may go on to delete the icon.
    QMetaObject::invokeMethod(this, [this] {
        dockQueued_ = false;
        for (auto& [key, entry] : tray_) {
            if (entry.docked) continue;
            entry.docked = true;
            entry.icon->show();
        }
        flushX();
    }, Qt::QueuedConnection);
}

void QtDesktop::trayModify(TrayKey key, const QImage& image, const QString& tip) {
    auto it = tray_.find({key.window, key.id});
    if (it == tray_.end()) return;
    it->second.icon->setIcon(iconFrom(image));
    it->second.icon->setToolTip(tip);
    flushX();
}

void QtDesktop::trayDelete(TrayKey key) {
    auto it = tray_.find({key.window, key.id});
    if (it == tray_.end()) return;
    QSystemTrayIcon* icon = it->second.icon;
    tray_.erase(it);
    icon->hide();  // destroys the docked window now; the panel drops the icon
    icon->deleteLater();
    flushX();
}

QRect QtDesktop::trayGeometry(TrayKey key) const {
    auto it = tray_.find({key.window, key.id});
    return it == tray_.end() ? QRect() : it->second.icon->geometry();
}

QString QtDesktop::trayToolTip(TrayKey key) const {
    auto it = tray_.find({key.window, key.id});
    return it == tray_.end() ? QString() : it->second.icon->toolTip();
}

void QtDesktop::deliverTray(TrayKey key, std::initializer_list<int> messages) {
    for (int m : messages) {
        auto it = tray_.find({key.window, key.id});
        if (it == tray_.end() || !it->second.sink) return;  // deleted by an earlier message
        TrayMessageSink sink = it->second.sink;             // the sink may replace itself
        sink(m);
    }
}

// ---- pointer, clock, scheduler ---------------------------------------------------

QPoint QtDesktop::pointer() { return QCursor::pos(); }

std::tm QtDesktop::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

TimerId QtDesktop::startTimer(int intervalMs, bool precise, std::function<void()> tick) {
    do {
        lastTimerId_ = lastTimerId_ == std::numeric_limits<TimerId>::max() ? 1 : lastTimerId_ + 1;
    } while (timers_.count(lastTimerId_));
    const TimerId id = lastTimerId_;
    auto* t = new QTimer(this);
    t->setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    auto fn = std::make_shared<std::function<void()>>(std::move(tick));
    timers_[id] = t;
    if (precise && intervalMs > 0 && intervalMs % 1000 == 0) {
        // Whole seconds tick in the middle of a second of the clock: a tick a
        // little late or early then still sees each second once.
        t->setSingleShot(true);
        const QPointer<QTimer> guard(t);
        auto arm = std::make_shared<std::function<void(qint64)>>();
        *arm = [this, id, guard, intervalMs](qint64 from) {
            if (!guard || !timers_.count(id)) return;   // stopped by its own tick
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The half second nearest to one interval on.
            qint64 target = (from + intervalMs) / 1000 * 1000 + 500;
            while (target <= now) target += 1000;
            guard->start(static_cast<int>(target - now));
        };
        connect(t, &QTimer::timeout, this, [fn, arm] {
            const qint64 due = QDateTime::currentMSecsSinceEpoch();
            auto keep = fn;  // the tick may stop this very timer
            if (*keep) (*keep)();
            (*arm)(due);
        });
        (*arm)(QDateTime::currentMSecsSinceEpoch());
        return id;
    }
    t->setInterval(std::max(intervalMs, 1));  // zero would spin the event loop
    connect(t, &QTimer::timeout, this, [fn] {
        auto keep = fn;  // the tick may stop this very timer
        if (*keep) (*keep)();
    });
    t->start();
    return id;
}

void QtDesktop::stopTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    QPointer<QTimer> t = it->second;
    timers_.erase(it);
    if (!t) return;
    t->stop();
    t->deleteLater();
}

// ---- dialogs -------------------------------------------------------------------

std::optional<std::uint32_t> QtDesktop::chooseColor(std::uint32_t initial) {
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    QColorDialog dialog(start, QApplication::activeWindow());
    dialog.setCurrentColor(start);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid()) return std::nullopt;
    return toBgr(chosen);
}

int QtDesktop::popupMenu(const std::vector<MenuEntry>& entries, QPoint at) {
    QMenu menu;
    bool any = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].text == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(entries[i].text);
        a->setData(int(i));
        a->setEnabled(entries[i].enabled);
        any = true;
    }
    if (!any) return -1;
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : -1;
}

// ---- the end -------------------------------------------------------------------

void QtDesktop::runCloseHandler() {
    if (!closeHandler_) endProgram();  // nobody to ask: end as the signal would, icons removed
    auto handler = closeHandler_;
    handler();
}

void QtDesktop::onCloseRequest(std::function<void()> handler) {
    closeHandler_ = std::move(handler);
    if (signalNotifier_) return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        bool any = false;
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) any = true;
        if (any) runCloseHandler();
    });
    struct sigaction sa {};
    sa.sa_handler = onCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : closeSignals) sigaction(s, &sa, nullptr);
    // The session manager's "die" reaches Qt as a quit of the event loop; the
    // program itself never quits the loop (it ends through endProgram).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { runCloseHandler(); });
}

void QtDesktop::endProgram() {
    for (auto& [key, entry] : tray_) entry.icon->hide();
    // The panel must see the icons' windows go before the connection closes.
    if (xcb_connection_t* c = xcb()) syncWithServer(c);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace desktop
