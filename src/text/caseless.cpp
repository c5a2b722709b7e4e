#include "text/caseless.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "text/utf8.h"

namespace Parlune {

namespace {

// Code points whose upper case does not lower-case back to them (the long s
// upper-cases to "s", the final sigma to the sigma, the micro sign to mu):
// besides c and its lower case, the only code points that upper-case to c.
// Pairs (upper case, code point), sorted; found once per process by asking
// the case tables about every code point.
const std::vector<std::pair<char32_t, char32_t>>& oddUppers() {
    static const std::vector<std::pair<char32_t, char32_t>> table = [] {
        std::vector<std::pair<char32_t, char32_t>> odd;
        for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            const char32_t upper = upperCP(cp);
            if (upper != cp && lowerCP(upper) != cp) odd.emplace_back(upper, cp);
        }
        std::sort(odd.begin(), odd.end());
        return odd;
    }();
    return table;
}

constexpr int MAX_LEADS = 16;

// The distinct first bytes of the code points that upper-case to the first
// code point of an upper-cased comparison text: only there can a match
// begin. An ill-formed first sequence begins only where its own bytes do.
int leadBytes(const std::string& upper, unsigned char* leads) {
    char32_t first;
    decodeCP(upper.data(), upper.size(), first);
    if (first == INVALID_CP) {
        leads[0] = static_cast<unsigned char>(upper[0]);
        return 1;
    }
    char32_t variants[MAX_LEADS];
    const int found = caseVariants(first, variants, MAX_LEADS);
    int count = 0;
    for (int v = 0; v < found; ++v) {
        char bytes[4];
        if (encodeCP(variants[v], bytes) == 0) continue;
        const auto byte = static_cast<unsigned char>(bytes[0]);
        if (std::find(leads, leads + count, byte) == leads + count) leads[count++] = byte;
    }
    return count;
}

// First candidate in [p, stop) where the comparison text matches, reading
// up to end; null for none. Each lead byte's next place is kept until the
// scan passes it. A lead byte is looked for in stretches that double, from
// where its last search stopped: a lead byte that never occurs costs about
// as much as the distance to the answer, not the rest of the window, when
// the search is called again and again from candidate to candidate.
const unsigned char* scanLeads(const unsigned char* p, const unsigned char* stop, const unsigned char* end,
                               const unsigned char* leads, int count, const std::string& upper) {
    const unsigned char* next[MAX_LEADS];  // lead i's next place, or where its search stopped
    bool found[MAX_LEADS];                 // next[i] holds lead i
    std::size_t stretch = 64;
    auto seek = [&](int i, const unsigned char* from) {
        const std::size_t len = std::min(stretch, static_cast<std::size_t>(stop - from));
        const void* hit = std::memchr(from, leads[i], len);
        found[i] = hit != nullptr;
        next[i] = found[i] ? static_cast<const unsigned char*>(hit) : from + len;
    };
    for (int i = 0; i < count; ++i) seek(i, p);
    for (;;) {
        int low = 0;
        for (int i = 1; i < count; ++i)
            if (next[i] < next[low]) low = i;
        const unsigned char* h = next[low];
        if (h >= stop) return nullptr;
        if (!found[low]) {
            // No lead byte stands before h: search on from there.
            if (stretch < (std::size_t(1) << 20)) stretch *= 2;
            seek(low, h);
            continue;
        }
        if (compareUpper(h, static_cast<std::uint64_t>(end - h), upper) != NPOS) return h;
        p = h + 1;
        for (int i = 0; i < count; ++i)
            if (next[i] < p) seek(i, p);
    }
}

}  // namespace

std::string upperCodePoints(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::uint64_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        std::uint64_t len = static_cast<std::uint64_t>(decodeCP(text.data() + pos, text.size() - pos, cp));
        len = std::min<std::uint64_t>(len, text.size() - pos);
        if (cp == INVALID_CP)
            out.append(text, pos, len);
        else
            out += toString(upperCP(cp));
        pos += len;
    }
    return out;
}

int caseVariants(char32_t upper, char32_t* out, int room) {
    int count = 0;
    auto add = [&](char32_t cp) {
        if (count < room && std::find(out, out + count, cp) == out + count) out[count++] = cp;
    };
    if (upperCP(upper) == upper) add(upper);
    const char32_t lower = lowerCP(upper);
    if (lower != upper && upperCP(lower) == upper) add(lower);
    const auto& odd = oddUppers();
    auto it = std::lower_bound(odd.begin(), odd.end(), std::make_pair(upper, char32_t(0)));
    for (; it != odd.end() && it->first == upper; ++it) add(it->second);
    return count;
}

std::uint64_t compareUpper(const unsigned char* t, std::uint64_t tn, const std::string& upper) {
    const auto* u = reinterpret_cast<const unsigned char*>(upper.data());
    const std::uint64_t m = upper.size();
    std::uint64_t i = 0, j = 0;
    while (i < m) {
        if (j >= tn) return NPOS;
        const unsigned char w = u[i];
        const unsigned char b = t[j];
        if ((w | b) < 0x80) {
            if (((b >= 'a' && b <= 'z') ? b - 32 : b) != w) return NPOS;
            ++i;
            ++j;
            continue;
        }
        char32_t wc, tc;
        const std::uint64_t wl = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(decodeCP(reinterpret_cast<const char*>(u + i), m - i, wc)), m - i);
        const std::uint64_t tl = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(decodeCP(reinterpret_cast<const char*>(t + j), tn - j, tc)), tn - j);
        if (wc == INVALID_CP || tc == INVALID_CP) {
            if (wc != tc || wl != tl || std::memcmp(u + i, t + j, wl) != 0) return NPOS;
        } else if (upperCP(tc) != wc) {
            return NPOS;
        }
        i += wl;
        j += tl;
    }
    return j;
}

std::uint64_t upperSpan(const std::string& upper) { return upper.size() > (NPOS >> 3) ? NPOS >> 1 : 4 * upper.size(); }

std::uint64_t matchUpperAt(LxAccess& text, std::uint64_t pos, const std::string& upper) {
    if (pos >= text.size()) return NPOS;
    if (upper.empty()) return pos;
    std::uint64_t avail = 0;
    const char* data = text.window(pos, upperSpan(upper), avail);
    if (data == nullptr || avail == 0) return NPOS;
    const std::uint64_t used = compareUpper(reinterpret_cast<const unsigned char*>(data), avail, upper);
    return used == NPOS ? NPOS : pos + used;
}

std::uint64_t findUpper(LxAccess& text, const std::string& upper, std::uint64_t start) {
    const std::uint64_t size = text.size();
    if (start >= size) return NPOS;
    if (upper.empty()) return start;
    unsigned char leads[MAX_LEADS];
    const int count = leadBytes(upper, leads);
    if (count == 0) return NPOS;
    // Window by window: the candidates whose longest possible match lies in
    // the window; the next window starts at the first untested candidate.
    const std::uint64_t need = upperSpan(upper);
    std::uint64_t q = start;
    while (q < size) {
        std::uint64_t avail = 0;
        const char* data = text.window(q, need, avail);
        if (data == nullptr || avail == 0) return NPOS;
        const bool atEnd = avail >= size - q;
        if (!atEnd && avail < need) return NPOS;  // the window could not be filled (short read)
        const std::uint64_t span = atEnd ? avail : avail - need + 1;
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        const unsigned char* hit = scanLeads(p, p + span, p + avail, leads, count, upper);
        if (hit != nullptr) return q + static_cast<std::uint64_t>(hit - p);
        if (atEnd) return NPOS;
        q += span;
    }
    return NPOS;
}
}  // namespace Parlune
