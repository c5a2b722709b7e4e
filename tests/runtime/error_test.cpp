/*
 * Checks the error state that setError fills and clearError empties: a message, a longer text with
 * an excerpt of the source, and a position. The cases fix the exact excerpt layout, its byte
 * limits and the handling of positions at or past the end, then the copy sent to the log and the
 * references handed out by the accessors. State and log outlive a single test, so the fixture
 * resets both around each one.
 */
#include "runtime/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/state.h"

using namespace Parlune;

namespace {

// The largest unsigned long means no position, which leaves 0 usable as a real one.
constexpr unsigned long noPos = static_cast<unsigned long>(-1);

// Every test starts and ends with no error and no log.
class RuntimeError : public ::testing::Test {
protected:
    void SetUp() override {
        initLog("default");
        clearError();
    }
    void TearDown() override {
        initLog("default");
        // SetErrorLogsTheMessage logs into this buffer, and its lines would otherwise still be
        // there for a later test.
        getLogBuffer().clear();
        clearError();
    }
};

struct TextCase {
    const std::string* constant;
    const char* text;
};

struct ExcerptCase {
    unsigned long position;
    std::string source;
    std::string want;
};

}  // namespace

TEST_F(RuntimeError, TheErrorTexts) {
    const std::vector<TextCase> cases{
        {&ERR_NONE, ""},
        {&ERR_FATAL, "fatal error"},
        {&ERR_SYNTAX, "syntax error"},
        {&ERR_NO_GROUP_BEGIN, "begin of group missing or empty group"},
        {&ERR_NO_GROUP_END, "end of group missing"},
        {&ERR_NO_BLOCK_BEGIN, "begin of block missing"},
        {&ERR_NO_BLOCK_END, "end of block missing"},
        {&ERR_NO_TEXT_END, "end of text missing"},
        {&ERR_NO_NAME_END, "end of name missing"},
        {&ERR_NO_NAME, "name not found"},
        {&ERR_NO_RANGE_BEGIN, "begin of range missing"},
        {&ERR_NO_RANGE_END, "end of range missing"},
        {&ERR_NO_OPR_BEGIN, "begin of operator missing"},
        {&ERR_NO_OPR_END, "end of operator missing or wrong bracket type"},
        {&ERR_NO_OPD_END, "end of operand missing"},
        {&ERR_NO_TEMPLATE_END, "end of template missing"},
        {&ERR_NO_TEMPLATE, "template not found"},
        {&ERR_NESTED_TEMPLATE, "too many nested templates"},
        {&ERR_TEMPLATE_NAME, "illegal template name"},
        {&ERR_DUPLICATE_TEMPLATE, "duplicate template name"},
        {&ERR_NO_CONFIG_END, "end of config setting missing"},
        {&ERR_INVALID_CONFIG, "invalid config setting"},
        {&ERR_WRONG_OPERAND, "wrong number or type of operand(s)"},
        {&ERR_EMPTY_OPERAND, "sub operand(s) missing"},
        {&ERR_BROKEN_RANGE, "broken range"},
        {&ERR_NUMBER_RANGE, "number out of range"},
        {&ERR_OPD_TYPE, "unexpected operand type"},
        {&ERR_INVALID_CODE, "invalid code"},
        {&ERR_UNKNOWN_IDENTIFIER, "unknown identifier"},
        {&ERR_FILE, "file error"},
        {&ERR_SYSTEM, "system error"},
        {&ERR_SOURCE, "invalid source"},
        {&ERR_PARAMETER, "invalid parameter"},
    };
    // Catches a row lost from the table; adding a row means raising this number too.
    EXPECT_EQ(cases.size(), 33u);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(*c.constant, c.text);
    }
}

TEST_F(RuntimeError, ClearErrorEmptiesTheState) {
    // The state is filled and confirmed first, so the checks after clearError cannot pass on
    // values that were empty all along.
    setError("m", 3, "abcdef");
    ASSERT_EQ(errorMsg, "m");
    ASSERT_EQ(errorPos, 3u);
    clearError();
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(errorExp, ERR_NONE);
    EXPECT_EQ(errorPos, noPos);
}

