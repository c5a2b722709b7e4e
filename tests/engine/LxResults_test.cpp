// The result set's members: every change keeps the five lists one length.
#include "engine/LxResults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Parlune;

namespace {

using Range = std::vector<std::uint64_t>;

// The middle row differs from its neighbours in every list, so a cut at the wrong end shows.
// Positions are inclusive: "bc" has two bytes and stands at 2 to 3.
LxResults threeResults() {
    LxResults results;
    results.append("", "a", {0, 0}, 0.0, "");
    results.append("f.txt", "bc", {2, 3}, 0.5, "t");
    results.append("", "d", {5, 5}, 0.0, "u");
    return results;
}

}  // namespace

TEST(LxResults, AppendFillsEveryListInStep) {
    const LxResults results = threeResults();
    EXPECT_EQ(results.size(), 3u);
    EXPECT_TRUE(results.equalLengths());
    EXPECT_EQ(results.files, (std::vector<std::string>{"", "f.txt", ""}));
    EXPECT_EQ(results.texts, (std::vector<std::string>{"a", "bc", "d"}));
    EXPECT_EQ(results.positions, (std::vector<Range>{{0, 0}, {2, 3}, {5, 5}}));
    EXPECT_EQ(results.distances, (std::vector<double>{0.0, 0.5, 0.0}));
    EXPECT_EQ(results.tags, (std::vector<std::string>{"", "t", "u"}));
}

// Each row changes a fresh set of three and names the texts that must remain. Counts beyond the
// size are allowed: truncate(7) keeps all three, dropFront(9) leaves none.
TEST(LxResults, TruncateAndDropLastCutEveryList) {
    struct Case {
        const char* label;
        void (*change)(LxResults&);
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"truncate to 1", [](LxResults& r) { r.truncate(1); }, {"a"}},
        {"truncate to 0", [](LxResults& r) { r.truncate(0); }, {}},
        {"truncate above the size", [](LxResults& r) { r.truncate(7); }, {"a", "bc", "d"}},
        {"truncate to the size", [](LxResults& r) { r.truncate(3); }, {"a", "bc", "d"}},
        {"drop the last", [](LxResults& r) { r.dropLast(); }, {"a", "bc"}},
        {"drop all and more",
         [](LxResults& r) {
             // Five calls on three results: the last two meet empty lists, where a bare pop_back()
             // would be undefined.
             for (int i = 0; i < 5; ++i) r.dropLast();
         },
         {}},
        {"clear", [](LxResults& r) { r.clear(); }, {}},
        {"drop the first 2", [](LxResults& r) { r.dropFront(2); }, {"d"}},
        {"drop the first 0", [](LxResults& r) { r.dropFront(0); }, {"a", "bc", "d"}},
        {"drop the first 3", [](LxResults& r) { r.dropFront(3); }, {}},
        {"drop the first above the size", [](LxResults& r) { r.dropFront(9); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LxResults results = threeResults();
        // Set before the change, so that a change which puts the integers back to their start
        // values is noticed.
        results.encoding = 3;
        results.kind = 2;
        results.positionType = 3;
        c.change(results);
        EXPECT_TRUE(results.equalLengths());
        EXPECT_EQ(results.size(), c.texts.size());
        EXPECT_EQ(results.texts, c.texts);
        EXPECT_EQ(results.positions.size(), c.texts.size());
        EXPECT_EQ(results.tags.size(), c.texts.size());
        // The three integers are not the lists'.
        EXPECT_EQ(results.encoding, 3);
        EXPECT_EQ(results.kind, 2);
        EXPECT_EQ(results.positionType, 3);
    }
}

// The first result goes and the other two move up in all five lists. Rows must not get mixed: "bc"
// keeps f.txt, 2 to 3, 0.5 and t.
TEST(LxResults, DropFrontKeepsTheRestOfEveryListInOrder) {
    LxResults results = threeResults();
    results.dropFront(1);
    EXPECT_EQ(results.files, (std::vector<std::string>{"f.txt", ""}));
    EXPECT_EQ(results.texts, (std::vector<std::string>{"bc", "d"}));
    EXPECT_EQ(results.positions, (std::vector<Range>{{2, 3}, {5, 5}}));
    EXPECT_EQ(results.distances, (std::vector<double>{0.5, 0.0}));
    EXPECT_EQ(results.tags, (std::vector<std::string>{"t", "u"}));
    // Appending after the cut goes behind what is left.
    results.append("", "e", {7, 7}, 0.0, "");
    EXPECT_EQ(results.texts, (std::vector<std::string>{"bc", "d", "e"}));
}

// The lists are public and can be changed one at a time, which is what equalLengths() detects. It
// compares lengths and not contents: the empty tag put back makes it true again, although the lost
// tag was "u".
TEST(LxResults, UnequalListsAreSeen) {
    LxResults results = threeResults();
    results.tags.pop_back();  // a reader's hand edit of a public list
    EXPECT_FALSE(results.equalLengths());
    results.tags.emplace_back();
    EXPECT_TRUE(results.equalLengths());
}
