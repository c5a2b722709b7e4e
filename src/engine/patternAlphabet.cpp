// Dense numbering of a pattern's code points.
#include "engine/patternAlphabet.h"

#include <algorithm>

namespace Parlune {

void LxPatternAlphabet::assign(const char32_t* pattern, std::size_t n) {
    others.clear();
    patternIds.assign(n, 0);
    // ASCII entries not yet given a number hold a mark that no number takes.
    const std::uint32_t unset = static_cast<std::uint32_t>(-1);
    std::fill(std::begin(ascii), std::end(ascii), unset);
    count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t cp = pattern[i];
        std::uint32_t id;
        if (cp < 128) {
            if (ascii[cp] == unset) ascii[cp] = count++;
            id = ascii[cp];
        } else {
            id = others.emplace(cp, count).first->second;
            if (id == count) ++count;
        }
        patternIds[i] = id;
    }
    for (std::uint32_t& id : ascii) {
        if (id == unset) id = count;
    }
}

}  // namespace Parlune