TEST_F(RuntimeError, MessageAloneHasNoPosition) {
    setError("m", 3, "abcdef");
    // The form without a position must replace what the call before left: position 3 becomes noPos
    // and the excerpt becomes the bare message.
    setError(ERR_FILE + ", x");
    EXPECT_EQ(errorMsg, "file error, x");
    EXPECT_EQ(errorExp, "file error, x");
    EXPECT_EQ(errorPos, noPos);
}

TEST_F(RuntimeError, ExcerptAroundThePosition) {
    const std::string twentyFive = "abcdefghijklmnopqrstuvwxy";
    const std::string fifty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    // With a position, ->>> marks it and the dots follow even when no source is left, as at
    // position 10 of 10. With noPos the excerpt is the last 20 bytes: of 25 letters the first five
    // are dropped, so it starts at f.
    for (const ExcerptCase& c : std::vector<ExcerptCase>{
             {5, "abcdefghij", "m 'abcde->>>fghij...'\n"},
             {0, "abcdefghij", "m '->>>abcdefghij...'\n"},
             {10, "abcdefghij", "m 'abcdefghij->>>...'\n"},
             {0, "", "m '->>>...'\n"},
             {noPos, "abc", "m 'abc <<<-\n"},
             {noPos, twentyFive, "m 'fghijklmnopqrstuvwxy <<<-\n"},
             {noPos, "", "m ' <<<-\n"},
             // 20 bytes before, 30 from the position on.
             {22, fifty, "m '" + fifty.substr(2, 20) + "->>>" + fifty.substr(22, 28) + "...'\n"},
             {5, fifty, "m '" + fifty.substr(0, 5) + "->>>" + fifty.substr(5, 30) + "...'\n"},
         }) {
        SCOPED_TRACE(c.want);
        setError("m", c.position, c.source);
        EXPECT_EQ(errorMsg, "m");
        EXPECT_EQ(errorExp, c.want);
        EXPECT_EQ(errorPos, c.position);
    }
}

TEST_F(RuntimeError, ExcerptCutsInsideMultiByteCharacters) {
    // 21 bytes before the position: the cut leaves the second byte of the é.
    const std::string source =
        "\xC3\xA9"
        "bcdefghijklmnopqrst"
        "XYZ";
    setError("m", 21, source);
    EXPECT_EQ(errorExp,
              "m '\xA9"
              "bcdefghijklmnopqrst->>>XYZ...'\n");
}

TEST_F(RuntimeError, PositionBeyondTheTextIsClamped) {
    setError("m", 100, "abc");
    EXPECT_EQ(errorExp, "m 'abc->>>...'\n");
    // Only the excerpt is clamped, to offset 3; errorPos keeps the value it was given.
    EXPECT_EQ(errorPos, 100u);
    // This is the largest value that still counts as a position. Adding an excerpt length to it
    // would wrap around to a small number.
    setError("m", noPos - 1, "abc");
    EXPECT_EQ(errorExp, "m 'abc->>>...'\n");
}

TEST_F(RuntimeError, SetErrorLogsTheMessage) {
    ASSERT_TRUE(initLog("buffer"));
    setError("plain");
    setError("m", 1, "abc");
    // The log gets the text of errorExp plus a line break. An excerpt already ends in one, hence
    // the two at the end.
    EXPECT_EQ(getLogBuffer(), "error: plain\nerror: m 'a->>>bc...'\n\n");
}

TEST_F(RuntimeError, AccessorsReachTheThreadState) {
    setError("m", 2, "abcd");
    // Equal addresses show that the accessors return the variables themselves and not copies, so
    // the assignment through getErrorMsg below must show up in errorMsg.
    EXPECT_EQ(&getErrorMsg(), &errorMsg);
    EXPECT_EQ(&getErrorExp(), &errorExp);
    EXPECT_EQ(getErrorMsg(), "m");
    EXPECT_EQ(getErrorExp(), "m 'ab->>>cd...'\n");
    EXPECT_EQ(getErrorPos(), 2u);
    getErrorMsg() = "changed";
    EXPECT_EQ(errorMsg, "changed");
    EXPECT_EQ(&getConfig(), &config);
    EXPECT_EQ(&errorMsg, &threadState().errorMsg);
}
