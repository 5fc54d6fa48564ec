#include "platform/forms/CommandLine.h"

#include <iostream>
#include <string_view>

#ifndef NIMBET_VERSION
#define NIMBET_VERSION "0"
#endif

namespace forms {

namespace {

// The options that ask the running program for something. A new one is a row
// here, and a handler of its request where the program starts.
struct Command {
    std::string_view option;
    const char* request;
    bool startsProgram;
};

constexpr Command kCommands[] = {
    {"--new-note", kNewNoteRequest, true},
    {"--quit", kQuitRequest, false},
};

constexpr std::string_view kHelp =
    "Usage: nimbet-note [--new-note | --quit | --help | --version]\n"
    "\n"
    "Sticky notes for the desktop: a launcher in the bottom-right corner beside the\n"
    "panel, an icon in the notification area, and translucent notes with reminders.\n"
    "Started again on the same desktop, it brings back the launcher of the program\n"
    "already running.\n"
    "\n"
    "      --new-note  make a new note in the program running on this display, as\n"
    "                  the tray menu's \"Load\" does; start it first if none runs\n"
    "      --quit      end the program running on this display, as the tray menu's\n"
    "                  \"Exit\" does; start nothing if none runs\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "A session manager's -session ID is taken, and the program starts as usual.\n";

const Command* FindCommand(std::string_view arg) {
    for (const Command& c : kCommands)
        if (c.option == arg) return &c;
    return nullptr;
}

CommandLine Fault(std::ostream& err) {
    err << "Try 'nimbet-note --help' for more information.\n";
    CommandLine answered;
    answered.answered = 2;
    return answered;
}

std::string_view Arg(int argc, const char* const* argv, int i) { return i < argc && argv[i] ? argv[i] : ""; }

// Help or the version, answered at once.
bool AnsweredAtOnce(std::string_view arg, std::ostream& out) {
    if (arg == "--help" || arg == "-h") {
        out << kHelp;
        return true;
    }
    if (arg == "--version") {
        out << "nimbet-note " NIMBET_VERSION "\n";
        return true;
    }
    return false;
}

// As Qt reads it, with one dash or two; the id is Qt's to use. Takes the id
// too (i moves past it); false on a fault, said on err.
bool ReadSession(int argc, const char* const* argv, int& i, bool& seen, CommandLine& line, std::ostream& err) {
    const std::string_view arg = Arg(argc, argv, i);
    const std::string_view id = Arg(argc, argv, i + 1);
    if (id.empty()) {
        err << "nimbet-note: option '" << arg << "' needs a session id\n";
        return false;
    }
    if (seen) {
        err << "nimbet-note: option '" << arg << "' given twice\n";
        return false;
    }
    seen = true;
    line.toolkitArgs = {"-session", std::string(id)};
    ++i;
    return true;
}

bool Choose(const Command& c, const Command*& chosen, std::ostream& err) {
    if (chosen && chosen != &c) {
        err << "nimbet-note: '" << chosen->option << "' and '" << c.option << "' cannot be given together\n";
        return false;
    }
    chosen = &c;
    return true;
}

bool Unexpected(std::string_view arg, std::ostream& err) {
    if (arg.size() > 1 && arg[0] == '-') err << "nimbet-note: unknown option '" << arg << "'\n";
    else err << "nimbet-note: unexpected argument '" << arg << "'\n";
    return false;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine line;
    if (argc > 0 && argv[0] && *argv[0]) line.program = argv[0];
    const Command* chosen = nullptr;
    bool session = false;
    // In order: help or the version answers at once, the first fault ends it.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = Arg(argc, argv, i);
        if (AnsweredAtOnce(arg, out)) {
            line.answered = 0;
            return line;
        }
        bool read = false;
        if (arg == "-session" || arg == "--session") read = ReadSession(argc, argv, i, session, line, err);
        else if (const Command* c = FindCommand(arg)) read = Choose(*c, chosen, err);
        else read = Unexpected(arg, err);
        if (!read) return Fault(err);
    }
    if (chosen) line.request = StartRequest{chosen->request, chosen->startsProgram, chosen->startsProgram};
    return line;
}

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    return ReadCommandLine(argc, argv, std::cout, std::cerr);
}

}  // namespace forms
