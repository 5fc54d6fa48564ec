#include "platform/desktop/qt/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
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

// Binds and listens under the name: the socket, or -1 with why not (the name
// in use, or no socket to be had).
int Hold(const sockaddr_un& addr, socklen_t len, bool& inUse) {
    inUse = false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0 && ::listen(fd, 16) == 0) return fd;
    inUse = errno == EADDRINUSE;
    close(fd);
    return -1;
}

// One try at asking the holder of the name.
enum class Asked {
    NoSocket,  // none to be had
    Nobody,    // nobody there, or a holder that has bound and not yet listens, or one that is going
    Stranger,  // someone else's socket under our name: not ours to hand over to
    Dropped,   // the holder went meanwhile
    Done,
    Unknown,
    Silent,
};

Asked AskHolder(const sockaddr_un& addr, socklen_t len, const std::string& request, int answerWaitMs) {
    const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c < 0) return Asked::NoSocket;
    if (::connect(c, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        close(c);
        return Asked::Nobody;
    }
    if (!PeerIsUs(c)) {
        close(c);
        return Asked::Stranger;
    }
    const bool written = SendAll(c, request + "\n");
    const Reply reply = written ? ReadReply(c, answerWaitMs) : Reply::Dropped;
    close(c);
    switch (reply) {
        case Reply::Done: return Asked::Done;
        case Reply::Unknown: return Asked::Unknown;
        case Reply::Silent: return Asked::Silent;
        case Reply::Dropped: break;
    }
    return Asked::Dropped;
}

// What an answer of the holder means to a start; nothing when it gave none.
std::optional<SingleInstance::Claim> Answered(Asked asked) {
    switch (asked) {
        case Asked::Done: return SingleInstance::Claim::HandedOver;
        case Asked::Unknown: return SingleInstance::Claim::Refused;
        case Asked::Silent: return SingleInstance::Claim::NoAnswer;
        default: return std::nullopt;
    }
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(25)); }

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

// Holds the name, or hands the request to the one that does; a holder that
// is going, or not yet listening, is looked at again.
SingleInstance::Claim SingleInstance::claim(const std::string& request, int answerWaitMs) {
    sockaddr_un addr;
    const socklen_t len = Address(name_, addr);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool inUse = false;
        if (const int fd = Hold(addr, len, inUse); fd >= 0) {
            fd_ = fd;
            return Claim::Holder;
        }
        if (!inUse) return Claim::Alone;
        const Asked asked = AskHolder(addr, len, request, answerWaitMs);
        if (const auto claim = Answered(asked)) return *claim;
        // Our program cannot hold the name meanwhile.
        if (asked == Asked::NoSocket || asked == Asked::Stranger) return Claim::Alone;
        Pause();
    }
    return Claim::NoAnswer;
}

// Hands the request to the holder; a name nobody answers on, a few times
// running, is nobody's.
SingleInstance::Claim SingleInstance::ask(const std::string& request, int answerWaitMs) {
    sockaddr_un addr;
    const socklen_t len = Address(name_, addr);
    int refused = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Asked asked = AskHolder(addr, len, request, answerWaitMs);
        if (const auto claim = Answered(asked)) return *claim;
        if (asked == Asked::NoSocket || asked == Asked::Stranger) return Claim::NoneRunning;
        if (asked == Asked::Nobody && ++refused >= 3) return Claim::NoneRunning;
        Pause();
    }
    return Claim::NoneRunning;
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
