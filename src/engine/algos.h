// Similarity measures, the threshold rule of nearest search, and the random
// string generator.
//
// Every rating runs from 0 (nothing in common) to 1 (equal). Characters are
// compared after the simple one-code-point upper-case mapping, so "Test" and
// "TEST" rate 1. The nearest and block searches (findNearest, compareBlock)
// are declared with the engine in engine/LxParlune.h and defined in algos.cpp
// beside these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Parlune {

// Levenshtein rating over code points: 1 - distance / longer length.
// Two empty texts rate 1, one empty text 0.
double levenDistance(const std::string& s1, std::string s2);

// The Levenshtein rating, times 0.8 when the upper-cased first three quarters
// (by bytes, of the first text's length) of the two texts differ.
double levenPlusDistance(const std::string& s1, std::string s2);

// Jaro rating over UTF-32 texts, and the same over UTF-8 texts.
double jaroDistance(const std::u32string& s1, const std::u32string& s2);
double jaroDistance(const std::string& s1, const std::string& s2);

// Jaro-Winkler: a Jaro rating above 0.7 is raised for a common prefix of up to
// four code points.
double jaroWinklerDistance(const std::u32string& s1, const std::u32string& s2);
double jaroWinklerDistance(const std::string& s1, const std::string& s2);

// The minimum rating nearest search stores: the threshold rounded up to two
// decimals, taken as the decimal the caller wrote (0.55 stays 0.55, 0.801
// becomes 0.81). Infinite and NaN thresholds come back unchanged.
double roundThreshold(double threshold);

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

// A Mersenne Twister seeded from the system's random device with twice its
// state size of 32-bit values.
template <class Engine = std::mt19937>
Engine randomGenerator();

// A text of exactly `length` bytes drawn uniformly, byte by byte, from
// `characters` (digits and ASCII letters when it is empty). Each thread draws
// from its own generator, seeded at its first call.
std::string generateString(unsigned long length, const std::string& characters = "");

extern template std::mt19937 randomGenerator<std::mt19937>();

}  // namespace Parlune
