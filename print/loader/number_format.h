// The "general" number text of the signal file header, independent of any locale.
#pragma once

#include <string>

namespace tiberlan::loader {

// At most `precision` significant digits, trailing zeros removed, a decimal separator only when
// needed; fixed notation for 1e-5 <= |x| < 10^precision, otherwise "m.mmmE+x" with a signed
// exponent without leading zeros. NaN and infinities give "NAN", "INF" and "-INF".
std::string formatGeneral(double x, int precision, char decimalSep);

}  // namespace tiberlan::loader
