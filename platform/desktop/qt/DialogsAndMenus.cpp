/*
 * Colours cross this code packed as 0x00BBGGRR. chooseColor unpacks one, runs a modal colour
 * dialog, gives the focus back to the window it came from and packs the choice. popupMenu turns
 * the entries into a modal menu whose actions carry their entry's index.
 */
#include "platform/desktop/qt/DialogsAndMenus.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPointer>

namespace desktop::qt {

namespace {

std::uint32_t toBgr(const QColor& c) {
    // Example: red 0x12, green 0x34, blue 0x56 gives 0x563412.
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

}  // namespace

std::optional<std::uint32_t> chooseColor(std::uint32_t initial, const std::function<void(QWidget*)>& holdFocus) {
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    // QPointer turns null if the window is destroyed while the dialog runs.
    const QPointer<QWidget> owner = QApplication::activeWindow();
    QColorDialog dialog(start, owner);
    dialog.setCurrentColor(start);
    const int result = dialog.exec();
    // The window manager may give the focus back to no window (openbox does
    // to a window off the taskbar): the window the dialog came from takes it.
    if (owner && owner->isVisible()) {
        // Done whether the dialog was accepted or cancelled.
        owner->raise();
        owner->activateWindow();
        if (holdFocus) holdFocus(owner);
    }
    if (result != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    // An invalid colour counts as a cancel.
    if (!chosen.isValid()) return std::nullopt;
    return toBgr(chosen);
}

int popupMenu(const std::vector<MenuEntry>& entries, QPoint at) {
    QMenu menu;
    bool any = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Separators count toward the indices, so an index refers to the position in `entries`: in
        // {"A", "-", "B"}, choosing B returns 2.
        if (entries[i].text == "-") {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromStdString(entries[i].text));
        a->setData(int(i));
        a->setEnabled(entries[i].enabled);
        any = true;
    }
    // A list of only separators, or none at all, returns -1 without showing a menu.
    if (!any) return -1;
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : -1;
}

}  // namespace desktop::qt
