#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/forms/CommandLine.h"

namespace {

struct Case {
    std::vector<const char*> args;  // after the program's name
    std::optional<int> status;      // nothing: the program starts
    const char* out;                // a line the answer holds, or "" for none
    const char* err;
};

TEST(CommandLine, AnswersBeforeAnyWindow) {
    const Case cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: nimbet-note [--help | --version]\n", ""},
        {{"-h"}, 0, "  -h, --help     show this help and exit\n", ""},
        {{"--version"}, 0, "nimbet-note 1.0\n", ""},
        {{"--help", "--bogus"}, 0, "Usage: nimbet-note", ""},
        {{"--bogus"}, 2, "", "nimbet-note: unknown option '--bogus'\nTry 'nimbet-note --help' for more information.\n"},
        {{"-display", ":1"}, 2, "", "nimbet-note: unknown option '-display'\n"},
        {{"--"}, 2, "", "unknown option '--'"},
        {{"notes.txt"}, 2, "", "nimbet-note: unexpected argument 'notes.txt'\n"},
        {{"-"}, 2, "", "unexpected argument '-'"},
        {{""}, 2, "", "unexpected argument ''"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"nimbet-note"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : c.args) shown += std::string(" ") + a;
        SCOPED_TRACE("nimbet-note" + shown);
        std::ostringstream out, err;
        EXPECT_EQ(forms::AnswerCommandLine(int(argv.size()), argv.data(), out, err), c.status);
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

}  // namespace
