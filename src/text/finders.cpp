/*
 * Answers position questions about a text: whether a line, word, sentence, number, marked block or
 * run of one character class begins or ends at a byte offset, and where a string next occurs. The
 * public functions read through an LxAccess whose window may be refilled by a read, so a pointer
 * from one window call is used up before the next read. Both case-insensitive searches prepare the
 * needle once and meet in scanCase, which picks candidates by their first code point and leaves
 * the verdict to equalICase. findNumberBegin is built on findNumber, and findBlank and findWord on
 * findBlock. Sentence ends, number signs and separators come from the shared config, so the same
 * text can give other answers after a settings change.
 */
#include "text/finders.h"

#include <Poco/Unicode.h>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "runtime/state.h"
#include "text/caseless.h"
#include "text/charclass.h"
#include "text/globals.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;

// Bytes of 0x80 and more pass unchanged, so a UTF-8 string can be lowered byte by byte without
// harm to its multi-byte sequences.
inline unsigned char lowerASCII(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; }

// The bytes of s stand at pos.
bool startsAt(LxAccess& a, std::uint64_t pos, const std::string& s) {
    // An empty string matches at any position, even past the end, so callers for which that would
    // be wrong test for empty first.
    if (s.empty()) return true;
    // The first test must come before the subtraction: with pos beyond the size, a.size() - pos
    // would wrap to a huge value and let the match through.
    if (pos >= a.size() || s.size() > a.size() - pos) return false;
    std::uint64_t avail;
    const char* p = a.window(pos, s.size(), avail);
    // The window may hold fewer bytes than asked for; that counts as no match, and memcmp never
    // reads past what was delivered.
    return avail >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// ---- case-insensitive search ----

struct CaseNeedle {
    std::string upper;       // the needle upper-cased
    std::string lowerAscii;  // upper with A-Z made a-z (used when upper is ASCII)
    bool ascii = true;       // upper holds only ASCII bytes
    char32_t first = 0;      // upper-cased first code point of the needle
};

// Done once per search. Lowering A-Z keeps the byte count, so upper and lowerAscii have the same
// length and one index serves both. The callers handle an empty needle before they come here.
CaseNeedle prepareNeedle(const std::string& needle) {
    CaseNeedle n;
    n.upper = upperCodePoints(needle);
    n.lowerAscii = n.upper;
    for (char& ch : n.lowerAscii) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80) n.ascii = false;
        ch = static_cast<char>(lowerASCII(b));
    }
    n.first = upperCP(fromString(needle));
    return n;
}

