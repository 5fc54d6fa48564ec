#pragma once
// One program per desktop session. The first start on a display, for a user,
// holds a unix socket in the abstract namespace named after both; a later start
// connects to it, the holder brings its launcher back, and the later start ends.
// The kernel frees the name with its holder, so a killed program leaves nothing
// that could block the next start; no file, no network.
#include <QPointer>
#include <QSocketNotifier>

#include <functional>
#include <string>

namespace desktop::qt {

class SingleInstance {
public:
    enum class Claim {
        Holder,      // this process runs the desktop's program
        HandedOver,  // the running program took over this start
        NoAnswer,    // a program holds the desktop but does not answer
        Alone,       // no socket to hold or join: run without one
    };

    // displayKey as DisplayKey() gives it.
    explicit SingleInstance(const std::string& displayKey);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // A later start waits this long for the holder's answer.
    Claim claim(int answerWaitMs = 5000);
    // The holder: onStartedAgain runs on the event loop for every later start
    // by the same user (after that start has been told it was taken over).
    void listen(std::function<void()> onStartedAgain);

    // The socket's name in the abstract namespace, without its leading NUL.
    static std::string SocketName(unsigned uid, const std::string& displayKey);

private:
    void acceptOne();

    std::string name_;
    int fd_ = -1;
    std::function<void()> onStartedAgain_;
    QPointer<QSocketNotifier> notifier_;  // the application's child: gone with it
};

}  // namespace desktop::qt
