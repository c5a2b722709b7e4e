// Rating ceilings and the window counts they come from.
#include "engine/similarityBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/patternAlphabet.h"
#include "engine/ratings.h"
#include "engine/similarity_reference.h"

using namespace Parlune;

namespace {

// Code points two texts can pair off as equal, counted plainly.
std::size_t commonOf(const std::u32string& a, const std::u32string& b) {
    std::map<char32_t, std::size_t> ca;
    std::map<char32_t, std::size_t> cb;
    for (char32_t c : SimilarityReference::upper(a)) ++ca[c];
    for (char32_t c : SimilarityReference::upper(b)) ++cb[c];
    std::size_t common = 0;
    for (const auto& [c, k] : ca) common += std::min(k, cb[c]);
    return common;
}

TEST(WindowCounts, FollowAWindowSlidingOverAText) {
    std::mt19937 rng(9);
    const std::u32string letters = U"abcAB\u00E9\u00C9xyz";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    LxPatternAlphabet alphabet;
    LxWindowCounts counts;
    for (int round = 0; round < 40; ++round) {
        std::u32string pattern(1 + round % 13, U'a');
        std::u32string text(80, U'a');
        for (char32_t& c : pattern) c = letters[pick(rng) % 7];  // x, y, z only in the text
        for (char32_t& c : text) c = letters[pick(rng)];
        const std::u32string up = SimilarityReference::upper(pattern);
        alphabet.assign(up.data(), up.size());
        counts.assign(alphabet.ids().data(), up.size(), alphabet.size());
        const std::size_t width = pattern.size() + round % 3;
        std::size_t head = 0;
        for (std::size_t tail = 0; tail < text.size(); ++tail) {
            counts.add(alphabet.idOf(upperCP(text[tail])));
            if (tail - head + 1 > width) counts.remove(alphabet.idOf(upperCP(text[head++])));
            ASSERT_EQ(counts.common(), commonOf(pattern, text.substr(head, tail - head + 1)))
                << "round " << round << " window at " << head;
        }
        counts.clear();
        EXPECT_EQ(counts.common(), 0u);
    }
}

TEST(SimilarityCeilings, NoRatingExceedsItsCeiling) {
    // Random pairs and pairs of shuffled letters (where the counts alone
    // cannot tell them apart and the ceilings are tightest); every rating the
    // plain measures give stays at or below its ceiling, and the Levenshtein
    // floor below the distance.
    std::mt19937 rng(13);
    const std::u32string letters = U"abcdAB\u00E9\u00C9 ";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::uniform_int_distribution<int> length(1, 90);
    int reached = 0;
    for (int round = 0; round < 3000; ++round) {
        std::u32string a(length(rng), U'a');
        for (char32_t& c : a) c = letters[pick(rng) % (round % 2 ? letters.size() : 3)];
        std::u32string b = a;
        if (round % 3 == 0) {
            std::shuffle(b.begin(), b.end(), rng);
        } else if (round % 3 == 1) {
            b.resize(std::uniform_int_distribution<std::size_t>(1, a.size())(rng));
            for (char32_t& c : b) c = letters[pick(rng) % 4];
        } else if (!b.empty()) {
            b[pick(rng) % b.size()] = U'z';
        }
        const std::size_t common = commonOf(a, b);
        const std::uint64_t distance = SimilarityReference::levenDistance(a, b);
        const std::uint64_t floor = levenDistanceFloor(a.size(), b.size(), common);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_LE(floor, distance);
        ASSERT_LE(SimilarityReference::leven(a, b), levenCeiling(floor, a.size(), b.size()));
        const double j = jaroCeiling(common, a.size(), b.size());
        ASSERT_LE(SimilarityReference::jaro(a, b), j);
        const auto ua = SimilarityReference::upper(a);
        const auto ub = SimilarityReference::upper(b);
        std::size_t prefix = 0;
        while (prefix < std::min<std::size_t>(std::min(a.size(), b.size()), 4) && ua[prefix] == ub[prefix]) ++prefix;
        ASSERT_LE(SimilarityReference::jaroWinkler(a, b), winklerCeiling(j, prefix));
        if (floor == distance) ++reached;
    }
    // The Levenshtein floor is reached now and then, so the test sees the
    // ceiling at the rating itself.
    EXPECT_GT(reached, 100);
}

TEST(SimilarityCeilings, KnownValues) {
    EXPECT_EQ(levenDistanceFloor(10, 8, 6), 4u);
    EXPECT_EQ(levenDistanceFloor(8, 10, 10), 0u);
    EXPECT_EQ(levenCeiling(0, 5, 5), 1.0);
    EXPECT_EQ(levenCeiling(2, 10, 8), levenRatingOf(2, 10, 8));
    EXPECT_EQ(jaroCeiling(0, 5, 5), 0.0);
    EXPECT_EQ(jaroCeiling(5, 5, 5), 1.0);
    EXPECT_EQ(jaroCeiling(3, 6, 4), jaroRatingOf(3, 0, 6, 4));
    EXPECT_GE(winklerCeiling(0.9, 4), 0.94);
    EXPECT_LT(winklerCeiling(0.9, 4), 0.94 + 1e-9);
}

}  // namespace