// The m bytes at t equal the upper-cased needle ignoring case: code point by
// code point, both lower-cased, both ends reached together. Ill-formed
// sequences compare by their bytes.
bool equalICase(const unsigned char* t, const CaseNeedle& n) {
    // The caller must guarantee m readable bytes at t, m being the length of the upper-cased
    // needle and not of the needle as given.
    const std::size_t m = n.upper.size();
    if (n.ascii) {
        std::size_t i = 0;
        for (; i < m; ++i) {
            unsigned char b = t[i];
            // A high byte in the text does not settle the matter even for an ASCII needle, since
            // Unicode has non-ASCII code points with an ASCII lower case, such as the Kelvin sign
            // U+212A for k. The code point loop below then starts again from the first byte.
            if (b >= 0x80) break;
            if (lowerASCII(b) != static_cast<unsigned char>(n.lowerAscii[i])) return false;
        }
        if (i == m) return true;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(n.upper.data());
    // Two indexes are needed because code points that are equal in lower case can differ in byte
    // length. With m = 3, a three-byte code point matching a one-byte needle letter moves i to 3
    // and j to 1; the loop ends and the final test refuses the match, as the needle is not used
    // up.
    std::size_t i = 0, j = 0;
    while (i < m && j < m) {
        char32_t c1, c2;
        std::size_t l1 = static_cast<std::size_t>(decodeCP(reinterpret_cast<const char*>(t + i), m - i, c1));
        std::size_t l2 = static_cast<std::size_t>(decodeCP(reinterpret_cast<const char*>(u + j), m - j, c2));
        // A sequence may be cut off by the end of the m bytes. The limits keep i and j from
        // passing m and the memcmp below inside both buffers.
        l1 = std::min(l1, m - i);
        l2 = std::min(l2, m - j);
        if (c1 == INVALID_CP && c2 == INVALID_CP) {
            // Ill-formed bytes match only the same bytes.
            if (l1 != l2 || std::memcmp(t + i, u + j, l1) != 0) return false;
        } else if (lowerCP(c1) != lowerCP(c2)) {
            return false;
        }
        i += l1;
        j += l2;
    }
    return i >= m && j >= m;
}

// First byte in [p, end) equal to x or y.
const unsigned char* findEither(const unsigned char* p, const unsigned char* end, unsigned char x, unsigned char y) {
#ifdef __SSE2__
    const __m128i vx = _mm_set1_epi8(static_cast<char>(x));
    const __m128i vy = _mm_set1_epi8(static_cast<char>(y));
    // Takes 64 bytes a round with unaligned loads, so p needs no alignment; the condition keeps
    // the loads before end. The up to 63 bytes left over go to the plain loop below.
    while (end - p >= 64) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
        __m128i ma = _mm_or_si128(_mm_cmpeq_epi8(a, vx), _mm_cmpeq_epi8(a, vy));
        __m128i mb = _mm_or_si128(_mm_cmpeq_epi8(b, vx), _mm_cmpeq_epi8(b, vy));
        __m128i mc = _mm_or_si128(_mm_cmpeq_epi8(c, vx), _mm_cmpeq_epi8(c, vy));
        __m128i md = _mm_or_si128(_mm_cmpeq_epi8(d, vx), _mm_cmpeq_epi8(d, vy));
        __m128i any = _mm_or_si128(_mm_or_si128(ma, mb), _mm_or_si128(mc, md));
        // One test of the four combined results decides for the whole 64 bytes. It also ensures
        // that bits is not zero below, for which __builtin_ctzll would be undefined.
        if (_mm_movemask_epi8(any)) {
            // Bit i of the joined mask stands for p[i], so the lowest set bit is the first match.
            // A match at byte 5 of the third block sets bit 32 + 5 = 37 and gives p + 37.
            std::uint64_t bits = static_cast<std::uint64_t>(_mm_movemask_epi8(ma) & 0xFFFF) |
                                 (static_cast<std::uint64_t>(_mm_movemask_epi8(mb) & 0xFFFF) << 16) |
                                 (static_cast<std::uint64_t>(_mm_movemask_epi8(mc) & 0xFFFF) << 32) |
                                 (static_cast<std::uint64_t>(_mm_movemask_epi8(md) & 0xFFFF) << 48);
            return p + __builtin_ctzll(bits);
        }
        p += 64;
    }
#endif
    for (; p < end; ++p)
        if (*p == x || *p == y) return p;
    return end;
}

// First byte in [p, end) of value 0x80 or more.
const unsigned char* findHigh(const unsigned char* p, const unsigned char* end) {
#ifdef __SSE2__
    while (end - p >= 16) {
        // movemask collects the top bit of each byte, which is set exactly for values of 0x80 or
        // more, so no compare is needed.
        int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p >= 0x80) return p;
    return end;
}

