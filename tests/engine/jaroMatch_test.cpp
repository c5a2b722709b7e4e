// Jaro matching by position lists against the plain scan.
#include "engine/jaroMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/patternAlphabet.h"
#include "engine/ratings.h"
#include "engine/similarity_reference.h"

using namespace Parlune;

namespace {

TEST(JaroMatch, CountsAndRatingsAgreeWithThePlainScan) {
    // Lengths 0 to 200 on both sides, alphabets from two letters (matches
    // everywhere, windows full of taken positions) to many, letters in both
    // cases and of other scripts, the second text sometimes a shuffle of the
    // first (all letters shared, transpositions galore).
    const std::vector<std::u32string> alphabets = {U"ab", U"abcAB\u00E9\u00C9",
                                                   U"abcdefghijklmnopqrstuvwxyz \u00E9\u20AC\U0001F600\u0416\u0436"};
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> length(0, 200);
    std::uniform_int_distribution<int> shortLength(0, 4);
    LxJaroMatcher matcher;
    LxPatternAlphabet alphabet;
    for (int round = 0; round < 600; ++round) {
        const std::u32string& letters = alphabets[round % alphabets.size()];
        std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
        const bool tiny = round % 4 == 0;  // the windows of 0 around one to three code points
        std::u32string a(tiny ? shortLength(rng) : length(rng), U'a');
        std::u32string b(tiny ? shortLength(rng) : length(rng), U'a');
        for (char32_t& c : a) c = letters[pick(rng)];
        for (char32_t& c : b) c = letters[pick(rng)];
        if (round % 5 == 2) {
            b = a;
            std::shuffle(b.begin(), b.end(), rng);
        }
        const std::u32string ua = SimilarityReference::upper(a);
        alphabet.assign(ua.data(), ua.size());
        matcher.assign(alphabet.ids().data(), ua.size(), alphabet.size());
        std::vector<std::uint32_t> ids;
        for (char32_t c : b) ids.push_back(alphabet.idOf(upperCP(c)));
        std::size_t m = 99;
        std::size_t t = 99;
        matcher.count(ids.data(), ids.size(), m, t);
        SCOPED_TRACE("round " + std::to_string(round) + " lengths " + std::to_string(a.size()) + ", " +
                     std::to_string(b.size()));
        const auto want = SimilarityReference::jaroCounts(a, b);
        ASSERT_EQ(m, want.first);
        ASSERT_EQ(t, want.second);
        if (a != b && !a.empty() && !b.empty()) {
            // Same integers, same formula: the same double.
            ASSERT_EQ(jaroRatingOf(m, t, a.size(), b.size()), SimilarityReference::jaro(a, b));
        }
    }
}

TEST(JaroMatch, KnownCounts) {
    struct Case {
        std::u32string a;
        std::u32string b;
        std::size_t m;
        std::size_t t;
    };
    const std::vector<Case> cases = {
        {U"martha", U"marhta", 6, 2}, {U"testing", U"besting", 6, 0},
        {U"a", U"A", 1, 0},           {U"ab", U"ba", 0, 0},  // a window of 0: each letter looks only at its own place
        {U"abc", U"", 0, 0},          {U"", U"abc", 0, 0},
    };
    LxJaroMatcher matcher;
    LxPatternAlphabet alphabet;
    for (const Case& c : cases) {
        const std::u32string ua = SimilarityReference::upper(c.a);
        alphabet.assign(ua.data(), ua.size());
        matcher.assign(alphabet.ids().data(), ua.size(), alphabet.size());
        std::vector<std::uint32_t> ids;
        for (char32_t x : c.b) ids.push_back(alphabet.idOf(upperCP(x)));
        std::size_t m = 99;
        std::size_t t = 99;
        matcher.count(ids.data(), ids.size(), m, t);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(t, c.t);
    }
}

}  // namespace
