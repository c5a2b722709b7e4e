// Similarity measures, threshold rounding, nearest and block search, random
// strings.
#include "engine/algos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/LxAccess.h"
#include "text/finders.h"
#include "text/utf8.h"

using namespace Parlune;

namespace {

// Room for expected values worked out in another order of operations than the code under test
// uses. Some tests that reach the same measure by two routes use EXPECT_EQ instead, with no room
// at all.
constexpr double EPS = 1e-12;
using Parlune::NPOS;

// Jaro rating from its parts: m matches, t differing pairs.
double jaroOf(double n1, double n2, double m, double t) { return (m / n1 + m / n2 + (m - 0.5 * t) / m) / 3.0; }
// Adds a tenth of what is missing to 1 for each leading letter in common. For martha and marhta j
// is (1 + 1 + 5/6) / 3 = 0.944 and l is 3, which gives 0.944 + 0.3 x 0.056 = 0.961. The caller
// passes l already limited to four.
double winklerOf(double j, double l) { return j + l * 0.1 * (1.0 - j); }

// ---------------------------------------------------------------------------
// Levenshtein measures

struct LevenCase {
    std::string a;
    std::string b;
    // Despite the function names these are similarities: 1 means equal, 0 nothing in common. The
    // plain rating is 1 minus the number of edits over the longer length, both in code points.
    double leven;
    double plus;
};

// levenPlusDistance takes the plain rating times 0.8 when the upper-cased texts differ in their
// first k bytes, k being 0.75 of the first text's byte length, rounded down. "test" against
// "besting": 4 edits over 7 rate 0.429; k is 3, TES and BES differ, so the result is 0.343.
// Against "testing" the 3 bytes agree and the rating 4/7 stays.
TEST(AlgosLeven, RatingsOfWordPairs) {
    const std::vector<LevenCase> cases = {
        {"", "", 1.0, 1.0},
        {"", "abc", 0.0, 0.0},
        {"abc", "", 0.0, 0.0},
        {"test", "test", 1.0, 1.0},
        {"test", "tests", 1.0 - 1.0 / 5, 1.0 - 1.0 / 5},
        {"test", "TEST", 1.0, 1.0},
        {"Test", "tEST", 1.0, 1.0},
        {"test", "testing", 1.0 - 3.0 / 7, 1.0 - 3.0 / 7},
        {"test", "besting", 1.0 - 4.0 / 7, (1.0 - 4.0 / 7) * 0.8},
        {"test", "best", 0.75, 0.75 * 0.8},
        {"best", "test", 0.75, 0.75 * 0.8},
        {"test", "temp", 0.5, 0.5 * 0.8},
        {"testing", "besting", 1.0 - 1.0 / 7, (1.0 - 1.0 / 7) * 0.8},
        {"testing", "testings", 0.875, 0.875},
        // k = 3: "ABC" against "AB" differ in length.
        {"abcd", "ab", 0.5, 0.4},
        // k = 1 for a 2-byte pattern: only the first byte counts.
        {"ab", "ax", 0.5, 0.5},
        // Code points, not bytes: a and A with umlaut are one code point each
        // and compare equal across case.
        {"\xC3\xA4"
         "bc",
         "\xC3\x84"
         "BC",
         1.0, 1.0},
        // Sharp s has no one-code-point upper case: it stays, and costs one
        // substitution and one insertion against "SS"; the first 5 bytes
        // "STRA\xC3" and "STRAS" differ.
        {"stra\xC3\x9F"
         "e",
         "STRASSE", 1.0 - 2.0 / 7, (1.0 - 2.0 / 7) * 0.8},
        // The cut of levenPlus is by bytes and may fall inside a code point:
        // 0.75 x 3 bytes = 2 bytes, "\xC3\xA4" of both.
        {"\xC3\xA4"
         "x",
         "\xC3\xA4"
         "y",
         0.5, 0.5},
        // A lead byte announcing three bytes swallows the two that follow:
        // two code points against one.
        {"\xE2"
         "abc",
         "c", 0.5, 0.5 * 0.8},
        // A byte that is no lead byte is a code point of its own.
        {"a\x80"
         "b",
         "ab", 1.0 - 1.0 / 3, (1.0 - 1.0 / 3) * 0.8},
        {"a\xFF"
         "b",
         "a\xFF"
         "b",
         1.0, 1.0},
    };
    for (const LevenCase& c : cases) {
        SCOPED_TRACE("'" + c.a + "' / '" + c.b + "'");
        EXPECT_NEAR(levenDistance(c.a, c.b), c.leven, EPS);
        EXPECT_NEAR(levenPlusDistance(c.a, c.b), c.plus, EPS);
    }
}

TEST(AlgosLeven, KernelMatchesFullDynamicProgramme) {
    // Both ways of the kernel (bit-parallel up to 64 code points of the first
    // text, the row of counters beyond) against the full table, on random
    // strings around the 64 boundary, with ASCII and other code points.
    std::mt19937 rng(7);
    // The kernel compares code points as they are: a and A differ here, as do the two accented
    // letters. Ignoring case is left to the measures that use it.
    const std::u32string alphabet = U"abcA\u00E9\u00C9\u20AC\U0001F600";
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    const std::vector<std::pair<int, int>> lengths = {{0, 3}, {0, 12}, {60, 70}, {64, 64}, {63, 66}};
    LxLevenKernel kernel;
    std::uint64_t cells = 0;
    int round = 0;
    for (const auto& range : lengths) {
        std::uniform_int_distribution<int> len(range.first, range.second);
        for (int k = 0; k < 150; ++k, ++round) {
            std::u32string a(len(rng), U'a');
            // Divides the drawn length by 1, 2 or 3, so the second text can also be much shorter
            // than the first. A draw of 66 gives 66, 33 or 22.
            std::u32string b(len(rng) / (k % 3 + 1), U'a');
            // For odd k the letters come from all eight code points. For even k they are a, b and
            // c alone, which gives more equal letters and so more ways to align the texts.
            for (char32_t& c : a) c = alphabet[letter(rng) % (k % 2 ? alphabet.size() : 3)];
            for (char32_t& c : b) c = alphabet[letter(rng) % (k % 2 ? alphabet.size() : 3)];
            std::vector<std::vector<std::uint64_t>> d(a.size() + 1, std::vector<std::uint64_t>(b.size() + 1));
            for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
            for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
            for (std::size_t i = 1; i <= a.size(); ++i)
                for (std::size_t j = 1; j <= b.size(); ++j)
                    d[i][j] =
                        std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            SCOPED_TRACE(round);
            ASSERT_EQ(kernel.distance(a.data(), a.size(), b.data(), b.size()), d[a.size()][b.size()]);
            // rowDistance takes the row of counters at any length, so that way is also checked on
            // short texts, where distance() uses the bits.
            ASSERT_EQ(kernel.rowDistance(a.data(), a.size(), b.data(), b.size()), d[a.size()][b.size()]);
            cells += 2 * a.size() * b.size();
        }
    }
    // One kernel serves all 750 rounds, so anything left over from an earlier pair would spoil a
    // later one. The work counter grows by the product of both lengths per call, whichever way was
    // taken, and is not set back between calls.
    EXPECT_EQ(kernel.cells(), cells);
}

// ---------------------------------------------------------------------------
// Jaro measures

struct JaroCase {
    std::string a;
    std::u32string a32;
    std::string b;
    std::u32string b32;
    double jaro;
    double winkler;
};

TEST(AlgosJaro, RatingsInBothForms) {
    // For "testing" and "besting" six of seven letters match in order: (6/7 + 6/7 + 1) / 3 =
    // 0.905. In martha and marhta all six match, but t and h are crossed, which makes two
    // differing pairs, hence the 2 as last argument.
    const double jTesting = jaroOf(7, 7, 6, 0);
    const double jTestings = jaroOf(7, 8, 7, 0);
    const double jMartha = jaroOf(6, 6, 6, 2);
    // These two pairs share four leading letters and lie on both sides of 0.7. The first gets the
    // prefix bonus, 0.714 + 0.4 x 0.286 = 0.829, while the second stays at 0.667.
    const double jShort = jaroOf(7, 7, 4, 0);  // above 0.7
    const double jLong = jaroOf(8, 8, 4, 0);   // 2/3, below 0.7
    const double jSix = jaroOf(8, 8, 6, 0);
    const std::vector<JaroCase> cases = {
        {"testing", U"testing", "besting", U"besting", jTesting, jTesting},
        {"testing", U"testing", "testings", U"testings", jTestings, winklerOf(jTestings, 4)},
        {"martha", U"martha", "marhta", U"marhta", jMartha, winklerOf(jMartha, 3)},
        // Two one-letter texts: the window is 0, not negative, so case does
        // not keep them apart.
        {"a", U"a", "A", U"A", 1.0, 1.0},
        {"a", U"a", "b", U"b", 0.0, 0.0},
        {"ab", U"ab", "AB", U"AB", 1.0, 1.0},
        {"", U"", "", U"", 1.0, 1.0},
        {"", U"", "a", U"a", 0.0, 0.0},
        {"a", U"a", "", U"", 0.0, 0.0},
        {"abcdxxx", U"abcdxxx", "abcdyyy", U"abcdyyy", jShort, winklerOf(jShort, 4)},
        {"abcdxxxx", U"abcdxxxx", "abcdyyyy", U"abcdyyyy", jLong, jLong},
        // A common prefix of six counts as four.
        {"abcdefxy", U"abcdefxy", "abcdefzw", U"abcdefzw", jSix, winklerOf(jSix, 4)},
        // Window of 1 for four code points: "abcd" / "badc" match all four,
        // in crossed pairs.
        {"abcd", U"abcd", "badc", U"badc", jaroOf(4, 4, 4, 4), jaroOf(4, 4, 4, 4)},
        {"\xC3\x89"
         "cole",
         U"\u00C9cole",
         "\xC3\xA9"
         "COLE",
         U"\u00E9COLE", 1.0, 1.0},
    };
    for (const JaroCase& c : cases) {
        SCOPED_TRACE("'" + c.a + "' / '" + c.b + "'");
        EXPECT_NEAR(jaroDistance(c.a32, c.b32), c.jaro, EPS);
        EXPECT_NEAR(jaroWinklerDistance(c.a32, c.b32), c.winkler, EPS);
        // The versions for UTF-8 and for code points have to agree exactly, not just within EPS,
        // so that the choice between them does not change a result.
        EXPECT_EQ(jaroDistance(c.a, c.b), jaroDistance(c.a32, c.b32));
        EXPECT_EQ(jaroWinklerDistance(c.a, c.b), jaroWinklerDistance(c.a32, c.b32));
    }
}

TEST(AlgosJaro, RatingsStayInRange) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> len(0, 9);
    std::uniform_int_distribution<int> letter(0, 4);
    for (int round = 0; round < 300; ++round) {
        std::u32string a(len(rng), U'a');
        std::u32string b(len(rng), U'a');
        for (char32_t& c : a) c = U"aAbBc"[letter(rng)];
        for (char32_t& c : b) c = U"aAbBc"[letter(rng)];
        const double j = jaroDistance(a, b);
        const double w = jaroWinklerDistance(a, b);
        SCOPED_TRACE(round);
        EXPECT_GE(j, 0.0);
        EXPECT_LE(j, 1.0 + EPS);
        EXPECT_GE(w, j);
        EXPECT_LE(w, 1.0 + EPS);
    }
}

