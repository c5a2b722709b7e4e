// Nearest search over sliding windows against the walk that rates every
// window in full with the plain measures: the same results, positions and
// ratings to the last bit, whichever windows the search passes over.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/algos.h"
#include "engine/similarity_reference.h"
#include "runtime/state.h"
#include "text/LxAccess.h"

using namespace Parlune;
using SimilarityReference::Hit;

namespace {

class AlgosWindow : public ::testing::Test {
protected:
    void SetUp() override { saved = config.patternNearest; }
    void TearDown() override { config.patternNearest = saved; }

    std::vector<Hit> search(int measure, const std::string& pattern, const std::string& text, double threshold) {
        config.patternNearest = measure;
        LxAccess access;
        access.assignString(&text);
        LxResults results;
        const bool found = findNearest(pattern, access, results, threshold);
        EXPECT_EQ(found, !results.texts.empty());
        std::vector<Hit> hits;
        for (std::size_t i = 0; i < results.texts.size(); ++i) {
            hits.push_back({results.texts[i], results.positions[i][0], results.positions[i][1], results.distances[i]});
        }
        return hits;
    }

    int saved = 2;
};

// Equal when every hit has the same text, positions and the same bits of
// its rating.
std::string difference(const std::vector<Hit>& got, const std::vector<Hit>& want) {
    if (got.size() != want.size()) {
        return "count " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].text != want[i].text || got[i].begin != want[i].begin || got[i].end != want[i].end ||
            std::memcmp(&got[i].rating, &want[i].rating, sizeof(double)) != 0) {
            char line[160];
            std::snprintf(line, sizeof line, "hit %zu: [%llu,%llu] %.17g vs [%llu,%llu] %.17g", i,
                          static_cast<unsigned long long>(got[i].begin), static_cast<unsigned long long>(got[i].end),
                          got[i].rating, static_cast<unsigned long long>(want[i].begin),
                          static_cast<unsigned long long>(want[i].end), want[i].rating);
            return line;
        }
    }
    return "";
}

// A text of `count` pieces drawn from `pieces`.
std::string randomText(std::mt19937& rng, const std::vector<std::string>& pieces, std::size_t count) {
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += pieces[pick(rng)];
    return out;
}

// The pieces (code points) of a well-formed UTF-8 text.
std::vector<std::string> piecesOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = static_cast<std::size_t>(std::max(getCPSize(text, i), 1));
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

// The pattern with a few random edits (substitutions, insertions,
// deletions, changes of case), so the text holds near copies of it.
std::string mutate(std::mt19937& rng, const std::string& pattern, const std::vector<std::string>& pieces, int edits) {
    std::vector<std::string> cps = piecesOf(pattern);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    for (int k = 0; k < edits && !cps.empty(); ++k) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, cps.size() - 1)(rng);
        switch (rng() % 4) {
        case 0:
            cps[at] = pieces[pick(rng)];
            break;
        case 1:
            cps.insert(cps.begin() + static_cast<std::ptrdiff_t>(at), pieces[pick(rng)]);
            break;
        case 2:
            cps.erase(cps.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        default:
            if (cps[at].size() == 1 && cps[at][0] >= 'a' && cps[at][0] <= 'z') cps[at][0] -= 32;
            break;
        }
    }
    std::string out;
    for (const std::string& p : cps) out += p;
    return out;
}