// Candidates q in [from, last] of a buffer whose byte 0 is text offset base
// and which holds the text up to offset limitEnd (exclusive; at least
// last + m, and last + 4 unless that passes the text's end).
std::uint64_t scanCase(const unsigned char* buf, std::uint64_t base, std::uint64_t from, std::uint64_t last,
                       std::uint64_t limitEnd, const CaseNeedle& n) {
    const unsigned char* p = buf + (from - base);
    // One past the last candidate, not the end of the buffer: a match that starts at last still
    // reads m bytes from there, which limitEnd has to cover.
    const unsigned char* stop = buf + (last - base) + 1;
    if (n.first < 0x80) {
        // An ASCII first code point matches only the ASCII bytes that
        // upper-case to it.
        auto x = static_cast<unsigned char>(n.first);
        // For a first code point that is no letter, x and y are the same byte and the search is
        // for that byte alone.
        unsigned char y = lowerASCII(x);
        for (;;) {
            p = findEither(p, stop, x, y);
            if (p >= stop) return NPOS;
            if (equalICase(p, n)) return base + static_cast<std::uint64_t>(p - buf);
            // Moves on by one byte after a failed compare, not by the needle's length, so a match
            // that overlaps the failed candidate is still found.
            ++p;
        }
    }
    // Otherwise only a byte of 0x80 or more can start the first code point.
    for (;;) {
        p = findHigh(p, stop);
        if (p >= stop) return NPOS;
        std::uint64_t q = base + static_cast<std::uint64_t>(p - buf);
        char32_t d;
        // The decoder gets all the bytes up to limitEnd, not just those up to last, so a sequence
        // that starts at the last candidate can be read whole. Comparing this one code point first
        // spares most candidates the full compare.
        decodeCP(reinterpret_cast<const char*>(p), limitEnd - q, d);
        if (upperCP(d) == n.first && equalICase(p, n)) return q;
        ++p;
    }
}

// ---- blanks before a position ----

// Walks back from pos - 1 over bytes 0x00..0x20; returns the position of the
// first byte above 0x20, or NPOS when only blanks stand before pos.
std::uint64_t lastNonBlankBefore(LxAccess& a, std::uint64_t pos) {
    std::uint64_t q = pos;
    while (q > 0) {
        std::uint64_t before;
        // p points at the byte at q - 1, and before counts the readable bytes that end there, so
        // the scan runs downwards from p. With q = 10 and the first non-blank at i = 2, the answer
        // is 10 - 1 - 2 = 7.
        const char* p = a.windowBack(q - 1, before);
        if (before == 0) return NPOS;
        const auto* s = reinterpret_cast<const unsigned char*>(p);
        for (std::uint64_t i = 0; i < before; ++i) {
            if (*(s - i) > 0x20) return q - 1 - i;
        }
        q -= before;
    }
    return NPOS;
}

bool nextIsDigit(LxAccess& a, std::uint64_t next, const NumberForm& form) {
    // The end of the text counts as no digit, so a separator that is the text's last character is
    // not taken into a number.
    if (next >= a.size()) return false;
    return isDigit(getCP(a, next), form);
}

}  // namespace

std::uint64_t testBOL(LxAccess& text, std::uint64_t pos) {
    if (pos == 0) return 0;
    if (pos > text.size()) return NPOS;
    int b = text.get(pos - 1);
    // A position between the CR and LF of a pair also passes, since the byte before it is a CR.
    return (b == CR || b == LF) ? pos : NPOS;
}

std::uint64_t findEOL(LxAccess& text, std::uint64_t pos) {
    const std::uint64_t size = text.size();
    if (pos >= size) return NPOS;
    // The last byte ends a line whatever its value. This return also keeps the read of pos + 1
    // below inside the text.
    if (pos + 1 == size) return pos;
    int b = text.get(pos);
    if (b == CR && text.get(pos + 1) == LF) return pos + 1;
    return (b == CR || b == LF) ? pos : NPOS;
}

std::uint64_t findBOMark(LxAccess& text, std::uint64_t pos) {
    static const std::string bom("\xEF\xBB\xBF");
    return startsAt(text, pos, bom) ? pos + 2 : NPOS;
}

