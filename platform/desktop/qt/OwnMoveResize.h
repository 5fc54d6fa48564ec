#pragma once
// Our own move or resize of a window, when the window manager will not do it:
// the window follows the pointer until the left button comes up.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace desktop::qt {

class OwnMoveResize : public QObject {
public:
    OwnMoveResize() = default;
    ~OwnMoveResize() override;

    // No edges: a move.
    void start(QWidget* window, Qt::Edges edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Drag {
        QPointer<QWidget> window;
        Qt::Edges edges;          // empty: a move
        QPoint startPointer;
        QRect startGeometry;      // frame position and client size
    };
    void follow();
    void end();

    std::optional<Drag> drag_;
};

}  // namespace desktop::qt
