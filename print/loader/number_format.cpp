/*
 * Turns a double into general-format text by letting std::to_chars round it once in scientific
 * form. The result is then taken apart into sign, significant digits and exponent. Those are laid
 * out either in fixed notation or as a mantissa with an explicit E exponent.
 */
#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tiberlan::loader {

std::string formatGeneral(double x, int precision, char decimalSep) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    if (x == 0) return "0";
    // Clamped to 1..17, since 17 significant digits are enough for any double.
    precision = precision < 1 ? 1 : (precision > 17 ? 17 : precision);
    // Round to `precision` digits once: d.ddd...e±x, locale-free.
    char buf[64];
    // precision - 1 fraction digits give exactly `precision` significant digits: 1234.5 with
    // precision 3 becomes "1.23e+03".
    const auto r =
        std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision - 1);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t epos = text.find('e');
    std::string_view mantissa = text.substr(0, epos);
    const int exponent = std::atoi(std::string(text.substr(epos + 1)).c_str());
    std::string out;
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char ch : mantissa)
        if (ch != '.') digits += ch;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int k = static_cast<int>(digits.size());

    // Fixed form for exponents -5 up to precision - 1. For example, 0.000012 gives digits "12" and
    // exponent -5, so out is "0", the separator, 4 zeros and then "12".
    if (exponent >= -5 && exponent < precision) {
        if (exponent < 0) {
            out += '0';
            out += decimalSep;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            // For example, 1200 with precision 6 gives digits "12", exponent 3 and intDigits 4, so
            // out is "12" padded to "1200" with no separator. 12.5 gives "12", the separator and
            // "5".
            const int intDigits = exponent + 1;
            out += digits.substr(0, static_cast<std::size_t>(std::min(intDigits, k)));
            if (k < intDigits) out.append(static_cast<std::size_t>(intDigits - k), '0');
            if (k > intDigits) {
                out += decimalSep;
                out += digits.substr(static_cast<std::size_t>(intDigits));
            }
        }
        return out;
    }
    // For example, 1234567 with precision 3 gives digits "123" and exponent 6, so out is
    // "1.23E+6".
    out += digits[0];
    if (k > 1) {
        out += decimalSep;
        out += digits.substr(1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    out += std::to_string(std::abs(exponent));
    return out;
}

}  // namespace tiberlan::loader
