/*
 * Converts doubles to text and to integers. formatGeneral and formatFixed both start from
 * toDecimal, which parses the scientific output of std::to_chars into a sign, a digit string and a
 * decimal exponent. They then lay those digits out with a caller-chosen decimal separator.
 * formatGeneral picks plain or exponent notation from the exponent and a significant-digit
 * precision, while formatFixed rounds the shortest round-tripping digits to a fixed count of
 * decimals. Both turn non-finite values into NAN, INF or -INF, and the remaining functions round
 * or truncate doubles to integers, reporting or clamping out-of-range results.
 */
#include "records/numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tiberlan::records {
namespace {

// Decimal digits and exponent of |x| (x = 0.d1d2d3... written as d1.d2d3... x 10^exp).
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros, at least one digit
    int exponent = 0;    // of the first digit
};

// `sigDigits` < 0: the shortest text that reads back as x.
Decimal toDecimal(double x, int sigDigits) {
    // Scientific text of a double with at most 17 significant digits (sign, digits, point, 'e',
    // exponent sign and up to three exponent digits) fits well within 64 bytes.
    char buf[64];
    // The precision argument of to_chars counts digits after the point, so sigDigits - 1 yields
    // sigDigits significant digits; e.g. sigDigits 3 on 1234.5 gives "1.23e+03".
    const auto r =
        sigDigits < 0
            ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific)
            : std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, sigDigits - 1);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    Decimal d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    // Everything before 'e' is the mantissa; dropping the point leaves the digits, e.g. "1.23e+03"
    // gives digits "123" and exponent 3. Callers handle zero themselves, so the first digit is
    // nonzero.
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    std::string_view exp = text.substr(e + 1);
    // from_chars does not accept a leading '+', so it is removed; a '-' is parsed as part of the
    // number.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), d.exponent);
    return d;
}

std::string nonFinite(double x) {
    // NaN is tested first because x < 0 is false for it, which would otherwise yield "INF".
    if (std::isnan(x)) return "NAN";
    return x < 0 ? "-INF" : "INF";
}

}  // namespace

// Plain notation is used when the exponent lies in [-5, precision), otherwise d.ddd followed by E,
// a sign and at least expDigits exponent digits; e.g. 1234.5 with precision 3 and expDigits 2
// gives digits "123", exponent 3, so "1.23E+03".
std::string formatGeneral(double x, int precision, int expDigits, char sep) {
    if (!std::isfinite(x)) return nonFinite(x);
    // Also catches -0.0, which compares equal to 0 and prints without a sign.
    if (x == 0) return "0";
    // 17 significant digits are enough to round-trip any double, so larger requests gain nothing.
    precision = std::clamp(precision, 1, 17);
    expDigits = std::clamp(expDigits, 0, 9);
    // to_chars pads to exactly precision digits; the zeros it adds at the end are stripped next,
    // keeping at least one digit.
    Decimal d = toDecimal(x, precision);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    const int k = static_cast<int>(d.digits.size());
    std::string out = d.negative ? "-" : "";
    if (d.exponent >= -5 && d.exponent < precision) {
        if (d.exponent < 0) {
            out += '0';
            out += sep;
            // Exponent -e needs e - 1 zeros after the separator; e.g. 0.00012 has digits "12",
            // exponent -4, so "0" sep "000" "12".
            out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
            out += d.digits;
        } else {
            // Digits beyond the integer part go after the separator, missing integer digits are
            // filled with zeros; e.g. 1200 gives digits "12", intDigits 4, so "12" + "00"; 12.5
            // gives "12" sep "5".
            const int intDigits = d.exponent + 1;
            out.append(d.digits, 0, static_cast<std::size_t>(std::min(intDigits, k)));
            if (k < intDigits) out.append(static_cast<std::size_t>(intDigits - k), '0');
            if (k > intDigits) {
                out += sep;
                out.append(d.digits, static_cast<std::size_t>(intDigits));
            }
        }
        return out;
    }
    out += d.digits[0];
    if (k > 1) {
        out += sep;
        out.append(d.digits, 1);
    }
    out += 'E';
    out += d.exponent < 0 ? '-' : '+';
    std::string e = std::to_string(std::abs(d.exponent));
    // The exponent is left-padded with zeros to expDigits; with expDigits 0 it has no padding,
    // e.g. "E+3".
    if (static_cast<int>(e.size()) < expDigits)
        e.insert(0, static_cast<std::size_t>(expDigits) - e.size(), '0');
    return out + e;
}

