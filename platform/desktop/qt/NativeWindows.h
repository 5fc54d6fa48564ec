#pragma once
// The Qt widget behind a window id. Private to platform/: the toolkit names its
// top-level widgets here, the desktops find them again.
#include <QWidget>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

void NameWindow(QWidget* window, WindowId id);
// The top-level widget named so, or null.
QWidget* WidgetOf(WindowId id);

}  // namespace desktop::qt
