#pragma once
// Translation of the decimal digits of other writing systems to ASCII digits.

#include <map>
#include <string>

namespace Parlune {

// Digit of some script -> ASCII digit of the same value (47 sets, 469 keys).
extern const std::map<char32_t, char32_t> digits;

// Replaces c by its ASCII digit and returns true when c is a key of digits;
// otherwise returns false and leaves c alone.
bool convertDigit(char32_t& c);
// Replaces every translatable digit of the UTF-8 text by its ASCII digit.
void convertStrDigits(std::string& text);

}  // namespace Parlune
