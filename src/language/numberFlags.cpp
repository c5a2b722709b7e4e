/*
 * Adapts calls that carry an operand's flag array to the number helpers that take a NumberForm.
 * The wrappers convert the flags anew through numberFormOf on each call and keep no state, so
 * results and output parameters come straight from the helper.
 */
#include "language/numberFlags.h"

#include "language/codes.h"
#include "text/charclass.h"
#include "text/finders.h"
#include "text/numbers.h"

namespace Parlune {

NumberForm numberFormOf(const bool* attr) {
    NumberForm form;
    if (attr == nullptr) return form;
    form.whole = attr[ATTR_INT];
    form.pure = attr[ATTR_PURE];
    form.hex = attr[ATTR_HEX];
    form.oct = attr[ATTR_OCT];
    form.bin = attr[ATTR_BIN];
    return form;
}

std::uint64_t findNumber(LxAccess& text, std::uint64_t pos, bool checkBefore, bool* attr) {
    // The NumberForm argument selects the text layer's overload; passing attr on would call this
    // function again without end.
    return findNumber(text, pos, checkBefore, numberFormOf(attr));
}

std::uint64_t findNumberBegin(LxAccess& text, std::uint64_t pos, bool* attr) {
    return findNumberBegin(text, pos, numberFormOf(attr));
}

bool textToNum(const std::string& text, double& value, bool* attr, char32_t decimalPoint, char32_t thousandsSep) {
    return textToNum(text, value, numberFormOf(attr), decimalPoint, thousandsSep);
}

bool numToText(double& value, std::string& text, bool* attr) { return numToText(value, text, numberFormOf(attr)); }

bool isDigit(char32_t cp, bool* attr) { return isDigit(cp, numberFormOf(attr)); }

}  // namespace Parlune
