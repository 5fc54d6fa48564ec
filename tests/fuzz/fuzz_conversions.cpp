// The number and time conversions under each locale the tests know: text to
// double and to 16-bit integer, single to 32-bit integer, double to single,
// the shortest text of a double read back, the reminder's minute step, and
// the time of day as text. Only the toolkit's errors may come out, and each
// conversion keeps its rules.
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <locale.h>

#include "FuzzSupport.h"
#include "platform/forms/Conversions.h"
#include "platform/forms/Errors.h"

using namespace errors;
using namespace forms;

namespace {

locale_t locales[4];

bool Fails(auto&& f, int* number = nullptr) {
    try {
        f();
        return false;
    } catch (const ToolkitError& e) {
        if (number) *number = e.Number();
        return true;
    }
}

double HalfEven(double v) { return std::nearbyint(v); }  // the default rounding mode: halves to even

// A number written with 15 digits reads back to within its 15 digits. Only
// next to the top of the double's range does the text round past it
// ("1.79769313486232E+308" for the largest double), and reads back as an overflow.
void ReadsBack(double d) {
    const std::string s = CStr(d);
    double back = 0;
    int err = 0;
    if (Fails([&] { back = CDbl(s); }, &err)) {
        FUZZ_CHECK(err == errOverflow && std::fabs(d) >= 1.797693134862315e308);
        return;
    }
    FUZZ_CHECK(back == d || std::fabs(back - d) <= std::fabs(d) * 1e-14);
}

void Text(const std::string& text) {
    double d = 0;
    int err = 0;
    const bool failed = Fails([&] { d = CDbl(text); }, &err);
    if (failed) {
        FUZZ_CHECK(err == errTypeMismatch || err == errOverflow);
    } else {
        FUZZ_CHECK(std::isfinite(d));
        ReadsBack(d);
        // The reminder's step: minutes less one, written and read again.
        if (std::isfinite(d - 1)) ReadsBack(d - 1);
    }
    Integer i = 0;
    err = 0;
    if (Fails([&] { i = CInt(text); }, &err)) {
        FUZZ_CHECK(err == errTypeMismatch || err == errOverflow);
        if (!failed) FUZZ_CHECK(err == errOverflow && (HalfEven(d) < -32768 || HalfEven(d) > 32767));
    } else {
        FUZZ_CHECK(!failed);
        FUZZ_CHECK(double(i) == HalfEven(d));
    }
}

void Binary(fuzz::Bytes& in) {
    const float f = in.value<float>();
    Long l = 0;
    int err = 0;
    if (Fails([&] { l = CLng(f); }, &err)) {
        FUZZ_CHECK(err == errOverflow);
        FUZZ_CHECK(!std::isfinite(f) || HalfEven(f) < -2147483648.0 || HalfEven(f) > 2147483647.0);
    } else {
        FUZZ_CHECK(double(l) == HalfEven(f));
    }
    const double d = in.value<double>();
    Single s = 0;
    if (Fails([&] { s = CSng(d); }, &err)) {
        FUZZ_CHECK(err == errOverflow);
    } else {
        FUZZ_CHECK(std::isfinite(s) || !std::isfinite(d));
    }
    FUZZ_CHECK(!CStr(d).empty());
    if (std::isfinite(d)) ReadsBack(d);
}

void TimeOfDay(fuzz::Bytes& in) {
    std::tm tm{};
    tm.tm_hour = in.value<int>();
    tm.tm_min = in.value<int>();
    tm.tm_sec = in.value<int>();
    if (in.byte() & 1) {  // mostly inside the day
        tm.tm_hour = std::abs(tm.tm_hour % 24);
        tm.tm_min = std::abs(tm.tm_min % 60);
        tm.tm_sec = std::abs(tm.tm_sec % 61);
    }
    const bool inDay = tm.tm_hour >= 0 && tm.tm_hour <= 23 && tm.tm_min >= 0 && tm.tm_min <= 59 && tm.tm_sec >= 0 &&
                       tm.tm_sec <= 60;
    std::string text;
    int err = 0;
    if (Fails([&] { text = TimeText(tm); }, &err)) {
        FUZZ_CHECK(!inDay && err == errInvalidProcedureCall);
    } else {
        FUZZ_CHECK(inDay && !text.empty());
        // The reminder compares the field with this text: the same moment, the same text.
        FUZZ_CHECK(TimeText(tm) == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* names[] = {"C", "en_US.UTF-8", "de_DE.UTF-8", "ff_SN"};
    for (int i = 0; i < 4; ++i) {
        locales[i] = newlocale(LC_ALL_MASK, names[i], static_cast<locale_t>(0));
        if (!locales[i]) locales[i] = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    const std::uint8_t mode = in.byte();
    uselocale(locales[mode % 4]);
    switch ((mode / 4) % 3) {
        case 0: Text(in.rest()); break;
        case 1: Binary(in); break;
        default: TimeOfDay(in); break;
    }
    uselocale(LC_GLOBAL_LOCALE);
    return 0;
}