int getBOMEncoding(LxAccess& text, std::uint64_t pos) {
    if (startsAt(text, pos, std::string("\xFE\xFF"))) return 4;
    if (startsAt(text, pos, std::string("\xFF\xFE"))) return 3;
    if (startsAt(text, pos, std::string("\xEF\xBB\xBF"))) return 2;
    return 1;
}

std::uint64_t findStr(LxAccess& text, const std::string& needle, std::uint64_t start) {
    return text.find(needle, start);
}

std::uint64_t findStrCase(const std::string& text, const std::string& needle, std::uint64_t start) {
    if (needle.empty()) return start < text.size() ? start : NPOS;
    CaseNeedle n = prepareNeedle(needle);
    const std::uint64_t m = n.upper.size();
    const std::uint64_t size = text.size();
    // size < m is tested first because size - m would wrap otherwise. With size 10 and m 3 the
    // last possible start is 7.
    if (size < m || start > size - m) return NPOS;
    return scanCase(reinterpret_cast<const unsigned char*>(text.data()), 0, start, size - m, size, n);
}

std::uint64_t findStrCase(LxAccess& text, const std::string& needle, std::uint64_t start) {
    // A text held in memory needs no windows and is searched in one pass by the string form.
    if (text.mode == ACCESS_STRING) return text.text ? findStrCase(*text.text, needle, start) : NPOS;
    const std::uint64_t size = text.size();
    if (needle.empty()) return start < size ? start : NPOS;
    CaseNeedle n = prepareNeedle(needle);
    const std::uint64_t m = n.upper.size();
    if (size < m || start > size - m) return NPOS;
    // Window by window: candidates whose m bytes (and the four bytes the
    // first code point may need) lie in the window; the next window starts
    // at the first untested candidate, with its look-back before it.
    const std::uint64_t need = std::max<std::uint64_t>(m, 4);
    // A needle too long for the usual window asks for twice its need. With just need bytes
    // delivered, a window would hold one candidate and the next request would move on by a single
    // byte; with 2 * need bytes it holds need + 1 candidates.
    const std::uint64_t ask = need <= LxAccess::WINDOW - LxAccess::LOOK_BACK ? need : 2 * need;
    std::uint64_t q = start;
    while (q <= size - m) {
        std::uint64_t avail;
        const char* p = text.window(q, ask, avail);
        if (avail == 0) return NPOS;
        std::uint64_t winEnd = q + avail;  // one past the readable bytes
        // Last candidate this window can decide. If the window reaches the text's end, that is
        // size - m, even with fewer than four bytes behind it. Otherwise need bytes must follow:
        // with q = 100, avail = 50 and need = 4, last is 146, whose bytes 146 to 149 are all
        // readable, and the next window starts at 147.
        std::uint64_t last;
        if (winEnd >= size)
            last = size - m;
        else if (avail >= need)
            last = winEnd - need;
        else
            return NPOS;  // the window could not be filled (short read)
        std::uint64_t hit = scanCase(reinterpret_cast<const unsigned char*>(p), q, q, last, winEnd, n);
        if (hit != NPOS) return hit;
        // last is at least q in both branches that get here, so the search moves forward each
        // round and no candidate is skipped or tested twice.
        q = last + 1;
    }
    return NPOS;
}

std::uint64_t findEOW(LxAccess& text, std::uint64_t pos) {
    if (pos == 0 || pos > text.size()) return NPOS;
    if (isLetter(getCP(text, pos))) return NPOS;
    std::uint64_t prev = getPrevCP(text, pos);
    if (prev == NPOS) return NPOS;
    // prev is the first byte of the letter before pos, while the answer is its last byte. For a
    // two-byte letter at 4 and 5 and pos = 6, prev is 4 and the result is 5.
    return isLetter(getCP(text, prev)) ? pos - 1 : NPOS;
}

std::uint64_t testBOW(LxAccess& text, std::uint64_t pos) {
    if (pos > text.size()) return NPOS;
    if (!isLetter(getCP(text, pos))) return NPOS;
    if (pos == 0) return pos;
    std::uint64_t prev = getPrevCP(text, pos);
    if (prev == NPOS) return pos;
    return isLetter(getCP(text, prev)) ? NPOS : pos;
}

