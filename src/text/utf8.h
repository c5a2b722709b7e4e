#pragma once
// Stepping through UTF-8 text by whole code points, for strings in memory and
// for text accessors. 0xFFFFFFFF marks a byte sequence that is not
// well-formed UTF-8; -1 (all bits set) as a position means none / end of text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/LxAccess.h"

namespace Parlune {

constexpr char32_t INVALID_CP = 0xFFFFFFFF;

// Length (1 to 4) that a byte in lead position announces.
int cpSizeOfByte(unsigned char lead);
// Decodes at most avail bytes at data; returns the announced length and writes
// the code point (0xFFFFFFFF when ill-formed or cut short; 0 when avail is 0).
int decodeCP(const char* data, std::uint64_t avail, char32_t& cp);

// String forms.
int getCPSize(const std::string& text, std::uint64_t pos);
char32_t getCP(const std::string& text, std::uint64_t pos);
int getCP(const std::string& text, std::uint64_t pos, char32_t& cp);
std::uint64_t getNextCP(const std::string& text, std::uint64_t pos);
std::uint64_t getPrevCP(const std::string& text, std::uint64_t pos);
std::uint64_t skipCP(const std::string& text, std::uint64_t pos, char32_t cp);
std::uint64_t getCPLen(const std::string& text);
char32_t fromString(const std::string& text);
std::string toString(char32_t cp);

// Accessor forms.
int getCPSize(LxAccess& text, std::uint64_t pos);
char32_t getCP(LxAccess& text, std::uint64_t pos);
int getCP(LxAccess& text, std::uint64_t pos, char32_t& cp);
std::uint64_t getNextCP(LxAccess& text, std::uint64_t pos);
std::uint64_t getNextCP(LxAccess& text, std::uint64_t pos, std::uint64_t count);
std::uint64_t getPrevCP(LxAccess& text, std::uint64_t pos);

} // namespace Parlune
