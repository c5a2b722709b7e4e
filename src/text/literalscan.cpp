#include "text/literalscan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/caseless.h"
#include "text/globals.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// Bytes of a match's fixed beginning looked at when choosing the filter.
constexpr std::uint64_t FILTER_REACH = 32;

// How common a byte is in ordinary text, roughly (higher is more common):
// the space, lower-case letters by their frequency in English, line ends and
// punctuation, digits, upper case; control bytes least. The filter tests
// the two rarest bytes of a match's fixed beginning.
int commonness(unsigned char byte) {
    static const char letters[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (byte == ' ') return 255;
    if (byte >= 'a' && byte <= 'z') return 230 - 4 * static_cast<int>(std::strchr(letters, byte) - letters);
    if (byte == '\n' || byte == ',' || byte == '.') return 120;
    if (byte >= '0' && byte <= '9') return 100;
    if (byte >= 'A' && byte <= 'Z') return 90 - static_cast<int>(std::strchr(letters, byte + 32) - letters);
    if (byte >= 0x80) return 70;
    if (byte > ' ') return 60;
    return 10;
}

int commonness(const ByteTest& test) { return commonness(test.want) + (test.fold != 0 ? 10 : 0); }

// The test that the ASCII forms of a letter under "~" pass, when one test
// covers them all.
bool asciiTest(const char32_t* forms, int count, ByteTest& test) {
    if (count == 1) {
        test = {static_cast<unsigned char>(forms[0]), 0};
        return true;
    }
    if (count != 2) return false;
    const char32_t lower = std::max(forms[0], forms[1]);
    if ((forms[0] ^ forms[1]) != 0x20 || lower < 'a' || lower > 'z') return false;
    test = {static_cast<unsigned char>(lower), 0x20};
    return true;
}

}  // namespace

void LiteralScan::add(const std::string& text, bool caseless) { parts.push_back({text, caseless}); }

void LiteralScan::forget() {
    filter = Cursor();
    for (Cursor& cursor : leadCursors) cursor = Cursor();
    lastFrom = UINT64_MAX;
    lastLimit = UINT64_MAX;
    lastAt = UINT64_MAX;
    foundFrom = UINT64_MAX;
    foundAt = UINT64_MAX;
}

void LiteralScan::prepare() {
    prepared = true;
    span = 0;
    singleByte = parts.size() == 1 && !parts[0].caseless && parts[0].text.size() == 1
                     ? static_cast<unsigned char>(parts[0].text[0])
                     : -1;
    for (const Part& part : parts) span += part.caseless ? upperSpan(part.text) : part.text.size();

    // The bytes every match holds at fixed offsets from its start: the
    // literals' beginning up to the first letter whose forms differ in
    // length. A first letter under "~" with forms outside ASCII gives
    // candidates of its own (leads), and the filter covers its ASCII forms.
    // The two rarest of them (the earlier one of equally common bytes).
    std::pair<std::uint64_t, ByteTest> rarest[2];
    int kept = 0;
    auto consider = [&](std::uint64_t at, ByteTest test) {
        const std::pair<std::uint64_t, ByteTest> candidate{at, test};
        if (kept < 2) {
            rarest[kept++] = candidate;
            if (kept == 2 && commonness(rarest[1].second) < commonness(rarest[0].second))
                std::swap(rarest[0], rarest[1]);
        } else if (commonness(test) < commonness(rarest[0].second)) {
            rarest[1] = rarest[0];
            rarest[0] = candidate;
        } else if (commonness(test) < commonness(rarest[1].second)) {
            rarest[1] = candidate;
        }
    };
    std::uint64_t offset = 0;
    bool open = true;
    bool filtered = true;
    for (const Part& part : parts) {
        if (!open) break;
        if (!part.caseless) {
            for (std::size_t i = 0; i < part.text.size() && offset < FILTER_REACH; ++i, ++offset)
                consider(offset, {static_cast<unsigned char>(part.text[i]), 0});
            if (offset >= FILTER_REACH) open = false;
            continue;
        }
        std::size_t at = 0;
        while (at < part.text.size() && offset < FILTER_REACH) {
            char32_t upper;
            const int length = decodeCP(part.text.data() + at, part.text.size() - at, upper);
            if (upper == INVALID_CP) {
                // Ill-formed bytes match only themselves; the first of them
                // is fixed, what follows may not be.
                consider(offset, {static_cast<unsigned char>(part.text[at]), 0});
                open = false;
                break;
            }
            char32_t forms[16];
            const int count = caseVariants(upper, forms, 16);
            char32_t ascii[16];
            int asciiCount = 0;
            bool wider = false;
            for (int i = 0; i < count; ++i) {
                if (forms[i] < 0x80)
                    ascii[asciiCount++] = forms[i];
                else
                    wider = true;
            }
            ByteTest test;
            const bool covered = asciiCount > 0 && asciiTest(ascii, asciiCount, test);
            if (offset == 0) {
                // The first letter: every form the filter does not cover
                // gives its first byte as a candidate.
                for (int i = 0; i < count; ++i) {
                    if (covered && forms[i] < 0x80) continue;
                    char bytes[4];
                    if (encodeCP(forms[i], bytes) == 0) continue;
                    const auto lead = static_cast<unsigned char>(bytes[0]);
                    if (std::find(leads.begin(), leads.end(), lead) == leads.end()) leads.push_back(lead);
                }
                if (!covered) filtered = false;
            }
            if (!covered || (wider && offset > 0) || !filtered) {
                open = false;
                break;
            }
            consider(offset, test);
            ++offset;
            at += static_cast<std::size_t>(length);
        }
        if (offset >= FILTER_REACH) open = false;
    }
    leadCursors.assign(leads.size(), Cursor());

    tests = 0;
    if (!filtered || kept == 0) return;
    tests = kept;
    auto first = rarest[0];
    auto second = rarest[kept - 1];
    if (second.first < first.first) std::swap(first, second);
    low = first.second;
    lowAt = first.first;
    high = second.second;
    highAt = second.first;
}

