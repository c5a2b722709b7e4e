// The matches and transpositions of the Jaro measure in time linear in the
// two lengths, for many second texts against one first text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Parlune {

// Both texts are given as the numbers of an alphabet (LxPatternAlphabet):
// the first text's numbers are below `letters`, and a number of the second
// text at or above it equals no code point of the first.
class LxJaroMatcher {
public:
    void assign(const std::uint32_t* a, std::size_t na, std::uint32_t letters);

    // The number of matches m and of differing matched pairs t that the Jaro
    // measure finds between the first text and b[0..nb): each position of
    // the first text, in order, takes the first position of the second that
    // holds the same code point, lies within the match window and is not
    // taken yet.
    void count(const std::uint32_t* b, std::size_t nb, std::size_t& m, std::size_t& t);

private:
    const std::uint32_t* first = nullptr;
    std::size_t length = 0;
    std::uint32_t alphabet = 0;
    std::vector<std::size_t> start;      // per number, where its positions begin in `positions`
    std::vector<std::size_t> next;       // per number, its first position not yet passed
    std::vector<std::size_t> positions;  // positions of the second text, grouped by number
    std::vector<std::uint64_t> taken;    // positions of the second text matched, one bit each
    std::vector<std::uint32_t> order;    // numbers of the first text's matches, in order
};

}  // namespace Parlune
