#include "platform/desktop/qt/SwayIpc.h"

#include <QWidget>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace desktop::qt::sway {

namespace {

const char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
const std::uint32_t runCommand = 0;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// One command, its reply read and dropped: sway answers each in order.
bool command(const std::string& text) {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    if (!path || !*path || std::strlen(path) >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A sway that does not answer must not hang the user interface.
    timeval limit{0, 500 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (ok) {
        // The header in the host's byte order, as sway reads it.
        std::string message(magic, sizeof magic);
        const std::uint32_t length = std::uint32_t(text.size());
        message.append(reinterpret_cast<const char*>(&length), 4);
        message.append(reinterpret_cast<const char*>(&runCommand), 4);
        message += text;
        char header[sizeof magic + 8];
        ok = writeAll(fd, message.data(), message.size()) && readAll(fd, header, sizeof header) &&
             std::memcmp(header, magic, sizeof magic) == 0;
        if (ok) {
            std::uint32_t replyLength = 0;
            std::memcpy(&replyLength, header + sizeof magic, 4);
            std::string reply(std::min<std::uint32_t>(replyLength, 1 << 16), '\0');
            ok = readAll(fd, reply.data(), reply.size());
            reply.erase(std::remove(reply.begin(), reply.end(), ' '), reply.end());
            ok = ok && reply.find("\"success\":true") != std::string::npos;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool running() {
    const char* path = std::getenv("SWAYSOCK");
    return path && *path;
}

bool placeWindow(std::uint32_t window, int x, int y) {
    char text[96];
    std::snprintf(text, sizeof text, "[id=%u] move absolute position %d %d", unsigned(window), x, y);
    return command(text);
}

void Placement::programMoved(QWidget* w) {
    pending_.remove(w);
    placeWindow(std::uint32_t(w->winId()), w->x(), w->y());
}

void Placement::programResized(QWidget* w) {
    pending_.insert(w, w->pos());
}

void Placement::swayMoved(QWidget* w, std::optional<QPoint> asked) {
    if (!asked) {
        auto it = pending_.find(w);
        if (it == pending_.end()) return;
        asked = *it;
        pending_.erase(it);
    }
    placeWindow(std::uint32_t(w->winId()), asked->x(), asked->y());
}

void Placement::pressed(QWidget* w) {
    pending_.remove(w);
}

}  // namespace desktop::qt::sway
