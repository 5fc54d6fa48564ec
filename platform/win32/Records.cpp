/*
 * Converts the two shell records to and from their fixed byte forms, field by field at fixed
 * offsets, so the integer fields survive Encode followed by Decode unchanged. The tip is the one
 * lossy field. It is cut or NUL-padded to 64 UTF-16 units and sent as Windows-1252, so a character
 * outside that code page comes back as '?'.
 */
#include "platform/win32/Records.h"

#include <cstddef>

#include "platform/win32/CodePage.h"

namespace win32 {
namespace {

// Least significant byte first, going through uint32 so negatives keep their bits. For example,
// 0x12345678 at offset 4 fills bytes 4 to 7 with 78 56 34 12, and -1 gives FF FF FF FF. The offset
// plus 4 must not exceed N.
template <std::size_t N>
void Put(std::array<std::uint8_t, N>& bytes, std::size_t at, std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    for (std::size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(u >> (8 * k));
}

// Reverses Put: the bytes 78 56 34 12 give 0x12345678, and FF FF FF FF gives -1 again after the
// cast back to int32.
template <std::size_t N>
std::int32_t Get(const std::array<std::uint8_t, N>& bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (std::size_t k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(bytes[at + k]) << (8 * k);
    return static_cast<std::int32_t>(u);
}

// The tip follows the six 4-byte fields, and 24 + 64 = 88 fills the record exactly.
constexpr std::size_t kTipAt = 24;
constexpr std::size_t kTipLength = 64;

}  // namespace

AppBarBytes Encode(const APPBARDATA& data) {
    AppBarBytes bytes{};
    Put(bytes, 0, data.cbSize);
    Put(bytes, 4, data.hWnd);
    Put(bytes, 8, data.uCallbackMessage);
    Put(bytes, 12, data.uEdge);
    Put(bytes, 16, data.rc.Left);
    Put(bytes, 20, data.rc.Top);
    Put(bytes, 24, data.rc.Right);
    Put(bytes, 28, data.rc.Bottom);
    Put(bytes, 32, data.lParam);
    return bytes;
}

APPBARDATA DecodeAppBar(const AppBarBytes& bytes) {
    APPBARDATA data;
    data.cbSize = Get(bytes, 0);
    data.hWnd = Get(bytes, 4);
    data.uCallbackMessage = Get(bytes, 8);
    data.uEdge = Get(bytes, 12);
    data.rc.Left = Get(bytes, 16);
    data.rc.Top = Get(bytes, 20);
    data.rc.Right = Get(bytes, 24);
    data.rc.Bottom = Get(bytes, 28);
    data.lParam = Get(bytes, 32);
    return data;
}

NotifyIconBytes Encode(const NOTIFYICONDATA& data) {
    NotifyIconBytes bytes{};
    Put(bytes, 0, data.cbSize);
    Put(bytes, 4, data.hWnd);
    Put(bytes, 8, data.uID);
    Put(bytes, 12, data.uFlags);
    Put(bytes, 16, data.uCallbackMessage);
    Put(bytes, 20, data.hIcon);
    // The field is fixed: a shorter tip is padded with NUL, a longer one cut.
    std::u16string tip = data.szTip.substr(0, kTipLength);
    tip.resize(kTipLength, u'\0');
    // ToAnsi turns each unit into exactly one byte, so ansi has 64 bytes, and the NUL padding
    // stays byte 0.
    const std::string ansi = ToAnsi(tip);
    for (std::size_t k = 0; k < kTipLength; ++k) bytes[kTipAt + k] = static_cast<std::uint8_t>(ansi[k]);
    return bytes;
}

NOTIFYICONDATA DecodeNotifyIcon(const NotifyIconBytes& bytes) {
    NOTIFYICONDATA data;
    data.cbSize = Get(bytes, 0);
    data.hWnd = Get(bytes, 4);
    data.uID = Get(bytes, 8);
    data.uFlags = Get(bytes, 12);
    data.uCallbackMessage = Get(bytes, 16);
    data.hIcon = Get(bytes, 20);
    // All 64 bytes are read, trailing NULs included, so the decoded szTip always has length 64.
    data.szTip = FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data() + kTipAt), kTipLength));
    return data;
}

}  // namespace win32