std::uint64_t LiteralScan::compareAt(const unsigned char* t, std::uint64_t tn) const {
    std::uint64_t used = 0;
    for (const Part& part : parts) {
        const std::uint64_t n = part.text.size();
        if (part.caseless) {
            const std::uint64_t matched = compareUpper(t + used, tn - used, part.text);
            if (matched == NPOS) return NPOS;
            used += matched;
        } else {
            if (tn - used < n || std::memcmp(t + used, part.text.data(), n) != 0) return NPOS;
            used += n;
        }
    }
    return used;
}

std::uint64_t LiteralScan::matchAt(LxAccess& text, std::uint64_t pos) {
    if (!prepared) prepare();
    if (pos >= text.size()) return NPOS;
    std::uint64_t avail = 0;
    const char* data = text.window(pos, span, avail);
    if (data == nullptr || avail == 0) return NPOS;
    const std::uint64_t used = compareAt(reinterpret_cast<const unsigned char*>(data), avail);
    return used == NPOS ? NPOS : pos + used;
}

std::uint64_t LiteralScan::nextCandidate(int source, std::uint64_t at, std::uint64_t regionEnd,
                                         const unsigned char* data, std::uint64_t base, std::uint64_t avail) {
    Cursor& cursor = source < 0 ? filter : leadCursors[static_cast<std::size_t>(source)];
    std::uint64_t start = at;
    if (cursor.from != UINT64_MAX && cursor.from <= at && at <= cursor.next) {
        if (cursor.found || cursor.next >= regionEnd) return cursor.next;
        start = cursor.next;  // nothing before it: scan on from there
    } else {
        cursor.from = at;
    }
    cursor.found = false;
    cursor.next = regionEnd;
    if (start >= regionEnd) return regionEnd;
    const unsigned char* hit = nullptr;
    if (source < 0) {
        // A match at c holds the tested bytes at c + lowAt and c + highAt,
        // inside the text.
        const std::uint64_t stopAt = avail > highAt ? std::min(regionEnd, base + avail - highAt) : base;
        if (start < stopAt) {
            const unsigned char* from = data + (start - base) + lowAt;
            const unsigned char* stop = data + (stopAt - base) + lowAt;
            const unsigned char* p =
                tests == 2 ? scanPair(from, stop, low, highAt - lowAt, high) : scanByte(from, stop, low);
            if (p < stop) hit = p - lowAt;
        }
    } else {
        const unsigned char* from = data + (start - base);
        const void* p = std::memchr(from, leads[static_cast<std::size_t>(source)], regionEnd - start);
        hit = static_cast<const unsigned char*>(p);
    }
    if (hit != nullptr) {
        cursor.found = true;
        cursor.next = base + static_cast<std::uint64_t>(hit - data);
    }
    return cursor.next;
}

