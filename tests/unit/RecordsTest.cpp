/*
 * Checks that Encode writes APPBARDATA and NOTIFYICONDATA as fixed byte arrays of little-endian
 * 32-bit fields, and that DecodeAppBar and DecodeNotifyIcon read them back. The app-bar record is
 * nine 4-byte fields. The tray record is a 24-byte header of six fields followed by a 64-byte tip
 * in Windows-1252, 88 bytes in all. Tips are padded or cut to 64 bytes, and characters the code
 * page lacks come back as '?'.
 */
#include "platform/win32/Records.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

namespace {

TEST(RecordsAppBar, LaysOutEveryFieldLittleEndian) {
    APPBARDATA data;
    data.cbSize = 36;
    data.hWnd = 0x12345678;
    data.uCallbackMessage = 0x200;
    data.uEdge = 3;
    // A negative left and a bottom at INT32_MAX check sign handling at both ends of the range.
    data.rc = RECT{-2, 738, 1024, 0x7FFFFFFF};
    data.lParam = -1;

    const AppBarBytes expected = {
        36,   0,    0,    0,     // cbSize
        0x78, 0x56, 0x34, 0x12,  // hWnd
        0x00, 0x02, 0x00, 0x00,  // uCallbackMessage
        3,    0,    0,    0,     // uEdge
        0xFE, 0xFF, 0xFF, 0xFF,  // rc.Left -2
        0xE2, 0x02, 0x00, 0x00,  // rc.Top 738
        0x00, 0x04, 0x00, 0x00,  // rc.Right 1024
        0xFF, 0xFF, 0xFF, 0x7F,  // rc.Bottom
        0xFF, 0xFF, 0xFF, 0xFF,  // lParam -1
    };
    EXPECT_EQ(Encode(data), expected);

    APPBARDATA back = DecodeAppBar(expected);
    EXPECT_EQ(back.cbSize, 36);
    EXPECT_EQ(back.hWnd, 0x12345678);
    EXPECT_EQ(back.uCallbackMessage, 0x200);
    EXPECT_EQ(back.uEdge, 3);
    EXPECT_EQ(back.rc.Left, -2);
    EXPECT_EQ(back.rc.Top, 738);
    EXPECT_EQ(back.rc.Right, 1024);
    EXPECT_EQ(back.rc.Bottom, 0x7FFFFFFF);
    EXPECT_EQ(back.lParam, -1);
}

TEST(RecordsAppBar, DecodesTheMostNegativeValue) {
    AppBarBytes bytes{};
    // rc.Left is the fifth field, at offset 16, so byte 19 is its high byte: 0x80 there with zeros
    // elsewhere gives 0x80000000. A Top of 0 shows nothing spills into the next field.
    bytes[16 + 3] = 0x80;  // rc.Left = INT32_MIN
    EXPECT_EQ(DecodeAppBar(bytes).rc.Left, -2147483647 - 1);
    EXPECT_EQ(DecodeAppBar(bytes).rc.Top, 0);
}

// The tip as the tray control builds it: text, NUL, spaces up to 64.
std::u16string TipField(const std::u16string& text) {
    // The text is NUL-terminated, padded with spaces and cut to 64 units, so a tip of 64
    // characters or more loses its terminator.
    std::u16string field = text + u'\0';
    field.resize(64, u' ');
    return field.substr(0, 64);
}

TEST(RecordsNotifyIcon, LaysOutTheHeaderAndTheAnsiTip) {
    NOTIFYICONDATA data;
    data.cbSize = 88;
    data.hWnd = 0x0A0B0C0D;
    data.uID = 1;
    data.uFlags = 7;
    data.uCallbackMessage = 512;
    data.hIcon = -2;
    data.szTip = TipField(u"Nimbet Note ++");

    const NotifyIconBytes bytes = Encode(data);
    const NotifyIconBytes::value_type header[24] = {
        88, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 1, 0, 0, 0, 7, 0, 0, 0, 0, 2, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
    };
    for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], header[i]) << "byte " << i;

    const std::string tip = "Nimbet Note ++";
    for (std::size_t i = 0; i < tip.size(); ++i) EXPECT_EQ(bytes[24 + i], tip[i]) << "tip byte " << i;
    EXPECT_EQ(bytes[24 + tip.size()], 0);
    // The tip occupies bytes 24 to 87; everything after its NUL is the space padding.
    for (std::size_t i = 24 + tip.size() + 1; i < 88; ++i) EXPECT_EQ(bytes[i], ' ') << "byte " << i;

    NOTIFYICONDATA back = DecodeNotifyIcon(bytes);
    EXPECT_EQ(back.cbSize, 88);
    EXPECT_EQ(back.hWnd, 0x0A0B0C0D);
    EXPECT_EQ(back.uID, 1);
    EXPECT_EQ(back.uFlags, 7);
    EXPECT_EQ(back.uCallbackMessage, 512);
    EXPECT_EQ(back.hIcon, -2);
    EXPECT_EQ(back.szTip, data.szTip);
}

TEST(RecordsNotifyIcon, FitsATipOfAnyLengthIntoSixtyFourBytes) {
    struct Case {
        std::u16string tip;
        std::u16string field;  // what comes back
    };
    // Without TipField's spaces, Encode pads with NULs: an empty tip returns 64 NULs. A
    // 64-character tip fills the field with no terminator, and a longer one is cut at 64.
    const Case cases[] = {
        {u"", std::u16string(64, u'\0')},
        {u"Hi", u"Hi" + std::u16string(62, u'\0')},
        {std::u16string(63, u'a') + u'b', std::u16string(63, u'a') + u'b'},
        {std::u16string(64, u'x') + u"TAIL", std::u16string(64, u'x')},
    };
    for (const Case& c : cases) {
        NOTIFYICONDATA data;
        data.cbSize = 88;
        data.szTip = c.tip;
        NotifyIconBytes bytes = Encode(data);
        EXPECT_EQ(bytes[0], 88) << "tip of " << c.tip.size();
        NOTIFYICONDATA back = DecodeNotifyIcon(bytes);
        EXPECT_EQ(back.szTip.size(), 64u);
        EXPECT_EQ(back.szTip, c.field) << "tip of " << c.tip.size();
    }
}

TEST(RecordsNotifyIcon, TipGoesThroughWindows1252) {
    NOTIFYICONDATA data;
    data.szTip = TipField(u"\u20AC 5 \u0100 \u00FC \u4E2D \U0001F600!");
    const NotifyIconBytes bytes = Encode(data);
    // In "€ 5 Ā ü 中", the characters sit at 0, 2, 4, 6 and 8, each followed by a space.
    EXPECT_EQ(bytes[24], 0x80);      // euro sign
    EXPECT_EQ(bytes[24 + 4], '?');   // A with macron: not in the code page
    EXPECT_EQ(bytes[24 + 6], 0xFC);  // u with diaeresis
    EXPECT_EQ(bytes[24 + 8], '?');

    const std::u16string back = DecodeNotifyIcon(bytes).szTip;
    EXPECT_EQ(back, TipField(u"\u20AC 5 ? \u00FC ? ?"
                             u"?!"));
}

}  // namespace
