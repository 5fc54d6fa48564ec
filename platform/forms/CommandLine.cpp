#include "platform/forms/CommandLine.h"

#include <iostream>
#include <string_view>

#ifndef NIMBET_VERSION
#define NIMBET_VERSION "0"
#endif

namespace forms {

namespace {

constexpr std::string_view kHelp =
    "Usage: nimbet-note [--help | --version]\n"
    "\n"
    "Sticky notes for the desktop: a launcher in the bottom-right corner beside the\n"
    "panel, an icon in the notification area, and translucent notes with reminders.\n"
    "Started again on the same desktop, it brings back the launcher of the program\n"
    "already running.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n";

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc < 2) return std::nullopt;
    // The first argument decides: a request for help or the version, or a fault.
    const std::string_view arg = argv[1] ? argv[1] : "";
    if (arg == "--help" || arg == "-h") {
        out << kHelp;
        return 0;
    }
    if (arg == "--version") {
        out << "nimbet-note " NIMBET_VERSION "\n";
        return 0;
    }
    if (arg.size() > 1 && arg[0] == '-')
        err << "nimbet-note: unknown option '" << arg << "'\n";
    else
        err << "nimbet-note: unexpected argument '" << arg << "'\n";
    err << "Try 'nimbet-note --help' for more information.\n";
    return 2;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
    return AnswerCommandLine(argc, argv, std::cout, std::cerr);
}

}  // namespace forms
