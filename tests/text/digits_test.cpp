// Translation of the digits of other scripts to ASCII digits.

#include "text/digits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Parlune;

namespace {

// Encodes one code point by hand, so that the expected texts do not depend on the code under test.
// U+0663 takes the two-byte branch: 0xC0 | 0x19 gives D9 and 0x80 | 0x23 gives A3. Surrogates and
// values above U+10FFFF are not checked for, so callers pass valid code points.
std::string utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

std::string utf8(std::initializer_list<char32_t> cps) {
    std::string s;
    for (char32_t c : cps) s += utf8(c);
    return s;
}

}  // namespace

TEST(Digits, MapShape) {
    // 47 sets of ten make 470 entries, less one because two sets share a key for their zero: 46 +
    // 9 * 47 = 469.
    EXPECT_EQ(digits.size(), 469u);
    int perValue[10] = {};
    for (const auto& [from, to] : digits) {
        // These two must be ASSERT, not EXPECT: the value is used as an array index just below,
        // and one outside 0 to 9 would write past perValue.
        ASSERT_GE(to, U'0');
        ASSERT_LE(to, U'9');
        ++perValue[to - U'0'];
    }
    // 47 sets; U+3007 is the zero of two of them
    for (int d = 0; d < 10; ++d) EXPECT_EQ(perValue[d], d == 0 ? 46 : 47) << d;
    for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_EQ(digits.at(c), c);
}

// Covers the sets whose ten digits follow each other in code point order, so the zero alone
// describes a set. Digits of ideographic sets are scattered and are sampled in ConvertDigitTable
// instead.
TEST(Digits, ConsecutiveSetsMapInOrder) {
    const std::vector<std::pair<const char*, char32_t>> zeros = {
        {"Adlam", 0x1E950},        {"Ahom", 0x11730},         {"Arabic-Indic", 0x0660},
        {"Balinese", 0x1B50},      {"Bengali", 0x09E6},       {"Bhaiksuki", 0x11C50},
        {"Chakma", 0x11136},       {"Cham", 0xAA50},          {"Devanagari", 0x0966},
        {"Gujarati", 0x0AE6},      {"Gurmukhi", 0x0A66},      {"Kannada", 0x0CE6},
        {"Javanese", 0xA9D0},      {"Khmer", 0x17E0},         {"Khudawadi", 0x112F0},
        {"Lao", 0x0ED0},           {"ASCII", 0x0030},         {"Lepcha", 0x1C40},
        {"Limbu", 0x1946},         {"Malayalam", 0x0D66},     {"Masaram Gondi", 0x11D50},
        {"Meetei Mayek", 0xABF0},  {"Modi", 0x11650},         {"Mongolian", 0x1810},
        {"Mro", 0x16A60},          {"Myanmar", 0x1040},       {"Newa", 0x11450},
        {"New Tai Lue", 0x19D0},   {"Oriya", 0x0B66},         {"Osmanya", 0x104A0},
        {"Saurashtra", 0xA8D0},    {"Sharada", 0x111D0},      {"Sinhala Lith", 0x0DE6},
        {"Sora Sompeng", 0x110F0}, {"Tai Tham Tham", 0x1A90}, {"Takri", 0x116C0},
        {"Tamil", 0x0BE6},         {"Telugu", 0x0C66},        {"Thai", 0x0E50},
        {"Tibetan", 0x0F20},       {"Tirhuta", 0x114D0},      {"Extended Arabic-Indic", 0x06F0},
        {"Wancho", 0x1E2F0},       {"Warang Citi", 0x118E0},
    };
    ASSERT_EQ(zeros.size(), 44u);
    for (const auto& [name, zero] : zeros) {
        for (char32_t d = 0; d < 10; ++d) {
            char32_t c = zero + d;
            // convertDigit replaces its argument, which is why c is rebuilt from zero + d on each
            // round. For Thai, 0x0E50 + 5 goes in and U'5' comes out.
            EXPECT_TRUE(convertDigit(c)) << name << " " << d;
            EXPECT_EQ(c, U'0' + d) << name;
        }
        // the code points around a set are not its digits
        char32_t before = zero - 1;
        // Guards against a set that begins right after another one, where the code point before
        // the zero would rightly be a digit.
        if (digits.count(before) == 0) {
            EXPECT_FALSE(convertDigit(before)) << name;
            EXPECT_EQ(before, zero - 1);
        }
    }
}