// ---------------------------------------------------------------------------
// Threshold

TEST(AlgosThreshold, RoundsUpToTwoDecimalsOfTheWrittenValue) {
    // Rounding goes up to the next hundredth: 0.801 becomes 0.81 and -0.555 becomes -0.55. A bare
    // ceil(x * 100) is not enough. In binary 0.55 * 100 comes out slightly above 55 and would give
    // 0.56, raising a threshold that already had two decimals.
    struct Case {
        double in;
        double want;
    };
    const std::vector<Case> cases = {
        {0.55, 0.55},   {0.801, 0.81},   {0.8, 0.8},    {0.6, 0.6},        {0.7, 0.7}, {0.07, 0.07},
        {0.57, 0.57},   {0.29, 0.29},    {0.001, 0.01}, {0.0, 0.0},        {1.0, 1.0}, {0.999, 1.0},
        {0.5501, 0.56}, {-0.555, -0.55}, {1.234, 1.24}, {0.0100001, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Exact equality: the result must be the very double that the decimal literal gives, or a
        // rating equal to the threshold could fall on the wrong side.
        EXPECT_EQ(roundThreshold(c.in), c.want);
    }
    EXPECT_TRUE(std::isnan(roundThreshold(std::nan(""))));
    EXPECT_EQ(roundThreshold(INFINITY), INFINITY);
}

// ---------------------------------------------------------------------------
// Nearest and block search

struct Hit {
    std::string text;
    // Offsets are in bytes and end is inclusive, so a hit is end - begin + 1 bytes long. Block
    // hits are the exception, with 0 for both.
    std::uint64_t begin;
    std::uint64_t end;
    double rating;
};

// Compares in order and stops at the first difference, which it describes in why for the assertion
// message. Ratings may differ by EPS, everything else must be equal. When the lists agree, why is
// left as it was.
bool sameHits(const std::vector<Hit>& a, const std::vector<Hit>& b, std::string& why) {
    if (a.size() != b.size()) {
        why = "count " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].begin != b[i].begin || a[i].end != b[i].end ||
            std::fabs(a[i].rating - b[i].rating) > EPS) {
            why = "hit " + std::to_string(i) + ": '" + a[i].text + "' [" + std::to_string(a[i].begin) + "," +
                  std::to_string(a[i].end) + "] " + std::to_string(a[i].rating) + " vs '" + b[i].text + "' [" +
                  std::to_string(b[i].begin) + "," + std::to_string(b[i].end) + "] " + std::to_string(b[i].rating);
            return false;
        }
    }
    return true;
}

