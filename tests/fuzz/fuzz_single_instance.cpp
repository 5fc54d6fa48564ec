// The one-program channel's holder fed what any process of the user may write
// to its socket: up to eight connections at once, each written in pieces, cut
// short, half-closed or left, with turns of the event loop between. Held: each
// connection that ends its writing gets exactly the answer its first line
// earns ("ok" for a request the holder knows, "unknown" for any other line or
// for more than a request's length without one, nothing for a connection that
// ends before a line) and then the close; a request's handler has run before
// its caller sees the close; no request runs twice, nor one that was not
// asked.
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "platform/desktop/qt/SingleInstance.h"

namespace {

using desktop::qt::SingleInstance;

const std::array<std::string, 3> kRequests = {"restore", "new-note", "quit"};

struct Connection {
    int fd = -1;
    std::string sent;
    std::string reply;
    bool writing = true;   // not yet half-closed
    bool gone = false;     // closed by us: its answer is not read
    bool closed = false;   // the holder closed it
};

// What the holder must answer to everything a connection wrote.
std::string Expected(const std::string& sent, std::string* request) {
    const std::size_t end = sent.find('\n');
    if (end == std::string::npos) return sent.size() > SingleInstance::kMaxRequest ? "unknown\n" : "";
    const std::string line = sent.substr(0, end);
    for (const std::string& r : kRequests)
        if (line == r) {
            *request = r;
            return "ok\n";
        }
    return "unknown\n";
}

std::string Key() { return "fuzz-" + std::to_string(getpid()); }

int Connect() {
    const std::string name = SingleInstance::SocketName(getuid(), Key());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::connect(fd, reinterpret_cast<sockaddr*>(&addr),
                         socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    std::map<std::string, int> runs;
    std::vector<Connection> conns;
    {
        SingleInstance holder(Key());
        FUZZ_CHECK(holder.claim("restore") == SingleInstance::Claim::Holder);
        SingleInstance::Handlers handlers;
        for (const std::string& r : kRequests) handlers[r] = [&runs, r] { ++runs[r]; };
        holder.listen(handlers);

        // Reads what the holder wrote to each connection; at its close, the
        // answer must be the one earned and, for "ok", the handler have run.
        auto collect = [&] {
            for (Connection& c : conns) {
                if (c.gone || c.closed) continue;
                for (;;) {
                    char buf[64];
                    const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
                    if (n > 0) {
                        c.reply.append(buf, std::size_t(n));
                        continue;
                    }
                    if (n == 0) {
                        c.closed = true;
                        // The holder closes only after the line, or at its end.
                        std::string request;
                        const std::string expected = Expected(c.sent, &request);
                        FUZZ_CHECK(c.reply == expected);
                        if (!request.empty()) {
                            int answered = 0;
                            for (const Connection& o : conns)
                                if (o.closed && !o.gone) {
                                    std::string r;
                                    Expected(o.sent, &r);
                                    answered += r == request;
                                }
                            FUZZ_CHECK(runs[request] >= answered);
                        }
                    }
                    break;
                }
                // Before its close, what came is the start of the answer.
                if (!c.closed) {
                    std::string request;
                    FUZZ_CHECK(Expected(c.sent, &request).compare(0, c.reply.size(), c.reply) == 0);
                }
            }
        };
        auto turn = [&] {
            QCoreApplication::processEvents();
            collect();
        };

        for (int step = 0; step < 64 && !in.empty(); ++step) {
            const std::uint8_t op = in.byte();
            const std::uint8_t which = in.byte();
            Connection* c = conns.empty() ? nullptr : &conns[which % conns.size()];
            switch (op % 6) {
                case 0:
                    if (conns.size() < 8) {
                        Connection fresh;
                        fresh.fd = Connect();
                        conns.push_back(fresh);
                    }
                    break;
                case 1:
                case 2:
                    if (c && c->writing && !c->gone) {
                        const std::string piece = in.text(96);
                        const ssize_t n = send(c->fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                        if (n > 0) c->sent += piece.substr(0, std::size_t(n));
                        // The holder closed it already: what was sent stands.
                        if (n < 0 && errno == EPIPE) c->writing = false;
                    }
                    break;
                case 3:
                    if (c && c->writing && !c->gone) {
                        shutdown(c->fd, SHUT_WR);
                        c->writing = false;
                    }
                    break;
                case 4:
                    if (c && !c->gone) {
                        close(c->fd);
                        c->gone = true;
                    }
                    break;
                default: turn(); break;
            }
        }
        // Every connection still writing ends its writing; each must then be
        // answered and closed, none left waiting.
        for (Connection& c : conns)
            if (c.writing && !c.gone) {
                shutdown(c.fd, SHUT_WR);
                c.writing = false;
            }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto waiting = [&] {
            for (const Connection& c : conns)
                if (!c.gone && !c.closed) return true;
            return false;
        };
        while (waiting() && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            collect();
        }
        FUZZ_CHECK(!waiting());
        // A request whose caller went away may still have been taken: let the
        // loop finish what it holds.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Each request ran once for each connection answered "ok", and at most
    // once more for each that went before its answer was read.
    for (const std::string& r : kRequests) {
        int answered = 0, maybe = 0;
        for (const Connection& c : conns) {
            std::string request;
            const std::string expected = Expected(c.sent, &request);
            if (request != r) continue;
            if (c.gone) ++maybe;
            else ++answered;
        }
        FUZZ_CHECK(runs[r] >= answered && runs[r] <= answered + maybe);
    }
    for (const auto& [name, n] : runs)
        FUZZ_CHECK(n == 0 || std::find(kRequests.begin(), kRequests.end(), name) != kRequests.end());
    for (Connection& c : conns)
        if (!c.gone) close(c.fd);
    return 0;
}
