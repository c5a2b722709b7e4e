#include "text/charclass.h"

#include <Poco/Unicode.h>

#include <set>
#include <string>

#include "runtime/state.h"
#include "text/digits.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// Unicode major category of a code point. Values above U+10FFFF (the invalid
// marker among them) have none, and never reach POCO's tables, which are not
// indexed for them.
Poco::Unicode::CharacterCategory category(char32_t cp) {
    if (cp < 0x80) {
        if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) return Poco::Unicode::UCP_LETTER;
        if (cp >= '0' && cp <= '9') return Poco::Unicode::UCP_NUMBER;
        return Poco::Unicode::UCP_OTHER;  // neither letter nor number is all that matters
    }
    if (cp > 0x10FFFF) return Poco::Unicode::UCP_OTHER;
    Poco::Unicode::CharacterProperties props;
    Poco::Unicode::properties(static_cast<int>(cp), props);
    return props.category;
}

// Whether the UTF-8 form of the code point (empty beyond U+10FFFF) is an
// entry of the list. Tried for every code point of a word: the form is
// compared in place, byte by byte, without a string of its own.
bool inList(char32_t cp, const std::vector<std::string>& list) {
    char bytes[4];
    const std::size_t length = cp > 0x10FFFF ? 0 : static_cast<std::size_t>(encodeCP(cp, bytes));
    for (const std::string& entry : list) {
        if (entry.size() != length) continue;
        std::size_t i = 0;
        while (i < length && entry[i] == bytes[i]) ++i;
        if (i == length) return true;
    }
    return false;
}

struct DigitSets {
    std::set<char32_t> hexChars;
    std::set<char32_t> octChars;
    std::set<char32_t> binChars;
    DigitSets() {
        for (char32_t c = U'0'; c <= U'9'; ++c) hexChars.insert(c);
        for (char32_t c = U'a'; c <= U'f'; ++c) hexChars.insert(c);
        for (char32_t c = U'A'; c <= U'F'; ++c) hexChars.insert(c);
        for (char32_t c = U'0'; c <= U'7'; ++c) octChars.insert(c);
        binChars.insert(U'0');
        binChars.insert(U'1');
    }
};

const DigitSets& digitSets() {
    static const DigitSets sets;  // built once, on first use, thread-safe
    return sets;
}

}  // namespace

bool isLetter(char32_t cp) { return category(cp) == Poco::Unicode::UCP_LETTER; }

bool isAlphaNum(char32_t cp) {
    auto cat = category(cp);
    return cat == Poco::Unicode::UCP_LETTER || cat == Poco::Unicode::UCP_NUMBER;
}

bool isDigit(char32_t cp, const NumberForm& form) {
    const DigitSets& sets = digitSets();
    if (config.translateDigits) convertDigit(cp);
    if (form.hex) return sets.hexChars.count(cp) != 0;
    if (form.oct) return sets.octChars.count(cp) != 0;
    if (form.bin) return sets.binChars.count(cp) != 0;
    return category(cp) == Poco::Unicode::UCP_NUMBER;
}

bool isClass(char32_t cp, unsigned short classId) {
    switch (classId) {
    case CLASS_LETTER:
        return isLetter(cp);
    case CLASS_NOT_LETTER:
        return !isLetter(cp);
    case CLASS_ALNUM:
        return isAlphaNum(cp);
    case CLASS_NOT_ALNUM:
        return !isAlphaNum(cp);
    case CLASS_BLANK:
        return cp == U' ';
    case CLASS_NOT_BLANK:
        return cp != U' ';
    case CLASS_SENTENCE_END:
        return inList(cp, config.sentenceEnd);
    case CLASS_NOT_SENTENCE_END:
        return !inList(cp, config.sentenceEnd);
    case CLASS_SEPARATOR:
        return inList(cp, config.separators);
    case CLASS_NOT_SEPARATOR:
        return !inList(cp, config.separators);
    default:
        return false;
    }
}

}  // namespace Parlune