// The searches take the measure and the position type from the global config and not from their
// arguments. The fixture therefore saves these settings and puts them back after a test, even one
// that a failed ASSERT has cut short.
class AlgosSearch : public ::testing::Test {
protected:
    void SetUp() override {
        savedNearest = config.patternNearest;
        savedBlock = config.patternBlock;
        savedPositionType = config.positionType;
    }
    void TearDown() override {
        config.patternNearest = savedNearest;
        config.patternBlock = savedBlock;
        config.positionType = savedPositionType;
    }

    // Runs findNearest over a text in memory and checks the invariants every
    // result set must keep.
    std::vector<Hit> nearest(int measure, const std::string& pattern, const std::string& text, double threshold,
                             bool* found = nullptr) {
        config.patternNearest = measure;
        LxAccess access;
        access.assignString(&text);
        LxResults results;
        const bool ok = findNearest(pattern, access, results, threshold);
        if (found) *found = ok;
        return collect(results, text, ok, 2);
    }

    // Checks the shape of a result set and turns it into hits. The return value has to be true
    // exactly when something was stored, and the file name has to be empty, also for a text read
    // from a file. kind is 2 for the nearest search and 3 for a block comparison.
    std::vector<Hit> collect(const LxResults& results, const std::string& text, bool ok, int kind) {
        EXPECT_EQ(results.kind, kind);
        EXPECT_EQ(ok, !results.files.empty());
        EXPECT_EQ(results.texts.size(), results.files.size());
        EXPECT_EQ(results.positions.size(), results.files.size());
        EXPECT_EQ(results.distances.size(), results.files.size());
        EXPECT_EQ(results.tags.size(), results.files.size());
        std::vector<Hit> hits;
        for (std::size_t i = 0; i < results.files.size() && i < results.positions.size(); ++i) {
            EXPECT_EQ(results.files[i], "");
            EXPECT_EQ(results.tags[i], "");
            const std::vector<std::uint64_t>& p = results.positions[i];
            EXPECT_EQ(p.size(), 2u);
            if (p.size() != 2) continue;
            hits.push_back({results.texts[i], p[0], p[1], results.distances[i]});
            // The nearest search stores real offsets. A block hit has the text "match" and the
            // range 0 to 0, which cannot be checked against the searched text.
            if (kind == 2) {
                EXPECT_LE(p[0], p[1]);
                EXPECT_LT(p[1], text.size());
                if (p[1] < text.size()) {
                    EXPECT_EQ(results.texts[i], text.substr(p[0], p[1] - p[0] + 1));
                }
                if (i > 0) {
                    // Hits come in text order and do not overlap: the next one starts behind the
                    // inclusive end of the one before.
                    EXPECT_GT(p[0], results.positions[i - 1][1]);
                }
            }
        }
        return hits;
    }

