#include "platform/forms/Conversions.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "platform/forms/Errors.h"

namespace forms {
namespace {

// The decimal separator of the calling thread's locale (nl_langinfo follows
// uselocale, unlike a cached global).
std::string_view DecimalSeparator() {
    const char* radix = nl_langinfo(RADIXCHAR);
    if (radix == nullptr || *radix == '\0') return ".";
    return radix;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strtod in the C locale, whatever the thread's locale is: the text handed to it
// has already been rewritten with '.' as the separator.
double ParseCNumber(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    errno = 0;
    char* end = nullptr;
    double value = cLocale != static_cast<locale_t>(0) ? strtod_l(text.c_str(), &end, cLocale)
                                                       : std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0') errors::Raise(errors::errTypeMismatch);
    // Too large is an overflow; too small to hold simply becomes (nearly) zero.
    if (errno == ERANGE && std::isinf(value)) errors::Raise(errors::errOverflow);
    return value;
}

// Nearest integer, halves to the even neighbour, independent of the FPU's
// rounding mode.
double RoundHalfEven(double value) {
    double lower = std::floor(value);
    double fraction = value - lower;  // exact for every finite double
    if (fraction > 0.5) return lower + 1.0;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

namespace {

// Reads the number of text from i on into the C locale's form, checking its
// shape as it goes; each piece moves i past what it took.
class NumberReader {
public:
    explicit NumberReader(std::string_view text) : text_(text) {}

    void Blanks() {
        while (i_ < text_.size() && IsBlank(text_[i_])) ++i_;
    }
    void Sign() {
        if (i_ < text_.size() && (text_[i_] == '+' || text_[i_] == '-')) number_ += text_[i_++];
    }
    std::size_t Digits() {
        std::size_t count = 0;
        while (i_ < text_.size() && IsDigit(text_[i_])) number_ += text_[i_++], ++count;
        return count;
    }
    bool Take(std::string_view what, char as) {
        if (text_.substr(i_, what.size()) != what) return false;
        i_ += what.size();
        number_ += as;
        return true;
    }
    bool ExponentMark() {
        if (i_ == text_.size() || (text_[i_] != 'E' && text_[i_] != 'e')) return false;
        number_ += text_[i_++];
        return true;
    }
    bool AtEnd() const { return i_ == text_.size(); }
    const std::string& Number() const { return number_; }

private:
    std::string_view text_;
    std::size_t i_ = 0;
    std::string number_;
};

}  // namespace

double CDbl(std::string_view text) {
    NumberReader in(text);
    in.Blanks();
    in.Sign();
    std::size_t digits = in.Digits();
    if (in.Take(DecimalSeparator(), '.')) digits += in.Digits();
    if (digits == 0) errors::Raise(errors::errTypeMismatch);
    if (in.ExponentMark()) {
        in.Sign();
        if (in.Digits() == 0) errors::Raise(errors::errTypeMismatch);
    }
    in.Blanks();
    if (!in.AtEnd()) errors::Raise(errors::errTypeMismatch);
    return ParseCNumber(in.Number());
}

Integer CInt(std::string_view text) {
    double rounded = RoundHalfEven(CDbl(text));
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) errors::Raise(errors::errOverflow);
    return static_cast<Integer>(rounded);
}

std::string CStr(double value) {
    if (value == 0.0) return "0";  // also for -0
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // "%.15G" without the C library's locale: trailing zeros already dropped,
    // the exponent with a sign and at least two digits.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);

    std::string out;
    const std::string_view separator = DecimalSeparator();
    for (char c : text) {
        if (c == '.') out += separator;
        else if (c == 'e') out += 'E';
        else out += c;
    }
    return out;
}

std::string CStr(long value) { return std::to_string(value); }

Long CLng(Single value) {
    double rounded = RoundHalfEven(static_cast<double>(value));
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) errors::Raise(errors::errOverflow);
    return static_cast<Long>(rounded);
}

Single CSng(double value) {
    if (std::isnan(value)) errors::Raise(errors::errOverflow);
    // IEEE conversion: values beyond the single's range round to infinity.
    static_assert(std::numeric_limits<float>::is_iec559);
    float single = static_cast<float>(value);
    if (std::isinf(single)) errors::Raise(errors::errOverflow);
    return single;
}

double Int(double value) { return std::floor(value); }

std::string TimeText(const std::tm& timeOfDay) {
    if (timeOfDay.tm_hour < 0 || timeOfDay.tm_hour > 23 || timeOfDay.tm_min < 0 || timeOfDay.tm_min > 59 ||
        timeOfDay.tm_sec < 0 || timeOfDay.tm_sec > 60)
        errors::Raise(errors::errInvalidProcedureCall);

    // Only the time of day goes in; the date fields are a fixed, valid day.
    std::tm t{};
    t.tm_hour = timeOfDay.tm_hour;
    t.tm_min = timeOfDay.tm_min;
    t.tm_sec = timeOfDay.tm_sec;
    t.tm_mday = 1;
    t.tm_year = 100;
    t.tm_wday = 6;

    char buffer[128];
    std::size_t length = std::strftime(buffer, sizeof buffer, "%X", &t);
    return std::string(buffer, length);
}

}  // namespace forms
