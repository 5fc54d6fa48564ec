#pragma once
// A close signal (SIGTERM, SIGINT, SIGHUP) is answered by the event loop,
// which removes the tray icons and ends the program. An event loop busy with
// something long never gets to it: the watchdog then ends the process itself,
// with status 0, once the grace time has gone by. The X server then destroys
// the program's windows, and the panel drops its icons with them.
#include <chrono>

namespace desktop::qt::watchdog {

// Starts the watchdog's thread (once; later calls change the grace time).
void start(std::chrono::milliseconds grace);

// From a signal handler: the grace time starts now. Async-signal-safe.
void signalled() noexcept;

// The program is ending by itself and may take longer than the grace time
// (the sanitizer build's leak check): the watchdog no longer ends it.
void standDown() noexcept;

}  // namespace desktop::qt::watchdog
