/*
 * Each call opens its own connection to the Unix socket named by SWAYSOCK, sends one i3-ipc framed
 * message and reads one framed reply, then closes it, so no state is kept between calls. request
 * frames the message: the magic bytes, then the payload length and message type in host byte
 * order, then the payload. command sends a run-command message and checks the JSON reply for a
 * success flag. workArea asks for the workspace list and picks a visible workspace lying inside
 * the given screen.
 */
#include "platform/desktop/qt/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace desktop::qt::sway {

namespace {

const char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
const std::uint32_t runCommand = 0;
const std::uint32_t getWorkspaces = 1;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A zero or negative result, including a send or receive timeout, ends the transfer as
        // failed.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        // A read of zero means sway closed the socket before the full length arrived.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// One message of `type`, its reply returned (nothing when sway could not be asked).
std::optional<std::string> request(std::uint32_t type, const std::string& text) {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    // An unset or empty SWAYSOCK gives no reply, as does a path too long to keep its terminating
    // NUL in sun_path.
    if (!path || !*path || std::strlen(path) >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // A sway that does not answer must not hang the user interface.
    timeval limit{0, 500 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::optional<std::string> reply;
    // When connect fails, reply stays empty, and the socket is still closed below.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // The header in the host's byte order, as sway reads it.
        std::string message(magic, sizeof magic);
        const std::uint32_t length = std::uint32_t(text.size());
        message.append(reinterpret_cast<const char*>(&length), 4);
        message.append(reinterpret_cast<const char*>(&type), 4);
        message += text;
        // The reply header is 14 bytes: 6 magic bytes, a 4-byte length and a 4-byte type; the
        // reply's type is not checked.
        char header[sizeof magic + 8];
        if (writeAll(fd, message.data(), message.size()) && readAll(fd, header, sizeof header) &&
            std::memcmp(header, magic, sizeof magic) == 0) {
            std::uint32_t replyLength = 0;
            std::memcpy(&replyLength, header + sizeof magic, 4);
            // The body's length is capped at 1 << 20 bytes (1 MiB).
            std::string body(std::min<std::uint32_t>(replyLength, 1 << 20), '\0');
            if (readAll(fd, body.data(), body.size())) reply = std::move(body);
        }
    }
    ::close(fd);
    return reply;
}

bool command(const std::string& text) {
    std::optional<std::string> reply = request(runCommand, text);
    if (!reply) return false;
    // Spaces are stripped so that both "success": true and "success":true match; a true from any
    // result in the reply counts.
    reply->erase(std::remove(reply->begin(), reply->end(), ' '), reply->end());
    return reply->find("\"success\":true") != std::string::npos;
}

}  // namespace

bool running() {
    const char* path = std::getenv("SWAYSOCK");
    return path && *path;
}

std::optional<QRect> workArea(const QRect& screen) {
    const std::optional<std::string> reply = request(getWorkspaces, std::string());
    if (!reply) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(*reply));
    // A reply that is not a JSON array gives an empty array, so the loop is skipped and nothing is
    // returned.
    for (const QJsonValue v : doc.array()) {
        // Each output shows one workspace; the focused one may be on another output.
        const QJsonObject ws = v.toObject();
        if (!ws.value(QLatin1String("visible")).toBool()) continue;
        const QJsonObject r = ws.value(QLatin1String("rect")).toObject();
        const QRect rect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                         r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
        // For example, screen (0,0,1920,1080) and workspace rect (0,30,1920,1050) below a 30-pixel
        // bar: the rect is returned.
        if (!rect.isEmpty() && screen.contains(rect)) return rect;
    }
    return std::nullopt;
}

bool placeWindow(std::uint32_t window, int x, int y) {
    char text[96];
    // 96 bytes hold the longest possible command: a ten-digit id and two eleven-character
    // coordinates.
    std::snprintf(text, sizeof text, "[id=%u] move absolute position %d %d", unsigned(window), x, y);
    return command(text);
}

bool focusWindow(std::uint32_t window) { return command("[id=" + std::to_string(window) + "] focus"); }

bool refuseFocusOnMap(std::uint32_t window) {
    // The rule's criteria match both the X11 id and this process's pid.
    return command("no_focus [id=" + std::to_string(window) + " pid=" + std::to_string(::getpid()) + "]");
}

bool setSticky(std::uint32_t window) { return command("[id=" + std::to_string(window) + "] sticky enable"); }

bool setOpacity(std::uint32_t window, double opacity) {
    // A decimal point whatever the user's locale says.
    char number[32];
    // Four fixed decimals give, for example, "0.5000" for 0.5; to_chars writes no terminating NUL,
    // hence the explicit end.
    const auto end = std::to_chars(number, number + sizeof number, opacity, std::chars_format::fixed, 4).ptr;
    return command("[id=" + std::to_string(window) + "] opacity " + std::string(number, end));
}

}  // namespace desktop::qt::sway
