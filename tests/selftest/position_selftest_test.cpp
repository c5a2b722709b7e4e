// The engine's position self-test: ten pairs of lines showing the open
// result range before and after one recorded match.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "selftest/selftest_fixture.h"

namespace {

using selftest::SelfTestFixture;

using Parlune::NPOS;

std::string shown(std::uint64_t position) { return position == NPOS ? "nPos" : std::to_string(position); }

struct Row {
    std::uint64_t begin, end, pBegin, pEnd, afterBegin, afterEnd;
};

// The widening rule: a given begin lowers an unset or higher range begin, a
// given end raises an unset or lower range end, an unset side changes
// nothing.
const std::vector<Row> rows = {
    {0, NPOS, NPOS, 10, 0, 10}, {NPOS, 10, 0, 10, 0, 10},       {0, 8, 9, 10, 0, 10},           {0, NPOS, 2, 7, 0, 7},
    {7, 10, 4, 11, 4, 11},      {NPOS, NPOS, NPOS, 7, NPOS, 7}, {NPOS, NPOS, 1, NPOS, 1, NPOS}, {2, NPOS, 3, 10, 2, 10},
    {2, NPOS, NPOS, 10, 2, 10}, {NPOS, NPOS, 1, 10, 1, 10},
};

std::string expected() {
    std::string want;
    for (const Row& r : rows) {
        want += "pre:   resultBegin:" + shown(r.begin) + ", resultEnd:" + shown(r.end) + "\n";
        want += "after: resultBegin:" + shown(r.afterBegin) + ", resultEnd:" + shown(r.afterEnd) +
                ", pBegin:" + shown(r.pBegin) + ", pEnd:" + shown(r.pEnd) + "\n\n";
    }
    return want;
}

class PositionSelfTest : public SelfTestFixture {};

TEST_F(PositionSelfTest, PrintsTheRangeBeforeAndAfterEachCase) {
    Parlune::LxParlune engine;
    EXPECT_EQ(capture([&] { engine.unitTestPos(); }), expected());
    EXPECT_EQ(engine.resultBegin, 1u);
    EXPECT_EQ(engine.resultEnd, 10u);
    EXPECT_FALSE(engine.isResult());
    // The test's operand is gone when it returns; the engine keeps no
    // pointer to it.
    EXPECT_EQ(engine.lastMatched, nullptr);
}

TEST_F(PositionSelfTest, OutputDoesNotDependOnWhatTheEngineDidBefore) {
    Parlune::LxParlune engine("match find('b'); end; loop;", 2);
    ASSERT_TRUE(engine.match("abcb", 2));
    ASSERT_TRUE(engine.isResult());
    engine.resultBegin = 3;
    engine.resultEnd = 5;
    EXPECT_EQ(capture([&] { engine.unitTestPos(); }), expected());
    EXPECT_FALSE(engine.isResult());
    // A run after the test works as on a fresh engine.
    ASSERT_TRUE(engine.match("abcb", 2));
    EXPECT_EQ(engine.results.texts, (std::vector<std::string>{"b", "b"}));
}

TEST_F(PositionSelfTest, TraceOfADebugEngineGoesToTheLogNotBetweenTheLines) {
    logToBuffer();
    Parlune::LxParlune engine;
    engine.debug = true;
    EXPECT_EQ(capture([&] { engine.unitTestPos(); }), expected());
    EXPECT_FALSE(Parlune::getLogBuffer().empty());
}

}  // namespace
