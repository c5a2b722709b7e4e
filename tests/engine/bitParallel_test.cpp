// Bit-parallel Levenshtein against the plain table.
#include "engine/bitParallel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/patternAlphabet.h"
#include "engine/similarity_reference.h"

using namespace Parlune;

namespace {

std::vector<std::uint32_t> idsOf(const LxPatternAlphabet& alphabet, const std::u32string& text) {
    std::vector<std::uint32_t> ids;
    for (char32_t c : text) ids.push_back(alphabet.idOf(upperCP(c)));
    return ids;
}

TEST(BitLeven, AgreesWithThePlainTable) {
    // Lengths 0 to 200 on both sides (across the 64-row blocks), over a
    // small alphabet (many equal code points, long diagonals), a larger one
    // with letters of other scripts and both cases, and one whose letters
    // the first text mostly lacks. One kernel is reused for every pair, so
    // a pattern assigned after a longer one is checked as well.
    const std::vector<std::u32string> alphabets = {
        U"ab", U"abcAB\u00E9\u00C9", U"abcdefghijklmnopqrstuvwxyz \u00E9\u00DF\u20AC\U0001F600\u0416\u0436"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> length(0, 200);
    const std::vector<int> edges = {0, 1, 63, 64, 65, 127, 128, 129, 192, 200};
    LxBitLeven kernel;
    LxPatternAlphabet alphabet;
    for (int round = 0; round < 400; ++round) {
        const std::u32string& letters = alphabets[round % alphabets.size()];
        std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
        const int na = round < 100 ? edges[round % edges.size()] : length(rng);
        const int nb = round < 100 ? edges[(round / edges.size()) % edges.size()] : length(rng);
        std::u32string a(na, U'a');
        std::u32string b(nb, U'a');
        for (char32_t& c : a) c = letters[pick(rng)];
        for (char32_t& c : b) c = letters[pick(rng)];
        if (round % 7 == 3) {
            for (char32_t& c : b) c = c == U'a' ? U'z' : c;  // letters the first text may lack
        }
        if (round % 5 == 1 && nb >= na) b.replace(nb / 3, a.size(), a);  // the first text inside the second
        const std::u32string ua = SimilarityReference::upper(a);
        alphabet.assign(ua.data(), ua.size());
        ASSERT_TRUE(kernel.assign(alphabet.ids().data(), ua.size(), alphabet.size(), std::size_t{1} << 22));
        const std::vector<std::uint32_t> ids = idsOf(alphabet, b);
        SCOPED_TRACE("round " + std::to_string(round) + " lengths " + std::to_string(na) + ", " + std::to_string(nb));
        ASSERT_EQ(kernel.distance(ids.data(), ids.size()), SimilarityReference::levenDistance(a, b));
    }
}

TEST(BitLeven, KnownDistances) {
    struct Case {
        std::u32string a;
        std::u32string b;
        std::uint64_t distance;
    };
    const std::u32string seventy(70, U'x');
    const std::vector<Case> cases = {
        {U"kitten", U"sitting", 3},
        {U"test", U"TEST", 0},
        {U"", U"abc", 3},
        {U"abc", U"", 3},
        {seventy, seventy + U"y", 1},
        {seventy, U"y" + seventy.substr(1), 1},
        {seventy + U"ab", U"ab" + seventy, 4},
    };
    LxBitLeven kernel;
    LxPatternAlphabet alphabet;
    for (const Case& c : cases) {
        const std::u32string ua = SimilarityReference::upper(c.a);
        alphabet.assign(ua.data(), ua.size());
        ASSERT_TRUE(kernel.assign(alphabet.ids().data(), ua.size(), alphabet.size(), std::size_t{1} << 22));
        const std::vector<std::uint32_t> ids = idsOf(alphabet, c.b);
        EXPECT_EQ(kernel.distance(ids.data(), ids.size()), c.distance) << c.a.size() << " / " << c.b.size();
    }
}

TEST(BitLeven, RefusesATableBeyondItsLimit) {
    // 20,000 distinct code points: 313 blocks of masks for each of them.
    std::vector<std::uint32_t> ids(20000);
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>(i);
    LxBitLeven kernel;
    EXPECT_FALSE(kernel.assign(ids.data(), ids.size(), 20000, std::size_t{1} << 22));
    EXPECT_TRUE(kernel.assign(ids.data(), ids.size(), 20000, std::size_t{20001} * 313));
    EXPECT_FALSE(kernel.assign(ids.data(), ids.size(), 20000, std::size_t{20001} * 313 - 1));
    const std::vector<std::uint32_t> b(ids.begin() + 1, ids.end());
    EXPECT_EQ(kernel.distance(b.data(), b.size()), 1u);
}

}  // namespace
