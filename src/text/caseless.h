#pragma once
// Matching under "~": the comparison text is held upper-cased, and the text
// is compared with it code point by code point, each of its code points
// upper-cased on its own, so that a match covers the text's own bytes even
// where a letter and its upper case differ in UTF-8 length ("ß" and "ẞ").
// Ill-formed bytes equal only the same bytes.

#include <Poco/Unicode.h>

#include <cstdint>
#include <string>

#include "text/LxAccess.h"

namespace Parlune {

// Case mappings of one code point. Values above U+10FFFF (the invalid marker
// among them) are kept: POCO's tables are not indexed for them.
inline char32_t upperCP(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    if (cp > 0x10FFFF) return cp;
    return static_cast<char32_t>(Poco::Unicode::toUpper(static_cast<int>(cp)));
}

inline char32_t lowerCP(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    if (cp > 0x10FFFF) return cp;
    return static_cast<char32_t>(Poco::Unicode::toLower(static_cast<int>(cp)));
}

// The upper-cased form of a text, code point by code point; ill-formed bytes
// are kept as they stand.
std::string upperCodePoints(const std::string& text);

// The code points of the text that upper-case to `upper` (at most `room` of
// them, written to out); gives their number.
int caseVariants(char32_t upper, char32_t* out, int room);

// Compares the upper-cased comparison text with the tn bytes at t; gives how
// many bytes of t it matched, or -1.
std::uint64_t compareUpper(const unsigned char* t, std::uint64_t tn, const std::string& upper);

// The most bytes of text a match of the comparison text can cover: each of
// its code points matches one code point of the text, of four bytes at most.
std::uint64_t upperSpan(const std::string& upper);

// One past the last byte of the text that the upper-cased comparison text
// matches at pos; -1 when it does not match there (pos itself for an empty
// comparison text inside the text).
std::uint64_t matchUpperAt(LxAccess& text, std::uint64_t pos, const std::string& upper);

}  // namespace Parlune