// Rounds half away from zero on the shortest decimal digits of x rather than its exact binary
// value, then drops trailing decimal zeros beyond minDecimals. E.g. 2.675 with two decimals has
// shortest digits "2675", so the '5' rounds up to "2.68".
std::string formatFixed(double x, int minDecimals, int maxDecimals, char sep) {
    if (!std::isfinite(x)) return nonFinite(x);
    maxDecimals = std::clamp(maxDecimals, 0, 20);
    minDecimals = std::clamp(minDecimals, 0, maxDecimals);
    // Digits of the integer part and of maxDecimals decimals, from the shortest decimal text.
    std::string digits;  // integer digits followed by maxDecimals decimal digits
    bool negative = false;
    if (x != 0) {
        const Decimal d = toDecimal(x, -1);
        negative = d.negative;
        // For |x| < 1 this is zero or negative, e.g. 0.0042 has exponent -3, so intDigits -2.
        const int intDigits = d.exponent + 1;      // may be <= 0
        const int keep = intDigits + maxDecimals;  // digits of d.digits kept
        std::string all;
        if (intDigits <= 0) {
            // Leading zeros make `all` start with one integer digit "0" followed by every decimal
            // position; e.g. 0.0042 becomes "00042", read as 0 and .0042.
            all.assign(static_cast<std::size_t>(-intDigits + 1), '0');  // "0" and leading zeros
            all += d.digits;
        } else {
            all = d.digits;
            // Large values get the zeros that their shortest digits omit, e.g. 1e20 has digits "1"
            // and needs 20 more.
            if (static_cast<int>(all.size()) < intDigits)
                all.append(static_cast<std::size_t>(intDigits) - all.size(), '0');
        }
        const int intLen = intDigits <= 0 ? 1 : intDigits;
        const auto want = static_cast<std::size_t>(intLen + maxDecimals);
        bool roundUp = false;
        // A negative keep means the first significant digit lies at least two places past the last
        // kept decimal, so the value rounds to zero.
        if (keep < 0) {
            roundUp = false;  // far below the last decimal
        } else if (all.size() > want) {
            // Only the first dropped digit is examined; since the sign is kept apart, '5' rounds
            // the magnitude up, i.e. away from zero. E.g. 0.05 with one decimal gives "005",
            // all[2] is '5', so 0.1.
            roundUp = all[want] >= '5';  // halves away from zero
        }
        if (all.size() > want) all.resize(want);
        if (all.size() < want) all.append(want - all.size(), '0');
        // The carry runs leftward over nines and may add a leading '1'; e.g. 9.996 with two
        // decimals becomes "999", then "000", then "1000".
        if (roundUp) {
            int i = static_cast<int>(all.size()) - 1;
            for (; i >= 0; --i) {
                if (all[static_cast<std::size_t>(i)] == '9') {
                    all[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++all[static_cast<std::size_t>(i)];
                    break;
                }
            }
            if (i < 0) all.insert(0, 1, '1');
        }
        digits = all;
    } else {
        digits.assign(static_cast<std::size_t>(1 + maxDecimals), '0');
    }
    // intLen is taken from the final length so a carry digit joins the integer part, making "1000"
    // read as 10 and .00.
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(maxDecimals);
    std::string intPart = digits.substr(0, intLen);
    std::string frac = digits.substr(intLen);
    const std::size_t first = intPart.find_first_not_of('0');
    intPart = first == std::string::npos ? "0" : intPart.substr(first);
    while (static_cast<int>(frac.size()) > minDecimals && frac.back() == '0') frac.pop_back();
    // A value that rounded to all zeros prints without a minus sign, e.g. -0.004 with two decimals
    // and minDecimals 0 gives "0".
    const bool zero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += intPart;
    if (!frac.empty()) {
        out += sep;
        out += frac;
    }
    return out;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Non-finite input is
// returned unchanged.
double roundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double t = std::trunc(x);
    const double diff = std::fabs(x - t);
    if (diff < 0.5) return t;
    const double away = t + (x < 0 ? -1.0 : 1.0);
    if (diff > 0.5) return away;
    // For negative t, fmod returns -0.0 or -1.0, and -0.0 == 0 still counts as even.
    return std::fmod(t, 2.0) == 0 ? t : away;
}

namespace {
std::optional<std::int64_t> toInt64(double v) {
    // 2^63 is exactly representable; everything below it fits.
    if (!std::isfinite(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}
}  // namespace

// nullopt for NaN, infinities and results outside int64; e.g. 2.5 gives 2.
std::optional<std::int64_t> roundToInt(double x) {
    return toInt64(roundHalfEven(x));
}
std::optional<std::int64_t> truncToInt(double x) {
    return toInt64(std::trunc(x));
}

// NaN gives 0 and values beyond int32 clamp to its limits; e.g. 3e9 gives 2147483647 and -1e10
// gives the minimum.
std::int32_t truncSaturated32(double x) {
    if (std::isnan(x)) return 0;
    const double t = std::trunc(x);
    if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(t);
}

}  // namespace tiberlan::records
