#include "text/numbers.h"

#include <Poco/NumberFormatter.h>
#include <Poco/NumberParser.h>
#include <Poco/NumericString.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>

#include "runtime/state.h"
#include "text/digits.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

const double QUIET_NAN = std::numeric_limits<double>::quiet_NaN();

// The text to parse: a copy with the digits of other scripts made ASCII when
// the thread asks for it, otherwise the caller's text itself.
const std::string& prepared(const std::string& text, std::string& copy) {
    if (!config.translateDigits) return text;
    copy = text;
    convertStrDigits(copy);
    return copy;
}

bool fail(double& value) {
    value = QUIET_NAN;
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The digits of an octal or hexadecimal text must come bare: POCO's parsers
// would also take a "+" and a "0x" prefix.
bool bareDigits(const std::string& text, bool hex) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return false;
    if (hex && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) return false;
    return true;
}

// An unsigned decimal text whose value does not fit 64 bits (POCO wraps it).
bool overflowsU64(const std::string& text, char thousandsSep) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!digits.empty() || c != '0') digits.push_back(c);
        } else if (c != thousandsSep && c != '+' && !isBlank(c)) {
            return false;  // not a number at all: the parser says so
        }
    }
    static const std::string maxU64 = "18446744073709551615";
    return digits.size() > maxU64.size() || (digits.size() == maxU64.size() && digits > maxU64);
}

// Signed 64-bit integer part of a double, saturating where it does not fit.
std::int64_t integerPart(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    if (t >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

bool printBase(double value, std::uint64_t mag, unsigned short base, std::string& text) {
    try {
        std::string digits;
        if (!Poco::uIntToStr(mag, base, digits)) return false;
        text.clear();
        if (value < 0) text.push_back('-');
        text += digits;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void useDecimalPoint(std::string& text) {
    char32_t dp = config.decimalPoint;
    if (dp != U'.') replacePart(text, ".", toString(dp));
}

}  // namespace

bool textLxNumToNum(const std::string& text, double& value, char32_t decimalPoint, char32_t thousandsSep) {
    try {
        std::string copy;
        const std::string& s = prepared(text, copy);
        value = Poco::NumberParser::parseFloat(s, static_cast<char>(decimalPoint & 0xFF),
                                               static_cast<char>(thousandsSep & 0xFF));
        return true;
    } catch (const std::exception&) {
        return fail(value);
    }
}

bool textUIntToNum(const std::string& text, double& value) {
    try {
        std::string copy;
        const std::string& s = prepared(text, copy);
        char ts = static_cast<char>(config.thousandsSep & 0xFF);
        if (overflowsU64(s, ts)) return fail(value);
        value = static_cast<double>(Poco::NumberParser::parseUnsigned64(s, ts));
        return true;
    } catch (const std::exception&) {
        return fail(value);
    }
}

bool textBinToNum(const std::string& text, double& value) {
    std::string copy;
    const std::string& s = prepared(text, copy);
    // Leading white space, an optional sign, then binary digits to the end;
    // the value must fit a signed 32-bit integer. (Written out rather than
    // left to the C library, whose newer base-2 readers also take "0b".)
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::size_t first = i;
    std::int64_t magnitudeValue = 0;
    for (; i < s.size() && (s[i] == '0' || s[i] == '1'); ++i) {
        magnitudeValue = magnitudeValue * 2 + (s[i] - '0');
        if (magnitudeValue > 2147483648LL) return fail(value);
    }
    if (i == first || i != s.size()) return fail(value);
    std::int64_t v = negative ? -magnitudeValue : magnitudeValue;
    if (v > 2147483647LL || v < -2147483648LL) return fail(value);
    value = static_cast<double>(v);
    return true;
}

bool textOctToNum(const std::string& text, double& value) {
    try {
        std::string copy;
        const std::string& s = prepared(text, copy);
        if (!bareDigits(s, false)) return fail(value);
        value = static_cast<double>(Poco::NumberParser::parseOct64(s));
        return true;
    } catch (const std::exception&) {
        return fail(value);
    }
}

bool textHexToNum(const std::string& text, double& value) {
    try {
        std::string copy;
        const std::string& s = prepared(text, copy);
        if (!bareDigits(s, true)) return fail(value);
        value = static_cast<double>(Poco::NumberParser::parseHex64(s));
        return true;
    } catch (const std::exception&) {
        return fail(value);
    }
}

bool textToNum(const std::string& text, double& value, const NumberForm& form, char32_t decimalPoint,
               char32_t thousandsSep) {
    if (form.hex) return textHexToNum(text, value);
    if (form.oct) return textOctToNum(text, value);
    if (form.bin) return textBinToNum(text, value);
    return textLxNumToNum(text, value, decimalPoint, thousandsSep);
}

bool numBinToText(double& value, std::string& text) {
    // The low 32 bits of the integer part, read as a signed 32-bit number.
    auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(integerPart(value))));
    std::uint32_t mag = low < 0 ? 0u - static_cast<std::uint32_t>(low) : static_cast<std::uint32_t>(low);
    return printBase(value, mag, 2, text);
}

bool numOctToText(double& value, std::string& text) { return printBase(value, magnitude(integerPart(value)), 8, text); }

bool numHexToText(double& value, std::string& text) {
    return printBase(value, magnitude(integerPart(value)), 16, text);
}

bool numFloatToText(double& value, std::string& text) {
    try {
        text.clear();
        Poco::NumberFormatter::append(text, value);
        useDecimalPoint(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool numFloatToText(double& value, std::string& text, int precision) {
    try {
        // POCO asserts on a negative precision and writes nothing above 60
        // digits or for magnitudes of 1e60 and more; the C library writes
        // exact fixed-point digits for all of those.
        if (precision < 0) precision = 0;
        text.clear();
        if (precision <= 60) Poco::NumberFormatter::append(text, value, precision);
        if (text.empty()) {
            int n = std::snprintf(nullptr, 0, "%.*f", precision, value);
            if (n > 0) {
                std::string buf(static_cast<std::size_t>(n) + 1, '\0');
                std::snprintf(&buf[0], buf.size(), "%.*f", precision, value);
                buf.resize(static_cast<std::size_t>(n));
                text = buf;
            }
        }
        useDecimalPoint(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool numFloatToText(double& value, std::string& text, std::size_t precision) {
    return numFloatToText(value, text, static_cast<int>(precision));
}

bool numToText(double& value, std::string& text, const NumberForm& form) {
    if (form.hex) return numHexToText(value, text);
    if (form.oct) return numOctToText(value, text);
    if (form.bin) return numBinToText(value, text);
    return numFloatToText(value, text);
}

std::string intToFixText(std::uint64_t value, std::uint64_t width) {
    try {
        std::ostringstream out;
        out << std::setfill('0') << std::setw(static_cast<int>(width)) << value;
        return out.str();
    } catch (const std::exception&) {
        return std::to_string(value);
    }
}

}  // namespace Parlune
