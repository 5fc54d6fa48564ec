#include "platform/win32/CodePage.h"

#include <array>
#include <cstdint>

namespace win32 {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their C1 control values.
constexpr std::array<char16_t, 32> kHigh = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',  // 80-87
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',  // 88-8F
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',  // 90-97
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',  // 98-9F
};

constexpr char16_t kReplacement = u'\uFFFD';

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text) {
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = static_cast<char>(u);
        } else {
            for (std::size_t i = 0; i < kHigh.size(); ++i) {
                if (kHigh[i] == u) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        out += byte;
    }
    return out;
}

std::u16string FromAnsi(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<std::uint8_t>(c);
        out += (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

// Ill-formed input: each maximal start of a valid sequence that breaks off, and
// each byte that can start none, becomes one U+FFFD.
namespace {

// What a lead byte starts: the sequence's length, the bits it brings, and the
// range its second byte must lie in, so that overlong forms, surrogates and
// values above U+10FFFF are refused. Length 0: no lead byte.
struct Lead {
    std::size_t length = 0;
    char32_t bits = 0;
    std::uint8_t low = 0x80, high = 0xBF;
};

Lead LeadOf(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, char32_t(b & 0x1F)};
    if (b >= 0xE0 && b <= 0xEF)
        return {3, char32_t(b & 0x0F), std::uint8_t(b == 0xE0 ? 0xA0 : 0x80), std::uint8_t(b == 0xED ? 0x9F : 0xBF)};
    if (b >= 0xF0 && b <= 0xF4)
        return {4, char32_t(b & 0x07), std::uint8_t(b == 0xF0 ? 0x90 : 0x80), std::uint8_t(b == 0xF4 ? 0x8F : 0xBF)};
    return {};
}

// The sequence at utf8[i] appended (or one replacement for its valid start);
// the bytes it took.
std::size_t DecodeSequence(std::string_view utf8, std::size_t i, std::u16string& out) {
    Lead lead = LeadOf(static_cast<std::uint8_t>(utf8[i]));
    if (lead.length == 0) {
        out += kReplacement;
        return 1;
    }
    char32_t cp = lead.bits;
    std::size_t j = 1;
    for (; j < lead.length && i + j < utf8.size(); ++j) {
        auto b = static_cast<std::uint8_t>(utf8[i + j]);
        if (b < lead.low || b > lead.high) break;
        cp = (cp << 6) | (b & 0x3F);
        lead.low = 0x80, lead.high = 0xBF;
    }
    if (j == lead.length) AppendUtf16(out, cp);
    else out += kReplacement;
    return j;
}

}  // namespace

std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
        } else {
            i += DecodeSequence(utf8, i, out);
        }
    }
    return out;
}

std::string Utf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char16_t u = utf16[i];
        if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, kReplacement);  // a half of a pair alone
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace win32
