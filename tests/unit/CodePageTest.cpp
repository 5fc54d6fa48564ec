/*
 * Checks the win32 text conversions: FromAnsi and ToAnsi between code page 1252 bytes and UTF-16
 * units, and Utf16 and Utf8 between UTF-8 and UTF-16. The parameterised suites feed fixed pairs
 * through both directions of each conversion. Separate tests cover the edges: a round trip of all
 * 256 bytes, characters that have no byte becoming '?', and ill-formed UTF-8 or lone surrogates
 * becoming U+FFFD.
 */
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

namespace {

// One byte of the code page and the single UTF-16 unit it must give; each pair is checked in both
// directions.
struct AnsiPair {
    unsigned char byte;
    char16_t unit;
};

class CodePageWindows1252 : public ::testing::TestWithParam<AnsiPair> {};

// On a failure, the hex value after each check names the byte or unit that went wrong.
TEST_P(CodePageWindows1252, MapsBothWays) {
    const AnsiPair& p = GetParam();
    const std::string byte(1, static_cast<char>(p.byte));
    EXPECT_EQ(FromAnsi(byte), std::u16string(1, p.unit)) << std::hex << int(p.byte);
    EXPECT_EQ(ToAnsi(std::u16string(1, p.unit)), byte) << std::hex << int(p.unit);
}

INSTANTIATE_TEST_SUITE_P(
    CodePage, CodePageWindows1252,
    ::testing::Values(AnsiPair{0x00, u'\0'}, AnsiPair{'A', u'A'}, AnsiPair{0x7F, u'\x7F'}, AnsiPair{0x80, u'\u20AC'},
                      AnsiPair{0x82, u'\u201A'}, AnsiPair{0x83, u'\u0192'}, AnsiPair{0x85, u'\u2026'},
                      AnsiPair{0x88, u'\u02C6'}, AnsiPair{0x8A, u'\u0160'}, AnsiPair{0x8C, u'\u0152'},
                      AnsiPair{0x8E, u'\u017D'}, AnsiPair{0x91, u'\u2018'}, AnsiPair{0x94, u'\u201D'},
                      AnsiPair{0x96, u'\u2013'}, AnsiPair{0x97, u'\u2014'}, AnsiPair{0x98, u'\u02DC'},
                      AnsiPair{0x99, u'\u2122'}, AnsiPair{0x9C, u'\u0153'}, AnsiPair{0x9F, u'\u0178'},
                      // The five undefined bytes keep their C1 values.
                      AnsiPair{0x81, u'\u0081'}, AnsiPair{0x8D, u'\u008D'}, AnsiPair{0x8F, u'\u008F'},
                      AnsiPair{0x90, u'\u0090'}, AnsiPair{0x9D, u'\u009D'}, AnsiPair{0xA0, u'\u00A0'},
                      AnsiPair{0xE9, u'\u00E9'}, AnsiPair{0xFF, u'\u00FF'}));

// All 256 bytes go through in one string. The size check shows one unit per byte, and the equality
// shows the round trip. The pairwise loop makes 256·255/2 = 32,640 comparisons, proving FromAnsi
// maps no two bytes to the same unit.
TEST(CodePageWindows1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string text = FromAnsi(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(ToAnsi(text), all);
    // No two bytes share a character.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b) ASSERT_NE(text[a], text[b]) << a << " and " << b;
}

// ToAnsi writes exactly one byte per input unit. Here 7 units give 7 bytes: "a", "?", "b", then
// four '?'.
TEST(CodePageWindows1252, MissingCharactersBecomeQuestionMarks) {
    // U+0080 and U+009F are C1 controls whose bytes 1252 spends on other characters.
    EXPECT_EQ(ToAnsi(u"a\u0080b\u009F\u0100\u4E2D\uFFFD"), "a?b????");
    // One byte per unit: a character beyond U+FFFF is two.
    EXPECT_EQ(ToAnsi(u"\U0001F600"), "??");
    // Empty input gives empty output, not a '?'.
    EXPECT_EQ(ToAnsi(u""), "");
}

// A well-formed UTF-8 string and the UTF-16 text it must give; each case is also checked the other
// way.
struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

class CodePageUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(CodePageUtf8, ConvertsWellFormedTextBothWays) {
    EXPECT_EQ(Utf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(Utf8(GetParam().utf16), GetParam().utf8);
}

// The cases include the highest code point of two, three and four bytes, and a character beyond
// U+FFFF, which becomes a surrogate pair. The last case gives explicit lengths so the embedded
// zero is kept rather than ending the string.
INSTANTIATE_TEST_SUITE_P(CodePage, CodePageUtf8,
                         ::testing::Values(Utf8Case{"", u""}, Utf8Case{"Set Note Here", u"Set Note Here"},
                                           Utf8Case{"\xC3\xA9", u"\u00E9"}, Utf8Case{"\xDF\xBF", u"\u07FF"},
                                           Utf8Case{"\xE2\x82\xAC", u"\u20AC"}, Utf8Case{"\xEF\xBF\xBF", u"\uFFFF"},
                                           Utf8Case{"\xF0\x9F\x98\x80", u"\U0001F600"},
                                           Utf8Case{"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                                           Utf8Case{std::string("a\0b", 3), std::u16string(u"a\0b", 3)}));

// A stub of a valid sequence, even three bytes long, gives one U+FFFD. Bytes that cannot begin a
// valid sequence (overlong, surrogate or above U+10FFFF) each give their own U+FFFD, so the
// three-byte overlong form yields three.
TEST(CodePageUtf8, IllFormedBytesBecomeReplacementCharacters) {
    const Utf8Case cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\x80z", u"a\uFFFDz"},                           // stray continuation byte
        {"\xC3", u"\uFFFD"},                               // cut at the end
        {"\xE2\x82"
         "A",
         u"\uFFFDA"},                      // cut before a new character
        {"\xF0\x9F\x98", u"\uFFFD"},                       // one replacement for the whole stub
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong, three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", std::u16string(5, u'\uFFFD')},
    };
    // PrintToString shows the escaped bytes of the failing input.
    for (const Utf8Case& c : cases) EXPECT_EQ(Utf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
}

// An unpaired high or low surrogate gives one U+FFFD and does not swallow the next unit. In the
// last case, the first high surrogate is replaced, and the pair after it still encodes as four
// bytes.
TEST(CodePageUtf8, LoneSurrogatesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf8(std::u16string(1, char16_t(0xD83D))), replacement);
    EXPECT_EQ(Utf8(std::u16string{char16_t(0xDE00), u'A'}), replacement + "A");
    EXPECT_EQ(Utf8(std::u16string{char16_t(0xDE00), char16_t(0xD83D)}), replacement + replacement);
    EXPECT_EQ(Utf8(std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}),
              replacement + "\xF0\x9F\x98\x80");
}

}  // namespace
