// Jaro matching by position lists.
//
// A position of the second text can only be taken by a position of the
// first that holds the same code point, so the code points match apart from
// one another. For one code point, the window's low end never falls as the
// first text is walked, and each match takes the lowest free position at or
// above it; so the taken positions at or above the low end are always the
// first few of that code point's positions there, and the lowest free one is
// found by a pointer that only moves forward. The matches are those of the
// plain scan, position for position.
#include "engine/jaroMatch.h"

#include <algorithm>

namespace Parlune {

void LxJaroMatcher::assign(const std::uint32_t* a, std::size_t na, std::uint32_t letters) {
    first = a;
    length = na;
    alphabet = letters;
    start.resize(static_cast<std::size_t>(letters) + 1);
    next.resize(letters);
}

void LxJaroMatcher::count(const std::uint32_t* b, std::size_t nb, std::size_t& m, std::size_t& t) {
    m = 0;
    t = 0;
    if (length == 0 || nb == 0) return;
    const std::size_t longer = std::max(length, nb);
    // The window is never negative: two one-letter texts compare their
    // letters (a window of 0 still looks at the same position).
    const std::size_t w = longer / 2 >= 1 ? longer / 2 - 1 : 0;

    // Group the second text's positions by number, in increasing order.
    std::fill(start.begin(), start.end(), 0);
    for (std::size_t l = 0; l < nb; ++l) {
        if (b[l] < alphabet) ++start[b[l] + 1];
    }
    for (std::uint32_t c = 0; c < alphabet; ++c) start[c + 1] += start[c];
    std::copy(start.begin(), start.begin() + alphabet, next.begin());
    positions.resize(nb);
    for (std::size_t l = 0; l < nb; ++l) {
        if (b[l] < alphabet) positions[next[b[l]]++] = l;
    }
    std::copy(start.begin(), start.begin() + alphabet, next.begin());

    taken.assign((nb + 63) / 64, 0);
    order.clear();
    for (std::size_t j = 0; j < length; ++j) {
        const std::uint32_t c = first[j];
        const std::size_t lo = j > w ? j - w : 0;
        const std::size_t hi = std::min(nb, j + w + 1);
        std::size_t p = next[c];
        const std::size_t end = start[c + 1];
        while (p < end && positions[p] < lo) ++p;
        if (p < end && positions[p] < hi) {
            const std::size_t l = positions[p];
            taken[l / 64] |= std::uint64_t{1} << (l % 64);
            order.push_back(c);
            ++p;
        }
        next[c] = p;
    }
    m = order.size();

    // Transpositions: the matched code points of both texts, each in its
    // own order, compared pair by pair.
    std::size_t k = 0;
    for (std::size_t word = 0; word < taken.size(); ++word) {
        std::uint64_t bits = taken[word];
        while (bits != 0) {
            const std::size_t l = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            if (b[l] != order[k]) ++t;
            ++k;
        }
    }
}

}  // namespace Parlune
