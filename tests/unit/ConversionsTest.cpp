/*
 * Checks the form conversions against the calling thread's locale. They cover text to a 16-bit
 * integer or a double, a double to its shortest text, a single to a long with halves to even, a
 * double to a single, rounding down, and a time of day to the locale's long time text. Each
 * parameterized case sets a ThreadLocale, runs the call through ErrorOf, and compares the raised
 * error number. When no error is expected it also compares the value. Cases run under the C,
 * American English and German locales, so the decimal separator differs between them.
 */
#include "platform/forms/Conversions.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/forms/Errors.h"
#include "tests/support/ThreadLocale.h"

using namespace errors;
using namespace forms;

namespace {

// Locale names handed to ThreadLocale; the cases expect '.' as the decimal separator under the
// English one and ',' under the German one.
constexpr const char* kC = "C";
constexpr const char* kEnglish = "en_US.UTF-8";
constexpr const char* kGerman = "de_DE.UTF-8";

// The toolkit error a call raised, 0 when it returned.
template <class Call>
int ErrorOf(Call&& call) {
    // Only a ToolkitError is caught, so any other exception escapes and fails the test; returning
    // 0 means the call did not throw, so a case's error of 0 asks for a normal return.
    try {
        call();
        return 0;
    } catch (const ToolkitError& e) {
        return e.Number();
    }
}

// One CInt case: text is converted under locale, and expected is compared only when error is 0.
struct IntCase {
    const char* locale;
    const char* text;
    int expected;  // the value when error is 0
    int error;
};
// Read in a failure's message (a case type without it prints as raw bytes).
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " under " << c.locale << " -> " << c.expected << ", error " << c.error;
}

class ConversionsCInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ConversionsCInt, ConvertsInTheThreadsLocale) {
    const IntCase& c = GetParam();
    ThreadLocale locale(c.locale);
    ASSERT_LOCALE(locale);
    // Assigned only if CInt returns, so after a throw it keeps 0 and is not checked.
    Integer value = 0;
    int error = ErrorOf([&] { value = CInt(c.text); });
    EXPECT_EQ(error, c.error) << '"' << c.text << "\" under " << c.locale;
    if (c.error == 0) {
        EXPECT_EQ(value, c.expected) << '"' << c.text << "\" under " << c.locale;
    }
}

// Traced rounding: 32767.5 rounds half to even to 32768, one past the upper limit 32767, so it
// overflows, while -32768.5 rounds to -32768 and fits; ".5" rounds to 0 and "3.5" to 4, and "2.51"
// is not a half, so it goes up to 3.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ConversionsCInt,
    ::testing::Values(IntCase{kC, "150", 150, 0}, IntCase{kGerman, "150", 150, 0},
                      IntCase{kEnglish, "-32768", -32768, 0}, IntCase{kEnglish, "32767", 32767, 0},
                      IntCase{kEnglish, "32768", 0, errOverflow}, IntCase{kEnglish, "-32769", 0, errOverflow},
        // The range applies after rounding.
                      IntCase{kEnglish, "32767.5", 0, errOverflow}, IntCase{kEnglish, "-32768.5", -32768, 0},
                      IntCase{kEnglish, "1e10", 0, errOverflow},
        // Halves to even, with the locale's own separator only.
                      IntCase{kGerman, "1,5", 2, 0}, IntCase{kGerman, "2,5", 2, 0}, IntCase{kGerman, "-2,5", -2, 0},
                      IntCase{kGerman, "1.5", 0, errTypeMismatch}, IntCase{kEnglish, "1.5", 2, 0},
                      IntCase{kEnglish, "2.5", 2, 0}, IntCase{kEnglish, "3.5", 4, 0}, IntCase{kEnglish, "2.51", 3, 0},
                      IntCase{kEnglish, "1,5", 0, errTypeMismatch},
        // The shape of a number.
                      IntCase{kEnglish, " +7 ", 7, 0}, IntCase{kEnglish, "1.5E2", 150, 0},
                      IntCase{kEnglish, ".5", 0, 0}, IntCase{kEnglish, "5.", 5, 0},
                      IntCase{kEnglish, "", 0, errTypeMismatch}, IntCase{kEnglish, "   ", 0, errTypeMismatch},
                      IntCase{kEnglish, "abc", 0, errTypeMismatch}, IntCase{kEnglish, "12abc", 0, errTypeMismatch},
                      IntCase{kEnglish, "1 2", 0, errTypeMismatch}, IntCase{kEnglish, ".", 0, errTypeMismatch},
                      IntCase{kEnglish, "-", 0, errTypeMismatch}, IntCase{kEnglish, "1e", 0, errTypeMismatch},
                      IntCase{kEnglish, "1.2.3", 0, errTypeMismatch}, IntCase{kEnglish, "0x10", 0, errTypeMismatch},
                      IntCase{kEnglish, "inf", 0, errTypeMismatch}, IntCase{kEnglish, "nan", 0, errTypeMismatch},
                      IntCase{kEnglish, "--1", 0, errTypeMismatch}));

