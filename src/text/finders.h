#pragma once
// Position tests and finders over a text accessor. Tests of a place return the
// position itself, finders of a stretch the position of its last byte,
// searches the position of the first byte found; -1 (all bits set) for none.

#include <cstdint>
#include <string>
#include <vector>

#include "text/LxAccess.h"
#include "text/caseless.h"
#include "text/numberForm.h"

namespace Parlune {

// None of these sets the error state; reads through the accessor may
// refill its window (and substr clears the thread's error state). Positions
// past the end of the text find nothing.

// Begin of line: pos at 0 or right after CR or LF; -1 otherwise.
std::uint64_t testBOL(LxAccess& text, std::uint64_t pos);
// End of line: the last byte of the text, the LF of a CR LF at pos, or a CR
// or LF at pos; -1 otherwise (also at the end of the text).
std::uint64_t findEOL(LxAccess& text, std::uint64_t pos);
// The last byte of a UTF-8 byte order mark (EF BB BF) at pos; -1 for none.
std::uint64_t findBOMark(LxAccess& text, std::uint64_t pos);
// The encoding id that a byte order mark at pos announces: 4 UTF-16 big
// endian, 3 UTF-16 little endian, 2 UTF-8; 1 (the caller's default) when
// there is none.
int getBOMEncoding(LxAccess& text, std::uint64_t pos);
// First occurrence of the needle at or after start, bytes compared exactly;
// -1 for none.
std::uint64_t findStr(LxAccess& text, const std::string& needle, std::uint64_t start);
// First occurrence at or after start without regard to case (both sides
// upper-cased code point by code point; the match spans the upper-cased
// needle's length); -1 for none. An empty needle is found at start inside
// the text. The string form is the same search over a string in memory.
std::uint64_t findStrCase(LxAccess& text, const std::string& needle, std::uint64_t start);
std::uint64_t findStrCase(const std::string& text, const std::string& needle, std::uint64_t start);
// End of word: pos - 1 when a letter stands before pos and none at pos
// (the end of the text counts as no letter); -1 otherwise.
std::uint64_t findEOW(LxAccess& text, std::uint64_t pos);
// Begin of word: pos when a letter stands at pos and none before it; -1
// otherwise.
std::uint64_t testBOW(LxAccess& text, std::uint64_t pos);
// End of sentence: the last byte of the first entry of the thread's
// `sentenceEnd` that stands at pos (pos >= 2) followed by a blank (U+0000 to
// U+0020) or the end of the text; -1 otherwise.
std::uint64_t findEOS(LxAccess& text, std::uint64_t pos);
// Begin of sentence: pos when no blank U+0020 stands at pos and only blanks
// (0x00..0x20) stand before it, or blanks after an entry of the thread's
// `sentenceEnd` that does not end in the first byte; 0 at 0; -1 otherwise.
std::uint64_t testBOS(LxAccess& text, std::uint64_t pos);
// The last byte of the end marker that closes the block the begin marker
// opens at pos: blocks nest when the markers differ, markers inside quote
// strings do not count, a stop string anywhere ends the search; -1 when
// no begin marker stands at pos, a stop string comes first, or the block
// stays open to the end of the text.
std::uint64_t findMarkedBlock(LxAccess& text, std::uint64_t pos, const std::string& beginMarker,
                              const std::string& endMarker, std::vector<std::string> stops,
                              std::vector<std::string> quotes);
// First place at or after pos, stepping by code points, where one of the
// strings starts (an empty string starts at pos); -1 for none.
std::uint64_t findFirstOf(LxAccess& text, std::uint64_t pos, std::vector<std::string> strings);
// The last byte of the number that starts at pos: an optional sign, digits
// with thousands separators and at most one decimal point (none for a whole
// or pure form); digits as isDigit takes them in the form. With checkBefore,
// -1 when pos lies inside a number or right after a letter or decimal point
// (unless after a sentence end, or in the pure form). -1 when no number
// starts there. Reads the thread's `decimalPoint`, `thousandsSep`, `posSign`,
// `negSign` and `sentenceEnd`. (The form taken from an operand's flags:
// language/numberFlags.h.)
std::uint64_t findNumber(LxAccess& text, std::uint64_t pos, bool checkBefore, const NumberForm& form);
// The first byte of the number that ends right before pos: walking back
// from pos - 1 while a number (findNumber without checkBefore) starts at
// each code point, the earliest such start; -1 when none starts at pos - 1
// or the number found there runs on into pos. Reads the settings findNumber
// reads.
std::uint64_t findNumberBegin(LxAccess& text, std::uint64_t pos, const NumberForm& form);
// The last byte of the run of code points of the run class (a ClassId) that
// starts at pos; -1 when the run is empty, a code point of the run or stop
// class stands before pos, or a code point of the stop class ends the run.
// Reads the settings isClass reads.
std::uint64_t findBlock(LxAccess& text, std::uint64_t pos, unsigned char runClass, unsigned char stopClass);
// findBlock over blanks (U+0020) that no blank precedes; -1 for none.
std::uint64_t findBlank(LxAccess& text, std::uint64_t pos);
// findBlock over letters between separators of the thread's `separators`
// list (or the ends of the text); -1 when no such word starts at pos.
std::uint64_t findWord(LxAccess& text, std::uint64_t pos);

}  // namespace Parlune
