#include "platform/desktop/qt/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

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

constexpr char kTakenOver[] = "ok\n";
constexpr int kAttempts = 20;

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

// Waits for the holder's word that it took this start over.
bool TakenOver(int fd, int waitMs) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (got.size() < sizeof kTakenOver - 1) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[8];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got.append(buf, std::size_t(n));
    }
    return got.compare(0, sizeof kTakenOver - 1, kTakenOver) == 0;
}

}  // namespace

std::string SingleInstance::SocketName(unsigned uid, const std::string& displayKey) {
    return "nimbet-note/" + std::to_string(uid) + "/" + displayKey;
}

SingleInstance::SingleInstance(const std::string& displayKey) : name_(SocketName(getuid(), displayKey)) {}

SingleInstance::~SingleInstance() {
    delete notifier_.data();
    if (fd_ >= 0) close(fd_);
}

SingleInstance::Claim SingleInstance::claim(int answerWaitMs) {
    sockaddr_un addr;
    const socklen_t len = Address(name_, addr);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return Claim::Alone;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 16) == 0) {
            fd_ = fd;
            return Claim::Holder;
        }
        const int bindError = errno;
        close(fd);
        if (bindError != EADDRINUSE) return Claim::Alone;

        const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c < 0) return Claim::Alone;
        if (::connect(c, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
            // The holder is going, or has bound and not yet listens: look again.
            close(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            continue;
        }
        // Someone else's socket under our name: not ours to hand over to.
        if (!PeerIsUs(c)) {
            close(c);
            return Claim::Alone;
        }
        const bool over = TakenOver(c, answerWaitMs);
        close(c);
        return over ? Claim::HandedOver : Claim::NoAnswer;
    }
    return Claim::NoAnswer;
}

void SingleInstance::listen(std::function<void()> onStartedAgain) {
    if (fd_ < 0 || notifier_) return;
    onStartedAgain_ = std::move(onStartedAgain);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier_.data(), &QSocketNotifier::activated, notifier_.data(), [this] { acceptOne(); });
}

void SingleInstance::acceptOne() {
    const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) return;
    const bool ours = PeerIsUs(c);
    if (ours) {
        [[maybe_unused]] const ssize_t n = send(c, kTakenOver, sizeof kTakenOver - 1, MSG_NOSIGNAL);
    }
    close(c);
    if (!ours || !onStartedAgain_) return;
    // On the next turn of the loop, as any other event of the program.
    QTimer::singleShot(0, [handler = onStartedAgain_] { handler(); });
}

}  // namespace desktop::qt