struct DoubleCase {
    const char* locale;
    const char* text;
    double expected;
    int error;
};
void PrintTo(const DoubleCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " under " << c.locale << " -> " << c.expected << ", error " << c.error;
}

class ConversionsCDbl : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(ConversionsCDbl, ConvertsInTheThreadsLocale) {
    const DoubleCase& c = GetParam();
    ThreadLocale locale(c.locale);
    ASSERT_LOCALE(locale);
    // Starts as NaN, so if the lambda never assigned it, EXPECT_DOUBLE_EQ against any expected
    // value would fail.
    double value = std::numeric_limits<double>::quiet_NaN();
    int error = ErrorOf([&] { value = CDbl(c.text); });
    EXPECT_EQ(error, c.error) << '"' << c.text << "\" under " << c.locale;
    if (c.error == 0) {
        EXPECT_DOUBLE_EQ(value, c.expected) << '"' << c.text << "\" under " << c.locale;
    }
}

// 1e400 lies beyond the largest double and raises errOverflow, while 1e-400 underflows to 0.0 with
// no error; the German case reads an exponent together with the comma separator.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ConversionsCDbl,
    ::testing::Values(DoubleCase{kEnglish, " 2.5 ", 2.5, 0}, DoubleCase{kGerman, " 2,5 ", 2.5, 0},
                      DoubleCase{kC, "\t-1E-3\t", -0.001, 0}, DoubleCase{kGerman, "-1,25e+2", -125.0, 0},
                      DoubleCase{kEnglish, "1e400", 0, errOverflow}, DoubleCase{kEnglish, "-1e400", 0, errOverflow},
                      DoubleCase{kEnglish, "1e-400", 0.0, 0}, DoubleCase{kGerman, "2.5", 0, errTypeMismatch},
                      DoubleCase{kEnglish, "", 0, errTypeMismatch}));

// CStr keeps 15 significant digits (0.1 + 0.2 is written 0.3), so the read-back is compared within
// a relative 1e-14, not exactly: for 0.1 + 0.2 the allowed gap is about 3e-15 and the real one
// about 5.6e-17.
TEST(ConversionsCDbl, ReadsBackWhatCStrWrote) {
    for (const char* name : {kEnglish, kGerman}) {
        ThreadLocale locale(name);
        ASSERT_LOCALE(locale);
        for (double x : {1.5, -0.5, 0.1 + 0.2, 1e20, 1e-5, 123456.789}) {
            std::string text = CStr(x);
            double back = 0;
            EXPECT_EQ(ErrorOf([&] { back = CDbl(text); }), 0) << text << " under " << name;
            EXPECT_NEAR(back, x, std::abs(x) * 1e-14) << text << " under " << name;
        }
    }
}

struct TextCase {
    double value;
    const char* english;
    const char* german;
};
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.value << " -> " << ::testing::PrintToString(c.english) << " / " << ::testing::PrintToString(c.german);
}

class ConversionsCStr : public ::testing::TestWithParam<TextCase> {};

TEST_P(ConversionsCStr, WritesTheShortestTextInBothLocales) {
    const TextCase& c = GetParam();
    {
        ThreadLocale locale(kEnglish);
        ASSERT_LOCALE(locale);
        EXPECT_EQ(CStr(c.value), c.english);
    }
    {
        ThreadLocale locale(kGerman);
        ASSERT_LOCALE(locale);
        EXPECT_EQ(CStr(c.value), c.german);
    }
}

// Plain notation holds up to 15 digits: 123456789012345 stays plain but 1e15 becomes 1E+15; 1e-5
// and -2.5e-7 use a signed exponent of at least two digits, while 0.0001 stays plain; -0.0 prints
// as 0 and 1440 / 96 is exactly 15.
INSTANTIATE_TEST_SUITE_P(Conversions, ConversionsCStr,
                         ::testing::Values(TextCase{9, "9", "9"}, TextCase{-1, "-1", "-1"}, TextCase{1.5, "1.5", "1,5"},
                                           TextCase{0.1 + 0.2, "0.3", "0,3"}, TextCase{-0.5, "-0.5", "-0,5"},
                                           TextCase{0.0, "0", "0"}, TextCase{-0.0, "0", "0"},
                                           TextCase{1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
                                           TextCase{123456789012345.0, "123456789012345", "123456789012345"},
                                           TextCase{1e15, "1E+15", "1E+15"}, TextCase{1e20, "1E+20", "1E+20"},
                                           TextCase{-2.5e-7, "-2.5E-07", "-2,5E-07"}, TextCase{1e-5, "1E-05", "1E-05"},
                                           TextCase{0.0001, "0.0001", "0,0001"}, TextCase{1440.0 / 96.0, "15", "15"}));

// Integer arguments print with no thousands separator, even under German.
TEST(ConversionsCStr, WritesIntegersWithoutGrouping) {
    ThreadLocale locale(kGerman);
    ASSERT_LOCALE(locale);
    EXPECT_EQ(CStr(2), "2");
    EXPECT_EQ(CStr(-32768L), "-32768");
    EXPECT_EQ(CStr(2147483647L), "2147483647");
}

TEST(ConversionsLocale, GuardRestoresThePreviousLocale) {
    // Copied into a string because the buffer nl_langinfo returns may be overwritten by later
    // calls.
    const std::string before = nl_langinfo(RADIXCHAR);
    {
        ThreadLocale locale(kGerman);
        ASSERT_LOCALE(locale);
        EXPECT_EQ(CStr(1.5), "1,5");
    }
    EXPECT_EQ(nl_langinfo(RADIXCHAR), before);
    // CStr follows the restored locale too, so 1.5 is built around the saved radix character.
    EXPECT_EQ(CStr(1.5), "1" + before + "5");
}

struct RoundCase {
    Single value;
    Long expected;
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " -> " << c.expected; }

class ConversionsCLng : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ConversionsCLng, RoundsHalvesToEven) {
    EXPECT_EQ(CLng(GetParam().value), GetParam().expected) << GetParam().value;
}

