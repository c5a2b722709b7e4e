// Rating ceilings from code-point counts.
#include "engine/similarityBounds.h"

#include <algorithm>

#include "engine/ratings.h"

namespace Parlune {

void LxWindowCounts::assign(const std::uint32_t* pattern, std::size_t n, std::uint32_t letters) {
    alphabet = letters;
    inPattern.assign(letters, 0);
    for (std::size_t i = 0; i < n; ++i) ++inPattern[pattern[i]];
    clear();
}

void LxWindowCounts::clear() {
    inWindow.assign(alphabet, 0);
    shared = 0;
}

// An alignment of the two texts pairs some code points (equal pairs cost
// nothing, unequal ones one substitution) and inserts or deletes the rest.
// With e equal pairs, the longer text keeps max(na, nb) - e code points that
// are substituted, inserted or deleted, each at a cost of one; and e is at
// most the number of code points that can be paired off as equal at all.
std::uint64_t levenDistanceFloor(std::size_t na, std::size_t nb, std::size_t common) {
    const std::size_t longer = std::max(na, nb);
    return common >= longer ? 0 : longer - common;
}

// The rating is computed from the distance by a formula that never rises as
// the distance grows (see levenRatingOf), so the same formula taken at a
// floor of the distance is a ceiling of the rating, to the last bit.
double levenCeiling(std::uint64_t distanceFloor, std::size_t na, std::size_t nb) {
    return levenRatingOf(distanceFloor, na, nb);
}

// Matches pair equal code points one to one, so m is at most `common`. The
// rating formula, rounded step by step, never falls as m grows, and with no
// transpositions its last term is m / m = 1, the most it can be for any t
// (m - t / 2 is exact and at most m, and correct rounding keeps order); so
// the formula at m = common and t = 0 is a ceiling. Two equal texts rate 1
// without the formula; then common is the length of both and the ceiling is
// (1 + 1 + 1) / 3 = 1 as well.
double jaroCeiling(std::size_t common, std::size_t n1, std::size_t n2) {
    if (n1 == 0 || n2 == 0) return 1.0;
    return jaroRatingOf(common, 0, n1, n2);
}

// Jaro-Winkler is the Jaro rating j, or for j above 0.7 j + p / 10 x (1 - j)
// with the common prefix p (at most 4), which grows with j. Taken at the Jaro
// ceiling with the candidate's own prefix, the real value is a ceiling; the
// two computations round at most a few times, each by less than 2^-53 of a
// value below 2, so a margin of 1e-12 covers both roundings.
double winklerCeiling(double jaroCeiling, std::size_t prefix) {
    const double p = static_cast<double>(std::min<std::size_t>(prefix, 4));
    return jaroCeiling + p * 0.1 * (1.0 - jaroCeiling) + 1e-12;
}

}  // namespace Parlune
