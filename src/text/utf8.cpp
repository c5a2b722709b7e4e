/*
 * Steps forward and backward through UTF-8 text and decodes it, for plain strings and for an
 * accessor that wraps a string or a cached window of a file. Sizes come from the lead byte alone;
 * decodeCP alone also checks the bytes that follow, so stepping and counting tolerate malformed
 * text. The string forms hold the basic rules, and the accessor forms hand over to them in string
 * mode or repeat them on the window. Positions are byte offsets, and NPOS means that there is no
 * such character.
 */
#include "text/utf8.h"

#include <algorithm>

#include "text/globals.h"

namespace Parlune {

namespace {

inline bool isCont(unsigned char b) { return (b & 0xC0) == 0x80; }

// A byte that can begin a well-formed sequence.
inline bool isStartByte(unsigned char b) { return b < 0x80 || (b >= 0xC2 && b <= 0xF4); }

}  // namespace

// Looks at the lead byte only. A stray continuation byte (0x80 to 0xBF) and 0xF8 upwards count as
// one byte, so a forward scan always advances.
int cpSizeOfByte(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

// Returns the length the lead byte announces even when the sequence is malformed or cut short, so
// the result can exceed avail: E2 with two bytes left gives 3 and INVALID_CP. Callers must compare
// the advanced position with the size.
int decodeCP(const char* data, std::uint64_t avail, char32_t& cp) {
    if (avail == 0) {
        cp = 0;
        return 1;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    unsigned char b0 = s[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int len = cpSizeOfByte(b0);
    // Set before the checks, so that every early return below reports an invalid character.
    cp = INVALID_CP;
    // ASCII has already returned, so a length of 1 here is a stray continuation byte or 0xF8 and
    // above.
    if (len == 1 || avail < static_cast<std::uint64_t>(len)) return len;
    unsigned char b1 = s[1];
    switch (len) {
    case 2:
        // C0 and C1 could only encode values below 0x80, which must take one byte.
        if (b0 < 0xC2 || !isCont(b1)) return len;
        cp = (char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F);
        return len;
    case 3: {
        unsigned char lo = 0x80, hi = 0xBF;
        // After E0 a second byte below A0 would be an overlong form of a value under U+0800.
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;  // no surrogates
        if (b1 < lo || b1 > hi || !isCont(s[2])) return len;
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
        cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (s[2] & 0x3F);
        return len;
    }
    default: {
        if (b0 > 0xF4) return len;  // beyond U+10FFFF
        unsigned char lo = 0x80, hi = 0xBF;
        // F0 needs 90 or more to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
        if (b1 < lo || b1 > hi || !isCont(s[2]) || !isCont(s[3])) return len;
        cp = (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
        return len;
    }
    }
}

// ---- string forms ----

int getCPSize(const std::string& text, std::uint64_t pos) {
    if (pos >= text.size()) return 1;
    return cpSizeOfByte(static_cast<unsigned char>(text[pos]));
}

char32_t getCP(const std::string& text, std::uint64_t pos) {
    char32_t cp;
    getCP(text, pos, cp);
    return cp;
}

int getCP(const std::string& text, std::uint64_t pos, char32_t& cp) {
    if (pos >= text.size()) {
        cp = 0;
        return 1;
    }
    return decodeCP(text.data() + pos, text.size() - pos, cp);
}

std::uint64_t getNextCP(const std::string& text, std::uint64_t pos) {
    if (pos >= text.size()) return NPOS;
    std::uint64_t next = pos + cpSizeOfByte(static_cast<unsigned char>(text[pos]));
    // A last character that is cut short also ends here, since its announced length passes the
    // end.
    return next < text.size() ? next : NPOS;
}

std::uint64_t getPrevCP(const std::string& text, std::uint64_t pos) {
    if (pos == 0 || text.empty()) return NPOS;
    // NPOS or a position past the end starts the search at the last byte, as the end position
    // itself does.
    std::uint64_t q = (pos == NPOS || pos > text.size()) ? text.size() - 1 : pos - 1;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (;;) {
        // Walks back over continuation bytes and bytes that can never start a sequence, as far as
        // the start of the text if need be.
        if (isStartByte(s[q])) return q;
        if (q == 0) return NPOS;
        --q;
    }
}

std::uint64_t skipCP(const std::string& text, std::uint64_t pos, char32_t cp) {
    const std::uint64_t size = text.size();
    while (pos < size) {
        char32_t c;
        int len = decodeCP(text.data() + pos, size - pos, c);
        if (c != cp) return pos;
        pos += len;
    }
    return NPOS;
}

// Counts announced sequences without validating them; one cut short at the end still counts as
// one.
std::uint64_t getCPLen(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::uint64_t size = text.size();
    std::uint64_t count = 0;
    for (std::uint64_t pos = 0; pos < size; ++count) pos += cpSizeOfByte(s[pos]);
    return count;
}

char32_t fromString(const std::string& text) { return getCP(text, 0); }

std::string toString(char32_t cp) {
    std::string out;
    // A value negative as a signed number stands for its low byte; other
    // values beyond U+10FFFF give the empty text.
    if (static_cast<std::int32_t>(cp) < 0)
        out.push_back(static_cast<char>(cp & 0xFF));
    else
        appendCP(out, cp);
    return out;
}

// ---- accessor forms ----
// String mode reads the accessor's string directly. File mode reads the
// cached window in place (refilling it when the bytes are not inside), so a
// scan allocates nothing per code point.

int getCPSize(LxAccess& text, std::uint64_t pos) {
    if (text.mode == ACCESS_STRING) return text.text ? getCPSize(*text.text, pos) : 1;
    std::uint64_t avail;
    const char* p = text.window(pos, 4, avail);
    return avail ? cpSizeOfByte(static_cast<unsigned char>(*p)) : 1;
}

char32_t getCP(LxAccess& text, std::uint64_t pos) {
    char32_t cp;
    getCP(text, pos, cp);
    return cp;
}

int getCP(LxAccess& text, std::uint64_t pos, char32_t& cp) {
    if (text.mode == ACCESS_STRING) {
        if (text.text) return getCP(*text.text, pos, cp);
        cp = 0;
        return 1;
    }
    // The common case: four bytes at pos inside the window.
    std::uint64_t off = pos - text.cacheBegin;
    if (pos >= text.cacheBegin && off + 4 <= text.cache.size() && pos + 4 <= text.dataSize)
        return decodeCP(text.cache.data() + off, 4, cp);
    std::uint64_t avail;
    const char* p = text.window(pos, 4, avail);
    // Bytes at or past dataSize must not be decoded; with avail 0 decodeCP gives code point 0 and
    // length 1, like the string form.
    if (pos < text.dataSize)
        avail = std::min(avail, text.dataSize - pos);
    else
        avail = 0;
    return decodeCP(p, avail, cp);
}

std::uint64_t getNextCP(LxAccess& text, std::uint64_t pos) {
    if (text.mode == ACCESS_STRING) return text.text ? getNextCP(*text.text, pos) : NPOS;
    const std::uint64_t size = text.dataSize;
    if (pos >= size) return NPOS;
    std::uint64_t next = pos + getCPSize(text, pos);
    return next < size ? next : NPOS;
}

// A count of 0 returns pos unchecked, even at the end; otherwise reaching the end at any step
// gives NPOS.
std::uint64_t getNextCP(LxAccess& text, std::uint64_t pos, std::uint64_t count) {
    if (count == 0) return pos;
    const std::uint64_t size = text.size();
    for (std::uint64_t i = 0; i < count; ++i) {
        pos += getCPSize(text, pos);
        if (pos >= size) return NPOS;
    }
    return pos;
}

std::uint64_t getPrevCP(LxAccess& text, std::uint64_t pos) {
    if (text.mode == ACCESS_STRING) return text.text ? getPrevCP(*text.text, pos) : NPOS;
    if (pos == 0) return NPOS;
    const std::uint64_t size = text.dataSize;
    if (pos == NPOS || pos > size) pos = size;
    // An empty file clamps pos to 0, and pos - 1 below would wrap around.
    if (pos == 0) return NPOS;
    // Only the four bytes before the position count in file mode.
    std::uint64_t before;
    const char* p = text.windowBack(pos - 1, before);
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    // `before` counts the readable bytes backwards from pos - 1, that byte included. With pos 10
    // and before 2, this loop tests offsets 9 and 8, and the one below tests 7 and 6.
    std::uint64_t look = std::min<std::uint64_t>({4, pos, before});
    for (std::uint64_t i = 0; i < look; ++i) {
        if (isStartByte(*(s - i))) return pos - 1 - i;
    }
    if (look < std::min<std::uint64_t>(4, pos)) {
        // The window began inside the four bytes: read the rest byte by byte.
        for (std::uint64_t i = look; i < std::min<std::uint64_t>(4, pos); ++i)
            if (isStartByte(static_cast<unsigned char>(text.get(pos - 1 - i)))) return pos - 1 - i;
    }
    return NPOS;
}

}  // namespace Parlune