std::uint64_t findEOS(LxAccess& text, std::uint64_t pos) {
    const std::uint64_t size = text.size();
    if (pos <= 1 || pos >= size) return NPOS;
    // The order of the list matters. If "." comes before "..." and the text at pos is "... ", the
    // entry "." stands here, is followed by another point and not a blank, and the answer is NPOS
    // without a look at "...".
    for (const std::string& entry : config.sentenceEnd) {
        if (entry.empty() || !startsAt(text, pos, entry)) continue;
        // The first entry of the list that stands here decides.
        std::uint64_t after = pos + entry.size();
        if (after == size || getCP(text, after) <= 0x20) return after - 1;
        return NPOS;
    }
    return NPOS;
}

std::uint64_t testBOS(LxAccess& text, std::uint64_t pos) {
    if (pos > text.size()) return NPOS;
    // Just U+0020 is refused at pos itself, whereas the walk back counts all bytes up to 0x20 as
    // blanks. A tab at pos can therefore begin a sentence.
    if (getCP(text, pos) == U' ') return NPOS;
    if (pos == 0) return 0;
    std::uint64_t b = lastNonBlankBefore(text, pos);
    if (b == NPOS) return pos;      // only blanks before: the text's first sentence
    if (b == pos - 1) return NPOS;  // no blank between
    // Unlike in findEOS, an entry that does not fit leaves the others their turn, so the order of
    // the list has no effect here.
    for (const std::string& entry : config.sentenceEnd) {
        if (entry.empty()) continue;
        // The entry ends at b; a sentence end in the very first byte does not count.
        std::uint64_t len = entry.size();
        // Also keeps b + 1 - len at 1 or more. In "A. B" with pos = 3, b is 1 and the entry "." is
        // compared at 1, so pos is returned; in ". B" with pos = 2, b is 0 and the entry is passed
        // over.
        if (len > b) continue;
        if (startsAt(text, b + 1 - len, entry)) return pos;
    }
    return NPOS;
}

// One pass with a depth counter. For "((a)b)" with the markers "(" and ")", depth goes to 1 at 0,
// to 2 at 1, back to 1 at 3 and to 0 at 5, and 5 is returned.
std::uint64_t findMarkedBlock(LxAccess& text, std::uint64_t pos, const std::string& beginMarker,
                              const std::string& endMarker, std::vector<std::string> stops,
                              std::vector<std::string> quotes) {
    if (beginMarker.empty() || !startsAt(text, pos, beginMarker)) return NPOS;
    const std::uint64_t size = text.size();
    const bool sameMarkers = beginMarker == endMarker;
    std::uint64_t depth = 0;
    // Points at the element of quotes that opened the current quotation, or is null outside one.
    // It stays valid because quotes is not changed during the search.
    const std::string* openQuote = nullptr;
    // Set once a block with equal markers is open. Without it the second marker would be taken as
    // another begin and the block would never close.
    bool equalOpened = false;
    std::uint64_t r = pos;
    while (r < size) {
        // Comes before the quote handling, so a stop string ends the search inside a quotation
        // too, and also at pos itself.
        for (const std::string& stop : stops)
            if (!stop.empty() && startsAt(text, r, stop)) return NPOS;
        for (const std::string& quote : quotes) {
            if (quote.empty() || !startsAt(text, r, quote)) continue;
            // Just the string that opened a quotation closes it; other quote strings inside it are
            // ignored. The position does not move here, so a marker at the same place is still
            // looked at when no quotation is open.
            if (!openQuote)
                openQuote = &quote;
            else if (*openQuote == quote)
                openQuote = nullptr;
        }
        if (!openQuote && !equalOpened && startsAt(text, r, beginMarker)) {
            ++depth;
            r += beginMarker.size();
            equalOpened = sameMarkers;
            continue;
        }
        if (!openQuote && startsAt(text, r, endMarker)) {
            // Keeps depth, which is unsigned, from wrapping below zero.
            if (depth == 0) return NPOS;
            --depth;
            if (depth == 0) return r + endMarker.size() - 1;
            r += endMarker.size();
            continue;
        }
        r += getCPSize(text, r);
    }
    return NPOS;
}

