// Process-wide constants and flags that every layer may read. They sit at the
// text level so that the lowest layer can use them without looking upwards.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace Parlune {

// Version text reported by the program and the library.
extern const std::string VERSION;
// Scratch file that the document converters write.
extern const std::string tmpFile;
// Separator of path components.
extern const std::string pathSep;
// The empty text that lookups hand back when they find nothing.
extern const std::string nullString;
// A position with all bits set: unset, not found, or the end of the text.
// Printed as "nPos", handed to library clients as -1.
constexpr std::uint64_t NPOS = std::numeric_limits<std::uint64_t>::max();
// The position one below: not applicable or not reported (a log line without
// a position, a result whose positions the position type leaves out).
// Printed as "NaN", handed to library clients as -2.
constexpr std::uint64_t NOT_REPORTED = NPOS - 1;
// The value the bound "@" stands for.
constexpr double INFINTE_VALUE = std::numeric_limits<double>::infinity();

// True when the host stores the most significant byte first; taken once at
// start-up from isBigEndianTest().
extern const bool isBigEndian;

// Host byte order test (false on x86-64).
bool isBigEndianTest();
// Reverses the four bytes of a code unit in place.
void swapBytes(char32_t& value);

}  // namespace Parlune
