// Dense numbers for the distinct code points of a pattern, so that tables
// indexed by code point (match masks, counts, position lists) stay as small
// as the pattern's alphabet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Parlune {

class LxPatternAlphabet {
public:
    // Numbers the distinct code points of pattern[0..n) from 0 in the order
    // they first appear; ids() holds the number of each pattern position.
    void assign(const char32_t* pattern, std::size_t n);

    // The number of a code point, or size() when the pattern lacks it.
    std::uint32_t idOf(char32_t cp) const {
        if (cp < 128) return ascii[cp];
        const auto found = others.find(cp);
        return found == others.end() ? count : found->second;
    }

    // Distinct code points of the pattern.
    std::uint32_t size() const { return count; }
    const std::vector<std::uint32_t>& ids() const { return patternIds; }

private:
    std::uint32_t ascii[128] = {};
    std::unordered_map<char32_t, std::uint32_t> others;
    std::uint32_t count = 0;
    std::vector<std::uint32_t> patternIds;
};

}  // namespace Parlune
