// Levenshtein distance with the table's columns held as bit vectors, 64
// rows of the first text per machine word, for first texts of any length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Parlune {

// Rates many second texts against one first text. Both are given as the
// numbers of an alphabet (LxPatternAlphabet): the first text's numbers are
// below `letters`, and a number of the second text at or above it equals no
// code point of the first.
class LxBitLeven {
public:
    // Takes the first text; false (and nothing taken) when its table of
    // masks, one word per distinct code point and block of 64 code points,
    // would be larger than `maxWords`.
    bool assign(const std::uint32_t* a, std::size_t na, std::uint32_t letters, std::size_t maxWords);

    // Edit distance (insertion, deletion, substitution each 1) between the
    // first text and b[0..nb).
    std::uint64_t distance(const std::uint32_t* b, std::size_t nb);

private:
    std::size_t length = 0;
    std::size_t blocks = 0;
    std::uint32_t alphabet = 0;
    std::uint64_t lastBit = 0;
    // Per number, one word per block: the rows of the first text holding it.
    // The row after the last number stays empty for code points it lacks.
    std::vector<std::uint64_t> eq;
    std::vector<std::uint64_t> pv;
    std::vector<std::uint64_t> mv;
};

}  // namespace Parlune
