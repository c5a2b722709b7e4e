/*
 * Builds operands and statements by hand and compares the text that the dump functions make from
 * them. The cases climb from single attributes through operands and statements to a whole program.
 * Small builder functions set just the fields a case needs, and the fixture calls initBase before
 * each test.
 */
#include "runtime/dump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "language/code.h"
#include "runtime/startup.h"

using namespace Parlune;

namespace {

class Dump : public ::testing::Test {
protected:
    void SetUp() override { initBase(); }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

LxOperand text(const std::string& t) {
    LxOperand o;
    o.id = 1;
    o.kind = 1;
    o.text = t;
    return o;
}

LxOperand name(const std::string& t) {
    LxOperand o;
    o.id = 2;
    o.kind = 2;
    o.text = t;
    return o;
}

// A single number is held as a range whose two ends are equal.
LxOperand number(double v) {
    LxOperand o;
    o.id = 3;
    o.kind = 3;
    o.valueLow = o.valueHigh = v;
    return o;
}

LxOperand range(double low, double high) {
    LxOperand o;
    o.id = 4;
    o.kind = 4;
    o.valueLow = low;
    o.valueHigh = high;
    return o;
}

LxOperand block(std::uint16_t id) {
    LxOperand o;
    o.id = id;
    o.kind = 5;
    return o;
}

// subs is taken by value and then moved, so the finished list is not copied again when operands
// are nested.
LxOperand logical(std::uint16_t id, std::vector<LxOperand> subs) {
    LxOperand o;
    o.id = id;
    o.kind = 6;
    o.operands = std::move(subs);
    return o;
}

// The two members between jump and operand stay zero and empty in every statement built here.
LxOperator statement(std::uint16_t id, std::uint16_t condition, std::uint64_t jump, const LxOperand& operand) {
    return LxOperator{id, condition, jump, 0, {}, operand};
}

}  // namespace

TEST_F(Dump, Attributes) {
    LxOperand o = text("x");
    EXPECT_EQ(printAttr(o, 0), "");
    // Indexes 7 and 15 print nothing even when set. The words carry their own trailing space,
    // while ~ and ! sit directly against what follows.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "~"},      {1, "!"},         {2, "int "},     {3, "pure "}, {4, "hex "},   {5, "oct "},
        {6, "bin "},   {7, ""},          {8, "at "},      {9, "skip "}, {10, "test "}, {11, "try "},
        {12, "last "}, {13, "notlast "}, {14, "unless "}, {15, ""},
    };
    for (const auto& c : cases) {
        LxOperand one = text("x");
        one.attr[c.first] = true;
        EXPECT_EQ(printAttr(one, c.first), c.second) << c.first;
        EXPECT_EQ(printAllAttrs(one), c.second) << c.first;
    }
    // Set in the order 9, 0, 15 but printed by rising index: ~ for 0, skip for 9, nothing for 15.
    LxOperand both = name("n");
    both.attr[9] = true;
    both.attr[0] = true;
    both.attr[15] = true;
    EXPECT_EQ(printAllAttrs(both), "~skip ");
    EXPECT_EQ(printOpd(both), "~skip #n#");
}

TEST_F(Dump, Operands) {
    LxOperand notText = text("abc");
    notText.attr[1] = true;
    LxOperand upper = name("cap");
    upper.attr[0] = true;
    LxOperand rep = logical(16, {block(26)});
    rep.repeatLow = 1;
    rep.repeatHigh = kInf;
    LxOperand digitRep = block(27);
    digitRep.repeatLow = 2;
    digitRep.repeatHigh = 4;
    LxOperand weird;
    weird.kind = 9;
    struct Case {
        LxOperand operand;
        std::string want;
    };
    // A value range has a space before its comma, [1 , 12], and a repeat range has none, [2, 4].
    // Quotes and line breaks inside a text pass through unescaped. A NaN low end or an unknown
    // kind prints nothing.
    const std::vector<Case> cases = {
        {text("abc"), "'abc'"},
        {notText, "!'abc'"},
        {text("it's\n"), "'it's\n'"},
        {upper, "~#cap#"},
        {number(12), "12"},
        {number(kInf), "@"},
        {number(kNaN), "NaN"},
        {range(1, 12), "[1 , 12]"},
        {range(1, kInf), "[1 , @]"},
        {range(kNaN, 3), ""},
        {block(26), "letter"},
        {digitRep, "digit[2, 4]"},
        {rep, "repeat[1, @] (letter)"},
        {logical(10, {text("a"), text("b"), block(33)}), "any ('a' 'b' bot)"},
        {logical(9, {}), "all ()"},
        {logical(9, {logical(10, {text("x")}), name("n")}), "all (any ('x') #n#)"},
        {LxOperand(), ""},
        {weird, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(printOpd(c.operand), c.want);
    }
}

TEST_F(Dump, Statements) {
    LxOperand notText = text("abc");
    notText.attr[1] = true;
    struct Case {
        LxOperator op;
        std::string want;
    };
    // Condition 2 adds no prefix, so the jump of the first row is not shown. A loop prints its
    // jump itself: condition 5 with jump 9 gives else[9] loop[9]. Its text keeps a trailing space
    // without an operand, while null has none.
    const std::vector<Case> cases = {
        {statement(0, 2, 1, text("abc")), "match 'abc'"},
        {statement(0, 0, 7, notText), "ifmatch[7] match !'abc'"},
        {statement(11, 2, 0, LxOperand()), "loop[0] "},
        {statement(11, 5, 9, LxOperand()), "else[9] loop[9] "},
        {statement(15, 2, 0, LxOperand()), "null"},
        {statement(6, 3, UINT64_MAX, name("x")), "ifmatched[18446744073709551615] name #x#"},
        {statement(12, 2, 0, number(3)), "total 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(printOpr(c.op), c.want);
    }
}

TEST_F(Dump, Program) {
    std::vector<LxOperator> code;
    EXPECT_EQ(printCode(code), "");
    LxOperand notText = text("abc");
    notText.attr[1] = true;
    code.push_back(statement(0, 2, 1, text("abc")));
    code.push_back(statement(0, 0, 7, notText));
    code.push_back(statement(11, 2, 0, LxOperand()));
    code.push_back(statement(15, 2, 0, LxOperand()));
    // Each line starts with the statement's index, counted from 0. The loop line has a space
    // before the semicolon because the loop text itself ends in one.
    EXPECT_EQ(printCode(code),
              "[0] match 'abc'; \n"
              "[1] ifmatch[7] match !'abc'; \n"
              "[2] loop[0] ; \n"
              "[3] null; \n");
}
