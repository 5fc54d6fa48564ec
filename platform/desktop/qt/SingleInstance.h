#pragma once
// One program per desktop session. The first start on a display, for a user,
// holds a unix socket in the abstract namespace named after both; a later start
// connects to it and names its request (bring the launcher back, a new note,
// quit...), the holder carries it out, and the later start ends. The kernel
// frees the name with its holder, so a killed program leaves nothing that could
// block the next start; no file, no network.
//
// On the socket: the later start writes the request's name and a newline; the
// holder answers "ok\n" for a request it knows (else "unknown\n"), carries it
// out on its event loop, and closes the connection when done, or by ending.
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace desktop::qt {

class SingleInstance {
public:
    enum class Claim {
        Holder,       // this process runs the desktop's program
        HandedOver,   // the running program carried out this start's request
        NoneRunning,  // asked only: no program holds the desktop
        NoAnswer,     // a program holds the desktop but does not answer
        Refused,      // the running program does not know the request
        Alone,        // no socket to hold or join: run without one
    };
    // The requests the holder answers, by name.
    using Handlers = std::map<std::string, std::function<void()>>;

    // displayKey as DisplayKey() gives it.
    explicit SingleInstance(const std::string& displayKey);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Holds the desktop, or hands `request` to the program that holds it. A
    // later start waits this long for the holder to carry the request out.
    Claim claim(const std::string& request, int answerWaitMs = 5000);
    // Hands `request` to the program that holds the desktop, never holding it.
    Claim ask(const std::string& request, int answerWaitMs = 5000);
    // The holder: each request of a later start by the same user runs its
    // handler on the event loop (after that start has been told it was taken).
    void listen(Handlers handlers);

    // The socket's name in the abstract namespace, without its leading NUL.
    static std::string SocketName(unsigned uid, const std::string& displayKey);
    // Longest request name read; a longer one is refused.
    static constexpr std::size_t kMaxRequest = 64;

private:
    struct Caller;
    void acceptOne();
    void readFrom(int fd);
    void answer(int fd, const std::string& request);
    void drop(int fd);

    std::string name_;
    int fd_ = -1;
    Handlers handlers_;
    QPointer<QSocketNotifier> notifier_;  // the application's child: gone with it
    std::map<int, std::unique_ptr<Caller>> callers_;
    // Requests posted to the event loop are bound to this: none runs once the
    // holder is gone.
    std::unique_ptr<QObject> context_;
};

}  // namespace desktop::qt
