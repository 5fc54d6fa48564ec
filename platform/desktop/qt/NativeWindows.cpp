#include "platform/desktop/qt/NativeWindows.h"

#include <QApplication>

namespace desktop::qt {

namespace {
// On the widget itself, so that nothing outlives it.
constexpr char kIdProperty[] = "_nimbet_window_id";
}  // namespace

void NameWindow(QWidget* window, WindowId id) { window->setProperty(kIdProperty, id); }

QWidget* WidgetOf(WindowId id) {
    if (id == 0) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QVariant v = w->property(kIdProperty);
        if (v.isValid() && v.toInt() == id) return w;
    }
    return nullptr;
}

}  // namespace desktop::qt
