// The number helpers of the text layer called with an operand's attribute
// flags (LxOperand::attr, indexed by AttributeFlag): each reads the flags
// ATTR_INT, ATTR_PURE, ATTR_HEX, ATTR_OCT and ATTR_BIN into a NumberForm and
// calls the helper of the same name. A null flag array is the plain decimal
// form.
#pragma once

#include <cstdint>
#include <string>

#include "text/LxAccess.h"
#include "text/numberForm.h"

namespace Parlune {

// The number form the flags ask for.
NumberForm numberFormOf(const bool* attr);

std::uint64_t findNumber(LxAccess& text, std::uint64_t pos, bool checkBefore, bool* attr);
std::uint64_t findNumberBegin(LxAccess& text, std::uint64_t pos, bool* attr);
bool textToNum(const std::string& text, double& value, bool* attr, char32_t decimalPoint, char32_t thousandsSep);
bool numToText(double& value, std::string& text, bool* attr);
bool isDigit(char32_t cp, bool* attr);

}  // namespace Parlune
