// Compiler: literal operands - texts, names, numbers and ranges.
#include <exception>
#include <stdexcept>

#include "engine/LxParlune.h"
#include "language/LxCompile.h"
#include "language/numberFlags.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/print.h"
#include "runtime/startup.h"
#include "text/LxAccess.h"
#include "text/finders.h"
#include "text/globals.h"
#include "text/numbers.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// Literals are always read with "." as decimal point and the blank as
// thousands separator, whatever the settings say.
constexpr char32_t LITERAL_POINT = U'.';
constexpr char32_t LITERAL_SEPARATOR = U' ';

// Thrown while reading range bounds; its text is not the "fatal error" text,
// so the range reader reports the range as broken.
struct BrokenBound : std::runtime_error {
    BrokenBound() : std::runtime_error("broken bound") {}
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

uint64_t LxCompile::findText(uint64_t position, const std::string& quote) {
    const uint64_t size = source.size();
    uint64_t p = position + quote.size();
    while (p < size) {
        if (source[p] == '\\') {
            // A backslash keeps the next character from closing the text. A
            // backslash as the script's last byte has no character to keep.
            if (p + 1 >= size) fail(ERR_SYNTAX, scanPos);
            p += 1 + getCPSize(source, p + 1);
            // A character cut short by the end of the script leaves the
            // position behind the end: the same fault as above.
            if (p > size) fail(ERR_SYNTAX, scanPos);
            if (p == size) break;
        }
        if (source.compare(p, quote.size(), quote) == 0) return p;
        p += getCPSize(source, p);
    }
    return NPOS;
}

uint64_t LxCompile::findName(uint64_t position) {
    const uint64_t size = source.size();
    uint64_t p = position + ctrlName.size();
    while (p < size) {
        if (source.compare(p, ctrlName.size(), ctrlName) == 0) return p;
        p += getCPSize(source, p);
    }
    return NPOS;
}

uint64_t LxCompile::findRange(uint64_t position) {
    // "<" rather than "!=": the last character may announce more bytes than
    // are left, and the step would then pass the end of the script.
    const uint64_t size = source.size();
    uint64_t p = position;
    while (p < size) {
        if (source.compare(p, ctrlRangeEnd.size(), ctrlRangeEnd) == 0) return p;
        p += getCPSize(source, p);
    }
    return NPOS;
}

uint64_t LxCompile::findAnyNumber(uint64_t position) {
    bool noFlags[16] = {};
    bool* flags = noFlags;
    if (operandOpen && operatorOpen && !engine.code.empty()) flags = accessOperand().attr;
    LxAccess access;
    access.assignString(&source);
    return findNumber(access, position, true, flags);
}

std::string LxCompile::extractContent(uint64_t begin, uint64_t end, const std::string& delimiter) {
    const uint64_t from = begin + delimiter.size();
    if (end + 1 < from + delimiter.size()) return std::string();
    return source.substr(from, end + 1 - delimiter.size() - from);
}

void LxCompile::setText(const std::string& bytes) {
    LxOperand& operand = specifyOperand(1);
    std::string copy = bytes;
    unescape(copy);
    operand.text = operand.attr[ATTR_CASE] ? upperText(copy) : copy;
    trace("set text operand \"" + copy + "\"");
    closeOperand();
}

void LxCompile::setName(const std::string& bytes) {
    LxOperand& operand = specifyOperand(2);
    operand.text = bytes;
    trace("set name '" + bytes + "'");
    closeOperand();
}

void LxCompile::setNumber(const std::string& bytes) {
    if (operandOpen && accessOperand().id != OPD_NONE) {
        // A number right after a block or logical operand counts its repeats.
        LxOperand& operand = accessOperand();
        textToNum(bytes, operand.repeatLow, operand.attr, LITERAL_POINT, LITERAL_SEPARATOR);
        operand.repeatHigh = operand.repeatLow;
        return;
    }
    LxOperand& operand = specifyOperand(3);
    textToNum(bytes, operand.valueLow, operand.attr, LITERAL_POINT, LITERAL_SEPARATOR);
    operand.valueHigh = operand.valueLow;
    closeOperand();
}

void LxCompile::setRange(const std::string& bytes) {
    const bool repeatBounds = operandOpen && accessOperand().id != OPD_NONE;
    LxOperand& operand = repeatBounds ? accessOperand() : specifyOperand(4);
    double low = 0;
    double high = 0;
    try {
        std::string s;
        s.reserve(bytes.size());
        for (char c : bytes) {
            if (c != ' ') s.push_back(c);
        }
        const std::string::size_type comma = s.find(',');
        // A bound in character form: a quoted character stands for its code
        // point. The quote of the low bound is the one the high bound uses.
        std::string quote = findIdentifier(GROUP_SYNTAX, SYN_QUOTE);
        bool characterForm = false;
        if (!s.empty()) {
            const std::string firstCP = s.substr(0, getCPSize(s, 0));
            const int row = findIdentifier(GROUP_SYNTAX, firstCP);
            if (row >= 0 && identifiers[row].id == SYN_QUOTE) {
                quote = firstCP;
                characterForm = true;
            }
        }
        if (startsWith(s, ctrlInfinite)) {
            low = INFINTE_VALUE;
        } else if (characterForm) {
            low = static_cast<double>(getCP(s, quote.size()));
        } else {
            // A low bound that begins with "0" is read like any other number:
            // [0.5,2] starts at 0.5 and [07,9] at 7.
            const std::string part = comma == std::string::npos ? s : s.substr(0, comma);
            if (!textToNum(part, low, operand.attr, LITERAL_POINT, LITERAL_SEPARATOR)) throw BrokenBound();
        }
        if (comma == std::string::npos) {
            high = low;
        } else {
            const std::string part = s.substr(comma + 1);
            if (startsWith(part, ctrlInfinite)) {
                high = INFINTE_VALUE;
            } else if (startsWith(part, quote)) {
                high = static_cast<double>(getCP(part, quote.size()));
            } else if (!textToNum(part, high, operand.attr, LITERAL_POINT, LITERAL_SEPARATOR)) {
                fail(ERR_NUMBER_RANGE, scanPos);
            }
        }
    } catch (const std::exception&) {
        if (getErrorMsg().empty()) setError(ERR_BROKEN_RANGE, scanPos, source);
        throw std::runtime_error(ERR_FATAL);
    }
    if (low == INFINTE_VALUE) low = 0;
    if (repeatBounds) {
        operand.repeatLow = low;
        operand.repeatHigh = high;
        if (debug) {
            trace("set range attribute [" + printNumber(low, operand.attr) + "," + printNumber(high, operand.attr) +
                  "]");
        }
        return;
    }
    operand.valueLow = low;
    operand.valueHigh = high;
    if (debug) trace("set range [" + printNumber(low, operand.attr) + "," + printNumber(high, operand.attr) + "]");
    closeOperand();
}

}  // namespace Parlune
