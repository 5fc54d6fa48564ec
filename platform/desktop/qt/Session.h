#pragma once
// The program's life in the session: a close it did not make (SIGTERM, SIGINT,
// SIGHUP, the session manager's quit) runs one handler on the user-interface
// thread, and the end of the process.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace desktop::qt {

class Session : public QObject {
public:
    Session() = default;
    ~Session() override;

    // The handler must not be empty.
    void onCloseRequest(std::function<void()> handler);
    // Runs `beforeEnd` (icons off the panel), waits for the X server to see
    // it, and ends the process at once.
    [[noreturn]] void endProgram(const std::function<void()>& beforeEnd);

private:
    void runCloseHandler();
    void watchSignals();

    std::function<void()> closeHandler_;
    QSocketNotifier* signalNotifier_ = nullptr;
};

}  // namespace desktop::qt
