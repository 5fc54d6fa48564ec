// A close signal ends the program with status 0 even when its event loop is
// too busy to answer it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/qt/QtDesktop.h"

namespace {

using Clock = std::chrono::steady_clock;

class CloseSignal : public ::testing::TestWithParam<int> {};

TEST_P(CloseSignal, EndsABusyProgramWithZero) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        desktop::qt::QtDesktop desk;
        desk.onCloseRequest([] { _exit(5); });  // the event loop never gets to run it
        [[maybe_unused]] auto n = write(ready[1], "r", 1);
        // Busy, never back in the event loop.
        const auto until = Clock::now() + std::chrono::seconds(20);
        volatile unsigned long spins = 0;
        while (Clock::now() < until) spins = spins + 1;
        _exit(3);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    const auto sent = Clock::now();
    ASSERT_EQ(kill(child, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(took.count(), 5000);
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string("SIG") + sigabbrev_np(info.param); });

}  // namespace
