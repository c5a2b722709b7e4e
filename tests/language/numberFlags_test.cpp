/*
 * Checks how an array of attribute flags, indexed by AttributeFlag, becomes a NumberForm, and how
 * the number functions behave when handed such an array directly. Parts copies the five form flags
 * into a type with an equality, so a case compares them in one step. A null array stands for no
 * flag set in both tests.
 */
#include "language/numberFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/codes.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

struct Parts {
    bool whole, pure, hex, oct, bin;
};

Parts partsOf(const NumberForm& form) { return {form.whole, form.pure, form.hex, form.oct, form.bin}; }

bool operator==(const Parts& a, const Parts& b) {
    return a.whole == b.whole && a.pure == b.pure && a.hex == b.hex && a.oct == b.oct && a.bin == b.bin;
}

}  // namespace

TEST(NumberFlags, EachNumberFlagSetsItsPartOnly) {
    struct Case {
        AttributeFlag flag;
        Parts want;
    };
    const std::vector<Case> cases = {
        {ATTR_INT, {true, false, false, false, false}},   {ATTR_PURE, {false, true, false, false, false}},
        {ATTR_HEX, {false, false, true, false, false}},   {ATTR_OCT, {false, false, false, true, false}},
        {ATTR_BIN, {false, false, false, false, true}},   {ATTR_CASE, {false, false, false, false, false}},
        {ATTR_NOT, {false, false, false, false, false}},  {ATTR_AT, {false, false, false, false, false}},
        {ATTR_SKIP, {false, false, false, false, false}}, {ATTR_POSITIONAL, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // One element more than ATTR_POSITIONAL, so that this flag is a valid index too. The array
        // is new and all false for each case, which leaves exactly one flag set.
        bool attr[ATTR_POSITIONAL + 1] = {};
        attr[c.flag] = true;
        EXPECT_TRUE(partsOf(numberFormOf(attr)) == c.want);
    }
    EXPECT_TRUE(partsOf(numberFormOf(nullptr)) == (Parts{false, false, false, false, false}));
}

TEST(NumberFlags, FlagCallsGiveWhatTheFormCallsGive) {
    // Put back at the end; the checks between are non-fatal, so the restore is reached even when
    // one fails.
    LxConfig saved = config;
    bool attr[ATTR_POSITIONAL + 1] = {};
    attr[ATTR_HEX] = true;
    double value = 0;
    // f is 15, so ff is 15 * 16 + 15 = 255; the way back writes upper case.
    EXPECT_TRUE(textToNum("ff", value, attr, U'.', U','));
    EXPECT_EQ(value, 255);
    std::string text;
    EXPECT_TRUE(numToText(value, text, attr));
    EXPECT_EQ(text, "FF");
    EXPECT_TRUE(isDigit(U'f', attr));
    EXPECT_FALSE(isDigit(U'f', nullptr));

    attr[ATTR_HEX] = false;
    attr[ATTR_INT] = true;
    LxAccess access;
    access.assignString("12. x");  // a point that no digit follows ends a whole number
    // The result is the index of the last character: 1 is the digit 2, while without the flag the
    // point at 2 still counts.
    EXPECT_EQ(findNumber(access, 0, false, attr), 1u);
    EXPECT_EQ(findNumber(access, 0, false, nullptr), 2u);
    EXPECT_EQ(findNumberBegin(access, 2, attr), 0u);
    config = saved;
}
