// What the search plan allows each "repeat": replay only where a pass may
// match without moving, known runs only for an endless repeat over a
// consuming subtree. A repeat planned without a shortcut it needs falls back
// to the full passes (slow, same output), so the flags are held here.
#include "engine/searchPlan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"

using namespace Parlune;

namespace {

struct RepeatRow {
    const char* operand;
    bool advancing;
    bool replay;
    bool knownRuns;
};

TEST(SearchPlan, RepeatsReplayOnlyWherePassesMayMatchWithoutMoving) {
    const std::vector<RepeatRow> rows = {
        {"repeat[1,@]('a')", true, false, true},
        {"repeat('a')", false, false, true},
        {"repeat[0,3](letter)", false, false, false},
        {"repeat[1,3](char)", true, false, false},
        // A repeat that may match no pass matches without moving.
        {"repeat(repeat('a'))", false, true, true},
        {"repeat(repeat[0,2]('a') letter)", false, false, true},
        {"repeat(repeat[1,3](char) space)", false, false, true},
        {"repeat(repeat[2,@]('a'))", false, false, true},
        {"repeat(bow 'a')", false, false, false},
        {"repeat(bow eow)", false, true, false},
        {"repeat(all('a' bow))", false, false, false},
        {"repeat(find('a'))", false, false, true},
        {"repeat(any('a' 'b'))", false, true, true},
        {"repeat(each('a' 'b'))", false, true, true},
        {"repeat(repeat[1,@](move))", false, true, false},
        {"repeat(''  'a')", false, false, false},
        // Negated and positional subtrees take no shortcut at all.
        {"repeat(!'a')", false, false, false},
        {"repeat(try 'a')", false, false, false},
        {"!repeat('a')", false, false, false},
    };
    for (const RepeatRow& row : rows) {
        SCOPED_TRACE(row.operand);
        std::unique_ptr<LxParlune> engine(enginecases::compile(std::string("match ") + row.operand));
        SearchPlan plan;
        plan.build(engine->code);
        const OperandPlan* node = plan.root(0, engine->code[0].operand);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->advancing, row.advancing);
        EXPECT_EQ(node->replay, row.replay);
        EXPECT_EQ(node->knownRuns, row.knownRuns);
    }
}

}  // namespace
