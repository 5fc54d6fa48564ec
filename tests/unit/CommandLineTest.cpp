/*
 * Checks forms::ReadCommandLine with the program's name put in front of each argument list and
 * both output streams captured. The first test sorts lines into those that get an immediate
 * answer, an exit status in answered plus text on out or err, and those that let the program
 * start. The second test covers the lines that start. For each it checks the request, its
 * startsProgram and runsAtStart flags, the arguments passed on to the toolkit and the program
 * name, and that nothing is printed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/forms/CommandLine.h"

namespace {

// out and err are substrings to find in the captured stream; an empty string instead requires that
// stream to stay empty.
struct Case {
    std::vector<const char*> args;  // after the program's name
    std::optional<int> status;      // nothing: the program starts
    const char* out;                // a line the answer holds, or "" for none
    const char* err;
};

// ReadCommandLine takes a whole argv with its count, so the program's name is added as argv[0].
forms::CommandLine Read(const std::vector<const char*>& args, std::ostringstream& out, std::ostringstream& err) {
    std::vector<const char*> argv{"nimbet-note"};
    argv.insert(argv.end(), args.begin(), args.end());
    return forms::ReadCommandLine(int(argv.size()), argv.data(), out, err);
}

// Rebuilds the command line for the failure trace; for example, {"-session", "id"} reads
// "nimbet-note -session id".
std::string Shown(const std::vector<const char*>& args) {
    std::string shown = "nimbet-note";
    for (const char* a : args) shown += std::string(" ") + a;
    return shown;
}

// Arguments are read in order. --help answers 0 even when a request or an unknown option follows
// it, but an unknown option before it ends the run with 2. Every error exits 2 with its message on
// err and nothing on out.
TEST(CommandLine, AnswersBeforeAnyWindow) {
    const Case cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: nimbet-note [--new-note | --quit | --help | --version]\n", ""},
        {{"-h"}, 0, "  -h, --help      show this help and exit\n", ""},
        {{"--help"}, 0, "      --new-note  make a new note", ""},
        {{"--help"}, 0, "      --quit      end the program running on this display", ""},
        {{"--version"}, 0, "nimbet-note 1.0\n", ""},
        {{"--help", "--bogus"}, 0, "Usage: nimbet-note", ""},
        {{"--new-note", "--help"}, 0, "Usage: nimbet-note", ""},
        {{"--bogus"}, 2, "", "nimbet-note: unknown option '--bogus'\nTry 'nimbet-note --help' for more information.\n"},
        {{"--bogus", "--help"}, 2, "", "unknown option '--bogus'"},
        {{"-display", ":1"}, 2, "", "nimbet-note: unknown option '-display'\n"},
        {{"--"}, 2, "", "unknown option '--'"},
        {{"notes.txt"}, 2, "", "nimbet-note: unexpected argument 'notes.txt'\n"},
        {{"-"}, 2, "", "unexpected argument '-'"},
        {{""}, 2, "", "unexpected argument ''"},
        // The requests to the running program, and the session manager's id.
        {{"--new-note"}, std::nullopt, "", ""},
        {{"--quit"}, std::nullopt, "", ""},
        {{"--new-note", "--new-note"}, std::nullopt, "", ""},
        {{"--new-note", "--quit"}, 2, "", "nimbet-note: '--new-note' and '--quit' cannot be given together\nTry"},
        {{"--quit", "--new-note"}, 2, "", "'--quit' and '--new-note' cannot be given together"},
        {{"--new-note", "x"}, 2, "", "unexpected argument 'x'"},
        {{"--new"}, 2, "", "unknown option '--new'"},
        {{"-session", "10a1b2c3d4_1"}, std::nullopt, "", ""},
        {{"--session", "10a1b2c3d4"}, std::nullopt, "", ""},
        {{"-session"}, 2, "", "nimbet-note: option '-session' needs a session id\nTry"},
        {{"-session", ""}, 2, "", "option '-session' needs a session id"},
        {{"-session", "a", "-session", "b"}, 2, "", "option '-session' given twice"},
        {{"-session=a"}, 2, "", "unknown option '-session=a'"},
        {{"-name", "x"}, 2, "", "unknown option '-name'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        std::ostringstream out, err;
        EXPECT_EQ(Read(c.args, out, err).answered, c.status);
        // Testing the first character tells "" from a real line, which is then searched for, so
        // one case can check a single line of a longer answer.
        if (*c.out) {
            EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(out.str(), "");
        }
        if (*c.err) {
            EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        } else {
            EXPECT_EQ(err.str(), "");
        }
    }
}

// Whether written -session or --session, the id reaches the toolkit as "-session" plus the next
// word, even when that word looks like an option.
TEST(CommandLine, WhatAStartAsksAndPassesOn) {
    const struct {
        std::vector<const char*> args;
        const char* request;
        bool startsProgram;  // with none running
        bool runsAtStart;    // carried out by the start that runs the program
        std::vector<std::string> toolkit;
    } cases[] = {
        {{}, forms::kRestoreRequest, true, false, {}},
        {{"--new-note"}, forms::kNewNoteRequest, true, true, {}},
        {{"--quit"}, forms::kQuitRequest, false, false, {}},
        {{"-session", "10a1b2c3d4_1"}, forms::kRestoreRequest, true, false, {"-session", "10a1b2c3d4_1"}},
        {{"--session", "id"}, forms::kRestoreRequest, true, false, {"-session", "id"}},
        {{"--new-note", "-session", "id"}, forms::kNewNoteRequest, true, true, {"-session", "id"}},
        {{"-session", "--quit"},
         forms::kRestoreRequest,
         true,
         false,
         {"-session", "--quit"}},  // an id, whatever it reads
    };
    // Each of these lines is accepted: no status is answered and neither stream gets text.
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        std::ostringstream out, err;
        const forms::CommandLine line = Read(c.args, out, err);
        EXPECT_EQ(line.answered, std::nullopt);
        EXPECT_EQ(line.request.name, c.request);
        EXPECT_EQ(line.request.startsProgram, c.startsProgram);
        EXPECT_EQ(line.request.runsAtStart, c.runsAtStart);
        EXPECT_EQ(line.toolkitArgs, c.toolkit);
        EXPECT_EQ(line.program, "nimbet-note");
        EXPECT_EQ(out.str() + err.str(), "");
    }
}

}  // namespace
