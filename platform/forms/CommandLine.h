#pragma once
// The program's command line: it takes no argument to run, and answers
// --help and --version itself, before any window or display is opened.
#include <iosfwd>
#include <optional>

namespace forms {

// The exit status when the command line was answered here (help, version, or a
// wrong argument); nothing when the program should start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

}  // namespace forms
