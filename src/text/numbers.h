#pragma once
// Number text: reading decimal, hexadecimal, octal and binary numbers into a
// double, and printing them back. Parsers leave the quiet NaN and return false
// on failure; they never touch the error state.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Parlune {

bool textLxNumToNum(const std::string& text, double& value, char32_t decimalPoint, char32_t thousandsSep);
bool textUIntToNum(const std::string& text, double& value);
bool textBinToNum(const std::string& text, double& value);
bool textOctToNum(const std::string& text, double& value);
bool textHexToNum(const std::string& text, double& value);
bool textToNum(const std::string& text, double& value, bool* attr, char32_t decimalPoint, char32_t thousandsSep);

bool numBinToText(double& value, std::string& text);
bool numOctToText(double& value, std::string& text);
bool numHexToText(double& value, std::string& text);
bool numFloatToText(double& value, std::string& text);
bool numFloatToText(double& value, std::string& text, int precision);
bool numFloatToText(double& value, std::string& text, std::size_t precision);
bool numToText(double& value, std::string& text, bool* attr);
std::string intToFixText(std::uint64_t value, std::uint64_t width);

} // namespace Parlune
