// The icon's tip: any UTF-8 text given as ToolTipText becomes a field of
// exactly 64 characters (text, NUL, spaces, cut when longer), reads back as
// it was kept, and goes through the record's 88 bytes in Windows-1252 and
// back with every character the code page holds.
#include <string>

#include "FuzzSupport.h"
#include "QtFuzzHost.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Records.h"
#include "tray/ShellIcon.h"

namespace {

bool InCodePage(char16_t c) {
    const std::u16string one(1, c);
    return win32::FromAnsi(win32::ToAnsi(one)) == one;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The code page on its own.
    const std::u16string wide = win32::Utf16(text);
    FUZZ_CHECK(win32::Utf16(win32::Utf8(wide)) == wide);  // UTF-16 from UTF-8 is well formed
    const std::string ansi = win32::ToAnsi(wide);
    const std::u16string back = win32::FromAnsi(ansi);
    FUZZ_CHECK(back.size() == ansi.size());
    FUZZ_CHECK(win32::ToAnsi(back) == ansi);  // a byte and its character round-trip
    for (std::size_t i = 0, j = 0; i < wide.size() && j < back.size(); ++i, ++j) {
        const char16_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {  // a pair: two '?'
            FUZZ_CHECK(back[j] == u'?' && back[j + 1] == u'?');
            ++i;
            ++j;
            continue;
        }
        FUZZ_CHECK(back[j] == c || (back[j] == u'?' && !InCodePage(c)));
    }

    // The control's field and the record.
    fuzz::Round round;
    ShellIcon icon(*round.host, "ShellIcon1");
    forms::PropertyBag bag;
    icon.Site(bag);
    icon.setToolTipText(text);
    const win32::NOTIFYICONDATA& record = icon.NotifyData();
    FUZZ_CHECK(record.szTip.size() == 64);
    FUZZ_CHECK(icon.ToolTipText() == win32::Utf8(record.szTip));
    const std::u16string kept = wide.substr(0, 64);
    FUZZ_CHECK(record.szTip.compare(0, kept.size(), kept) == 0);
    if (wide.size() < 64) {
        FUZZ_CHECK(record.szTip[wide.size()] == u'\0');
        for (std::size_t i = wide.size() + 1; i < 64; ++i) FUZZ_CHECK(record.szTip[i] == u' ');
    }
    const win32::NOTIFYICONDATA decoded = win32::DecodeNotifyIcon(win32::Encode(record));
    FUZZ_CHECK(decoded.szTip.size() == 64);
    FUZZ_CHECK(win32::ToAnsi(decoded.szTip) == win32::ToAnsi(record.szTip));
    FUZZ_CHECK(decoded.hWnd == record.hWnd && decoded.uID == record.uID && decoded.cbSize == record.cbSize);
    icon.setVisible(forms::True);  // the tip handed to the shell with the icon
    icon.setToolTipText(text + text);
    icon.setVisible(forms::False);
    return 0;
}
