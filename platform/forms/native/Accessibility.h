#pragma once
// What assistive technology sees of the toolkit's own widgets: pressable
// labels and picture boxes as push buttons with a press action, labels as
// their captions, option buttons as radio buttons, forms as named windows.
// Qt asks for these only when an assistive technology reads the program.
class QWidget;

namespace forms {

// Registers the interfaces with Qt, once.
void InstallAccessibility();

// The window's name may have changed (its text did).
void NotifyNameChanged(QWidget* window);

}  // namespace forms
