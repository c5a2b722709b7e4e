/*
 * Finds where words begin and end in a text read through an accessor, working on a window of bytes
 * kept between calls. The search alternates nextCandidate, which passes over places the ASCII
 * tables rule out, with wordAt, which tests one place, and stepAt, which moves on by a code point.
 * ASCII bytes are settled by table lookup. Other bytes go through the accessor forms of the UTF-8
 * functions, which read the same accessor, so the window is dropped before them.
 */
#include "text/wordWalk.h"

#include <algorithm>

#include "text/charclass.h"
#include "text/globals.h"
#include "text/utf8.h"

namespace Parlune {

WordWalk::WordWalk(LxAccess& access) : access(access) {
    for (char32_t c = 0; c < 128; ++c) {
        letter[c] = isClass(c, CLASS_LETTER);
        stop[c] = isClass(c, CLASS_NOT_SEPARATOR);
        rejects[c] = letter[c] || stop[c];
    }
}

std::uint64_t WordWalk::wordAt(std::uint64_t p, bool& ascii) {
    const std::uint64_t size = access.size();
    ascii = true;
    if (p > 0) {
        const int b = byteAt(p - 1);
        if (b >= 0 && b < 0x80) {
            if (letter[b] || stop[b]) return NPOS;
        } else {
            forget();
            const std::uint64_t prev = getPrevCP(access, p);
            if (prev != NPOS) {
                const char32_t cp = getCP(access, prev);
                if (isClass(cp, CLASS_LETTER) || isClass(cp, CLASS_NOT_SEPARATOR)) return NPOS;
            }
        }
    }
    std::uint64_t q = p;
    std::uint64_t last = NPOS;
    while (q < size) {
        const int c = byteAt(q);
        if (c >= 0 && c < 0x80) {
            if (!letter[c]) {
                // A non-letter at p means no word begins here. Later on, an ASCII code point that
                // is no separator spoils the letters before it, while a separator ends the word.
                if (q == p || stop[c]) return NPOS;
                break;
            }
            last = q;
            ++q;
            continue;
        }
        ascii = false;
        forget();
        char32_t cp = 0;
        const std::uint64_t len = static_cast<std::uint64_t>(getCP(access, q, cp));
        if (!isClass(cp, CLASS_LETTER)) {
            if (q == p || isClass(cp, CLASS_NOT_SEPARATOR)) return NPOS;
            break;
        }
        // The announced length can reach past the end of the text, so the last byte is capped at
        // size - 1.
        last = std::min(q + len, size) - 1;
        q += len;
    }
    return last;
}

std::uint64_t WordWalk::nextCandidate(std::uint64_t p) {
    const std::uint64_t size = access.size();
    while (p > 0 && p < size) {
        if (byteAt(p - 1) < 0 || p - begin >= count)
            return p;  // the byte before p and the one at p are not both at hand
        const unsigned char* base = reinterpret_cast<const unsigned char*>(data) - begin;
        const std::uint64_t end = begin + count;
        while (p < end && base[p - 1] < 0x80 && rejects[base[p - 1]] && base[p] < 0x80) ++p;
        if (p < end) return p;
    }
    return p;
}

std::uint64_t WordWalk::stepAt(std::uint64_t p) {
    const int b = byteAt(p);
    if (b >= 0 && b < 0x80) return 1;
    forget();
    return static_cast<std::uint64_t>(std::max(getCPSize(access, p), 1));
}

std::uint64_t WordWalk::firstWord(std::uint64_t p) {
    const std::uint64_t size = access.size();
    while ((p = nextCandidate(p)) < size) {
        bool ascii = false;
        if (wordAt(p, ascii) != NPOS) return p;
        p += stepAt(p);
    }
    return NPOS;
}

int WordWalk::refill(std::uint64_t q) {
    std::uint64_t avail = 0;
    const char* window = access.window(q, WALK_WINDOW, avail);
    if (window == nullptr || avail == 0) {
        // With count 0 the next byteAt asks the accessor again instead of using old bytes.
        count = 0;
        return -1;
    }
    data = window;
    begin = q;
    count = avail;
    return static_cast<unsigned char>(data[0]);
}

}  // namespace Parlune
