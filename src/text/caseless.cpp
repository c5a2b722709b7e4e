#include "text/caseless.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "text/utf8.h"

namespace Parlune {

namespace {

// Code points whose upper case does not lower-case back to them (the long
// s, the micro sign, the final sigma, the Greek symbol forms, the Greek
// letters with a subscript iota): besides c and its lower case, the only
// code points that upper-case to c. Pairs (upper case, code point), sorted by
// upper case. Written down once from POCO's case tables (every code point
// from U+0080 on asked for its upper case): asking them at every start of a
// script with "~" cost more than the rest of a small run. The caseless tests
// ask the tables again and print the list anew should they differ.
struct OddUpper {
    char32_t upper;
    char32_t cp;
};
constexpr OddUpper ODD_UPPERS[] = {
    {0x0073, 0x017F}, {0x00B5, 0x03BC}, {0x0345, 0x03B9}, {0x03B2, 0x03D0}, {0x03B5, 0x03F5}, {0x03B8, 0x03D1},
    {0x03B9, 0x1FBE}, {0x03BA, 0x03F0}, {0x03BC, 0x00B5}, {0x03C0, 0x03D6}, {0x03C1, 0x03F1}, {0x03C3, 0x03C2},
    {0x03C6, 0x03D5}, {0x1E61, 0x1E9B}, {0x1F88, 0x1F80}, {0x1F89, 0x1F81}, {0x1F8A, 0x1F82}, {0x1F8B, 0x1F83},
    {0x1F8C, 0x1F84}, {0x1F8D, 0x1F85}, {0x1F8E, 0x1F86}, {0x1F8F, 0x1F87}, {0x1F98, 0x1F90}, {0x1F99, 0x1F91},
    {0x1F9A, 0x1F92}, {0x1F9B, 0x1F93}, {0x1F9C, 0x1F94}, {0x1F9D, 0x1F95}, {0x1F9E, 0x1F96}, {0x1F9F, 0x1F97},
    {0x1FA8, 0x1FA0}, {0x1FA9, 0x1FA1}, {0x1FAA, 0x1FA2}, {0x1FAB, 0x1FA3}, {0x1FAC, 0x1FA4}, {0x1FAD, 0x1FA5},
    {0x1FAE, 0x1FA6}, {0x1FAF, 0x1FA7}, {0x1FBC, 0x1FB3}, {0x1FCC, 0x1FC3}, {0x1FFC, 0x1FF3},
};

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
    const auto* it = std::lower_bound(std::begin(ODD_UPPERS), std::end(ODD_UPPERS), upper,
                                      [](const OddUpper& odd, char32_t value) { return odd.upper < value; });
    for (; it != std::end(ODD_UPPERS) && it->upper == upper; ++it) add(it->cp);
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