    int savedNearest = 2;
    int savedBlock = 100;
    int savedPositionType = 1;
};

struct NearestCase {
    const char* label;
    int measure;
    std::string pattern;
    std::string text;
    double threshold;
    std::vector<Hit> want;
};

// A rating equal to the threshold is stored: "best" against "Test" gives 0.75 x 0.8 = 0.6 at
// threshold 0.6. In the window walk a pattern of five over "abc" starts with a window of the whole
// text, 1 - 2/5 = 0.6; the next window, "bc", rates 0.4, so the first is kept. Measure 50 has no
// search behind it and finds nothing, even for equal texts.
TEST_F(AlgosSearch, NearestExamples) {
    const std::string t1 = "find any tests where a test might be testing and tested stuff is the best of the rest";
    const std::vector<NearestCase> cases = {
        {"words, besting kept", 1, "testing", "a besting test", 0.8, {{"besting", 2, 8, 1.0 - 1.0 / 7}}},
        {"letters glued to a digit are no word", 1, "def", "abc3 def", 0.0, {{"def", 5, 7, 1.0}}},
        {"all words at threshold 0",
         1,
         "ab",
         "ab xy, abc",
         0.0,
         {{"ab", 0, 1, 1.0}, {"xy", 3, 4, 0.0}, {"abc", 7, 9, 1.0 - 1.0 / 3}}},
        {"levenPlus penalises the beginning",
         2,
         "Test",
         t1,
         0.6,
         // "testing" rates 4/7, below 0.6.
         {{"tests", 9, 13, 0.8},
          {"test", 23, 26, 1.0},
          {"tested", 49, 54, 1.0 - 2.0 / 6},
          {"best", 69, 72, 0.75 * 0.8},
          {"rest", 81, 84, 0.75 * 0.8}}},
        {"window: level then falling", 3, "abcde", "abc", 0.5, {{"abc", 0, 2, 0.6}}},
        {"window: exact phrase", 3, "cat", "the cat sat", 0.9, {{"cat", 4, 6, 1.0}}},
        {"window jaro: case-insensitive", 100, "CAT", "a cat", 0.9, {{"cat", 2, 4, 1.0}}},
        {"window: empty pattern", 3, "", "abc", 0.0, {}},
        {"window: empty text", 3, "abc", "", 0.0, {}},
        {"words: empty text", 1, "abc", "", 0.0, {}},
        {"jaro window: empty text", 100, "abc", "", 0.0, {}},
        {"measure outside the table", 50, "abc", "abc", 0.0, {}},
        // Threshold 0.55 is 0.55: 1 - 9/20 is stored.
        {"threshold 0.55 stays",
         1,
         "aaaaaaaaaaaaaaaaaaaa",
         "aaaaaaaaaaabbbbbbbbb",
         0.55,
         {{"aaaaaaaaaaabbbbbbbbb", 0, 19, 1.0 - 9.0 / 20}}},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.label);
        bool found = false;
        const std::vector<Hit> got = nearest(c.measure, c.pattern, c.text, c.threshold, &found);
        std::string why;
        EXPECT_TRUE(sameHits(got, c.want, why)) << why;
        EXPECT_EQ(found, !c.want.empty());
    }
}

