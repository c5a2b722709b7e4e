// The engine object: start values, the constructors, copying, the per-run
// reset and the queries.
#include "engine/LxParlune.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

// The error message lives outside the engine objects and outlasts them. It is cleared before and
// after a test, or a message left by one script would be taken for the outcome of the next.
class Engine : public ::testing::Test {
protected:
    void SetUp() override { clearError(); }
    void TearDown() override { clearError(); }

    // Runs an engine over a text; the result texts.
    static std::vector<std::string> run(LxParlune& engine, const std::string& subject, bool* matched = nullptr) {
        // The engine is given the address of this local copy, so the copy has to live through
        // process(), and text.reset() has to come before it goes out of scope. The result texts
        // are strings of their own and can be read after that.
        std::string content = subject;
        engine.text.assignString(&content);
        const bool outcome = engine.process();
        if (matched) *matched = outcome;
        engine.text.reset();
        return engine.results.texts;
    }
};

// These are not the values that reset() leaves: here resultBegin, resultEnd and prevIp are 0,
// while after reset() they are NPOS. A test must not use one set for the other.
void expectStartValues(const LxParlune& engine) {
    EXPECT_EQ(engine.mode, 1);
    EXPECT_FALSE(engine.matched);
    EXPECT_EQ(engine.runTime, 0);
    EXPECT_EQ(engine.results.encoding, 2);
    EXPECT_EQ(engine.results.kind, 1);
    EXPECT_EQ(engine.results.positionType, 1);
    EXPECT_TRUE(engine.results.files.empty());
    EXPECT_TRUE(engine.results.texts.empty());
    EXPECT_TRUE(engine.results.positions.empty());
    EXPECT_TRUE(engine.results.distances.empty());
    EXPECT_TRUE(engine.results.tags.empty());
    EXPECT_TRUE(engine.code.empty());
    EXPECT_TRUE(engine.names.empty());
    EXPECT_TRUE(engine.unlessMap.empty());
    EXPECT_EQ(engine.inlineSettings, "");
    EXPECT_EQ(engine.threshold, 1.0);
    EXPECT_EQ(engine.source, "");
    EXPECT_FALSE(engine.debug);
    EXPECT_FALSE(engine.matchFlag);
    EXPECT_FALSE(engine.elseFlag);
    EXPECT_FALSE(engine.namePending);
    EXPECT_FALSE(engine.nameAdd);
    EXPECT_EQ(engine.text.text, nullptr);
    EXPECT_EQ(engine.text.file, -1);
    EXPECT_EQ(engine.position, 0u);
    EXPECT_EQ(engine.resultBegin, 0u);
    EXPECT_EQ(engine.resultEnd, 0u);
    EXPECT_EQ(engine.pendingName, "");
    EXPECT_EQ(engine.tag, "");
    EXPECT_EQ(engine.ip, 0u);
    EXPECT_EQ(engine.prevIp, 0u);
    EXPECT_EQ(engine.negDepth, 0u);
    EXPECT_EQ(engine.lastMatched, nullptr);
}

// Puts every run field of an engine out of its reset value.
void dirty(LxParlune& engine, LxOperand& operand) {
    // The run fields get values that differ from the ones reset() leaves. A field already at its
    // reset value would pass the test even if reset() skipped it.
    engine.matched = true;
    engine.runTime = 12.5;
    engine.results.encoding = 3;
    engine.results.kind = 2;
    engine.results.positionType = 3;
    engine.results.files = {"f"};
    engine.results.texts = {"t"};
    engine.results.positions = {{1, 2}};
    engine.results.distances = {0.5};
    engine.results.tags = {"g"};
    engine.names = {{"n", "v"}};
    // The engine keeps the bare address, here and in lastMatched, so the caller's operand has to
    // outlive the engine's use of it.
    engine.unlessMap[4] = &operand;
    engine.matchFlag = true;
    engine.elseFlag = true;
    engine.namePending = true;
    engine.nameAdd = true;
    engine.position = 9;
    engine.resultBegin = 3;
    engine.resultEnd = 4;
    engine.pendingName = "p";
    engine.tag = "tag";
    engine.ip = 5;
    engine.prevIp = 4;
    engine.negDepth = 2;
    engine.lastMatched = &operand;
    // From here on the fields describe the engine and not a run. They are changed as well, to show
    // that reset() leaves them alone.
    engine.debug = true;
    engine.threshold = 0.25;
    engine.inlineSettings = "{}";
    engine.source = "src";
}

std::vector<std::uint16_t> statementIds(const LxParlune& engine) {
    std::vector<std::uint16_t> ids;
    for (const LxOperator& opr : engine.code) ids.push_back(opr.id);
    return ids;
}

}  // namespace

