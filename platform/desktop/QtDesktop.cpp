#include "platform/desktop/QtDesktop.h"

#include <QCursor>

#include <ctime>

#include "platform/desktop/qt/DialogsAndMenus.h"
#include "platform/desktop/qt/ScreenAndPanel.h"

namespace desktop {

QtDesktop::QtDesktop() = default;
QtDesktop::~QtDesktop() = default;

void QtDesktop::prepareTopLevel(QWidget* window, bool skipTaskbar) {
    windowManager_.prepareTopLevel(window, skipTaskbar);
    if (window) trayHost_.watchFirstExposure(window->window());
}

void QtDesktop::setOpacity(QWidget* window, double opacity) { windowManager_.setOpacity(window, opacity); }
void QtDesktop::setKeepAbove(QWidget* window, bool above) { windowManager_.setKeepAbove(window, above); }
void QtDesktop::showWithoutActivating(QWidget* window) { windowManager_.showWithoutActivating(window); }
void QtDesktop::startSystemMove(QWidget* window) { windowManager_.startSystemMove(window); }
void QtDesktop::startSystemResize(QWidget* window, Qt::Edges edges) { windowManager_.startSystemResize(window, edges); }
void QtDesktop::releaseCapture() { windowManager_.releaseCapture(); }

ScreenMetrics QtDesktop::screen() { return qt::screenMetrics(); }
std::optional<Panel> QtDesktop::panel() { return qt::panel(); }

void QtDesktop::trayAdd(TrayKey key, const QImage& icon, const QString& tip, TraySink sink) {
    trayHost_.add(key, icon, tip, std::move(sink));
}
void QtDesktop::trayModify(TrayKey key, const QImage& icon, const QString& tip) { trayHost_.modify(key, icon, tip); }
void QtDesktop::trayDelete(TrayKey key) { trayHost_.remove(key); }
QRect QtDesktop::trayGeometry(TrayKey key) const { return trayHost_.geometry(key); }
QString QtDesktop::trayToolTip(TrayKey key) const { return trayHost_.toolTip(key); }

QPoint QtDesktop::pointer() { return QCursor::pos(); }

std::tm QtDesktop::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

TimerId QtDesktop::startTimer(int intervalMs, bool precise, std::function<void()> tick) {
    return scheduler_.start(intervalMs, precise, std::move(tick));
}
void QtDesktop::stopTimer(TimerId id) { scheduler_.stop(id); }

std::optional<std::uint32_t> QtDesktop::chooseColor(std::uint32_t initial) { return qt::chooseColor(initial); }
int QtDesktop::popupMenu(const std::vector<MenuEntry>& entries, QPoint at) { return qt::popupMenu(entries, at); }

void QtDesktop::onCloseRequest(std::function<void()> handler) {
    // Nobody to ask: end as the signal would, icons removed.
    if (!handler) handler = [this] { endProgram(); };
    session_.onCloseRequest(std::move(handler));
}

void QtDesktop::endProgram() {
    session_.endProgram([this] { trayHost_.hideAll(); });
}

}  // namespace desktop
