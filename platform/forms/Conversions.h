#pragma once
// Conversions between text and numbers, in the user's locale (the C library's
// LC_NUMERIC and LC_TIME of the calling thread). Failures raise the toolkit's
// errors: errTypeMismatch (13) for a text that is no number, errOverflow (6) for
// a number outside the target type.
#include <ctime>
#include <string>
#include <string_view>

#include <cmath>

#include "platform/forms/Errors.h"
#include "platform/forms/Types.h"

namespace forms {

// A number of the locale: optional blanks, an optional sign, digits with at most
// one decimal separator of the locale, an optional exponent (E or e, sign,
// digits), optional blanks. Anything else, the empty text included, is no number.
// A number too large for a double raises errOverflow; one too small becomes 0.
double CDbl(std::string_view text);

// As CDbl, then rounded to the nearest integer with halves to even.
Integer CInt(std::string_view text);

// The shortest text of a number, as the toolkit writes it: up to 15 significant
// digits, no trailing zeros, the locale's decimal separator, a leading minus for
// negatives, "0" for zero, exponent form "1E+20" / "1E-05" as "%.15G" chooses it
// (exponent of 15 or more, or below -4). Infinity and NaN give "INF", "-INF", "NAN".
std::string CStr(double value);
std::string CStr(long value);
inline std::string CStr(int value) { return CStr(static_cast<long>(value)); }

// Rounding of a single to a 32-bit integer: nearest, halves to even.
Long CLng(Single value);

// A double assigned to a single: errOverflow when it lies outside the single's
// range (or is not a number).
Single CSng(double value);

// A result of double arithmetic: errOverflow for an overflow or an invalid
// operation (infinite or not a number).
inline double Finite(double value) {
    if (!std::isfinite(value)) errors::Raise(errors::errOverflow);
    return value;
}

// The greatest whole number not above the value.
double Int(double value);

// A time of day (hour, minute, second of a std::tm) as text in the user's long
// time format, the C library's T_FMT ("%X"). A field outside the day (hour 0-23,
// minute 0-59, second 0-60) raises errInvalidProcedureCall.
std::string TimeText(const std::tm& timeOfDay);

}  // namespace forms