TEST_F(Engine, DefaultConstructorGivesStartValues) {
    LxParlune engine;
    expectStartValues(engine);
    expectStartValues(nullParlune);
    EXPECT_TRUE(engine.isSource());
    EXPECT_FALSE(engine.isNearest());
    EXPECT_FALSE(engine.isBlock());
    EXPECT_FALSE(engine.isResult());
}

// A constructor has no return value, so the failure is reported through errorMsg. The object is
// still there, with mode 1 and no code, and running it fails with ERR_INVALID_CODE.
TEST_F(Engine, EmptyScriptIsAnInvalidSource) {
    clearError();
    LxParlune engine("", 2);
    EXPECT_EQ(errorMsg, ERR_SOURCE + ", empty source");
    EXPECT_TRUE(engine.isSource());
    EXPECT_TRUE(engine.code.empty());
    EXPECT_EQ(engine.source, "");
    clearError();
}

// With a threshold and a mode the text is a pattern, so it is stored as the source and yields no
// code. It is still brought to UTF-8: with encoding 30 the single byte E4 becomes C3 A4, while
// encoding 1 leaves C3 A4 as it is.
TEST_F(Engine, PatternConstructorCompilesNothing) {
    struct Case {
        std::string pattern;
        double threshold;
        int mode;
        int encoding;
        std::string wantSource;
    };
    const std::vector<Case> cases = {
        {"tests", 0.8, 2, 2, "tests"},
        {"K\xE4se", 0.5, 3, 30, "K\xC3\xA4se"},
        {"K\xC3\xA4se", 0.9, 2, 1, "K\xC3\xA4se"},
        {"x", 7.0, 7, 2, "x"},  // neither mode nor threshold is range-tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantSource + " mode " + std::to_string(c.mode));
        LxParlune engine(c.pattern, c.threshold, c.mode, c.encoding);
        EXPECT_EQ(engine.source, c.wantSource);
        EXPECT_EQ(engine.threshold, c.threshold);
        EXPECT_EQ(engine.mode, c.mode);
        // Mode 7 is kept as given and then answers false to all three queries. An engine that is
        // neither nearest nor block is therefore not sure to be a script engine.
        EXPECT_EQ(engine.isNearest(), c.mode == 2);
        EXPECT_EQ(engine.isBlock(), c.mode == 3);
        EXPECT_FALSE(engine.isSource());
        EXPECT_TRUE(engine.code.empty());
        EXPECT_EQ(engine.inlineSettings, "");
    }
}

