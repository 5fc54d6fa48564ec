#pragma once
// The program's command line. A start either runs the program or asks the
// program already running on its desktop for something (bring the launcher
// back, a new note, quit); --help and --version are answered here, before any
// window or display is opened. A session manager's "-session ID" is passed on
// to the toolkit and the program starts as usual.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace forms {

// The requests a start can make of the running program, by their names on the
// one-program channel.
inline constexpr char kRestoreRequest[] = "restore";
inline constexpr char kNewNoteRequest[] = "new-note";
inline constexpr char kQuitRequest[] = "quit";

struct StartRequest {
    std::string name = kRestoreRequest;
    // With no program running: start it, or end at once.
    bool startsProgram = true;
    // Once this start runs the program itself, it carries the request out.
    bool runsAtStart = false;
};

struct CommandLine {
    // The exit status when the command line was answered here (help, version,
    // or a wrong argument); nothing when the program should start or be asked.
    std::optional<int> answered;
    StartRequest request;
    // The program as it was started (argv[0]): a session manager restarts it so.
    std::string program = "nimbet-note";
    // Arguments for the toolkit itself.
    std::vector<std::string> toolkitArgs;
};

CommandLine ReadCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
CommandLine ReadCommandLine(int argc, const char* const* argv);

}  // namespace forms