TEST_F(AlgosSearch, ThresholdRoundingDecidesWhatIsStored) {
    // 200-letter pattern; words with 38 and 39 changed letters rate 0.81 and
    // 0.805. A threshold of 0.801 means 0.81.
    const std::string pattern(200, 'a');
    const std::string w81 = std::string(162, 'a') + std::string(38, 'b');
    const std::string w805 = std::string(161, 'a') + std::string(39, 'b');
    const std::string text = w805 + " " + w81;
    std::vector<Hit> got = nearest(1, pattern, text, 0.801);
    ASSERT_EQ(got.size(), 1u);
    // The word that passes is the second: it starts behind 200 bytes and a blank, at offset 201.
    // The first word, 161/200 = 0.805, would have passed the threshold as written.
    EXPECT_EQ(got[0].begin, w805.size() + 1);
    EXPECT_NEAR(got[0].rating, 0.81, EPS);
    got = nearest(1, pattern, text, 0.8);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(AlgosSearch, WordRatingsAreTheMeasures) {
    // Words of ASCII and non-ASCII letters, cased both ways.
    const std::vector<std::string> words = {"Test", "t\xC3\xA9st", "T\xC3\x89ST",
                                            "\xC3\x9F"
                                            "tra",
                                            "besting", "\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92\xCE\x93", "xy", "testings",
                                            // Dotless i: its upper case I is one byte shorter.
                                            "\xC4\xB1sting", "\xC4\xB1\xC4\xB1\xC4\xB1"};
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    const std::vector<std::pair<int, std::function<double(const std::string&, const std::string&)>>> measures = {
        {1, [](const std::string& a, const std::string& b) { return levenDistance(a, b); }},
        {2, [](const std::string& a, const std::string& b) { return levenPlusDistance(a, b); }},
        {102, [](const std::string& a, const std::string& b) { return jaroWinklerDistance(a, b); }},
    };
    // The patterns isting and III are close to the two words with a dotless i once these are in
    // upper case. Such a word then gets shorter in bytes: the 7 bytes of the first become the 6 of
    // ISTING.
    for (const std::string pattern : {"t\xC3\xA9sting", "\xCE\xB1\xCE\xB2\xCE\xB3", "TEST", "x", "isting", "III"}) {
        for (const auto& m : measures) {
            SCOPED_TRACE(pattern + " measure " + std::to_string(m.first));
            const std::vector<Hit> got = nearest(m.first, pattern, text, 0.0);
            ASSERT_EQ(got.size(), words.size());
            for (std::size_t i = 0; i < words.size(); ++i) {
                EXPECT_EQ(got[i].text, words[i]);
                // Equal to the last bit: however the search prepares the pattern, its rating has
                // to be the one the public measure gives.
                EXPECT_EQ(got[i].rating, m.second(pattern, words[i]));
            }
        }
    }
}

// The window walk written out plainly over the public measures, to check
// the incremental search against.
std::vector<Hit> plainWindowWalk(const std::string& pattern, const std::string& text, double threshold,
                                 const std::function<double(const std::string&, const std::string&)>& measure) {
    std::vector<Hit> out;
    const std::uint64_t n = getCPLen(pattern);
    const std::uint64_t size = text.size();
    if (n == 0 || size == 0) return out;
    const double t = roundThreshold(threshold);
    // Gives the last byte of a window of n code points from s, or of fewer where the text ends.
    // With n = 2 over a, C3 A9, b it returns 2. The final min is needed for a lead byte near the
    // end of the text that announces more bytes than there are.
    auto endFrom = [&](std::uint64_t s) {
        std::uint64_t pos = s;
        std::uint64_t e = s;
        for (std::uint64_t i = 0; i < n && pos < size; ++i) {
            e = pos + getCPSize(text, pos) - 1;
            pos = e + 1;
        }
        return std::min(e, size - 1);
    };
    std::uint64_t s = 0;
    std::uint64_t e = endFrom(0);
    double b = 0;
    // Tells whether best holds a window still to be stored. The rating alone cannot tell: at
    // threshold 0 the starting value 0 would pass as a hit.
    bool pending = false;
    Hit best{};
    // Moves the window on by one code point at both ends. Once the end has reached the last byte
    // it stays there, and the window gets shorter from the left. False means that no further start
    // is left.
    auto moveOn = [&]() {
        const std::uint64_t next = s + getCPSize(text, s);
        if (next >= size) return false;
        s = next;
        if (e < size - 1) e = std::min<std::uint64_t>(e + getCPSize(text, e + 1), size - 1);
        return true;
    };
    while (s < size) {
        const std::string window = text.substr(s, e - s + 1);
        const double r = measure(pattern, window);
        if (r >= b) {
            // An equal rating counts as climbing, so among level windows in a row the last one is
            // kept.
            b = r;
            pending = true;
            best = {window, s, e, r};
            if (!moveOn()) break;
        } else if (b >= t) {
            // The rating has fallen from a peak that is high enough, so the peak is stored. The
            // walk restarts behind the current window, not behind the stored one. For "cat" in
            // "the cat sat" the peak is 4 to 6, the falling window 5 to 7, and the next start is
            // 8.
            out.push_back(best);
            b = 0;
            pending = false;
            if (e + 1 >= size) break;
            s = e + 1;
            e = endFrom(s);
        } else {
            // The peak was below the threshold and is dropped. The current window rates lower
            // still, so nothing is lost when the next climb starts from 0 one code point on.
            b = 0;
            pending = false;
            if (!moveOn()) break;
        }
    }
    // The text can end while the rating is still climbing or level; then the best window has not
    // been stored yet.
    if (pending && b >= t) out.push_back(best);
    return out;
}

TEST_F(AlgosSearch, WindowWalkAgreesWithThePlainWalk) {
    const std::vector<std::pair<int, std::function<double(const std::string&, const std::string&)>>> measures = {
        {3, [](const std::string& a, const std::string& b) { return levenDistance(a, b); }},
        {100, [](const std::string& a, const std::string& b) { return jaroDistance(a, b); }},
        {101, [](const std::string& a, const std::string& b) { return jaroWinklerDistance(a, b); }},
    };
    // Pieces of one to four bytes, so windows end inside multi-byte runs; in
    // odd rounds also bytes that are no well-formed UTF-8 (a byte that cannot
    // start a sequence, a stray continuation byte, a cut-off lead byte).
    const std::vector<std::string> pieces = {
        "a", "b", "c", " ", "A", "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\x80", "\xE2"};
    const std::size_t wellFormed = 9;
    const std::vector<std::string> patterns = {"abc",
                                               "\xC3\xA9"
                                               "a\xE2\x82\xAC",
                                               "ab cab", "a",
                                               "\xF0\x9F\x98\x80"
                                               "b"};
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 60);
    for (int round = 0; round < 60; ++round) {
        const bool valid = round % 2 == 0;
        std::string text;
        const int len = length(rng);
        for (int i = 0; i < len; ++i) text += pieces[piece(rng) % (valid ? wellFormed : pieces.size())];
        for (const std::string& pattern : patterns) {
            for (const auto& m : measures) {
                for (double threshold : {0.0, 0.5, 0.8}) {
                    SCOPED_TRACE("text '" + text + "' pattern '" + pattern + "' measure " + std::to_string(m.first) +
                                 " threshold " + std::to_string(threshold));
                    const std::vector<Hit> got = nearest(m.first, pattern, text, threshold);
                    const std::vector<Hit> want = plainWindowWalk(pattern, text, threshold, m.second);
                    std::string why;
                    ASSERT_TRUE(sameHits(got, want, why)) << why;
                    for (const Hit& h : got) {
                        // Windows end on the last byte of a code point.
                        if (!valid) break;
                        // The byte behind a hit must not be a continuation byte, one of the form
                        // 10xxxxxx, or the hit would end inside a code point. A hit that reaches
                        // the end of the text has no such byte and passes at once.
                        EXPECT_TRUE(h.end + 1 == text.size() ||
                                    (static_cast<unsigned char>(text[h.end + 1]) & 0xC0) != 0x80);
                    }
                }
            }
        }
    }
}

