// Number texts and rounding shared by the reports, the exports and the processing library.
// Locale-free: the decimal separator is always passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tiberlan::records {

// "General" format, precision p (significant digits) and d (minimum exponent digits): the
// shortest text with at most p significant digits, trailing zeros removed, a separator only when
// needed. Fixed notation when the rounded value has at most p digits left of the separator and
// a magnitude of at least 0.00001 (zero prints "0"); otherwise "m.mmmE+xx" with a sign always on
// the exponent and at least d exponent digits. NaN and infinities print "NAN", "INF", "-INF".
// p is taken within 1..17, d within 0..9.
std::string formatGeneral(double x, int precision, int expDigits, char decimalSep = '.');

// Fixed-decimal display (patterns such as "0.00" = 2..2 decimals, "#0.###" = 0..3): rounded to
// maxDecimals with halves away from zero, as the value's shortest decimal text shows it (so 2.675
// gives "2.68"), then trailing zeros dropped down to minDecimals. Zero never carries a sign.
// NaN and infinities as in formatGeneral. maxDecimals is taken within 0..20.
std::string formatFixed(double x, int minDecimals, int maxDecimals, char decimalSep = '.');

// Round: halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), independent of the FPU rounding mode.
double roundHalfEven(double x);
// Round and Trunc to an integer; nullopt for NaN, infinities and values outside int64.
std::optional<std::int64_t> roundToInt(double x);
std::optional<std::int64_t> truncToInt(double x);
// Trunc into int32 as the processing arithmetic needs it: toward zero, saturated to the int32
// range, NaN giving 0.
std::int32_t truncSaturated32(double x);

}  // namespace tiberlan::records
