/*
 * Turns positions and numbers into text, catching the special values before the general
 * conversion.
 */
#include "runtime/print.h"

#include <cmath>

#include "language/numberFlags.h"
#include "runtime/startup.h"
#include "text/globals.h"
#include "text/numbers.h"

namespace Parlune {

std::string printPosition(unsigned long position) {
    if (position == NPOS) return "nPos";
    if (position == NOT_REPORTED) return "NaN";
    return std::to_string(position);
}

// Uses the same markers that posToInt returns, so a position too large for an int, once converted
// there, prints as "nPos".
std::string printPosition(int position) {
    if (position == -1) return "nPos";
    if (position == -2) return "NaN";
    return std::to_string(position);
}

std::string printNumber(double value, bool* attr) {
    if (value == INFINTE_VALUE) return ctrlInfinite;
    if (std::isnan(value)) return "NaN";
    std::string text;
    numToText(value, text, attr);
    return text;
}

}  // namespace Parlune