// The word walk written out plainly with the block finder and the public
// measures, to check the search's own walk and its length bound against.
std::vector<Hit> plainWordWalk(const std::string& pattern, const std::string& text, double threshold,
                               const std::function<double(const std::string&, const std::string&)>& measure) {
    std::vector<Hit> out;
    std::string copy = text;
    LxAccess access;
    access.assignString(&copy);
    const double t = roundThreshold(threshold);
    std::uint64_t p = 0;
    while (p < text.size()) {
        // Gives the last byte of a word that starts at p, or NPOS where none starts. A result
        // before p is treated like NPOS, since it would make the unsigned length below wrap
        // around.
        const std::uint64_t e = findBlock(access, p, 8, 19);
        if (e == NPOS || e < p) {
            p += std::max(getCPSize(text, p), 1);
            continue;
        }
        const std::string word = text.substr(p, e - p + 1);
        const double r = measure(pattern, word);
        if (r >= t) out.push_back({word, p, e, r});
        p = e + 1;
    }
    return out;
}

TEST_F(AlgosSearch, WordWalkAgreesWithTheBlockFinder) {
    const std::vector<std::string> savedSeparators = config.separators;
    const std::vector<std::pair<int, std::function<double(const std::string&, const std::string&)>>> measures = {
        {1, [](const std::string& a, const std::string& b) { return levenDistance(a, b); }},
        {2, [](const std::string& a, const std::string& b) { return levenPlusDistance(a, b); }},
        {102, [](const std::string& a, const std::string& b) { return jaroWinklerDistance(a, b); }},
    };
    // Letters (ASCII and not), separators of one and of several bytes, a
    // letter made a separator, code points that are neither, and bytes that
    // are no well-formed UTF-8.
    const std::vector<std::string> pieces = {
        "n", "e", "d",    "l",    "x",   "E", "\xC3\xA9", "\xC3\x89", " ", ".", "\n", "-", "\xE2\x80\x94",
        "q", "7", "\xFF", "\x80", "\xE2"};
    const std::vector<std::vector<std::string>> separatorLists = {
        savedSeparators,
        {" ", ".", "\n", "\xE2\x80\x94", "q"},
    };
    const std::vector<std::string> patterns = {"needle",
                                               "n\xC3\xA9"
                                               "ed",
                                               "x", "eeeeeeeeee"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 80);
    for (int round = 0; round < 80; ++round) {
        std::string text;
        const int len = length(rng);
        for (int i = 0; i < len; ++i) text += pieces[piece(rng) % (round % 2 == 0 ? 15 : pieces.size())];
        for (const std::vector<std::string>& separators : separatorLists) {
            // Both walks have to follow the list set here. In the second list q separates words
            // and the hyphen is missing, so a search with separators of its own would disagree.
            config.separators = separators;
            for (const std::string& pattern : patterns) {
                for (const auto& m : measures) {
                    // The high thresholds bring in the length bound. Against needle a word of ten
                    // letters has a Levenshtein rating of at most 1 - 4/10 = 0.6, so a search may
                    // skip it unmeasured at 0.8. The plain walk measures every word it finds and
                    // so shows up a bound that drops too much.
                    for (double threshold : {0.0, 0.5, 0.8, 0.9}) {
                        SCOPED_TRACE("text '" + text + "' pattern '" + pattern + "' measure " +
                                     std::to_string(m.first) + " threshold " + std::to_string(threshold));
                        const std::vector<Hit> got = nearest(m.first, pattern, text, threshold);
                        const std::vector<Hit> want = plainWordWalk(pattern, text, threshold, m.second);
                        std::string why;
                        ASSERT_TRUE(sameHits(got, want, why)) << why;
                    }
                }
            }
        }
    }
    config.separators = savedSeparators;
}

