#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "platform/desktop/qt/SingleInstance.h"
#include "platform/desktop/qt/X11Display.h"

namespace {

using desktop::qt::SingleInstance;
using Claim = SingleInstance::Claim;

// A desktop of this test process alone.
std::string Key(const char* which) { return "test-" + std::to_string(getpid()) + "-" + which; }

// A later start made on another thread while this one runs the event loop, as
// a second process would.
Claim StartAgain(const std::string& key, int waitMs = 5000, const std::string& request = "restore",
                 bool mayHold = true) {
    std::atomic<bool> done{false};
    Claim result = Claim::Alone;
    std::thread later([&] {
        SingleInstance again(key);
        result = mayHold ? again.claim(request, waitMs) : again.ask(request, waitMs);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    later.join();
    return result;
}

TEST(SingleInstance, LaterStartsHandOverToTheHolder) {
    SingleInstance first(Key("a"));
    ASSERT_EQ(first.claim("restore"), Claim::Holder);
    int restored = 0;
    first.listen({{"restore", [&] { ++restored; }}});

    EXPECT_EQ(StartAgain(Key("a")), Claim::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return restored == 1; }, 2000));
    EXPECT_EQ(StartAgain(Key("a")), Claim::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return restored == 2; }, 2000));

    // Another display is another desktop: its first start holds it.
    SingleInstance elsewhere(Key("b"));
    EXPECT_EQ(elsewhere.claim("restore"), Claim::Holder);
    QTest::qWait(50);
    EXPECT_EQ(restored, 2);
}

TEST(SingleInstance, AHolderThatIsGoneLeavesNothingBehind) {
    {
        SingleInstance first(Key("c"));
        ASSERT_EQ(first.claim("restore"), Claim::Holder);
    }
    SingleInstance next(Key("c"));
    EXPECT_EQ(next.claim("restore"), Claim::Holder);
}

TEST(SingleInstance, AHolderThatDoesNotAnswer) {
    SingleInstance first(Key("d"));
    ASSERT_EQ(first.claim("restore"), Claim::Holder);  // never listens on the event loop
    EXPECT_EQ(StartAgain(Key("d"), 200), Claim::NoAnswer);
}

TEST(SingleInstance, EachRequestRunsItsOwnHandlerBeforeTheStartEnds) {
    SingleInstance first(Key("e"));
    ASSERT_EQ(first.claim("restore"), Claim::Holder);
    std::string ran;
    first.listen({{"restore", [&] { ran += "R"; }}, {"new-note", [&] { ran += "N"; }}, {"quit", [&] { ran += "Q"; }}});

    // The later start ends only once its request was carried out.
    const struct {
        const char* request;
        bool mayHold;
        Claim claim;
        const char* ranAfter;
    } cases[] = {
        {"new-note", true, Claim::HandedOver, "N"},
        {"quit", false, Claim::HandedOver, "NQ"},
        {"restore", true, Claim::HandedOver, "NQR"},
        {"focus-next", true, Claim::Refused, "NQR"},  // one this holder does not know
        {"", false, Claim::Refused, "NQR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(StartAgain(Key("e"), 5000, c.request, c.mayHold), c.claim);
        EXPECT_EQ(ran, c.ranAfter);
    }
}

TEST(SingleInstance, AskingWhereNoneRunsHoldsNothing) {
    EXPECT_EQ(StartAgain(Key("f"), 5000, "quit", false), Claim::NoneRunning);
    // Nothing was left holding the desktop: the next start runs the program.
    SingleInstance next(Key("f"));
    EXPECT_EQ(next.claim("restore"), Claim::Holder);
}

// What the holder answers to what a caller writes on the socket itself.
std::string Exchange(const std::string& key, const std::string& written) {
    std::atomic<bool> done{false};
    std::string got;
    std::thread caller([&] {
        const std::string name = SingleInstance::SocketName(getuid(), key);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr),
                    socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0) {
            [[maybe_unused]] const ssize_t w = write(fd, written.data(), written.size());
            if (written.empty() || written.back() != '\n') shutdown(fd, SHUT_WR);
            char buf[64];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, std::size_t(n));
        }
        close(fd);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    caller.join();
    return got;
}

