// Literal operands of the compiler: range bounds (as values of a range
// operand and as repeat bounds of an open operand), text literals with their
// escapes and case, and names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "language/LxCompile.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "text/globals.h"

using namespace Parlune;

namespace {

class CompileLiterals : public ::testing::Test {
protected:
    void SetUp() override {
        initBase();
        clearError();
    }
    // The compiler object is gone when this returns. What the tests read afterwards lies in the
    // engine (code) and in the error state behind getErrorMsg() and getErrorPos().
    static bool compile(const std::string& script, LxParlune& engine) {
        LxCompile compiler(script, engine);
        return compiler.run();
    }
};

// One range text and the bounds it must give. Each row serves two tests, which put the same
// brackets in different places, so a row must be valid both alone and behind "digit".
struct RangeCase {
    const char* attributes;  // written before the range (or before "digit")
    const char* bytes;       // between "[" and "]"
    double low;
    double high;
};

const double INF = INFINTE_VALUE;

// Built once on first use; the static lifetime keeps the returned reference valid. The rows show
// that one number fills both bounds ("5" gives 5 to 5), that "@" is 0 as low bound and infinite as
// high bound, that a quoted character counts by its code point (the bytes C3 A9 give 0xE9), and
// that hex, oct and bin set the base: bin "10,111" is 2 to 7.
const std::vector<RangeCase>& rangeCases() {
    static const std::vector<RangeCase> cases = {
        {"", "1,10000", 1, 10000},
        {"", "1,@", 1, INF},
        {"", "@", 0, INF},
        {"", "@,5", 0, 5},
        {"", "@,@", 0, INF},
        {"", "5", 5, 5},
        {"", "0,9", 0, 9},
        {"", "0.5,2", 0.5, 2},
        {"", "07,9", 7, 9},
        {"", "0", 0, 0},
        {"", "-5,5", -5, 5},
        {"", " 1 , 2 ", 1, 2},
        {"", "1.25,1e3", 1.25, 1000},
        {"", "'a','z'", 97, 122},
        {"", "\"a\",\"z\"", 97, 122},
        {"", "`a`,`z`", 97, 122},
        {"", "'\xC3\xA9','\xC3\xBC'", 0xE9, 0xFC},
        {"", "'a',@", 97, INF},
        {"", "1,'z'", 1, 122},
        {"", "' '", 39, 39},  // blanks go, also between quotes: the second quote is the character
        {"hex", "a,f", 10, 15},
        {"hex", "0a,FF", 10, 255},
        {"oct", "7,17", 7, 15},
        {"bin", "10,111", 2, 7},
    };
    return cases;
}

TEST_F(CompileLiterals, RangeBoundsAsValues) {
    for (const RangeCase& c : rangeCases()) {
        // The group is needed: a bare range directly behind "match" is refused as a wrong operand.
        // So the range is child 0 of the root operand.
        const std::string script = std::string("match (") + c.attributes + " [" + c.bytes + "])";
        SCOPED_TRACE(script);
        LxParlune engine;
        ASSERT_TRUE(compile(script, engine)) << getErrorExp();
        const LxOperand& range = engine.code.at(0).operand.operands.at(0);
        EXPECT_EQ(range.id, 4);
        EXPECT_EQ(range.kind, 4);
        EXPECT_EQ(range.valueLow, c.low);
        EXPECT_EQ(range.valueHigh, c.high);
        EXPECT_TRUE(std::isnan(range.repeatLow));
        EXPECT_TRUE(std::isnan(range.repeatHigh));
    }
}

TEST_F(CompileLiterals, RangeBoundsAsRepeatBounds) {
    for (const RangeCase& c : rangeCases()) {
        // With "digit" in front, the brackets no longer make an operand of their own but fill the
        // repeat bounds of digit. The base still applies, so "hex digit[a,f]" gives 10 to 15.
        const std::string script = std::string("match (") + c.attributes + " digit[" + c.bytes + "])";
        SCOPED_TRACE(script);
        LxParlune engine;
        ASSERT_TRUE(compile(script, engine)) << getErrorExp();
        const LxOperand& digit = engine.code.at(0).operand.operands.at(0);
        EXPECT_EQ(digit.id, 27);
        EXPECT_EQ(digit.kind, 5);
        EXPECT_EQ(digit.repeatLow, c.low);
        EXPECT_EQ(digit.repeatHigh, c.high);
        EXPECT_TRUE(std::isnan(digit.valueLow));
        EXPECT_TRUE(std::isnan(digit.valueHigh));
    }
}

TEST_F(CompileLiterals, BrokenRanges) {
    struct BrokenCase {
        const char* bytes;
        const std::string* message;
    };
    // An unreadable first bound, or a text that is no bound at all, gives ERR_BROKEN_RANGE. Once
    // the first bound is read, a missing or unreadable second one gives ERR_NUMBER_RANGE.
    const std::vector<BrokenCase> cases = {
        {",5", &ERR_BROKEN_RANGE},  {"", &ERR_BROKEN_RANGE},     {"x", &ERR_BROKEN_RANGE},
        {"x,5", &ERR_BROKEN_RANGE}, {"1..2", &ERR_BROKEN_RANGE}, {"5,", &ERR_NUMBER_RANGE},
        {"5,x", &ERR_NUMBER_RANGE}, {"@,x", &ERR_NUMBER_RANGE},  {"'a',x", &ERR_NUMBER_RANGE},
    };
    for (const BrokenCase& c : cases) {
        for (const char* form : {"match ([", "match (digit["}) {
            const std::string script = std::string(form) + c.bytes + "])";
            SCOPED_TRACE(script);
            LxParlune engine;
            EXPECT_FALSE(compile(script, engine));
            EXPECT_EQ(getErrorMsg(), *c.message);
            // The error points at the opening bracket, not at the faulty bound: 7 in the first
            // form, 12 in the second.
            EXPECT_EQ(getErrorPos(), script.find('['));
            EXPECT_TRUE(engine.code.empty());
        }
    }
}

// The first "]" ends a range, also one between quotes; what follows is
// scanned as script again.
TEST_F(CompileLiterals, RangeEndsAtTheFirstClosingBracket) {
    LxParlune engine;
    // The range is "'" (the character after the quote is none: 0), then
    // "','" is a text and the last "]" stands alone.
    EXPECT_FALSE(compile("match (char[']',']'])", engine));
    EXPECT_EQ(getErrorMsg(), ERR_NO_RANGE_BEGIN);
    EXPECT_EQ(getErrorPos(), 17u);
}

TEST_F(CompileLiterals, RepeatBoundsKeepTheOperandOpen) {
    LxParlune engine;
    ASSERT_TRUE(compile("match (move 5 'a' repeat[1,3](letter) digit 2 word)", engine)) << getErrorExp();
    // A number behind move or digit becomes its repeat bounds (5 gives 5 to 5) instead of an
    // operand, which is why the group has five children and not seven. word has no number, so its
    // bounds stay NaN.
    const LxOperand& group = engine.code.at(0).operand;
    ASSERT_EQ(group.operands.size(), 5u);
    EXPECT_EQ(group.operands[0].id, 38);
    EXPECT_EQ(group.operands[0].repeatLow, 5);
    EXPECT_EQ(group.operands[0].repeatHigh, 5);
    EXPECT_EQ(group.operands[1].text, "a");
    EXPECT_EQ(group.operands[2].repeatLow, 1);
    EXPECT_EQ(group.operands[2].repeatHigh, 3);
    EXPECT_EQ(group.operands[3].id, 27);
    EXPECT_EQ(group.operands[3].repeatLow, 2);
    EXPECT_EQ(group.operands[3].repeatHigh, 2);
    EXPECT_EQ(group.operands[4].id, 28);
    EXPECT_TRUE(std::isnan(group.operands[4].repeatLow));
}

TEST_F(CompileLiterals, TextLiterals) {
    struct TextCase {
        const char* literal;
        const char* text;
    };
    // Undo the C++ escapes first when reading the rows. A doubled backslash in the script becomes
    // one, while a backslash before another character stays: \' does not end the text and keeps
    // both characters. With "~" the text is stored in upper case, which may change its length: the
    // two-byte sharp s becomes three bytes.
    const std::vector<TextCase> cases = {
        {"'abc'", "abc"},
        {"''", ""},
        {"\"a'b`c\"", "a'b`c"},
        {"'a\"b'", "a\"b"},
        {"`x y`", "x y"},
        {"'a\\\\b'", "a\\b"},
        {"'a\\\\\\\\b'", "a\\\\b"},
        {"'a\\'b'", "a\\'b"},
        {"'a\\nb'", "a\\nb"},
        {"'\\\\'", "\\"},
        {"'a;b//c\nd'", "a;b//c\nd"},
        {"~'abc'", "ABC"},
        {"~'\xC3\xA4x'", "\xC3\x84X"},
        {"~'\xC3\x9F'", "\xE1\xBA\x9E"},
        {"~'a\\\\b'", "A\\B"},
        {"'\xE6\xB1\x89'", "\xE6\xB1\x89"},
    };
    for (const TextCase& c : cases) {
        const std::string script = std::string("match ") + c.literal;
        SCOPED_TRACE(script);
        LxParlune engine;
        ASSERT_TRUE(compile(script, engine)) << getErrorExp();
        const LxOperand& operand = engine.code.at(0).operand;
        EXPECT_EQ(operand.id, 1);
        EXPECT_EQ(operand.kind, 1);
        EXPECT_EQ(operand.text, c.text);
    }
}

TEST_F(CompileLiterals, NameLiterals) {
    struct NameCase {
        const char* literal;
        const char* name;
    };
    // Names know no escapes: the backslash in the fourth row is kept and the next # still ends the
    // name.
    const std::vector<NameCase> cases = {
        {"#code#", "code"}, {"##", ""}, {"#a b#", "a b"}, {"#a\\#", "a\\"}, {"#\xC3\xA9#", "\xC3\xA9"},
    };
    for (const NameCase& c : cases) {
        const std::string script = std::string("name ") + c.literal;
        SCOPED_TRACE(script);
        LxParlune engine;
        ASSERT_TRUE(compile(script, engine)) << getErrorExp();
        const LxOperand& operand = engine.code.at(0).operand;
        EXPECT_EQ(operand.id, 2);
        EXPECT_EQ(operand.kind, 2);
        EXPECT_EQ(operand.text, c.name);
    }
}

// The trace of the range reader names where the bounds went.
TEST_F(CompileLiterals, RangeTraceLines) {
    LxConfig saved = getConfig();
    getConfig().debugCompile = true;
    initLog("buffer");
    getLogBuffer().clear();
    LxParlune engine;
    ASSERT_TRUE(compile("match (digit[1,@] 'x' [2] #n#)", engine)) << getErrorExp();
    const std::string logged = getLogBuffer();
    getConfig() = saved;
    initLog("default");
    // Bounds behind "digit" are traced as an attribute, brackets standing alone as a range. "@" is
    // written as the sign, and the single number of [2] as both bounds.
    EXPECT_NE(logged.find("set range attribute [1,@]\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("set range [2,2]\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("set name 'n'\n"), std::string::npos) << logged;
}

}  // namespace
