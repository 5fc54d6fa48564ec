#pragma once
// What the program's first frame does not need (the display watch's own
// connection, the window key, the screen reader's status, the full window
// icon) waits until its first window is drawn: the X server and the window
// manager serve that window first, which is what the user waits for. A
// program that shows no window gets them a quarter second after its event
// loop first ran.
#include <QObject>

#include <functional>
#include <vector>

class QTimer;
class QWidget;

namespace desktop::qt {

class FirstFrame : public QObject {
public:
    // A top-level window of the program, whose first exposure counts.
    void watch(QWidget* window);
    // Runs on a later turn of the event loop once a window has been drawn,
    // each task in the order asked; at once (on the next turn) after that.
    void afterDrawn(std::function<void()> task);
    bool drawn() const { return drawn_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drawn();

    bool drawn_ = false;
    std::vector<std::function<void()>> waiting_;
    QTimer* fallback_ = nullptr;
};

}  // namespace desktop::qt
