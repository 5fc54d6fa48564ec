// sway's IPC as the program speaks it, against a socket of the test's own
// that answers as sway does.
#include "platform/desktop/qt/SwayIpc.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/qt/SizeHold.h"
#include "platform/desktop/qt/SwayWindows.h"

namespace {

// A server of up to `connections` connections, one message each, each
// answered with `reply`; it stops waiting for the next after `waitMs`.
class FakeSway {
public:
    explicit FakeSway(std::string reply, int connections = 1, int waitMs = -1)
        : reply_(std::move(reply)), connections_(connections), waitMs_(waitMs) {
        char dir[] = "/tmp/sway-ipc-test.XXXXXX";
        dir_ = ::mkdtemp(dir);
        path_ = dir_ + "/sway.sock";
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, path_.c_str());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
        EXPECT_EQ(::listen(fd_, 1), 0) << std::strerror(errno);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSway() {
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        ::unlink(path_.c_str());
        ::rmdir(dir_.c_str());
    }
    const std::string& path() const { return path_; }
    // Once the server has stopped: every message sent to it.
    std::vector<std::string> finish() {
        thread_.join();
        return payloads;
    }
    std::string header, payload;  // what the program sent, the last time
    std::vector<std::string> payloads;

private:
    static bool readAll(int fd, char* p, std::size_t n) {
        while (n) {
            const ssize_t r = ::read(fd, p, n);
            if (r <= 0) return false;
            p += r;
            n -= std::size_t(r);
        }
        return true;
    }
    void serve() {
        for (int i = 0; i < connections_; ++i) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, waitMs_) != 1) return;
            answer(::accept(fd_, nullptr, nullptr));
        }
    }
    void answer(int c) {
        if (c < 0) return;
        char h[14];
        if (readAll(c, h, sizeof h)) {
            header.assign(h, sizeof h);
            std::uint32_t length = 0;
            std::memcpy(&length, h + 6, 4);
            payload.resize(length);
            readAll(c, payload.data(), length);
            payloads.push_back(payload);
            std::string answer("i3-ipc", 6);
            const std::uint32_t n = std::uint32_t(reply_.size()), type = 0;
            answer.append(reinterpret_cast<const char*>(&n), 4);
            answer.append(reinterpret_cast<const char*>(&type), 4);
            answer += reply_;
            [[maybe_unused]] const ssize_t w = ::write(c, answer.data(), answer.size());
        }
        ::close(c);
    }
    std::string reply_, dir_, path_;
    int connections_, waitMs_;
    int fd_ = -1;
    std::thread thread_;
};

class SwayIpc : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("SWAYSOCK"); }
};

TEST_F(SwayIpc, PlacesAWindowByItsX11IdWithARunCommand) {
    FakeSway sway(R"([ { "success": true } ])");
    ::setenv("SWAYSOCK", sway.path().c_str(), 1);
    ASSERT_TRUE(desktop::qt::sway::running());
    EXPECT_TRUE(desktop::qt::sway::placeWindow(4194310, 767, -20));
    std::uint32_t length = 0, type = 99;
    std::memcpy(&length, sway.header.data() + 6, 4);
    std::memcpy(&type, sway.header.data() + 10, 4);
    EXPECT_EQ(sway.header.substr(0, 6), "i3-ipc");
    EXPECT_EQ(type, 0u);  // RUN_COMMAND
    EXPECT_EQ(sway.payload, "[id=4194310] move absolute position 767 -20");
    EXPECT_EQ(length, sway.payload.size());
}

TEST_F(SwayIpc, SetsAWindowsOpacityWithARunCommand) {
    FakeSway sway(R"([ { "success": true } ])");
    ::setenv("SWAYSOCK", sway.path().c_str(), 1);
    EXPECT_TRUE(desktop::qt::sway::setOpacity(4194310, 150.0 / 255));
    EXPECT_EQ(sway.payload, "[id=4194310] opacity 0.5882");
}

// sway gives a program's own activation no focus: the window is focused by its id.
TEST_F(SwayIpc, FocusesAWindowByItsX11IdWithARunCommand) {
    FakeSway sway(R"([ { "success": true } ])");
    ::setenv("SWAYSOCK", sway.path().c_str(), 1);
    EXPECT_TRUE(desktop::qt::sway::focusWindow(4194310));
    EXPECT_EQ(sway.payload, "[id=4194310] focus");
}

