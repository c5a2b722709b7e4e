// Positions and operand numbers as text.
#pragma once

#include <string>

namespace Parlune {

// -1 gives "nPos", -2 "NaN", any other value its decimal digits.
std::string printPosition(unsigned long position);
std::string printPosition(int position);

// ctrlInfinite ("@" once initBase ran) for +infinity, "NaN" for NaN, else
// the number in the base that the operand's attribute flags choose.
std::string printNumber(double value, bool* attr);

}  // namespace Parlune