TEST_F(AlgosSearch, MultiByteWindowsEndOnCodePoints) {
    // Five two-byte letters as pattern, over a text of two- and three-byte
    // code points: the stored window is exactly the five letters.
    const std::string pattern = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6";
    const std::string text = "\xE2\x82\xAC\xE2\x82\xAC \xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96 \xE2\x82\xAC";
    const std::vector<Hit> got = nearest(3, pattern, text, 0.9);
    ASSERT_EQ(got.size(), 1u);
    // Two three-byte code points and a blank fill bytes 0 to 6, and five letters of two bytes make
    // 7 to 16. The letters differ in case from the pattern and still rate 1, because the measure
    // ignores case.
    EXPECT_EQ(got[0].begin, 7u);
    EXPECT_EQ(got[0].end, 16u);
    EXPECT_NEAR(got[0].rating, 1.0, EPS);
}

TEST_F(AlgosSearch, SearchReplacesEarlierResultsAndCopiesPositionType) {
    config.patternNearest = 1;
    config.positionType = 3;
    const std::string text = "alpha beta";
    LxAccess access;
    access.assignString(&text);
    LxResults results;
    results.encoding = 7;
    ASSERT_TRUE(findNearest("beta", access, results, 0.9));
    ASSERT_EQ(results.texts.size(), 1u);
    EXPECT_EQ(results.positionType, 3);
    EXPECT_EQ(results.encoding, 7);
    // A search that finds nothing must still empty the lists, or the caller would see the hits of
    // the one before. kind is set all the same.
    EXPECT_FALSE(findNearest("zzzz", access, results, 0.9));
    EXPECT_TRUE(results.files.empty());
    EXPECT_TRUE(results.texts.empty());
    EXPECT_TRUE(results.positions.empty());
    EXPECT_TRUE(results.distances.empty());
    EXPECT_TRUE(results.tags.empty());
    EXPECT_EQ(results.kind, 2);
    // A block comparison replaces them too.
    ASSERT_TRUE(findNearest("beta", access, results, 0.9));
    config.patternBlock = 100;
    EXPECT_FALSE(compareBlock("zzzz", access, results, 0.5));
    EXPECT_TRUE(results.texts.empty());
    EXPECT_EQ(results.kind, 3);
}

TEST_F(AlgosSearch, FileTextGivesTheSameResults) {
    const support::ScratchFolder dir("parlune-algos-");
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.file("text.txt");
    const std::string text =
        "tests where we find occurrences in any tests what might be successful and Tests where "
        "tests when and why fail\xC3\xA9tests where";
    support::writeFile(file, text);
    for (int measure : {1, 2, 102, 3, 100, 101}) {
        SCOPED_TRACE(measure);
        // Word candidates are single words: a one-word pattern for them.
        const std::string pattern = measure < 3 || measure == 102 ? "tests" : "tests where";
        const std::vector<Hit> inMemory = nearest(measure, pattern, text, 0.7);
        LxAccess access;
        access.assignFile(file);
        LxResults results;
        config.patternNearest = measure;
        const bool ok = findNearest(pattern, access, results, 0.7);
        // Checked against the string that was written, so offsets in a file have to count bytes
        // from its start just as in memory.
        const std::vector<Hit> fromFile = collect(results, text, ok, 2);
        std::string why;
        EXPECT_TRUE(sameHits(fromFile, inMemory, why)) << why;
        // Two empty lists would also agree, so there has to be a hit.
        EXPECT_FALSE(inMemory.empty());
    }
}

TEST_F(AlgosSearch, EnginesRunTheSearches) {
    // A nearest engine and a block engine reach the searches through match.
    const std::string t1 = "find any tests where a test might be testing and tested stuff is the best of the rest";
    config.patternNearest = 2;
    LxParlune nearestEngine("Test", 0.6, 2, 2);
    ASSERT_TRUE(nearestEngine.match(t1, 2));
    std::vector<Hit> got = collect(nearestEngine.results, t1, true, 2);
    LxAccess access;
    access.assignString(&t1);
    LxResults direct;
    findNearest("Test", access, direct, 0.6);
    std::string why;
    EXPECT_TRUE(sameHits(got, collect(direct, t1, true, 2), why)) << why;
    EXPECT_EQ(got.size(), 5u);

    config.patternBlock = 100;
    LxParlune blockEngine("Match block1", 0.0, 3, 2);
    const std::vector<std::pair<std::string, double>> texts = {
        {"Match block1", 1.0},
        {"match BLOCK1", 1.0},
        // One letter more: 12 matches out of 12 and 13, no transposition.
        {"Matchd block1", jaroOf(12, 13, 12, 0)},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.first);
        ASSERT_TRUE(blockEngine.match(t.first, 2));
        got = collect(blockEngine.results, t.first, true, 3);
        // The same engine runs over all three texts, so a count of 1 also shows that match()
        // replaces the result before. Threshold 0 lets any rating through, which leaves the rating
        // itself to be tested.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].text, "match");
        EXPECT_NEAR(got[0].rating, t.second, EPS);
    }
}

struct BlockCase {
    const char* label;
    int measure;
    std::string pattern;
    std::string text;
    double threshold;
    bool stored;
    double rating;
};

