#include "platform/desktop/qt/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace desktop::qt {

namespace {

constexpr char kTaken[] = "ok\n";
constexpr char kUnknown[] = "unknown\n";
constexpr int kAttempts = 20;
// A later start writes its request as soon as it is connected: one that says
// nothing for this long is dropped, so that it holds nothing of the holder.
constexpr int kRequestWaitMs = 2000;

socklen_t Address(const std::string& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::size_t n = std::min(name.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.data(), n);  // sun_path[0] stays NUL: abstract
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

enum class Reply { Done, Unknown, Dropped, Silent };

// The holder's answer, read until it closes the connection (the request
// carried out) or the time is up.
Reply ReadReply(int fd, int waitMs) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return Reply::Silent;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Reply::Silent;
        if (r == 0) return Reply::Silent;
        char buf[16];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            got.append(buf, std::size_t(n));
            if (got.size() > 64) return Reply::Silent;
            continue;
        }
        // Closed by the holder: done, or dropped without a word.
        if (got == kTaken) return Reply::Done;
        if (got == kUnknown) return Reply::Unknown;
        return Reply::Dropped;
    }
}

}  // namespace

struct SingleInstance::Caller {
    std::string got;
    QPointer<QSocketNotifier> notifier;
    QPointer<QTimer> timeout;

    // Only ever called from the event loop, possibly inside the notifier's own
    // signal: the objects go once it has returned.
    void stopWatching() {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        if (timeout) {
            timeout->stop();
            timeout->deleteLater();
        }
    }
    ~Caller() { stopWatching(); }
};

std::string SingleInstance::SocketName(unsigned uid, const std::string& displayKey) {
    return "nimbet-note/" + std::to_string(uid) + "/" + displayKey;
}

SingleInstance::SingleInstance(const std::string& displayKey)
    : name_(SocketName(getuid(), displayKey)), context_(std::make_unique<QObject>()) {}

SingleInstance::~SingleInstance() {
    delete notifier_.data();
    for (auto& [fd, caller] : callers_) close(fd);
    callers_.clear();
    context_.reset();
    if (fd_ >= 0) close(fd_);
}

SingleInstance::Claim SingleInstance::claim(const std::string& request, int answerWaitMs) {
    return reach(request, answerWaitMs, true);
}

SingleInstance::Claim SingleInstance::ask(const std::string& request, int answerWaitMs) {
    return reach(request, answerWaitMs, false);
}

SingleInstance::Claim SingleInstance::reach(const std::string& request, int answerWaitMs, bool mayHold) {
    sockaddr_un addr;
    const socklen_t len = Address(name_, addr);
    int refused = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (mayHold) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return Claim::Alone;
            if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 16) == 0) {
                fd_ = fd;
                return Claim::Holder;
            }
            const int bindError = errno;
            close(fd);
            if (bindError != EADDRINUSE) return Claim::Alone;
        }

        const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c < 0) return mayHold ? Claim::Alone : Claim::NoneRunning;
        if (::connect(c, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
            close(c);
            // Nobody there, or a holder that has bound and not yet listens, or
            // one that is going: look again, a few times only when just asking.
            if (!mayHold && ++refused >= 3) return Claim::NoneRunning;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            continue;
        }
        // Someone else's socket under our name: not ours to hand over to, and
        // our program cannot hold the name meanwhile.
        if (!PeerIsUs(c)) {
            close(c);
            return mayHold ? Claim::Alone : Claim::NoneRunning;
        }
        const bool written = SendAll(c, request + "\n");
        const Reply reply = written ? ReadReply(c, answerWaitMs) : Reply::Dropped;
        close(c);
        switch (reply) {
            case Reply::Done: return Claim::HandedOver;
            case Reply::Unknown: return Claim::Refused;
            case Reply::Silent: return Claim::NoAnswer;
            case Reply::Dropped: break;  // the holder went meanwhile: look again
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return mayHold ? Claim::NoAnswer : Claim::NoneRunning;
}

void SingleInstance::listen(Handlers handlers) {
    if (fd_ < 0 || notifier_) return;
    handlers_ = std::move(handlers);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier_.data(), &QSocketNotifier::activated, notifier_.data(), [this] { acceptOne(); });
}

void SingleInstance::acceptOne() {
    const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) return;
    if (!PeerIsUs(c)) {
        close(c);
        return;
    }
    auto caller = std::make_unique<Caller>();
    caller->notifier = new QSocketNotifier(c, QSocketNotifier::Read, context_.get());
    QObject::connect(caller->notifier.data(), &QSocketNotifier::activated, context_.get(), [this, c] { readFrom(c); });
    caller->timeout = new QTimer(context_.get());
    caller->timeout->setSingleShot(true);
    QObject::connect(caller->timeout.data(), &QTimer::timeout, context_.get(), [this, c] { drop(c); });
    caller->timeout->start(kRequestWaitMs);
    callers_[c] = std::move(caller);
    readFrom(c);  // the request is often there already
}

void SingleInstance::readFrom(int fd) {
    auto it = callers_.find(fd);
    if (it == callers_.end() || !it->second->notifier) return;
    std::string& got = it->second->got;
    for (;;) {
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) return drop(fd);
        got.append(buf, std::size_t(n));
        const std::size_t end = got.find('\n');
        if (end != std::string::npos) return answer(fd, got.substr(0, end));
        if (got.size() > kMaxRequest) return answer(fd, std::string());
    }
}

void SingleInstance::answer(int fd, const std::string& request) {
    auto it = callers_.find(fd);
    if (it == callers_.end()) return;
    it->second->stopWatching();
    const auto handler = handlers_.find(request);
    if (request.size() > kMaxRequest || handler == handlers_.end() || !handler->second) {
        [[maybe_unused]] const bool sent = SendAll(fd, kUnknown);
        return drop(fd);
    }
    if (!SendAll(fd, kTaken)) return drop(fd);
    // On the next turn of the loop, as any other event of the program; the
    // caller learns it is done when the connection closes.
    QTimer::singleShot(0, context_.get(), [this, fd, run = handler->second] {
        run();
        drop(fd);
    });
}

void SingleInstance::drop(int fd) {
    auto it = callers_.find(fd);
    if (it == callers_.end()) return;
    callers_.erase(it);
    close(fd);
}

}  // namespace desktop::qt