std::uint64_t findFirstOf(LxAccess& text, std::uint64_t pos, std::vector<std::string> strings) {
    const std::uint64_t size = text.size();
    // Earlier places win over the order of the strings. Because the step is a whole code point, a
    // string cannot be found in the middle of a multi-byte sequence.
    for (std::uint64_t q = pos; q < size; q += getCPSize(text, q)) {
        for (const std::string& s : strings)
            if (startsAt(text, q, s)) return q;
    }
    return NPOS;
}

std::uint64_t findNumber(LxAccess& text, std::uint64_t pos, bool checkBefore, const NumberForm& form) {
    const std::uint64_t size = text.size();
    if (pos >= size) return NPOS;
    const LxConfig& cfg = config;
    const char32_t dp = cfg.decimalPoint, ts = cfg.thousandsSep, ps = cfg.posSign, ns = cfg.negSign;
    const bool intFlag = form.whole, pureFlag = form.pure;

    if (checkBefore && pos > 0) {
        std::uint64_t q = getPrevCP(text, pos);
        if (q != NPOS) {
            char32_t b = getCP(text, q);
            if (isDigit(b, form)) return NPOS;  // inside a number
            if (isLetter(b) || b == dp) {
                if (!pureFlag && findEOS(text, q) == NPOS) return NPOS;
            } else if (b == ps || b == ns) {
                // A sign after a digit separates two numbers and does not belong to the second.
                // With "-" as negSign, "3-5" and pos = 2 go on and find the 5, but in "x-5" the
                // number starts at the sign, so pos = 2 gives NPOS.
                std::uint64_t q2 = getPrevCP(text, q);
                if (q2 != NPOS && !isDigit(getCP(text, q2), form)) return NPOS;  // the number starts at that sign
            }
        }
    }

    std::uint64_t q = pos;
    std::uint64_t last = NPOS;
    // anyDigit makes a lone sign or decimal point no number, although both may be accepted on the
    // way. pointSeen allows one point: "1.2.3" with "." as decimalPoint ends at offset 2.
    bool anyDigit = false, pointSeen = false;
    while (q < size) {
        char32_t c;
        std::uint64_t len = static_cast<std::uint64_t>(getCP(text, q, c));
        const bool atStart = q == pos;
        bool accept = false;
        if (isDigit(c, form)) {
            accept = true;
            anyDigit = true;
        } else if (c == ps || c == ns) {
            accept = atStart;
        } else if (c == dp) {
            // In the whole form "3.14" is no number at all, because a digit follows the point,
            // while "3." yields the 3 and leaves the point out. In the pure form a point after the
            // start simply ends the number.
            if (intFlag) {
                if (atStart || nextIsDigit(text, q + len, form)) return NPOS;
            } else if (pureFlag) {
                if (atStart) return NPOS;
            } else if (!pointSeen) {
                accept = true;
                pointSeen = true;
            }
        } else if (c == ts) {
            if (atStart) return NPOS;
            // Accepted when a digit follows, with no check of group lengths: with "," as
            // thousandsSep, "1,234," ends at offset 4 and leaves the last comma out. In the pure
            // form the separator ends the number.
            if (!pureFlag) accept = nextIsDigit(text, q + len, form);
        } else {
            if (atStart) return NPOS;
            // In the pure form digits that run straight into a letter are refused as a whole;
            // "12a" gives NPOS, not 12.
            if (pureFlag && isLetter(c)) return NPOS;
        }
        if (!accept) break;
        // The limit keeps the result inside the text if the reported length of the last code point
        // reaches past its end.
        last = std::min(q + len, size) - 1;
        q += len;
    }
    return anyDigit ? last : NPOS;
}

