/*
 * Pins the text that printPosition and printNumber give for ordinary values and for the few values
 * with a meaning of their own. Positions come as unsigned long or int, and both overloads share
 * the names nPos and NaN for the values -1 and -2. Numbers are written in the base chosen by a
 * flag in an array of 16 attributes, decimal when none is set. Only the test of the special values
 * needs initBase, because infinity prints as a syntax string.
 */
#include "runtime/print.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/startup.h"

using namespace Parlune;

namespace {

struct PosCase {
    unsigned long position;
    const char* want;
};

struct IntPosCase {
    int position;
    const char* want;
};

struct NumberCase {
    double value;
    int flag;  // attribute index switched on (4 hex, 5 oct, 6 bin), -1 none
    const char* want;
};

}  // namespace

// Only the two highest values have names. The third, 2^64 - 3, prints as a plain number, which
// takes a 64-bit unsigned long, and 4294967296 is 2^32, so a cut to 32 bits would show as 0.
TEST(RuntimePrint, PositionUnsigned) {
    for (const PosCase& c : std::vector<PosCase>{
             {0, "0"},
             {5, "5"},
             {1000000, "1000000"},
             {static_cast<unsigned long>(-1), "nPos"},
             {static_cast<unsigned long>(-2), "NaN"},
             {static_cast<unsigned long>(-3), "18446744073709551613"},
             {4294967296UL, "4294967296"},
         }) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(printPosition(c.position), c.want);
    }
}

// Negative values other than -1 and -2 keep their sign and digits, down to INT_MIN, whose
// magnitude does not fit in an int.
TEST(RuntimePrint, PositionInt) {
    for (const IntPosCase& c : std::vector<IntPosCase>{
             {0, "0"},
             {7, "7"},
             {-7, "-7"},
             {-1, "nPos"},
             {-2, "NaN"},
             {-3, "-3"},
             {INT_MAX, "2147483647"},
             {INT_MIN, "-2147483648"},
         }) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(printPosition(c.position), c.want);
    }
}

TEST(RuntimePrint, NumberSpecialValues) {
    initBase();  // the infinite bound is the syntax string it fills
    ASSERT_EQ(ctrlInfinite, "@");
    bool attr[16] = {};
    EXPECT_EQ(printNumber(std::numeric_limits<double>::infinity(), attr), "@");
    EXPECT_EQ(printNumber(std::numeric_limits<double>::quiet_NaN(), attr), "NaN");
    attr[4] = true;  // the flags do not change the special values
    EXPECT_EQ(printNumber(std::numeric_limits<double>::infinity(), attr), "@");
    EXPECT_EQ(printNumber(std::nan(""), attr), "NaN");
}

TEST(RuntimePrint, NumberInTheBaseOfTheFlags) {
    for (const NumberCase& c : std::vector<NumberCase>{
             {42, -1, "42"},
             {0, -1, "0"},
             {255, 4, "FF"},
             {0, 4, "0"},
             {8, 5, "10"},
             {64, 5, "100"},
             {5, 6, "101"},
         }) {
        SCOPED_TRACE(std::string(c.want) + " flag " + std::to_string(c.flag));
        bool attr[16] = {};
        // A flag of -1 must not be used as an index; it leaves the array false, and 42 then prints
        // in decimal.
        if (c.flag >= 0) attr[c.flag] = true;
        EXPECT_EQ(printNumber(c.value, attr), c.want);
    }
}

TEST(RuntimePrint, NumberNegativeInfinityIsNotTheBound) {
    bool attr[16] = {};
    const std::string text = printNumber(-std::numeric_limits<double>::infinity(), attr);
    EXPECT_NE(text, "@");
    EXPECT_NE(text, "NaN");
}