std::uint64_t LiteralScan::scan(LxAccess& text, std::uint64_t from, std::uint64_t limit, bool& complete) {
    complete = false;
    const std::uint64_t size = text.size();
    std::uint64_t x = from;
    if (singleByte >= 0) {
        while (x < size && x < limit) {
            std::uint64_t avail = 0;
            const char* window = text.window(x, 1, avail);
            if (window == nullptr || avail == 0) return NPOS;  // a short read
            const std::uint64_t n = std::min({avail, size - x, limit - x});
            const void* hit = std::memchr(window, singleByte, static_cast<std::size_t>(n));
            if (hit != nullptr) {
                complete = true;
                return x + static_cast<std::uint64_t>(static_cast<const char*>(hit) - window);
            }
            x += n;
        }
        complete = true;
        return NPOS;
    }
    while (x < size && x < limit) {
        std::uint64_t avail = 0;
        const char* window = text.window(x, span, avail);
        if (window == nullptr || avail == 0) return NPOS;
        const bool atEnd = avail >= size - x;
        if (!atEnd && avail < span) return NPOS;  // the window could not be filled (short read)
        // Candidates whose longest match lies in the window.
        const std::uint64_t regionEnd = atEnd ? x + avail : x + avail - span + 1;
        const auto* data = reinterpret_cast<const unsigned char*>(window);
        std::uint64_t at = x;
        for (;;) {
            std::uint64_t c = regionEnd;
            if (tests > 0) c = std::min(c, nextCandidate(-1, at, regionEnd, data, x, avail));
            for (std::size_t i = 0; i < leads.size(); ++i)
                c = std::min(c, nextCandidate(static_cast<int>(i), at, regionEnd, data, x, avail));
            if (c >= regionEnd || c >= limit) break;
            if (compareAt(data + (c - x), x + avail - c) != NPOS) {
                complete = true;
                return c;
            }
            at = c + 1;
        }
        if (atEnd) break;
        x = regionEnd;
    }
    complete = true;
    return NPOS;
}

std::uint64_t LiteralScan::find(LxAccess& text, std::uint64_t from) {
    if (!prepared) prepare();
    const std::uint64_t size = text.size();
    if (from >= size) return NPOS;
    if (foundFrom != UINT64_MAX && foundSize == size) {
        // No match lies in [foundFrom, foundAt): a search from within it
        // ends there, one from before it reads only up to foundFrom.
        if (from >= foundFrom && from <= foundAt) return foundAt;
        if (from < foundFrom) {
            bool complete = false;
            const std::uint64_t at = scan(text, from, foundFrom, complete);
            if (!complete) return NPOS;
            foundFrom = from;
            if (at != NPOS) foundAt = at;
            return foundAt;
        }
    }
    bool complete = false;
    const std::uint64_t at = scan(text, from, NPOS, complete);
    if (complete) {
        foundFrom = from;
        foundAt = at;
        foundSize = size;
    }
    return at;
}

std::uint64_t LiteralScan::findLast(LxAccess& text, std::uint64_t from, std::uint64_t limit) {
    // What is known of [lastFrom, limit) holds for a search from within it;
    // one from before it reads only up to lastFrom when nothing was found.
    std::uint64_t upTo = limit;
    if (lastFrom != UINT64_MAX && limit == lastLimit && lastSize == text.size()) {
        if (from >= lastFrom) return lastAt != NPOS && from <= lastAt ? lastAt : NPOS;
        if (lastAt != NPOS) {
            lastFrom = from;
            return lastAt;
        }
        upTo = lastFrom;
    }
    std::uint64_t last = NPOS;
    for (std::uint64_t at = find(text, from); at != NPOS && at < upTo; at = find(text, at + 1)) last = at;
    lastFrom = from;
    lastLimit = limit;
    lastSize = text.size();
    lastAt = last;
    return last;
}

std::uint64_t findUpper(LxAccess& text, const std::string& upper, std::uint64_t start) {
    if (start >= text.size()) return NPOS;
    if (upper.empty()) return start;
    LiteralScan scan;
    scan.add(upper, true);
    return scan.find(text, start);
}

}  // namespace Parlune