TEST_F(AlgosWindow, AgreesWithTheFullWalk) {
    const std::vector<std::vector<std::string>> alphabets = {
        {"a", "b", "c", "A", " "},
        {"a", "b", "c", "d", "e", "f", "g", "h", "i",        "k",
         "l", "n", "o", "r", "s", "t", " ", " ", "\xC3\xA9", "\xC3\x89"},
        {"\xD0\xB6", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\xA9", "a", "b", " "},
    };
    const std::vector<int> patternLengths = {1, 2, 3, 5, 9, 20, 40, 63, 64, 65, 70, 100, 129};
    const std::vector<int> measures = {3, 100, 101};
    std::mt19937 rng(2024);
    int stored = 0;
    int atTheLimit = 0;
    for (int round = 0; round < 150; ++round) {
        const std::vector<std::string>& pieces = alphabets[round % alphabets.size()];
        const int n = patternLengths[(round / 3) % patternLengths.size()];
        const int measure = measures[round % measures.size()];
        const std::string pattern = randomText(rng, pieces, n);
        std::string text;
        switch ((round / 2) % 4) {
        case 0:  // unrelated text of the same letters
            text = randomText(rng, pieces, 3 * n + 20);
            break;
        case 1: {  // the pattern's own letters shuffled, again and again
            std::vector<std::string> own = piecesOf(pattern);
            for (int copy = 0; copy < 3; ++copy) {
                std::shuffle(own.begin(), own.end(), rng);
                for (const std::string& p : own) text += p;
            }
            break;
        }
        default:  // near copies of the pattern among other text
            for (int copy = 0; copy < 3; ++copy) {
                text += randomText(rng, pieces, rng() % (n + 5));
                text += mutate(rng, pattern, pieces, static_cast<int>(rng() % (n / 4 + 2)));
            }
            text += randomText(rng, pieces, rng() % 8);
            break;
        }
        std::vector<double> thresholds = {
            0.0, 0.5, 0.7, 0.8, 0.9, 1.0, std::uniform_real_distribution<double>(0.3, 1.0)(rng)};
        // Thresholds some window rates exactly: a rating of 1 - d / n that
        // is a whole number of hundredths.
        for (int d = 1; d < n; ++d) {
            if ((100 * d) % n == 0) thresholds.push_back(1.0 - static_cast<double>(d) / n);
        }
        SimilarityReference::RatingCache cache;
        for (double threshold : thresholds) {
            SCOPED_TRACE("round " + std::to_string(round) + " measure " + std::to_string(measure) + " pattern of " +
                         std::to_string(n) + " threshold " + std::to_string(threshold) + "\npattern '" + pattern +
                         "'\ntext '" + text + "'");
            const std::vector<Hit> want = SimilarityReference::windowWalk(measure, pattern, text, threshold, cache);
            const std::vector<Hit> got = search(measure, pattern, text, threshold);
            const std::string why = difference(got, want);
            ASSERT_TRUE(why.empty()) << why;
            stored += static_cast<int>(got.size());
            for (const Hit& h : got) atTheLimit += h.rating == roundThreshold(threshold) && threshold > 0 ? 1 : 0;
        }
    }
    // The rounds store results, some of them rated exactly at the limit.
    EXPECT_GT(stored, 3000);
    EXPECT_GT(atTheLimit, 50);
}

TEST_F(AlgosWindow, LongPatternOverItsOwnLettersAndAMutatedCopy) {
    // A pattern of 300 code points (five machine words of the bit-parallel
    // table) over its letters shuffled, then a copy with a tenth of it
    // changed, then its letters shuffled again.
    std::mt19937 rng(77);
    const std::vector<std::string> pieces = {"a", "b", "c", "d", "e", " ", "\xC3\xA9", "\xE2\x82\xAC"};
    const std::string pattern = randomText(rng, pieces, 300);
    std::vector<std::string> own = piecesOf(pattern);
    std::string text;
    std::shuffle(own.begin(), own.end(), rng);
    for (const std::string& p : own) text += p;
    text += mutate(rng, pattern, pieces, 30);
    std::shuffle(own.begin(), own.end(), rng);
    for (const std::string& p : own) text += p;
    for (int measure : {3, 100, 101}) {
        SimilarityReference::RatingCache cache;
        for (double threshold : {0.6, 0.8, 0.85, 0.9}) {
            SCOPED_TRACE("measure " + std::to_string(measure) + " threshold " + std::to_string(threshold));
            const std::vector<Hit> want = SimilarityReference::windowWalk(measure, pattern, text, threshold, cache);
            const std::string why = difference(search(measure, pattern, text, threshold), want);
            ASSERT_TRUE(why.empty()) << why;
            if (threshold == 0.8) {
                EXPECT_FALSE(want.empty());
            }
        }
    }
}

TEST_F(AlgosWindow, PatternOfVeryManyDistinctCodePoints) {
    // 20,000 distinct code points are more than the bit-parallel masks are
    // kept for; the windows are rated with the row of counters, to the same
    // results.
    std::string pattern;
    for (char32_t c = 0x4E00; c < 0x4E00 + 20000; ++c) appendCP(pattern, c);
    std::string text;
    for (char32_t c = 0x4E00 + 19950; c < 0x4E00 + 20010; ++c) appendCP(text, c);
    // No window rates above 50 / 20,000, so only threshold 0 stores any.
    SimilarityReference::RatingCache cache;
    const std::vector<Hit> want = SimilarityReference::windowWalk(3, pattern, text, 0.0, cache);
    const std::string why = difference(search(3, pattern, text, 0.0), want);
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_FALSE(want.empty());
}

}  // namespace
