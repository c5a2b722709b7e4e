#pragma once
// Character classes of single code points: Unicode letter and number
// categories, digits under the hex/oct/bin attribute flags, and the class ids
// used by the block, word and blank finders.

namespace Parlune {

// Class ids understood by isClass.
enum : unsigned short {
    CLASS_LETTER = 8,
    CLASS_NOT_LETTER = 9,
    CLASS_ALNUM = 10,
    CLASS_NOT_ALNUM = 11,
    CLASS_SPACE = 12,
    CLASS_NOT_SPACE = 13,
    CLASS_SENTENCE_END = 16,
    CLASS_NOT_SENTENCE_END = 17,
    CLASS_SEPARATOR = 18,
    CLASS_NOT_SEPARATOR = 19
};

// Indexes of the operand attribute flags read by the digit test and the
// number functions.
enum : unsigned {
    ATTR_INT = 2,
    ATTR_PURE = 3,
    ATTR_HEX = 4,
    ATTR_OCT = 5,
    ATTR_BIN = 6
};

bool isLetter(char32_t cp);
bool isAlphaNum(char32_t cp);
bool isDigit(char32_t cp, bool* attr);
bool isClass(char32_t cp, unsigned short classId);

} // namespace Parlune
