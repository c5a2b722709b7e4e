#pragma once
// Position tests and finders over a text accessor. Tests of a place return the
// position itself, finders of a stretch the position of its last byte,
// searches the position of the first byte found; -1 (all bits set) for none.

#include <cstdint>
#include <string>
#include <vector>

#include "text/LxAccess.h"

namespace Parlune {

std::uint64_t testBOL(LxAccess& text, std::uint64_t pos);
std::uint64_t findEOL(LxAccess& text, std::uint64_t pos);
std::uint64_t findBOMark(LxAccess& text, std::uint64_t pos);
int getBOMEncoding(LxAccess& text, std::uint64_t pos);
std::uint64_t findStr(LxAccess& text, const std::string& needle, std::uint64_t start);
std::uint64_t findStrCase(LxAccess& text, const std::string& needle, std::uint64_t start);
std::uint64_t findStrCase(const std::string& text, const std::string& needle, std::uint64_t start);
std::uint64_t findEOW(LxAccess& text, std::uint64_t pos);
std::uint64_t testBOW(LxAccess& text, std::uint64_t pos);
std::uint64_t findEOS(LxAccess& text, std::uint64_t pos);
std::uint64_t testBOS(LxAccess& text, std::uint64_t pos);
std::uint64_t findMarkedBlock(LxAccess& text, std::uint64_t pos, const std::string& beginMarker,
                              const std::string& endMarker, std::vector<std::string> stops,
                              std::vector<std::string> quotes);
std::uint64_t findFirstOf(LxAccess& text, std::uint64_t pos, std::vector<std::string> strings);
std::uint64_t findNumber(LxAccess& text, std::uint64_t pos, bool checkBefore, bool* attr);
std::uint64_t findNumberBegin(LxAccess& text, std::uint64_t pos, bool* attr);
std::uint64_t findBlock(LxAccess& text, std::uint64_t pos, unsigned char runClass, unsigned char stopClass);
std::uint64_t findBlank(LxAccess& text, std::uint64_t pos);
std::uint64_t findWord(LxAccess& text, std::uint64_t pos);

// Matching under "~": the comparison text is held upper-cased, and the text
// is compared with it code point by code point, each of its code points
// upper-cased on its own, so that a match covers the text's own bytes even
// where a letter and its upper case differ in UTF-8 length ("ß" and "ẞ").
// Ill-formed bytes equal only the same bytes.
//
// The upper-cased form of a text, code point by code point; ill-formed bytes
// are kept as they stand.
std::string upperCodePoints(const std::string& text);
// One past the last byte of the text that the upper-cased comparison text
// matches at pos; -1 when it does not match there (pos itself for an empty
// comparison text inside the text).
std::uint64_t matchUpperAt(LxAccess& text, std::uint64_t pos, const std::string& upper);
// First position at or after start where matchUpperAt matches; -1 for none.
std::uint64_t findUpper(LxAccess& text, const std::string& upper, std::uint64_t start);

} // namespace Parlune
