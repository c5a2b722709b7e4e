// How the measures turn a distance or a count of matches into a rating. The
// measures, the searches and the ceilings that let a search pass over a
// candidate all go through these, so a rating is the same double whichever
// way it was reached.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Parlune {

// Levenshtein: 1 - distance / longer length; two empty texts rate 1, one
// empty text 0. Never rises as the distance grows: the division and the
// subtraction are each rounded correctly, and correct rounding keeps order.
inline double levenRatingOf(std::uint64_t d, std::size_t na, std::size_t nb) {
    if (na == 0 && nb == 0) return 1.0;
    if (na == 0 || nb == 0) return 0.0;
    if (d == 0) return 1.0;
    return 1.0 - static_cast<double>(d) / static_cast<double>(std::max(na, nb));
}

// Jaro from m matches and t differing pairs of matched code points (texts of
// n1 and n2 code points, neither empty, not equal).
inline double jaroRatingOf(std::size_t m, std::size_t t, std::size_t n1, std::size_t n2) {
    if (m == 0) return 0.0;
    const double md = static_cast<double>(m);
    return (md / static_cast<double>(n1) + md / static_cast<double>(n2) + (md - 0.5 * static_cast<double>(t)) / md) /
           3.0;
}

// Jaro-Winkler from the Jaro rating and the common prefix (at most four code
// points count).
inline double winklerRatingOf(double j, std::size_t prefix) {
    if (!(j > 0.7)) return j;
    return j + static_cast<double>(std::min<std::size_t>(prefix, 4)) * 0.1 * (1.0 - j);
}

}  // namespace Parlune
