// The case variants of a letter under "~" come from a list written down
// once: for every code point they must be what asking POCO's case tables
// about every code point gives.
#include "text/caseless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace Parlune;

namespace {

// The code points besides c and its lower case that upper-case to c, found
// by asking the case tables about every code point from U+0080 on: pairs
// (upper case, code point), sorted.
std::vector<std::pair<char32_t, char32_t>> sweptOddUppers() {
    std::vector<std::pair<char32_t, char32_t>> odd;
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const char32_t upper = upperCP(cp);
        if (upper != cp && lowerCP(upper) != cp) odd.emplace_back(upper, cp);
    }
    std::sort(odd.begin(), odd.end());
    return odd;
}

// The variants as the sweep gives them, in the order caseVariants adds them.
std::vector<char32_t> sweptVariants(char32_t upper, const std::vector<std::pair<char32_t, char32_t>>& odd) {
    std::vector<char32_t> out;
    auto add = [&](char32_t cp) {
        if (std::find(out.begin(), out.end(), cp) == out.end()) out.push_back(cp);
    };
    if (upperCP(upper) == upper) add(upper);
    const char32_t lower = lowerCP(upper);
    if (lower != upper && upperCP(lower) == upper) add(lower);
    auto it = std::lower_bound(odd.begin(), odd.end(), std::make_pair(upper, char32_t(0)));
    for (; it != odd.end() && it->first == upper; ++it) add(it->second);
    return out;
}

// The list in the form of the source, to put in place should the tables change.
std::string asSource(const std::vector<std::pair<char32_t, char32_t>>& odd) {
    std::string text;
    for (const auto& [upper, cp] : odd) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "{0x%04X, 0x%04X}, ", unsigned(upper), unsigned(cp));
        text += entry;
    }
    return text;
}

}  // namespace

TEST(CaselessVariants, AgreeWithTheCaseTablesForEveryCodePoint) {
    const auto odd = sweptOddUppers();
    ASSERT_FALSE(odd.empty());
    std::vector<char32_t> beyond = {0x110000, 0x7FFFFFFF, 0xFFFFFFFF};
    int differing = 0;
    for (char32_t upper = 0; upper <= 0x10FFFF + beyond.size(); ++upper) {
        const char32_t u = upper <= 0x10FFFF ? upper : beyond[upper - 0x110000];
        char32_t out[16];
        const int count = caseVariants(u, out, 16);
        const std::vector<char32_t> got(out, out + count);
        if (got != sweptVariants(u, odd) && ++differing <= 5) ADD_FAILURE() << "variants of U+" << std::hex << u;
    }
    EXPECT_EQ(differing, 0) << "the case tables differ from the list in src/text/caseless.cpp; it is now:\n"
                            << asSource(odd);
}

// A few letters: a plain pair of cases, a letter without case, and letters
// of the written-down list (in POCO's tables the final sigma upper-cases to
// the small sigma, the long s to "s").
TEST(CaselessVariants, LettersAndTheirForms) {
    struct Row {
        char32_t upper;
        std::vector<char32_t> want;
    };
    for (const Row& row : std::vector<Row>{
             {U'A', {U'A', U'a'}}, {U'1', {U'1'}}, {0x03C3, {0x03C2}}, {U's', {0x017F}}, {0x1F88, {0x1F88, 0x1F80}}}) {
        char32_t out[16];
        const int count = caseVariants(row.upper, out, 16);
        EXPECT_EQ(std::vector<char32_t>(out, out + count), row.want) << std::hex << unsigned(row.upper);
        // Room for fewer: the first ones only.
        EXPECT_EQ(caseVariants(row.upper, out, 1), 1);
        EXPECT_EQ(out[0], row.want[0]);
    }
}
