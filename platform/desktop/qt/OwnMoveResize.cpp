/*
 * Moves or resizes a top-level widget by hand while the left button is held. start records the
 * pointer and the geometry, grabs the mouse and filters every event of the application. Each
 * pointer move recomputes the geometry from the pointer's offset since start. A left-button
 * release, or a move seen with the button already up, ends the drag: the filter is removed and the
 * grab released.
 */
#include "platform/desktop/qt/OwnMoveResize.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

namespace desktop::qt {

OwnMoveResize::~OwnMoveResize() { end(); }

void OwnMoveResize::start(QWidget* w, Qt::Edges edges) {
    // A drag already running is ended first, so only one filter and one grab are ever held.
    if (drag_) end();
    drag_ = Drag{w, edges, QCursor::pos(), QRect(w->pos(), w->size())};
    qApp->installEventFilter(this);
    w->grabMouse();
}

void OwnMoveResize::follow() {
    QWidget* w = drag_->window;
    if (!w) return;
    // The offset is measured from the start, not from the last move, so no error adds up over many
    // moves.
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
    // The upper bound is raised to the minimum so that clamp's range stays valid when the maximum
    // is smaller.
    width = std::clamp(width, minimum.width(), std::max(minimum.width(), maximum.width()));
    height = std::clamp(height, minimum.height(), std::max(minimum.height(), maximum.height()));
    // A left or top edge moves; the opposite one stays where it was.
    const int x = (e & Qt::LeftEdge) ? g.x() + g.width() - width : g.x();
    const int y = (e & Qt::TopEdge) ? g.y() + g.height() - height : g.y();
    w->move(x, y);
    w->resize(width, height);
}

void OwnMoveResize::end() {
    if (!drag_) return;
    QPointer<QWidget> w = drag_->window;
    drag_.reset();
    if (qApp) qApp->removeEventFilter(this);
    // The grab is released only if this widget still holds it.
    if (w && QWidget::mouseGrabber() == w) w->releaseMouse();
}

bool OwnMoveResize::eventFilter(QObject* watched, QEvent* event) {
    if (!drag_ || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
            // The button came up without a release reaching the filter.
            if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                end();
                return false;
            }
            follow();
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                follow();
                end();
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: return true;
        default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace desktop::qt
