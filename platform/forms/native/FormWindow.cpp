// The native window behind a form: its events handed to the form, its
// background and border painted from it.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/forms/Form.h"
#include "platform/forms/native/Native.h"
#include "platform/forms/native/Widgets.h"

namespace forms::native {

// A frameless top-level window. Closing it never deletes the widget, and mouse tracking lets moves
// with no button held reach mouseMoveEvent.
FormWindow::FormWindow(Form& form) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
}

void FormWindow::WatchExposure() {
    // Exposure is reported to the QWindow, not the widget, so the filter goes on the native handle
    // when one exists.
    if (QWindow* h = windowHandle()) h->installEventFilter(this);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only an expose that leaves the window actually exposed is passed to the form. The event is
    // never swallowed.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        form_.NativeExposed();
    return QWidget::eventFilter(watched, event);
}

bool FormWindow::event(QEvent* event) {
    // A new native window means a new QWindow, and the filter must be installed on it again.
    if (event->type() == QEvent::WinIdChange) WatchExposure();  // a new native window
    return QWidget::event(event);
}

void FormWindow::paintEvent(QPaintEvent*) {
    form_.NativeExposed();  // in case the exposure went unseen
    QPainter p(this);
    p.fillRect(rect(), ToQColor(form_.BackColor()));
    if (form_.BorderStyle()) {
        p.setPen(QColor(0, 0, 0));
        // The rectangle is shrunk by one pixel on the right and bottom so that the 1-pixel border
        // lies inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void FormWindow::resizeEvent(QResizeEvent*) { form_.NativeResized(); }
void FormWindow::moveEvent(QMoveEvent*) { form_.NativeMoved(); }

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) form_.NativeStateChanged(isMinimized());
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) form_.NativeActivated();
    QWidget::changeEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // A close the program did not make goes through the form's own Unload.
    event->ignore();
    form_.NativeCloseRequested();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Escape with no modifier other than keypad goes to the form's cancel control. When
    // PressCancel reports nothing pressed, Qt handles the key.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier) && form_.PressCancel()) return;
    QWidget::keyPressEvent(event);
}

namespace {
// The position is rounded to a pixel, made relative to the client origin, then converted. For
// example, x 110.4 with origin 10 gives 100 pixels, or 1500 twips at 15 twips per pixel.
Single ClientX(const Form& f, const QMouseEvent* e) { return TwipsX(qRound(e->position().x()) - f.ClientOriginX()); }
Single ClientY(const Form& f, const QMouseEvent* e) { return TwipsY(qRound(e->position().y()) - f.ClientOriginY()); }
}  // namespace

void FormWindow::mousePressEvent(QMouseEvent* e) {
    form_.RaiseMouse(MouseDownKind, ButtonCode(e->button()), ShiftCode(e->modifiers()), ClientX(form_, e),
                     ClientY(form_, e));
}
void FormWindow::mouseReleaseEvent(QMouseEvent* e) {
    form_.RaiseMouse(MouseUpKind, ButtonCode(e->button()), ShiftCode(e->modifiers()), ClientX(form_, e),
                     ClientY(form_, e));
}
void FormWindow::mouseMoveEvent(QMouseEvent* e) {
    // A move reports every button held, while press and release report only the one button that
    // changed.
    form_.RaiseMouse(MouseMoveKind, ButtonsCode(e->buttons()), ShiftCode(e->modifiers()), ClientX(form_, e),
                     ClientY(form_, e));
}

}  // namespace forms::native
