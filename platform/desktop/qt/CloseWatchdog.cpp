/*
 * A detached thread sleeps on a semaphore until signalled() posts it, then waits the grace time.
 * Unless standDown() has been called by then, it writes a line to stderr and ends the process at
 * once. start() must come first, or a signal goes unnoticed.
 */
#include "platform/desktop/qt/CloseWatchdog.h"

#include <semaphore.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace desktop::qt::watchdog {

namespace {

sem_t wake;
std::atomic<bool> started{false};
// The grace time used until start() sets one.
std::atomic<long long> graceMs{1500};
std::atomic<bool> stoodDown{false};

void sleepFor(long long ms) {
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // clock_nanosleep returns its error rather than setting errno; an interrupted sleep resumes
    // with the time left.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
    }
}

void run() {
    while (sem_wait(&wake) != 0 && errno == EINTR) {
    }
    sleepFor(graceMs.load());
    if (stoodDown.load()) return;
    // The event loop did not end the program in time.
    static const char message[] = "nimbet-note: busy at a close signal, ending now\n";
    [[maybe_unused]] const auto n = std::fwrite(message, 1, sizeof message - 1, stderr);
    // _Exit runs no atexit handlers or destructors.
    std::_Exit(0);
}

}  // namespace

void start(std::chrono::milliseconds grace) {
    graceMs = grace.count();
    // Only the first call sets up the semaphore and thread; the grace time is stored before, so
    // later calls change it.
    if (started.exchange(true)) return;
    sem_init(&wake, 0, 0);
    std::thread(run).detach();
}

void standDown() noexcept { stoodDown = true; }

void signalled() noexcept {
    // Before start() the semaphore is not set up, so nothing is posted.
    if (started.load()) sem_post(&wake);
}

}  // namespace desktop::qt::watchdog
