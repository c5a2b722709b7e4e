#pragma once
// Number text: reading decimal, hexadecimal, octal and binary numbers into a
// double, and printing them back. Parsers leave the quiet NaN and return false
// on failure; they never touch the error state. Every parser first makes the
// digits of other scripts ASCII when the thread's `translateDigits` is on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/numberForm.h"

namespace Parlune {

// A decimal number with the given decimal point and thousands separator (only
// their low byte counts); false and NaN when the whole text is no number.
bool textLxNumToNum(const std::string& text, double& value, char32_t decimalPoint, char32_t thousandsSep);
// An unsigned decimal integer, the thread's `thousandsSep` allowed between
// digits; false and NaN when it is no such number or exceeds 64 bits.
bool textUIntToNum(const std::string& text, double& value);
// Binary digits with an optional sign; false and NaN unless the value fits a
// signed 32-bit integer.
bool textBinToNum(const std::string& text, double& value);
// Bare octal digits (no sign); false and NaN otherwise or above 64 bits.
bool textOctToNum(const std::string& text, double& value);
// Bare hexadecimal digits (no sign, no "0x"); false and NaN otherwise or
// above 64 bits.
bool textHexToNum(const std::string& text, double& value);
// Dispatches on the hex, oct and bin forms (none: decimal) to the parsers above.
bool textToNum(const std::string& text, double& value, const NumberForm& form, char32_t decimalPoint,
               char32_t thousandsSep);

// The low 32 bits of the integer part in binary, as a signed number.
bool numBinToText(double& value, std::string& text);
// The integer part in octal, "-" before a negative one.
bool numOctToText(double& value, std::string& text);
// The integer part in hexadecimal (lower case), "-" before a negative one.
bool numHexToText(double& value, std::string& text);
// The shortest text that reads back as the value, with the thread's
// `decimalPoint`; false only when formatting throws.
bool numFloatToText(double& value, std::string& text);
// Fixed-point with the given digits after the point (negative counts as 0),
// with the thread's `decimalPoint`.
bool numFloatToText(double& value, std::string& text, int precision);
bool numFloatToText(double& value, std::string& text, std::size_t precision);
// Dispatches on the hex, oct and bin forms (none: decimal).
bool numToText(double& value, std::string& text, const NumberForm& form);
// The value in decimal, padded with zeros on the left to width digits.
std::string intToFixText(std::uint64_t value, std::uint64_t width);

}  // namespace Parlune
