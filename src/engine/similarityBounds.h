// Ceilings on the ratings of a candidate, cheap enough to take for every
// window of a sliding search, and the code-point counts they come from.
//
// A ceiling is a double that no rating the measure computes for that
// candidate exceeds, so a search may pass over a candidate whose ceiling is
// below its limit without rating it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Parlune {

// The code points of a window against those of a pattern, both as numbers of
// the pattern's alphabet (LxPatternAlphabet): how many of the window's code
// points the pattern can pair off one to one with equal ones of its own,
// kept up to date in constant time as code points enter and leave.
class LxWindowCounts {
public:
    void assign(const std::uint32_t* pattern, std::size_t n, std::uint32_t letters);
    void clear();

    void add(std::uint32_t id) {
        if (id >= alphabet) return;
        if (inWindow[id] < inPattern[id]) ++shared;
        ++inWindow[id];
    }
    void remove(std::uint32_t id) {
        if (id >= alphabet) return;
        --inWindow[id];
        if (inWindow[id] < inPattern[id]) --shared;
    }

    // The sum over code points of the smaller of the two counts.
    std::size_t common() const { return shared; }

private:
    std::uint32_t alphabet = 0;
    std::size_t shared = 0;
    std::vector<std::uint32_t> inPattern;
    std::vector<std::uint32_t> inWindow;
};

// The least edit distance two texts of na and nb code points can have when
// at most `common` of their code points can be paired with equal ones.
std::uint64_t levenDistanceFloor(std::size_t na, std::size_t nb, std::size_t common);

// Ceilings of the Levenshtein, Jaro and Jaro-Winkler ratings.
double levenCeiling(std::uint64_t distanceFloor, std::size_t na, std::size_t nb);
double jaroCeiling(std::size_t common, std::size_t n1, std::size_t n2);
double winklerCeiling(double jaroCeiling, std::size_t prefix);

}  // namespace Parlune
