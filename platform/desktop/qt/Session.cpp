#include "platform/desktop/qt/Session.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define NIMBET_LEAK_CHECK 1
#endif

#include "platform/desktop/qt/CloseWatchdog.h"
#include "platform/desktop/qt/Ewmh.h"

namespace desktop::qt {

namespace {

// The write end is written from the signal handler, which can reach nothing else.
int signalPipe[2] = {-1, -1};
const int closeSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onCloseSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (signalPipe[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    }
    watchdog::signalled();  // in case the event loop is too busy to read the pipe
    errno = saved;
}

}  // namespace

Session::~Session() {
    if (!signalNotifier_) return;
    for (int s : closeSignals) std::signal(s, SIG_DFL);
    delete signalNotifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void Session::runCloseHandler() {
    auto handler = closeHandler_;  // the handler may replace itself
    if (handler) handler();
}

void Session::onCloseRequest(std::function<void()> handler) {
    closeHandler_ = std::move(handler);
    if (!signalNotifier_) watchSignals();
}

void Session::watchSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        bool any = false;
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) any = true;
        if (any) runCloseHandler();
    });
    struct sigaction sa{};
    sa.sa_handler = onCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : closeSignals) sigaction(s, &sa, nullptr);
    watchdog::start(std::chrono::milliseconds(1500));
    // The session manager's "die" reaches Qt as a quit of the event loop; the
    // program itself never quits the loop (it ends through endProgram).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { runCloseHandler(); });
}

void Session::endProgram(const std::function<void()>& beforeEnd) {
    if (beforeEnd) beforeEnd();
    // The panel must see the icons' windows go before the connection closes.
    if (xcb_connection_t* c = ewmh::xcb()) ewmh::syncWithServer(c);
    std::fflush(nullptr);
#ifdef NIMBET_LEAK_CHECK
    // The sanitizer build checks for leaks here, as it would at a normal exit:
    // a leak ends the program with the sanitizer's status and its report.
    watchdog::standDown();
    __lsan_do_leak_check();
#endif
    std::_Exit(0);
}

}  // namespace desktop::qt