// sway focuses a window it maps again as if it were new; the rule that keeps
// it from doing so lasts, and is made for the window of this process alone.
TEST_F(SwayIpc, AWindowShownAgainWithoutFocusIsRuledOutOfSwaysFocusOnce) {
    desktop::qt::SizeHold hold;
    desktop::qt::sway::Windows windows(hold);
    QWidget fresh, w;
    const std::string rule = "no_focus [id=" + std::to_string(std::uint32_t(w.winId())) +
                             " pid=" + std::to_string(::getpid()) + "]";
    FakeSway sway(R"([ { "success": true } ])", 2, 500);
    ::setenv("SWAYSOCK", sway.path().c_str(), 1);
    // The first show: a new window, focused as sway does.
    windows.showingWithoutFocus(&fresh);
    windows.showingWithoutFocus(&w);
    w.show();
    windows.shown(&w);
    windows.showingWithoutFocus(&w);  // shown already: nothing is mapped
    w.hide();
    windows.showingWithoutFocus(&w);  // shown again: the rule
    w.show();
    windows.shown(&w);
    w.hide();
    windows.showingWithoutFocus(&w);  // sway has the rule already
    EXPECT_EQ(sway.finish(), std::vector<std::string>{rule});
}

// A rule sway refused is asked for again at the next show.
TEST_F(SwayIpc, ARefusedRuleIsAskedForAgain) {
    desktop::qt::SizeHold hold;
    desktop::qt::sway::Windows windows(hold);
    QWidget w;
    w.show();
    windows.shown(&w);
    w.hide();
    FakeSway sway(R"([{"success":false,"error":"Invalid criteria"}])", 3, 500);
    ::setenv("SWAYSOCK", sway.path().c_str(), 1);
    windows.showingWithoutFocus(&w);
    windows.showingWithoutFocus(&w);
    EXPECT_EQ(sway.finish().size(), 2u);
}

TEST_F(SwayIpc, AFailedCommandOrNoSwayIsReportedAsNotPlaced) {
    {
        FakeSway sway(R"([{"success":false,"error":"No matching node."}])");
        ::setenv("SWAYSOCK", sway.path().c_str(), 1);
        EXPECT_FALSE(desktop::qt::sway::placeWindow(1, 0, 0));
    }
    ::setenv("SWAYSOCK", "/nonexistent/sway.sock", 1);
    EXPECT_FALSE(desktop::qt::sway::placeWindow(1, 0, 0));
    ::unsetenv("SWAYSOCK");
    EXPECT_FALSE(desktop::qt::sway::running());
    EXPECT_FALSE(desktop::qt::sway::placeWindow(1, 0, 0));
}

// The work area is the rectangle of the workspace shown on the screen (what
// bars leave free there), whichever output has the focus.
TEST_F(SwayIpc, TheWorkAreaIsTheRectangleOfTheWorkspaceShownOnTheScreen) {
    const QRect left(0, 0, 1024, 768), right(1024, 0, 1024, 768);
    const char* twoOutputs =
        R"([{"num":1,"visible":true,"focused":false,"rect":{"x":0,"y":0,"width":1024,"height":738}},)"
        R"( {"num":2,"visible":true,"focused":true,"rect":{"x":1024,"y":0,"width":1024,"height":738}}])";
    const struct {
        const char* reply;
        QRect screen;
        std::optional<QRect> area;
    } cases[] = {
        {twoOutputs, left, QRect(0, 0, 1024, 738)},  // the focus on the other output
        {twoOutputs, right, QRect(1024, 0, 1024, 738)},
        {R"([{"num":1,"visible":false,"focused":false,"rect":{"x":0,"y":0,"width":1024,"height":700}},)"
         R"( {"num":3,"visible":true,"focused":true,"rect":{"x":0,"y":30,"width":1024,"height":738}}])",
         left, QRect(0, 30, 1024, 738)},
        {R"([{"num":1,"visible":true,"focused":true,"rect":{"x":1024,"y":0,"width":1024,"height":738}}])", left,
         std::nullopt},  // none shown on this screen (its output turned off meanwhile)
        {R"([{"num":1,"visible":false,"focused":false,"rect":{"x":0,"y":0,"width":1024,"height":738}}])", left,
         std::nullopt},
        {R"([{"num":1,"visible":true,"focused":true,"rect":{"x":0,"y":0,"width":0,"height":0}}])", left, std::nullopt},
        {"not json", left, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        FakeSway sway(c.reply);
        ::setenv("SWAYSOCK", sway.path().c_str(), 1);
        EXPECT_EQ(desktop::qt::sway::workArea(c.screen), c.area);
        std::uint32_t type = 99;
        std::memcpy(&type, sway.header.data() + 10, 4);
        EXPECT_EQ(type, 1u);  // GET_WORKSPACES
        EXPECT_EQ(sway.payload, "");
    }
    ::setenv("SWAYSOCK", "/nonexistent/sway.sock", 1);
    EXPECT_EQ(desktop::qt::sway::workArea(left), std::nullopt);
}

}  // namespace
