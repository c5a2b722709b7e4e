/*
 * Checks the conversions between text and numbers in both directions: decimal, unsigned, octal,
 * hexadecimal and binary, plus integers padded to a width. The readers answer with a bool and hand
 * the number out through a reference, which has to hold one exact NaN pattern after a refusal.
 * Most tests walk a table of cases and name the row in the trace. Some conversions take their
 * separators or digit translation from the shared config, so tests that change it depend on the
 * fixture to put it back.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/state.h"

using namespace Parlune;

namespace {

// Copies the global config before each test and writes it back afterwards. Without that, a changed
// separator or digit setting would leak into later tests and make results depend on their order.
class Numbers : public ::testing::Test {
protected:
    LxConfig saved;
    void SetUp() override { saved = config; }
    void TearDown() override { config = saved; }
};

// NaN compares unequal to itself, so EXPECT_EQ cannot check it. Comparing the bits also pins the
// exact pattern: sign clear, top mantissa bit set, the rest of the mantissa zero. A negative NaN
// or one with a payload fails.
bool isQuietNaN(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits == 0x7FF8000000000000ULL;
}

// One row for expectParse. The value counts only when ok is true; refused rows carry NaN there as
// a filler.
struct Parse {
    std::string text;
    bool ok;
    double value;
};

// Takes the reader as a function pointer, so the unsigned, octal, hexadecimal and binary readers
// share one check. Accepted values are compared exactly, without tolerance.
void expectParse(bool (*fn)(const std::string&, double&), const std::vector<Parse>& cases) {
    for (const Parse& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at an ordinary number so that a reader which refuses the text but leaves the
        // reference untouched fails the NaN check.
        double v = 42;
        EXPECT_EQ(fn(c.text, v), c.ok);
        if (c.ok)
            EXPECT_EQ(v, c.value);
        else
            EXPECT_TRUE(isQuietNaN(v));
    }
}

const double NaN = std::nan("");

}  // namespace

TEST_F(Numbers, DecimalWithSeparators) {
    struct Case {
        std::string text;
        char32_t dp;
        char32_t ts;
        bool ok;
        double value;
    };
    // The separators are passed in per row. "1,234.5" and "1.234,5" both give 1234.5 once the two
    // roles are swapped, and a second decimal point, as in "1.2.3", makes the text invalid.
    const std::vector<Case> cases = {
        {"1,234.5", U'.', U',', true, 1234.5}, {"1.234,5", U',', U'.', true, 1234.5}, {"12a", U'.', U',', false, NaN},
        {"-3.25", U'.', U',', true, -3.25},    {"+7", U'.', U',', true, 7},           {".5", U'.', U',', true, 0.5},
        {"", U'.', U',', false, NaN},          {"1.2.3", U'.', U',', false, NaN},     {"abc", U'.', U',', false, NaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 1;
        EXPECT_EQ(textLxNumToNum(c.text, v, c.dp, c.ts), c.ok);
        if (c.ok)
            EXPECT_EQ(v, c.value);
        else
            EXPECT_TRUE(isQuietNaN(v));
    }
}

TEST_F(Numbers, UnsignedDecimal) {
    // The limit is 2^64 - 1. As a double that value rounds to 2^64, so its row proves that the
    // text is accepted, not that the last digit survives. Leading zeros do not count towards
    // overflow, even when the text is longer than the 20 digits of the largest value.
    expectParse(textUIntToNum, {
                                   {"123", true, 123},
                                   {"1,234", true, 1234},
                                   {"18446744073709551615", true, 18446744073709551615.0},
                                   {"18446744073709551616", false, NaN},  // 2^64 must not wrap to 0
                                   {"99999999999999999999", false, NaN},
                                   {"000000000000000000000012", true, 12},
                                   {"-1", false, NaN},
                                   {"1.5", false, NaN},
                                   {"", false, NaN},
                                   {"x", false, NaN},
                               });
    // This reader takes its grouping character from config. With the point set there, "1.234"
    // reads as 1234 and the comma becomes an invalid character.
    config.thousandsSep = U'.';
    expectParse(textUIntToNum, {{"1.234", true, 1234}, {"1,234", false, NaN}});
}

TEST_F(Numbers, OctalAndHexadecimal) {
    // "17" is 1 * 8 + 7 = 15. A 1 followed by 21 sevens is 1 + 63 = 64 set bits, the largest value
    // accepted; a 2 followed by 21 zeros is 2^64 and is refused.
    expectParse(textOctToNum, {
                                  {"17", true, 15},
                                  {"0", true, 0},
                                  {"18", false, NaN},
                                  {"-17", false, NaN},
                                  {"+17", false, NaN},
                                  {"1777777777777777777777", true, 18446744073709551615.0},
                                  {"2000000000000000000000", false, NaN},
                                  {"", false, NaN},
                              });
    // Sixteen F digits fill 64 bits, and one more digit overflows. Both letter cases are read,
    // while signs and the 0x prefix are refused.
    expectParse(textHexToNum, {
                                  {"ff", true, 255},
                                  {"FF", true, 255},
                                  {"11", true, 17},
                                  {"FFFFFFFFFFFFFFFF", true, 18446744073709551615.0},
                                  {"10000000000000000", false, NaN},
                                  {"0x10", false, NaN},
                                  {"0X10", false, NaN},
                                  {"+ff", false, NaN},
                                  {"-ff", false, NaN},
                                  {"fg", false, NaN},
                                  {"", false, NaN},
                              });
}

TEST_F(Numbers, Binary) {
    // Unlike octal and hexadecimal, binary text is signed and limited to 32 bits. 31 ones give
    // 2^31 - 1, and a 1 with 31 zeros is accepted only with a minus sign, as -2^31. Leading blanks
    // pass but a trailing one does not, and 80 leading zeros do no harm.
    expectParse(textBinToNum, {
                                  {"101", true, 5},
                                  {"-101", true, -5},
                                  {"+11", true, 3},
                                  {"  10", true, 2},
                                  {"102", false, NaN},
                                  {std::string(32, '1'), false, NaN},
                                  {std::string(31, '1'), true, 2147483647.0},
                                  {"-1" + std::string(31, '0'), true, -2147483648.0},
                                  {"1" + std::string(31, '0'), false, NaN},
                                  {"", false, NaN},
                                  {"-", false, NaN},
                                  {"0b101", false, NaN},
                                  {"10 ", false, NaN},
                                  {std::string(80, '0') + "1", true, 1},
                              });
}

TEST_F(Numbers, TranslatedDigits) {
    const std::string arabic101 = "\xD9\xA1\xD9\xA0\xD9\xA1";  // U+0661 U+0660 U+0661
    double v = 0;
    // Relies on digit translation being off in the config the test starts with.
    EXPECT_FALSE(textBinToNum(arabic101, v));
    // Once translated, the same three digits 1, 0, 1 are read in the base of each reader: 5 in
    // binary, 257 in hexadecimal, 65 in octal and 101 in decimal.
    config.translateDigits = true;
    EXPECT_TRUE(textBinToNum(arabic101, v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(textHexToNum(arabic101, v));
    EXPECT_EQ(v, 257);
    EXPECT_TRUE(textOctToNum(arabic101, v));
    EXPECT_EQ(v, 65);
    EXPECT_TRUE(textUIntToNum(arabic101, v));
    EXPECT_EQ(v, 101);
    EXPECT_TRUE(textLxNumToNum("\xD9\xA3.\xD9\xA1\xD9\xA4", v, U'.', U','));
    EXPECT_DOUBLE_EQ(v, 3.14);
}

// Several base flags may be set at once, so their precedence matters: hex, then oct, then bin,
// then plain decimal. Reading and printing must follow the same order, and the test clears one
// flag at a time to uncover the next.
TEST_F(Numbers, SelectorsFollowFlagOrder) {
    NumberForm form;
    double v = 0;
    // "11" shows which base was chosen, as it reads as 17, 9 or 3.
    form.hex = form.bin = true;  // hex wins over bin
    EXPECT_TRUE(textToNum("11", v, form, U'.', U','));
    EXPECT_EQ(v, 17);
    form.hex = false;
    form.oct = true;  // oct wins over bin
    EXPECT_TRUE(textToNum("11", v, form, U'.', U','));
    EXPECT_EQ(v, 9);
    form.oct = false;
    EXPECT_TRUE(textToNum("11", v, form, U'.', U','));
    EXPECT_EQ(v, 3);
    form.bin = false;
    // With no base flag left, the separators passed in take effect.
    EXPECT_TRUE(textToNum("1.234,5", v, form, U',', U'.'));
    EXPECT_EQ(v, 1234.5);

    std::string text;
    // The fraction tells the forms apart: the three bases drop .9 and print 255, while decimal
    // keeps it.
    double x = 255.9;
    form.hex = form.oct = form.bin = true;
    EXPECT_TRUE(numToText(x, text, form));
    EXPECT_EQ(text, "FF");
    form.hex = false;
    EXPECT_TRUE(numToText(x, text, form));
    EXPECT_EQ(text, "377");
    form.oct = false;
    EXPECT_TRUE(numToText(x, text, form));
    EXPECT_EQ(text, "11111111");
    form.bin = false;
    EXPECT_TRUE(numToText(x, text, form));
    EXPECT_EQ(text, "255.9");
}

TEST_F(Numbers, PrintInBases) {
    struct Case {
        double value;
        std::string hex, oct, bin;
    };
    // Fractions are cut towards zero but the sign stays, so -0.5 prints "-0" and -6.7 prints "-6"
    // in hexadecimal. Binary keeps the low 32 bits: 2^32 + 5 prints "101", where hexadecimal shows
    // all of it as "100000005".
    const std::vector<Case> cases = {
        {255.9, "FF", "377", "11111111"},
        {-15.0, "-F", "-17", "-1111"},
        {-0.5, "-0", "-0", "-0"},
        {0.0, "0", "0", "0"},
        {5, "5", "5", "101"},
        {-6.7, "-6", "-6", "-110"},
        {4294967301.0, "100000005", "40000000005", "101"},  // 2^32 + 5
        {2147483648.0, "80000000", "20000000000", "10000000000000000000000000000000"},
        {-2147483648.0, "-80000000", "-20000000000", "-10000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Old content proves that the printers replace the text instead of appending to it.
        std::string h = "junk", o = "junk", b = "junk";
        double v = c.value;
        EXPECT_TRUE(numHexToText(v, h));
        EXPECT_TRUE(numOctToText(v, o));
        EXPECT_TRUE(numBinToText(v, b));
        EXPECT_EQ(h, c.hex);
        EXPECT_EQ(o, c.oct);
        EXPECT_EQ(b, c.bin);
        // The printers get the variable itself, so this makes sure they leave it unchanged.
        EXPECT_EQ(v, c.value);
    }
    // Out of the 64-bit range or NaN: no crash, some text.
    for (double v : {1e30, -1e30, NaN}) {
        // Converting a double outside the integer's range is undefined in C++, so these values
        // need handling of their own.
        std::string t;
        EXPECT_TRUE(numHexToText(v, t));
        EXPECT_FALSE(t.empty());
    }
}

TEST_F(Numbers, PrintDecimal) {
    struct Case {
        double value;
        std::string want;
    };
    // Without a precision, the text carries no padding zeros and no noise from the binary
    // fraction: 0.1 prints as "0.1".
    for (const Case& c : std::vector<Case>{{3.0, "3"}, {0.25, "0.25"}, {-1.5, "-1.5"}, {0.1, "0.1"}}) {
        SCOPED_TRACE(c.want);
        std::string t = "junk";
        double v = c.value;
        EXPECT_TRUE(numFloatToText(v, t));
        EXPECT_EQ(t, c.want);
    }
    std::string t;
    double v = 2.5;
    EXPECT_TRUE(numFloatToText(v, t, 3));
    EXPECT_EQ(t, "2.500");
    // The precision is also passed as std::size_t, so a call with an unsigned count has to compile
    // and give the same fixed form.
    EXPECT_TRUE(numFloatToText(v, t, std::size_t(1)));
    EXPECT_EQ(t, "2.5");
    // The configured decimal point applies with and without a precision.
    config.decimalPoint = U',';
    double q = 0.25;
    EXPECT_TRUE(numFloatToText(q, t));
    EXPECT_EQ(t, "0,25");
    EXPECT_TRUE(numFloatToText(v, t, 2));
    EXPECT_EQ(t, "2,50");
    config.decimalPoint = 0x066B;  // Arabic decimal separator, two bytes
    EXPECT_TRUE(numFloatToText(q, t));
    // The literal is split because a hex escape takes in all hex digits that follow; "\xAB25"
    // would be read as one oversized escape.
    EXPECT_EQ(t,
              "0\xD9\xAB"
              "25");
}

TEST_F(Numbers, PrecisionBeyondSixtyAndLargeValues) {
    // Fixed-point text with exactly the asked number of digits, also where
    // the formatter gives up (more than 60 digits, magnitudes of 1e60 and up).
    struct Case {
        double value;
        int precision;
    };
    for (const Case& c : std::vector<Case>{{2.5, 61}, {2.5, 100}, {1e61, 2}, {-3e75, 0}, {1.0 / 3, 70}}) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.precision));
        std::string t;
        double v = c.value;
        EXPECT_TRUE(numFloatToText(v, t, c.precision));
        ASSERT_FALSE(t.empty());
        std::size_t point = t.find('.');
        if (c.precision == 0) {
            EXPECT_EQ(point, std::string::npos);
        } else {
            ASSERT_NE(point, std::string::npos);
            EXPECT_EQ(t.size() - point - 1, static_cast<std::size_t>(c.precision));
        }
        // Reading the text back shows that the digits still stand for the value, which counting
        // them alone would not.
        EXPECT_DOUBLE_EQ(std::strtod(t.c_str(), nullptr), c.value);
    }
    // A negative precision prints as precision 0 rather than aborting.
    std::string a, b;
    double v = 2.75;
    EXPECT_TRUE(numFloatToText(v, a, -1));
    EXPECT_TRUE(numFloatToText(v, b, 0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "3");
}

TEST_F(Numbers, FixedWidthIntegers) {
    struct Case {
        std::uint64_t value;
        std::uint64_t width;
        std::string want;
    };
    // The width is a minimum: shorter numbers get leading zeros, longer ones such as 12345 at
    // width 3 are not cut. Width 0 still prints a digit for zero.
    const std::vector<Case> cases = {
        {7, 3, "007"},
        {12345, 3, "12345"},
        {0, 0, "0"},
        {0, 4, "0000"},
        {18446744073709551615ULL, 21, "018446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(intToFixText(c.value, c.width), c.want);
    }
}