std::uint64_t findNumberBegin(LxAccess& text, std::uint64_t pos, const NumberForm& form) {
    if (pos == 0 || pos > text.size()) return NPOS;
    const char32_t dp = config.decimalPoint, ps = config.posSign, ns = config.negSign;
    // Whether a decimal point is accepted at the start of a number exactly as it would be inside
    // one. A point that doubles as a sign is left out, because signs are treated differently at
    // the start.
    const bool plainPoint = !form.whole && !form.pure && dp != ps && dp != ns;
    std::uint64_t q = pos - 1;
    std::uint64_t begin = NPOS, end = NPOS;
    bool laterSameAsInside = false;  // the number found at begin reads on as from inside a number
    for (;;) {
        char32_t c;
        std::uint64_t len = static_cast<std::uint64_t>(getCP(text, q, c));
        const bool digit = isDigit(c, form);
        std::uint64_t e;
        // In "12.5" with pos = 4, findNumber runs for offsets 3 and 2; the digits at 1 and 0 take
        // over the known end 3, and 0 is returned. If the number at begin starts with a sign, the
        // scan must be repeated, since a sign is accepted only as the first character.
        if (digit && laterSameAsInside && q + len == begin) {
            // A digit right before a number that starts with a digit (or with
            // an accepted decimal point) continues that number unchanged: no
            // second scan, so a walk back over a long number stays linear.
            e = end;
        } else {
            e = findNumber(text, q, false, form);
        }
        if (e == NPOS) break;
        begin = q;
        end = e;
        laterSameAsInside = digit || (c == dp && plainPoint);
        std::uint64_t prev = getPrevCP(text, q);
        if (prev == NPOS) break;
        q = prev;
    }
    // A number that reads on into pos does not end before it: in "123" with pos = 2 the end found
    // is 2, so the answer is NPOS.
    if (begin == NPOS || end >= pos) return NPOS;
    return begin;
}

std::uint64_t findBlock(LxAccess& text, std::uint64_t pos, unsigned char runClass, unsigned char stopClass) {
    const std::uint64_t size = text.size();
    if (pos > size) return NPOS;
    if (pos > 0) {
        std::uint64_t prev = getPrevCP(text, pos);
        if (prev != NPOS) {
            char32_t b = getCP(text, prev);
            // A code point of the run class before pos means that pos lies inside a run, so a run
            // is reported at its start and not again at later positions.
            if (isClass(b, runClass) || isClass(b, stopClass)) return NPOS;
        }
    }
    std::uint64_t q = pos;
    std::uint64_t last = NPOS;
    while (q < size) {
        char32_t c;
        std::uint64_t len = static_cast<std::uint64_t>(getCP(text, q, c));
        if (!isClass(c, runClass)) {
            // A first code point outside the run class means an empty run. After that, one of the
            // stop class voids the run, while any other code point, or the end of the text, just
            // ends it.
            if (q == pos || isClass(c, stopClass)) return NPOS;
            break;
        }
        last = std::min(q + len, size) - 1;
        q += len;
    }
    return last;
}

// With the same class for both roles the stop test cannot void a run, since whatever ends a run of
// blanks is not a blank.
std::uint64_t findBlank(LxAccess& text, std::uint64_t pos) { return findBlock(text, pos, CLASS_BLANK, CLASS_BLANK); }

std::uint64_t findWord(LxAccess& text, std::uint64_t pos) {
    // The stop class demands a separator or a text end on both sides: if "1" is not in the
    // separators, "abc1" holds no word at 0.
    return findBlock(text, pos, CLASS_LETTER, CLASS_NOT_SEPARATOR);
}

}  // namespace Parlune