TEST_F(Engine, ScriptIsCompiledFromItsEncoding) {
    struct Case {
        std::string script;
        int encoding;
        std::string wantSource;
    };
    const std::vector<Case> cases = {
        {"match 'K\xC3\xA4se'", 1, "match 'K\xC3\xA4se'"},  // taken byte for byte
        {"match 'K\xC3\xA4se'", 2, "match 'K\xC3\xA4se'"},
        {"match 'K\xE4se'", 30, "match 'K\xC3\xA4se'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        clearError();
        LxParlune engine(c.script, c.encoding);
        EXPECT_EQ(errorMsg, ERR_NONE);
        EXPECT_EQ(engine.source, c.wantSource);
        EXPECT_TRUE(engine.isSource());
        ASSERT_FALSE(engine.code.empty());
        // The statement with id 0 carries the literal without its quotes, and the program closes
        // with id 15, the id the reset test uses for its own statement.
        EXPECT_EQ(engine.code.front().id, 0);
        EXPECT_EQ(engine.code.front().operand.text, "K\xC3\xA4se");
        EXPECT_EQ(engine.code.back().id, 15);
    }
}

// The marker and the braced block are removed, but the blank after the closing brace stays, so the
// source starts with a space. The settings text keeps its own spacing, such as the blank before
// the colon.
TEST_F(Engine, InlineSettingsAreCutOutOfTheSource) {
    clearError();
    LxParlune engine("% {\"useEmpty\" : true } match 'a'", 2);
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(engine.inlineSettings, "{\"useEmpty\" : true }");
    EXPECT_EQ(engine.source, " match 'a'");
    EXPECT_FALSE(engine.code.empty());
}

// The script starts with a valid word and breaks off inside the call. The error must leave the
// program empty and not cut short, because a partial program could be run.
TEST_F(Engine, ScriptErrorLeavesNoCode) {
    clearError();
    LxParlune engine("match find(", 2);
    EXPECT_NE(errorMsg, ERR_NONE);
    EXPECT_TRUE(engine.code.empty());
    EXPECT_TRUE(engine.isSource());
    clearError();
}

TEST_F(Engine, CopyKeepsProgramAndInlineSettings) {
    // After preparation the source still holds the second marker; preparing
    // it again would fail.
    const std::string script = "% {\"translateDigits\" : true } % match 'a' 'b'";
    clearError();
    LxParlune original(script, 2);
    ASSERT_EQ(errorMsg, ERR_NONE);
    ASSERT_FALSE(original.code.empty());
    ASSERT_EQ(original.inlineSettings, "{\"translateDigits\" : true }");

    // Gives lastMatched a real address, so that the null pointer found in the copy comes from the
    // copying and not from an original that was null already.
    LxOperand operand;
    std::string runText = "ab";
    original.text.assignString(&runText);
    original.results.texts = {"ab"};
    original.results.files = {""};
    original.results.positions = {{0, 1}};
    original.results.distances = {0};
    original.results.tags = {""};
    original.names = {{"n", "v"}};
    original.matched = true;
    original.debug = true;
    original.position = 1;
    original.lastMatched = &operand;

    clearError();
    LxParlune copy(original);
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(copy.inlineSettings, original.inlineSettings);
    EXPECT_EQ(copy.source, original.source);
    EXPECT_EQ(statementIds(copy), statementIds(original));
    EXPECT_EQ(copy.mode, 1);
    // Nothing of the original's run comes along.
    EXPECT_FALSE(copy.isResult());
    EXPECT_TRUE(copy.names.empty());
    EXPECT_FALSE(copy.matched);
    // debug survives reset() but does not pass to a copy, so the two operations do not keep the
    // same set of fields.
    EXPECT_FALSE(copy.debug);
    EXPECT_EQ(copy.position, 0u);
    EXPECT_EQ(copy.lastMatched, nullptr);
    EXPECT_EQ(copy.text.text, nullptr);
    EXPECT_EQ(copy.text.size(), 0u);
    // The copy owns its program.
    copy.code.front().operand.text = "changed";
    EXPECT_NE(original.code.front().operand.text, "changed");
}

TEST_F(Engine, CopyOfPatternEngines) {
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        LxParlune original("pattern", 0.7, mode, 2);
        LxParlune copy(original);
        EXPECT_EQ(copy.mode, mode);
        EXPECT_EQ(copy.threshold, 0.7);
        EXPECT_EQ(copy.source, "pattern");
        EXPECT_TRUE(copy.code.empty());
    }
}

// A default engine has mode 1 and an empty source, so its copy meets the same error as an engine
// built from an empty script. Copying can therefore set errorMsg.
TEST_F(Engine, CopyOfEngineWithoutSourceIsAnInvalidSource) {
    LxParlune original;
    clearError();
    LxParlune copy(original);
    EXPECT_EQ(errorMsg, ERR_SOURCE + ", empty source");
    EXPECT_TRUE(copy.code.empty());
    clearError();
}

TEST_F(Engine, ResetClearsRunStateOnly) {
    LxParlune engine;
    LxOperand operand;
    dirty(engine, operand);
    engine.code.push_back(LxOperator{15, 2, 0, 0, {}, LxOperand()});
    // totalTime is a global and not part of the engine, yet reset() sets it to 0 too. Resetting
    // one engine therefore affects whatever else reads that total.
    totalTime = 77;
    engine.reset();

    EXPECT_FALSE(engine.matched);
    EXPECT_EQ(engine.runTime, 0);
    EXPECT_EQ(totalTime.load(), 0);
    EXPECT_TRUE(engine.results.files.empty());
    EXPECT_TRUE(engine.results.texts.empty());
    EXPECT_TRUE(engine.results.positions.empty());
    EXPECT_TRUE(engine.results.distances.empty());
    EXPECT_TRUE(engine.results.tags.empty());
    EXPECT_TRUE(engine.names.empty());
    EXPECT_FALSE(engine.matchFlag);
    EXPECT_FALSE(engine.elseFlag);
    EXPECT_FALSE(engine.namePending);
    EXPECT_FALSE(engine.nameAdd);
    EXPECT_EQ(engine.position, 0u);
    // After reset() both bounds are NPOS and not the 0 of a new engine, since 0 is also the offset
    // of the first byte. prevIp changes from 0 to NPOS in the same way.
    EXPECT_EQ(engine.resultBegin, NPOS);
    EXPECT_EQ(engine.resultEnd, NPOS);
    EXPECT_EQ(engine.pendingName, "");
    EXPECT_EQ(engine.tag, "");
    EXPECT_EQ(engine.negDepth, 0u);
    EXPECT_EQ(engine.lastMatched, nullptr);
    EXPECT_EQ(engine.ip, 0u);
    EXPECT_EQ(engine.prevIp, NPOS);
    EXPECT_FALSE(engine.isResult());

    // Results are stored in UTF-8 again by every run; kind and position type
    // are the run's to set.
    EXPECT_EQ(engine.results.encoding, 2);
    EXPECT_EQ(engine.results.kind, 2);
    EXPECT_EQ(engine.results.positionType, 3);

    // What the engine is, as opposed to what it did, stays.
    EXPECT_EQ(engine.code.size(), 1u);
    // The entry that dirty() made under key 4 is still there. If it were cleared with the run
    // fields, a second run of the same program would lack it.
    EXPECT_EQ(engine.unlessMap.size(), 1u);
    EXPECT_EQ(engine.inlineSettings, "{}");
    EXPECT_EQ(engine.threshold, 0.25);
    EXPECT_EQ(engine.source, "src");
    EXPECT_TRUE(engine.debug);
}

