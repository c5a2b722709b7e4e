// The kernels the similarity measures and the nearest search share.
#include "engine/measureKernels.h"

#include <cstring>

#include "engine/ratings.h"
#include "text/caseless.h"
#include "text/utf8.h"

namespace Parlune {

// Decodes UTF-8 bytes into code points, stepping by the length each lead byte
// announces, as the text stepping functions count them. Keeps the buffers'
// capacity.
void decodeCodePoints(const char* data, std::size_t size, std::vector<char32_t>& raw, std::vector<char32_t>* upper) {
    raw.clear();
    if (upper) upper->clear();
    std::size_t i = 0;
    while (i < size) {
        char32_t cp = INVALID_CP;
        std::size_t len = static_cast<std::size_t>(decodeCP(data + i, size - i, cp));
        if (len == 0) len = 1;
        raw.push_back(cp);
        if (upper) upper->push_back(upperCP(cp));
        i += len;
    }
}

// ---------------------------------------------------------------------------
// Levenshtein kernel

std::uint64_t LxLevenKernel::distance(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb) {
    if (na == 0 || nb == 0) {
        return na + nb;
    }
    if (na <= 64) {
        cellCount += static_cast<std::uint64_t>(na) * nb;
        return bitParallel(a, na, b, nb);
    }
    return rowDistance(a, na, b, nb);
}

std::uint64_t LxLevenKernel::rowDistance(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb) {
    if (row.size() < nb + 1) row.resize(nb + 1);
    std::uint64_t* r = row.data();
    for (std::size_t j = 0; j <= nb; ++j) r[j] = j;
    for (std::size_t i = 1; i <= na; ++i) {
        const char32_t c = a[i - 1];
        std::uint64_t diag = r[0];
        std::uint64_t left = i;
        r[0] = i;
        for (std::size_t j = 1; j <= nb; ++j) {
            const std::uint64_t up = r[j];
            std::uint64_t v;
            if (b[j - 1] == c) {
                v = diag;
            } else {
                v = std::min(diag, std::min(up, left)) + 1;
            }
            r[j] = v;
            left = v;
            diag = up;
        }
    }
    cellCount += static_cast<std::uint64_t>(na) * nb;
    return r[nb];
}

void LxLevenKernel::preparePattern(const char32_t* a, std::size_t na) {
    if (pattern.size() == na && std::equal(pattern.begin(), pattern.end(), a)) return;
    for (char32_t c : pattern) {
        if (c < 128) asciiMask[c] = 0;
    }
    otherMask.clear();
    pattern.assign(a, a + na);
    for (std::size_t i = 0; i < na; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char32_t c = a[i];
        if (c < 128) {
            asciiMask[c] |= bit;
            continue;
        }
        bool found = false;
        for (auto& entry : otherMask) {
            if (entry.first == c) {
                entry.second |= bit;
                found = true;
                break;
            }
        }
        if (!found) otherMask.emplace_back(c, bit);
    }
}

// The table's columns as bit vectors of vertical differences (+1 in pv, -1
// in mv, one bit per row); each code point of b advances one column in a
// handful of word operations. The score follows the bottom row.
std::uint64_t LxLevenKernel::bitParallel(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb) {
    preparePattern(a, na);
    const std::uint64_t last = std::uint64_t{1} << (na - 1);
    std::uint64_t pv = ~std::uint64_t{0};
    std::uint64_t mv = 0;
    std::uint64_t score = na;
    const std::size_t others = otherMask.size();
    for (std::size_t j = 0; j < nb; ++j) {
        const char32_t c = b[j];
        std::uint64_t eq = 0;
        if (c < 128) {
            eq = asciiMask[c];
        } else {
            for (std::size_t k = 0; k < others; ++k) {
                if (otherMask[k].first == c) {
                    eq = otherMask[k].second;
                    break;
                }
            }
        }
        const std::uint64_t xv = eq | mv;
        const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
        std::uint64_t ph = mv | ~(xh | pv);
        std::uint64_t mh = pv & xh;
        if (ph & last) {
            ++score;
        } else if (mh & last) {
            --score;
        }
        // The top row grows by one per column: a +1 enters at the bottom bit.
        ph = (ph << 1) | 1;
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
    }
    return score;
}

double LxLevenKernel::rating(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb) {
    if (na == 0 || nb == 0) return levenRatingOf(0, na, nb);
    return levenRatingOf(distance(a, na, b, nb), na, nb);
}

// ---------------------------------------------------------------------------
// Jaro kernel

double LxJaroKernel::jaro(const char32_t* r1, const char32_t* u1, std::size_t n1, const char32_t* r2,
                          const char32_t* u2, std::size_t n2) {
    // Exact equality, without upper-casing: also two empty texts.
    if (n1 == n2 && (n1 == 0 || std::memcmp(r1, r2, n1 * sizeof(char32_t)) == 0)) return 1.0;
    if (n1 == 0 || n2 == 0) return 0.0;
    // The window is never negative: two one-letter texts compare their
    // letters (a window of 0 still looks at the same position).
    const std::size_t longer = std::max(n1, n2);
    const std::size_t w = longer / 2 >= 1 ? longer / 2 - 1 : 0;
    flags1.assign(n1, 0);
    flags2.assign(n2, 0);
    std::size_t m = 0;
    for (std::size_t j = 0; j < n1; ++j) {
        const std::size_t lo = j > w ? j - w : 0;
        const std::size_t hi = std::min(n2, j + w + 1);
        const char32_t c = u1[j];
        for (std::size_t l = lo; l < hi; ++l) {
            if (!flags2[l] && u2[l] == c) {
                flags1[j] = 1;
                flags2[l] = 1;
                ++m;
                break;
            }
        }
    }
    if (m == 0) return 0.0;
    std::size_t t = 0;
    std::size_t l = 0;
    for (std::size_t j = 0; j < n1; ++j) {
        if (!flags1[j]) continue;
        while (!flags2[l]) ++l;
        if (u1[j] != u2[l]) ++t;
        ++l;
    }
    return jaroRatingOf(m, t, n1, n2);
}

double LxJaroKernel::jaroWinkler(const char32_t* r1, const char32_t* u1, std::size_t n1, const char32_t* r2,
                                 const char32_t* u2, std::size_t n2) {
    const double j = jaro(r1, u1, n1, r2, u2, n2);
    if (!(j > 0.7)) return j;
    return winklerRatingOf(j, commonPrefix(u1, n1, u2, n2));
}

}  // namespace Parlune
