#pragma once
// The ANSI code page of the shell's records: Windows-1252.
#include <string>
#include <string_view>

namespace win32 {

// Each UTF-16 unit to one byte; a character that Windows-1252 lacks becomes '?'
// (a character beyond U+FFFF, two units, becomes "??").
std::string ToAnsi(std::u16string_view text);
// Each byte to its character; the five bytes Windows-1252 leaves undefined map
// to the C1 control characters of the same value.
std::u16string FromAnsi(std::string_view bytes);

// UTF-8 (the program's texts) to and from UTF-16 (the toolkit's strings).
// Ill-formed UTF-8 and a lone surrogate become U+FFFD.
std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);

}  // namespace win32
