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

}  // namespace Parlune