// -2147483647 - 1 spells the lowest 32-bit value because the literal 2147483648 does not fit an
// int, so negating it would give a wider type; 2.4999f and 2.5001f show that only an exact half
// goes to even.
INSTANTIATE_TEST_SUITE_P(Conversions, ConversionsCLng,
                         ::testing::Values(RoundCase{0.5f, 0}, RoundCase{1.5f, 2}, RoundCase{2.5f, 2},
                                           RoundCase{-0.5f, 0}, RoundCase{-1.5f, -2}, RoundCase{-2.5f, -2},
                                           RoundCase{2.4999f, 2}, RoundCase{2.5001f, 3}, RoundCase{4567.5f, 4568},
                                           RoundCase{-2147483648.0f, -2147483647 - 1}));

TEST(ConversionsCLng, OverflowsOutsideTheLongRange) {
    // 2147483648.0f is one past the long maximum; -2147483904.0f is the next float below
    // -2147483648, since floats of that size are 256 apart, so the lowest long itself still
    // converts.
    for (Single bad : {2147483648.0f, -2147483904.0f, 1e30f, std::numeric_limits<Single>::infinity(),
                       std::numeric_limits<Single>::quiet_NaN()}) {
        EXPECT_EQ(ErrorOf([&] { CLng(bad); }), errOverflow) << bad;
    }
}

TEST(ConversionsCSng, OverflowsOutsideTheSingleRange) {
    // 1e39 is above the single maximum (about 3.4e38) and overflows, while 3e38 below fits; 1e-50
    // underflows to 0.0f with no error.
    for (double bad : {1e39, -1e39, std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(ErrorOf([&] { CSng(bad); }), errOverflow) << bad;
    }
    EXPECT_EQ(CSng(3e38), 3e38f);
    EXPECT_EQ(CSng(-1735.0), -1735.0f);
    EXPECT_EQ(CSng(1e-50), 0.0f);
}

// Int rounds toward negative infinity, not toward zero: -1.5 gives -2 and -0.0001 gives -1.
TEST(ConversionsInt, RoundsDown) {
    EXPECT_EQ(Int(1.9), 1.0);
    EXPECT_EQ(Int(-1.5), -2.0);
    EXPECT_EQ(Int(-2.0), -2.0);
    EXPECT_EQ(Int(-0.0001), -1.0);
}

struct TimeCase {
    const char* locale;
    int hour, minute, second;
    const char* expected;
};
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.hour << ":" << c.minute << ":" << c.second << " under " << c.locale << " -> "
        << ::testing::PrintToString(c.expected);
}

class ConversionsTimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ConversionsTimeText, WritesTheLongTimeFormat) {
    const TimeCase& c = GetParam();
    ThreadLocale locale(c.locale);
    ASSERT_LOCALE(locale);
    // Zero-initialized so only the fields set below carry values.
    std::tm t{};
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    // Date fields the caller left as garbage must not leak into the text.
    t.tm_mday = 99;
    t.tm_wday = -7;
    EXPECT_EQ(TimeText(t), c.expected) << c.locale;
}

// The English locale uses a 12-hour clock with a leading zero, so hour 13 reads 01 PM and hour 0
// reads 12 AM; C and German keep 24 hours.
INSTANTIATE_TEST_SUITE_P(Conversions, ConversionsTimeText,
                         ::testing::Values(TimeCase{kC, 13, 15, 0, "13:15:00"},
                                           TimeCase{kEnglish, 13, 15, 0, "01:15:00 PM"},
                                           TimeCase{kGerman, 13, 15, 0, "13:15:00"},
                                           TimeCase{kEnglish, 0, 0, 5, "12:00:05 AM"},
                                           TimeCase{kGerman, 23, 59, 59, "23:59:59"}));

TEST(ConversionsTimeText, RefusesAFieldOutsideTheDay) {
    // Each tuple pushes one field just past its range: hour 24 or -1, minute 60, second 61.
    for (auto [h, m, s] : {std::tuple{24, 0, 0}, std::tuple{-1, 0, 0}, std::tuple{12, 60, 0}, std::tuple{12, 0, 61}}) {
        std::tm t{};
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        EXPECT_EQ(ErrorOf([&] { TimeText(t); }), errInvalidProcedureCall) << h << ":" << m << ":" << s;
    }
}

}  // namespace
