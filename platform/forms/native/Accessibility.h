#pragma once
// What assistive technology sees of the toolkit's own widgets: pressable
// labels and picture boxes as push buttons with a press action, labels as
// their captions, option buttons as radio buttons, forms as named windows.
// Qt asks for these only when an assistive technology reads the program.
class QWidget;

namespace forms::native {

// Registers the interfaces with Qt, once.
void InstallAccessibility();

// The window's name may have changed (its text did).
void NotifyNameChanged(QWidget* window);

// A toggle's command ran: its pressed state may have changed.
void NotifyPressedChanged(QWidget* control);

// A window that came back by itself is told to assistive technology as a
// notification, spoken without the focus moving; it ends once the user
// comes to the window, or the window goes.
void AnnounceReturn(QWidget* window);
void EndAnnouncement(QWidget* window);

}  // namespace forms::native
