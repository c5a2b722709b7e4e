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

// Writes the UTF-8 form of a code point up to U+10FFFF to out, which has room
// for 4 bytes, and returns the number of bytes; beyond U+10FFFF it writes
// nothing and returns 0, and the caller decides what stands for such a value.
inline int encodeCP(char32_t cp, char* out) {
    if (cp <= 0x7F) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp <= 0x7FF) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp <= 0xFFFF) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= 0x10FFFF) {
        out[0] = static_cast<char>(0xF0 | (cp >> 18));
        out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (cp & 0x3F));
        return 4;
    }
    return 0;
}

// Appends the UTF-8 form of a code point up to U+10FFFF to out; beyond it
// appends nothing and returns false.
inline bool appendCP(std::string& out, char32_t cp) {
    char bytes[4];
    const int length = encodeCP(cp, bytes);
    out.append(bytes, static_cast<std::size_t>(length));
    return length != 0;
}

// Accessor forms.
int getCPSize(LxAccess& text, std::uint64_t pos);
char32_t getCP(LxAccess& text, std::uint64_t pos);
int getCP(LxAccess& text, std::uint64_t pos, char32_t& cp);
std::uint64_t getNextCP(LxAccess& text, std::uint64_t pos);
std::uint64_t getNextCP(LxAccess& text, std::uint64_t pos, std::uint64_t count);
std::uint64_t getPrevCP(LxAccess& text, std::uint64_t pos);

}  // namespace Parlune