// clear() leaves encoding alone, whereas reset() puts it back to 2, so the two are not
// interchangeable. Code that empties a set this way has to deal with the three integers itself.
TEST_F(Engine, ResultsClearKeepsTheHeader) {
    LxResults results;
    results.encoding = 5;
    results.kind = 3;
    results.positionType = 2;
    results.files = {"a", "b"};
    results.texts = {"x", "y"};
    results.positions = {{0, 0}, {1, 1}};
    results.distances = {0.1, 0.2};
    results.tags = {"", ""};
    results.clear();
    EXPECT_TRUE(results.files.empty());
    EXPECT_TRUE(results.texts.empty());
    EXPECT_TRUE(results.positions.empty());
    EXPECT_TRUE(results.distances.empty());
    EXPECT_TRUE(results.tags.empty());
    EXPECT_EQ(results.encoding, 5);
    EXPECT_EQ(results.kind, 3);
    EXPECT_EQ(results.positionType, 2);
}

TEST_F(Engine, IsResultFollowsTheResultCount) {
    LxParlune engine;
    EXPECT_FALSE(engine.isResult());
    engine.storeResult(0, 0, "a", "");
    EXPECT_TRUE(engine.isResult());
    engine.clearResult();
    EXPECT_FALSE(engine.isResult());
}

// matched starts as true, so false has to come from process(). The constructor has already left
// its message about the empty source, and the run has to replace it with ERR_INVALID_CODE.
TEST_F(Engine, EngineWithoutCodeFailsToRun) {
    LxParlune empty("", 2);
    bool matched = true;
    run(empty, "abc", &matched);
    EXPECT_FALSE(matched);
    EXPECT_EQ(errorMsg, ERR_INVALID_CODE);
    EXPECT_FALSE(empty.isResult());
}

TEST_F(Engine, RunThatStoresNothingHasNoResult) {
    LxParlune engine("match find('x')", 2);
    ASSERT_FALSE(engine.code.empty());
    bool matched = true;
    EXPECT_TRUE(run(engine, "abc", &matched).empty());
    EXPECT_FALSE(matched);
    EXPECT_FALSE(engine.isResult());
    EXPECT_EQ(run(engine, "axc", &matched), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(matched);
    EXPECT_TRUE(engine.isResult());
}

// The block is cut out of the source at construction, so a copy made from the source alone would
// lose it. The expected text shows the effect: the hit b stands between the a before it and the c
// after it.
TEST_F(Engine, CopyRunsWithTheOriginalsInlineSettings) {
    // The settings block asks for results in context form.
    const std::string script = "% {\"verboseResult\" : true } match find('b')";
    LxParlune original(script, 2);
    ASSERT_EQ(errorMsg, ERR_NONE);
    LxParlune copy(original);
    ASSERT_EQ(errorMsg, ERR_NONE);
    const std::vector<std::string> want = {"a-->b<--c"};
    EXPECT_EQ(run(original, "abc"), want);
    EXPECT_EQ(run(copy, "abc"), want);
    // A copy of a copy still has them.
    LxParlune second(copy);
    EXPECT_EQ(run(second, "abc"), want);
    // The settings apply only for the run.
    EXPECT_FALSE(config.verboseResult);
}

TEST_F(Engine, EveryRunStoresUtf8Again) {
    LxParlune engine("match find('b')", 2);
    EXPECT_EQ(run(engine, "abc"), (std::vector<std::string>{"b"}));
    // As re-encoding for a UTF-16 caller leaves the set.
    engine.results.encoding = 3;
    // The length argument is needed: a plain literal would end at its zero byte and give one byte
    // instead of two.
    engine.results.texts = {std::string("b\0", 2)};
    // The run has to replace the stored two-byte text as well as the encoding. Appending to the
    // old list would give two entries.
    EXPECT_EQ(run(engine, "abc"), (std::vector<std::string>{"b"}));
    EXPECT_EQ(engine.results.encoding, 2);
    EXPECT_EQ(engine.results.kind, 1);
}