// compareBlock uses the threshold as given. The Jaro rating of martha and marhta, 0.944, serves as
// its own threshold and passes; rounded up to 0.95, as the nearest search would do, it would fail.
// An unknown measure rates 0, which is stored at threshold 0 and refused at 0.5.
TEST_F(AlgosSearch, BlockExamples) {
    const std::vector<BlockCase> cases = {
        {"unknown measure rates 0, threshold 0", 5, "abc", "abc", 0.0, true, 0.0},
        {"unknown measure rates 0, threshold 0.5", 5, "abc", "abc", 0.5, false, 0.0},
        {"jaro, case-insensitive", 100, "abc", "ABC", 0.5, true, 1.0},
        {"jaro of martha", 100, "martha", "marhta", 0.9, true, jaroOf(6, 6, 6, 2)},
        {"jaro-winkler of martha", 101, "martha", "marhta", 0.9, true, winklerOf(jaroOf(6, 6, 6, 2), 3)},
        {"jaro-winkler by 102", 102, "martha", "MARHTA", 0.9, true, winklerOf(jaroOf(6, 6, 6, 2), 3)},
        {"threshold is not rounded", 100, "martha", "marhta", jaroOf(6, 6, 6, 2), true, jaroOf(6, 6, 6, 2)},
        {"below the threshold", 100, "testing", "besting", 0.95, false, 0.0},
        {"empty text, threshold 0", 100, "abc", "", 0.0, true, 0.0},
        {"both empty", 100, "", "", 1.0, true, 1.0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.label);
        config.patternBlock = c.measure;
        LxAccess access;
        access.assignString(&c.text);
        LxResults results;
        const bool ok = compareBlock(c.pattern, access, results, c.threshold);
        const std::vector<Hit> got = collect(results, c.text, ok, 3);
        EXPECT_EQ(ok, c.stored);
        if (!c.stored) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        // A block hit does not repeat the compared text: it is the fixed word match at 0 to 0,
        // also for an empty text. What it tells is the rating.
        EXPECT_EQ(got[0].text, "match");
        EXPECT_EQ(got[0].begin, 0u);
        EXPECT_EQ(got[0].end, 0u);
        EXPECT_NEAR(got[0].rating, c.rating, EPS);
    }
}

// ---------------------------------------------------------------------------
// Random strings

TEST(AlgosRandom, LengthAndCharacterSet) {
    struct Case {
        unsigned long length;
        std::string set;
        std::string allowed;
    };
    const std::string defaults = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::vector<Case> cases = {
        {0, "", defaults},
        {0, "ab", "ab"},
        {5000, "", defaults},
        {5000, "x", "x"},
        // A multi-byte character gives its bytes one by one.
        {2000, "\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set + " " + std::to_string(c.length));
        const std::string s = generateString(c.length, c.set);
        EXPECT_EQ(s.size(), c.length);
        EXPECT_EQ(s.find_first_not_of(c.allowed), std::string::npos);
        // Short texts are left out because they may lack a letter by chance. With 5000 draws from
        // 62 characters each one is expected about 80 times.
        if (c.length >= 2000) {
            // Every entry of the set turns up in a long text.
            for (char ch : c.allowed) EXPECT_NE(s.find(ch), std::string::npos) << ch;
        }
    }
}

TEST(AlgosRandom, LengthBeyondAnyStringIsRefused) {
    clearError();
    // -1 converts to the largest unsigned long. The refusal must come as an empty string and an
    // error message, not as an exception.
    const std::string s = generateString(static_cast<unsigned long>(-1), "ab");
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(errorMsg.rfind(ERR_PARAMETER, 0), 0u) << errorMsg;
    clearError();
}

// generateString takes no seed, so the counts differ from run to run and the test can ask for no
// more than a band around 10000.
TEST(AlgosRandom, TwoLettersAboutHalfEach) {
    const std::string s = generateString(20000, "ab");
    const auto as = std::count(s.begin(), s.end(), 'a');
    const auto bs = std::count(s.begin(), s.end(), 'b');
    EXPECT_EQ(as + bs, 20000);
    // 20000 fair draws: the standard deviation is about 71; 1000 is 14 of it.
    EXPECT_GT(as, 9000);
    EXPECT_LT(as, 11000);
}

TEST(AlgosRandom, ThreadsDrawTheirOwnSequences) {
    std::string first;
    std::string second;
    std::string secondAgain;
    std::thread a([&] { first = generateString(64, ""); });
    std::thread b([&] {
        second = generateString(64, "");
        secondAgain = generateString(64, "");
    });
    // Both threads must have ended before their strings are read; join() also makes their writes
    // visible here.
    a.join();
    b.join();
    ASSERT_EQ(first.size(), 64u);
    EXPECT_NE(first, second);
    // Two calls on one thread must not start the same sequence over. A generator seeded alike for
    // each call would repeat the text.
    EXPECT_NE(second, secondAgain);
}

TEST(AlgosRandom, GeneratorsAreSeededApart) {
    std::mt19937 a = randomGenerator<std::mt19937>();
    std::mt19937 b = randomGenerator<std::mt19937>();
    std::vector<std::uint32_t> va(8);
    std::vector<std::uint32_t> vb(8);
    // Eight values of 32 bits are compared, since a single one could agree by chance far more
    // easily.
    for (auto& v : va) v = a();
    for (auto& v : vb) v = b();
    EXPECT_NE(va, vb);
}

}  // namespace
