/*
 * Checks how single code points fall into numbered character classes, and which of them count as
 * digits under the hex, oct and bin flags of a number form. In the pairs tested, an even class id
 * is followed by its complement: 8 and 9 for letters, 10 and 11 for letters or numbers, 12 and 13
 * for the space, 16 and 17 for sentence ends, 18 and 19 for separators. The last two pairs and the
 * digit translation read the thread's config when called, so the fixture copies that config before
 * a test and puts it back afterwards.
 */
#include "text/charclass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/state.h"

using namespace Parlune;

namespace {

// Restores the thread's settings after each test.
class CharClass : public ::testing::Test {
protected:
    LxConfig saved;
    void SetUp() override { saved = config; }
    void TearDown() override { config = saved; }
};

// Lets one NumberForm be built in a single expression, so that table rows can point at a shared
// form. Members other than these three keep what NumberForm itself gives them.
struct Flags {
    NumberForm form;
    Flags(bool hex, bool oct, bool bin) {
        form.hex = hex;
        form.oct = oct;
        form.bin = bin;
    }
};

}  // namespace

TEST_F(CharClass, LettersAndNumbers) {
    struct Case {
        char32_t cp;
        bool letter;
        bool alnum;
    };
    // Numbers of other kinds than decimal digits count as alphanumeric without being letters:
    // superscript two, one half and Roman numeral one. Values above U+10FFFF belong to neither
    // class, so only the complements 9 and 11 accept them.
    const std::vector<Case> cases = {
        {U'a', true, true},         {U'Z', true, true},      {U'5', false, true},      {U' ', false, false},
        {U'_', false, false},       {0xE9, true, true},      {0x3042, true, true},  // hiragana a (Lo)
        {0x02B0, true, true},                                                       // modifier letter (Lm)
        {0x01C5, true, true},                                                       // title case (Lt)
        {0x0665, false, true},      {0x00B2, false, true},   {0x00BD, false, true},    {0x2160, false, true},
        {0x0301, false, false},  // combining mark
        {0x20AC, false, false},     {0x1F600, false, false}, {0x110000, false, false}, {0xFFFFFFFF, false, false},
        {0x7FFFFFFF, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(isLetter(c.cp), c.letter);
        EXPECT_EQ(isAlphaNum(c.cp), c.alnum);
        EXPECT_EQ(isClass(c.cp, 8), c.letter);
        EXPECT_EQ(isClass(c.cp, 9), !c.letter);
        EXPECT_EQ(isClass(c.cp, 10), c.alnum);
        EXPECT_EQ(isClass(c.cp, 11), !c.alnum);
    }
}

TEST_F(CharClass, DigitsUnderFlags) {
    const Flags none(false, false, false), hex(true, false, false), oct(false, true, false), bin(false, false, true),
        hexBin(true, false, true), octBin(false, true, true);
    struct Case {
        char32_t cp;
        const Flags* flags;
        bool translate;
        bool want;
    };
    // Without flags any kind of number passes, but a flag narrows the test to ASCII digits of that
    // base, and two flags accept what either would. Translation comes before the base check:
    // U+0665 becomes 5, which passes for oct and fails for bin, while U+4E00 becomes 1 and passes
    // for bin. U+FF13 has no translation, so it stays refused.
    const std::vector<Case> cases = {
        {U'7', &none, false, true},        {0x0665, &none, false, true},     {0x00B2, &none, false, true},
        {0x00BD, &none, false, true},      {0x2160, &none, false, true},     {U'a', &none, false, false},
        {U'a', &hex, false, true},         {U'F', &hex, false, true},        {U'9', &hex, false, true},
        {U'g', &hex, false, false},        {U'7', &oct, false, true},        {U'8', &oct, false, false},
        {U'1', &bin, false, true},         {U'2', &bin, false, false},       {U'a', &hexBin, false, true},
        {U'7', &octBin, false, true},      {0x0665, &hex, false, false},     {0x0665, &oct, false, false},
        {0x0665, &bin, false, false},      {0x0665, &hex, true, true},       {0x0665, &oct, true, true},
        {0x0665, &bin, true, false},       {0x4E00, &bin, true, true},       {0x4E00, &none, true, true},
        {0x4E00, &bin, false, false},      {0x4E00, &none, false, false},    {0xFF13, &hex, true, false},
        {0xFFFFFFFF, &none, false, false}, {0xFFFFFFFF, &none, true, false}, {0x110000, &hex, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cp) + (c.translate ? " translated" : ""));
        config.translateDigits = c.translate;
        // A copy, because the second check below needs the row's value to show that isDigit leaves
        // its argument as it was, even when it translated it for the decision.
        char32_t cp = c.cp;
        EXPECT_EQ(isDigit(cp, c.flags->form), c.want);
        EXPECT_EQ(cp, c.cp);
    }
}

TEST_F(CharClass, SpaceAndUnknownIds) {
    struct Case {
        char32_t cp;
        bool space;
    };
    for (const Case& c : std::vector<Case>{{U' ', true}, {U'\t', false}, {0xA0, false}, {U'x', false}, {0, false}}) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(isClass(c.cp, 12), c.space);
        EXPECT_EQ(isClass(c.cp, 13), !c.space);
    }
    // Ids that name no class here give false with no complement among them, so a neighbour such as
    // 15 does not turn into true.
    for (unsigned short id : {0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 20, 21, 100, 65535}) {
        SCOPED_TRACE(id);
        for (char32_t cp : {U' ', U'a', U'5', U'.', char32_t(0xFFFFFFFF)}) EXPECT_FALSE(isClass(cp, id));
    }
}

TEST_F(CharClass, SettingsLists) {
    // Defaults.
    EXPECT_TRUE(isClass(U'.', 16));
    EXPECT_FALSE(isClass(U'.', 17));
    EXPECT_FALSE(isClass(0x2026, 16));
    EXPECT_TRUE(isClass(0x2026, 17));
    EXPECT_TRUE(isClass(U'}', 18));
    EXPECT_TRUE(isClass(U' ', 18));
    EXPECT_FALSE(isClass(U'a', 18));
    EXPECT_TRUE(isClass(U'a', 19));
    // An entry of more than one code point never equals one code point.
    config.sentenceEnd = {"...", "\xE3\x80\x82"};
    EXPECT_FALSE(isClass(U'.', 16));
    EXPECT_TRUE(isClass(U'.', 17));
    EXPECT_TRUE(isClass(0x3002, 16));  // ideographic full stop, three bytes
    // Changes take effect at the next call.
    config.separators.clear();
    // An empty list matches nothing, so 18 is false and its complement 19 is true even for the
    // value that is no code point.
    for (char32_t cp : {U' ', U'.', U'a', char32_t(0xFFFFFFFF)}) {
        SCOPED_TRACE(cp);
        EXPECT_FALSE(isClass(cp, 18));
        EXPECT_TRUE(isClass(cp, 19));
    }
    // A value above U+10FFFF has no UTF-8 form: it equals no entry, not
    // even the single byte FF.
    config.separators = {"\xFF"};
    EXPECT_FALSE(isClass(0xFFFFFFFF, 18));
    EXPECT_TRUE(isClass(0xFFFFFFFF, 19));
    // Its empty text equals an empty entry, and nothing else does.
    config.separators = {"x", ""};
    EXPECT_TRUE(isClass(0xFFFFFFFF, 18));
    EXPECT_FALSE(isClass(U'y', 18));
}
