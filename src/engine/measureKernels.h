// The kernels the similarity measures and the nearest search share: UTF-8
// decoded into code points (as given and upper-cased), the Levenshtein and
// Jaro kernels over code points, and the common prefix Jaro-Winkler counts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Parlune {

// Decodes UTF-8 bytes into code points, stepping by the length each lead byte
// announces, as the text stepping functions count them. Keeps the buffers'
// capacity.
void decodeCodePoints(const char* data, std::size_t size, std::vector<char32_t>& raw, std::vector<char32_t>* upper);

// Code points at the start of two upper-cased texts that agree, at most the
// four that Jaro-Winkler counts.
inline std::size_t commonPrefix(const char32_t* u1, std::size_t n1, const char32_t* u2, std::size_t n2) {
    const std::size_t limit = std::min<std::size_t>(std::min(n1, n2), 4);
    std::size_t l = 0;
    while (l < limit && u1[l] == u2[l]) ++l;
    return l;
}

// Reusable Levenshtein kernel over code points that are already upper-cased.
// Its buffers are kept between calls, so rating many candidates against one
// pattern allocates only when a candidate is longer than any before. A first
// text of up to 64 code points is run bit-parallel (one machine word holds a
// whole column of the table); longer ones fill one row of counters per code
// point of the first text. Both give the same distance.
class LxLevenKernel {
public:
    // Edit distance between a[0..na) and b[0..nb).
    std::uint64_t distance(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb);
    // The same, always with the row of counters (kept for comparison).
    std::uint64_t rowDistance(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb);
    // The rating levenDistance gives for the same code points.
    double rating(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb);
    // Cells of the edit-distance table (na x nb per call) computed so far.
    std::uint64_t cells() const { return cellCount; }

private:
    std::uint64_t bitParallel(const char32_t* a, std::size_t na, const char32_t* b, std::size_t nb);
    void preparePattern(const char32_t* a, std::size_t na);

    std::vector<std::uint64_t> row;
    std::uint64_t cellCount = 0;
    // Bit masks of the first text's positions per code point: a table for
    // ASCII, a short list for the rest. Rebuilt only when the first text
    // changes.
    std::uint64_t asciiMask[128] = {};
    std::vector<std::pair<char32_t, std::uint64_t>> otherMask;
    std::vector<char32_t> pattern;
};

// Jaro over code points, with the upper-cased copies given beside the raw
// ones; the two flag buffers are kept by the caller between calls.
class LxJaroKernel {
public:
    // The Jaro rating; exactly equal texts (also two empty ones) rate 1.
    double jaro(const char32_t* r1, const char32_t* u1, std::size_t n1, const char32_t* r2, const char32_t* u2,
                std::size_t n2);
    // The Jaro-Winkler rating: a Jaro rating above 0.7 raised for the common
    // prefix.
    double jaroWinkler(const char32_t* r1, const char32_t* u1, std::size_t n1, const char32_t* r2, const char32_t* u2,
                       std::size_t n2);

private:
    std::vector<std::uint32_t> flags1;
    std::vector<std::uint32_t> flags2;
};

}  // namespace Parlune