TEST(SingleInstance, TheHolderAnswersOnlyWhatItKnows) {
    SingleInstance first(Key("g"));
    ASSERT_EQ(first.claim("restore"), Claim::Holder);
    int restored = 0;
    first.listen({{"restore", [&] { ++restored; }}});
    const struct {
        std::string written;
        const char* answer;
        int restoredAfter;
    } cases[] = {
        {"restore\n", "ok\n", 1},
        {"restore\nrestore\n", "ok\n", 2},         // one request a connection
        {"Restore\n", "unknown\n", 2},
        {"restore", "", 2},                          // closed before the end of its line
        {"", "", 2},                                 // closed without a word
        {std::string(65, 'r') + "\n", "unknown\n", 2},
        {std::string(500, 'r'), "unknown\n", 2},    // no end of line, ever
        {std::string("rest\0ore\n", 9), "unknown\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.substr(0, 20));
        EXPECT_EQ(Exchange(Key("g"), c.written), c.answer);
        EXPECT_EQ(restored, c.restoredAfter);
    }
    // After all of it, a later start is still answered.
    EXPECT_EQ(StartAgain(Key("g")), Claim::HandedOver);
    EXPECT_EQ(restored, 3);
}

// Another user's request on the socket: written from a child process that
// has become that user.
TEST(SingleInstance, AnotherUserIsNotAnswered) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    SingleInstance first(Key("h"));
    ASSERT_EQ(first.claim("quit"), Claim::Holder);
    int quits = 0;
    first.listen({{"quit", [&] { ++quits; }}});

    const std::string name = SingleInstance::SocketName(getuid(), Key("h"));
    int status = -1;
    // Forked from this thread, with no other of the test's threads running:
    // a child forked beside a running thread may inherit a lock held there.
    const pid_t child = fork();
    if (child == 0) {
        // 0: closed without an answer; 1: answered; 2: not reached at all.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr),
                    socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0)
            _exit(2);
        // The holder may have closed the connection before this writes: that
        // is an EPIPE here, not a SIGPIPE that ends the child unanswered.
        [[maybe_unused]] const ssize_t w = send(fd, "quit\n", 5, MSG_NOSIGNAL);
        char buf[16];
        _exit(read(fd, buf, sizeof buf) > 0 ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    // The holder answers from this thread's event loop meanwhile.
    if (!QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 10000)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the other user's start did not end";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QTest::qWait(50);
    EXPECT_EQ(quits, 0);
    // The user's own request is still answered.
    EXPECT_EQ(StartAgain(Key("h"), 5000, "quit", false), Claim::HandedOver);
    EXPECT_EQ(quits, 1);
}

TEST(SingleInstance, NamedAfterTheUserAndTheDisplay) {
    EXPECT_EQ(SingleInstance::SocketName(1000, ":0"), "nimbet-note/1000/:0");
    EXPECT_NE(SingleInstance::SocketName(1000, ":0"), SingleInstance::SocketName(1001, ":0"));
}

// libxcb 1.15 (Debian 12) reads "unix:0" as the local display 0; 1.17
// (Debian 13) refuses that form, so no program there can open it.
constexpr bool kXcbReadsUnixAsHost = NIMBET_XCB_MAJOR == 1 && NIMBET_XCB_MINOR < 17;

TEST(DisplayKey, OneKeyPerDesktopWhateverTheScreen) {
    const char* saved = std::getenv("DISPLAY");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", ":0"},
        {":0.1", ":0"},
        {"unix/:0", ":0"},
        {"unix:0", kXcbReadsUnixAsHost ? ":0" : ""},
        {"unix:0.1", kXcbReadsUnixAsHost ? ":0" : ""},
        {":12", ":12"},
        {"host:3.0", "host:3"},
        {"tcp/host:3", "host:3"},
        {"", ""},
        {"nonsense", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        setenv("DISPLAY", c.display, 1);
        EXPECT_EQ(desktop::qt::DisplayKey(), c.key);
    }
    // A form this libxcb refuses is no display, and the user is told so.
    if (!kXcbReadsUnixAsHost) {
        setenv("DISPLAY", "unix:0", 1);
        EXPECT_EQ(desktop::qt::DisplayProblem(), "cannot open display 'unix:0'");
    }
    unsetenv("DISPLAY");
    EXPECT_EQ(desktop::qt::DisplayKey(), "");
    EXPECT_EQ(desktop::qt::DisplayProblem(), "no X display: DISPLAY is not set");
    if (before) setenv("DISPLAY", before->c_str(), 1);
}

}  // namespace
