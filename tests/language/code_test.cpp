/*
 * Checks the value semantics of the operand and operator structures: what a fresh one holds, and
 * that a copy shares nothing with its source. expectDefault spells out the expected start values
 * field by field and serves fresh objects as well as the shared nullOperand and dummyOperand.
 * sampleTree, built from leaf, supplies a tree of three levels; the tests change its copies deep
 * inside and then read the source back.
 */
#include "language/code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Parlune;

namespace {

void expectDefault(const LxOperand& o) {
    EXPECT_EQ(o.id, 0);
    EXPECT_EQ(o.kind, 0);
    // Unset bounds are NaN, which is unequal even to itself, so isnan has to do the comparison.
    EXPECT_TRUE(std::isnan(o.valueLow));
    EXPECT_TRUE(std::isnan(o.valueHigh));
    EXPECT_TRUE(std::isnan(o.repeatLow));
    EXPECT_TRUE(std::isnan(o.repeatHigh));
    EXPECT_TRUE(o.text.empty());
    EXPECT_TRUE(o.operands.empty());
    for (int k = 0; k < 16; ++k) EXPECT_FALSE(o.attr[k]) << k;
    EXPECT_EQ(o.matchBegin, UINT64_MAX);
    EXPECT_EQ(o.matchEnd, UINT64_MAX);
    EXPECT_EQ(o.childEnd, UINT64_MAX);
    EXPECT_EQ(o.findatStart, UINT64_MAX);
    EXPECT_EQ(o.matchCount, 0);
    EXPECT_EQ(o.roundCount, 0);
    EXPECT_EQ(o.negCount, 0);
    EXPECT_FALSE(o.matched);
    EXPECT_FALSE(o.breakSeen);
    EXPECT_FALSE(o.lastCheck);
    // Of the flags checked here, the one that starts as true.
    EXPECT_TRUE(o.lastWanted);
    EXPECT_FALSE(o.posUnchanged);
}

LxOperand leaf(const std::string& text) {
    LxOperand o;
    o.id = 1;
    o.kind = 1;
    o.text = text;
    return o;
}

// any( all('a' 'b') 'c' )
LxOperand sampleTree() {
    LxOperand inner;
    inner.id = 9;
    inner.kind = 6;
    inner.operands = {leaf("a"), leaf("b")};
    LxOperand root;
    root.id = 10;
    root.kind = 6;
    root.operands = {inner, leaf("c")};
    root.attr[9] = true;
    root.attr[15] = true;
    root.matchBegin = 4;
    root.matched = true;
    return root;
}

}  // namespace

TEST(Code, DefaultOperandValues) {
    expectDefault(LxOperand());
    expectDefault(nullOperand);
    expectDefault(dummyOperand);
}

TEST(Code, CopyIsDeepAtEveryDepth) {
    const LxOperand original = sampleTree();
    LxOperand copy(original);
    copy.operands[0].operands[1].text = "changed";
    copy.operands[1].text = "x";
    copy.operands[0].operands.push_back(leaf("new"));
    EXPECT_EQ(original.operands[0].operands[1].text, "b");
    EXPECT_EQ(original.operands[1].text, "c");
    EXPECT_EQ(original.operands[0].operands.size(), 2u);

    LxOperand assigned;
    assigned = original;
    assigned.operands[0].operands[0].attr[0] = true;
    EXPECT_FALSE(original.operands[0].operands[0].attr[0]);
    // Run-time fields travel with the copy.
    EXPECT_EQ(assigned.matchBegin, 4u);
    EXPECT_TRUE(assigned.matched);
    EXPECT_TRUE(assigned.attr[9]);
    EXPECT_TRUE(assigned.attr[15]);
}

TEST(Code, OperatorCopiesMapAndTree) {
    LxOperator op{12, 2, 3, 0, {}, nullOperand};
    op.states[7] = LxState{UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX, 0};
    op.operand = sampleTree();
    LxOperator copy = op;
    // The copy changes entry 7 and adds entry 9. A map shared with the source would then show two
    // entries there and a resultCount of 5.
    copy.states[7].resultCount = 5;
    copy.states[9] = LxState{1, 2, 3, 4, 5};
    copy.operand.operands[0].operands[0].text = "z";
    EXPECT_EQ(op.states.size(), 1u);
    // at() fails on a missing key, whereas operator[] would insert one and hide the loss.
    EXPECT_EQ(op.states.at(7).resultCount, 0u);
    EXPECT_EQ(op.states.at(7).opdBegin, UINT64_MAX);
    EXPECT_EQ(op.operand.operands[0].operands[0].text, "a");
    EXPECT_EQ(copy.id, 12);
    EXPECT_EQ(copy.jump, 3u);
}

TEST(Code, NewStatementStartsFromNullOperand) {
    LxOperator op{0, 2, 0, 0, {}, nullOperand};
    expectDefault(op.operand);
    // op.operand must be a copy of nullOperand; were it an alias, this text would show up in
    // nullOperand itself.
    op.operand.text = "abc";
    EXPECT_TRUE(nullOperand.text.empty());
}
