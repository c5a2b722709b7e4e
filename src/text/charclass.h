#pragma once
// Character classes of single code points: Unicode letter and number
// categories, digits of the hex/oct/bin number forms, and the class ids
// used by the block, word and blank finders. Code points above U+10FFFF
// belong to no Unicode category.

#include "text/numberForm.h"

namespace Parlune {

// Class ids of isClass, in pairs: an even id and the odd id of its opposite.
enum ClassId : unsigned short {
    CLASS_LETTER = 8,             // a Unicode letter
    CLASS_NOT_LETTER = 9,         // anything but a letter
    CLASS_ALNUM = 10,             // a Unicode letter or number
    CLASS_NOT_ALNUM = 11,         // anything but a letter or number
    CLASS_BLANK = 12,             // the blank U+0020
    CLASS_NOT_BLANK = 13,         // anything but U+0020
    CLASS_SENTENCE_END = 16,      // a text of the thread's `sentenceEnd` list
    CLASS_NOT_SENTENCE_END = 17,  // none of them
    CLASS_SEPARATOR = 18,         // a text of the thread's `separators` list
    CLASS_NOT_SEPARATOR = 19,     // none of them
};

// Whether the code point is in Unicode's letter category.
bool isLetter(char32_t cp);
// Whether it is in the letter or the number category.
bool isAlphaNum(char32_t cp);
// A digit: hexadecimal, octal or binary in those forms, else any Unicode
// number; translates the digits of other scripts first when the thread's
// `translateDigits` is on.
bool isDigit(char32_t cp, const NumberForm& form);
// Whether the code point is in the class with the given ClassId; false
// for an unknown id. Reads the thread's `sentenceEnd` and `separators`.
bool isClass(char32_t cp, unsigned short classId);

}  // namespace Parlune
