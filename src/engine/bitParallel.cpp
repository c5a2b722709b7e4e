// Bit-parallel Levenshtein distance over blocks of 64 rows.
//
// A column of the table is kept as its vertical differences (+1 in pv, -1 in
// mv, one bit per row of the first text). Each code point of the second text
// advances every block by a handful of word operations; a block hands the
// horizontal difference of its last row to the block below, as the +1 of the
// top row (the table's first row counts up) enters the first block. The
// distance follows the bottom row.
#include "engine/bitParallel.h"

#include <algorithm>

namespace Parlune {

bool LxBitLeven::assign(const std::uint32_t* a, std::size_t na, std::uint32_t letters, std::size_t maxWords) {
    const std::size_t words = (na + 63) / 64;
    if (words != 0 && static_cast<std::size_t>(letters) + 1 > maxWords / words) return false;
    length = na;
    alphabet = letters;
    blocks = words;
    lastBit = na == 0 ? 0 : std::uint64_t{1} << ((na - 1) % 64);
    eq.assign((static_cast<std::size_t>(letters) + 1) * blocks, 0);
    for (std::size_t i = 0; i < na; ++i) eq[a[i] * blocks + i / 64] |= std::uint64_t{1} << (i % 64);
    pv.resize(blocks);
    mv.resize(blocks);
    return true;
}

std::uint64_t LxBitLeven::distance(const std::uint32_t* b, std::size_t nb) {
    if (length == 0 || nb == 0) return length + nb;
    std::fill(pv.begin(), pv.end(), ~std::uint64_t{0});
    std::fill(mv.begin(), mv.end(), 0);
    std::uint64_t* const pvs = pv.data();
    std::uint64_t* const mvs = mv.data();
    const std::uint64_t high = std::uint64_t{1} << 63;
    std::uint64_t score = length;
    for (std::size_t j = 0; j < nb; ++j) {
        const std::uint64_t* row = eq.data() + static_cast<std::size_t>(std::min(b[j], alphabet)) * blocks;
        // Horizontal difference entering the block from above: +1, 0 or -1.
        int hin = 1;
        for (std::size_t k = 0; k < blocks; ++k) {
            const std::uint64_t p = pvs[k];
            const std::uint64_t m = mvs[k];
            std::uint64_t e = row[k];
            const std::uint64_t xv = e | m;
            if (hin < 0) e |= 1;
            const std::uint64_t xh = (((e & p) + p) ^ p) | e;
            std::uint64_t ph = m | ~(xh | p);
            std::uint64_t mh = p & xh;
            const std::uint64_t out = k + 1 == blocks ? lastBit : high;
            const int hout = (ph & out) ? 1 : (mh & out) ? -1 : 0;
            ph <<= 1;
            mh <<= 1;
            if (hin < 0) {
                mh |= 1;
            } else if (hin > 0) {
                ph |= 1;
            }
            pvs[k] = mh | ~(xv | ph);
            mvs[k] = ph & xv;
            hin = hout;
        }
        score = static_cast<std::uint64_t>(static_cast<std::int64_t>(score) + hin);
    }
    return score;
}

}  // namespace Parlune