TEST(Digits, ConvertDigitTable) {
    struct Case {
        char32_t in;
        bool found;
        char32_t out;
    };
    // The result says whether the value is in the map, not whether it changed: 0x0033 is found and
    // stays U'3'. A value that is not found must come back untouched. Fullwidth, superscript,
    // circled and mathematical digits are not in the map, and neither are 0x3020 and 0x302A, the
    // neighbours of the run that ends with 0x3029 as 9.
    const std::vector<Case> cases = {
        {0x0663, true, U'3'},
        {0x0033, true, U'3'},
        {0xFF13, false, 0xFF13},
        {0x0041, false, 0x0041},
        {0x4E09, true, U'3'},
        {0x53C3, true, U'3'},
        {0x3023, true, U'3'},
        {0x3007, true, U'0'},
        {0x104A0, true, U'0'},
        {0x104A9, true, U'9'},
        {0x4E00, true, U'1'},
        {0x96F6, true, U'0'},
        {0x7396, true, U'9'},
        {0x3029, true, U'9'},
        {0x516B, true, U'8'},
        {0x634C, true, U'8'},
        {0x2463, false, 0x2463},
        {0x00B3, false, 0x00B3},
        {0x1D7CE, false, 0x1D7CE},
        {0xFF10, false, 0xFF10},
        {0x3020, false, 0x3020},
        {0x302A, false, 0x302A},
        {0xFFFFFFFF, false, 0xFFFFFFFF},
        {0, false, 0},
    };
    for (const Case& c : cases) {
        char32_t v = c.in;
        EXPECT_EQ(convertDigit(v), c.found) << std::hex << c.in;
        EXPECT_EQ(v, c.out) << std::hex << c.in;
    }
}

TEST(Digits, ConvertStrDigitsTable) {
    struct Case {
        std::string in;
        std::string want;
    };
    // Malformed UTF-8 turns into FF, one for each broken sequence. E0 announces three bytes, so it
    // takes the "23" behind it along and "x\xFF" remains, while a stray 80 stands alone and the
    // "1" after it survives. The literals are split because a hex escape would otherwise swallow
    // the digits that follow it. Ideographic ten, 0x5341, is no digit and is kept.
    const std::vector<Case> cases = {
        {utf8({0x0663, U'.', 0x0661, 0x0664}), "3.14"},
        {utf8({0x0E52, 0x0E50, 0x0E52, 0x0E55}), "2025"},
        {"abc", "abc"},
        {"", ""},
        {"x\xE0"
         "23",
         "x\xFF"},
        {utf8({0x4E09, 0x5341, 0x4E8C}), "3" + utf8(0x5341) + "2"},
        {utf8({0xE9, 0x1F600, 0x1E959, 0xFF13}), utf8({0xE9, 0x1F600}) + "9" + utf8(0xFF13)},
        {"7\xC3", "7\xFF"},
        {"\x80"
         "1",
         "\xFF"
         "1"},
        {utf8({0x09E6, 0x0967, 0x1811, 0x0F29}), "0119"},
    };
    for (const Case& c : cases) {
        std::string t = c.in;
        convertStrDigits(t);
        EXPECT_EQ(t, c.want) << c.in;
        // Translation can only shorten the text: a digit of several bytes becomes one ASCII byte,
        // and a broken sequence of one or more bytes becomes a single FF.
        EXPECT_LE(t.size(), c.in.size());
    }
}
