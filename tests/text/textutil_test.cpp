/*
 * Exercises the general text helpers: replacing, escaping, trimming, changing and testing case,
 * comparing, searching, splitting, and whole-file reading and writing. Helpers that change their
 * argument in place get a copy of the row's input, while the others are judged by what they
 * return. The file tests also look at the shared error state, which a failed write must leave
 * alone.
 */
#include "text/textutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "support/scratch.h"

using namespace Parlune;
namespace fs = std::filesystem;

TEST(TextUtil, ReplacePart) {
    struct Case {
        std::string text, part, repl, want;
    };
    // The scan runs from left to right and never looks again at what it has produced. Replacing
    // "ab" by "abab" therefore ends after two matches, and removing "ab" from "aabbab" leaves an
    // "ab" formed by the pieces closing up. "aaa" gives "ba" because matches do not overlap. An
    // empty part changes nothing.
    const std::vector<Case> cases = {
        {"abc", "", "x", "abc"},
        {"aabbab", "ab", "", "ab"},
        {"banana", "a", "aa", "baanaanaa"},
        {"aaa", "aa", "b", "ba"},
        {"hello world", "o", "0", "hell0 w0rld"},
        {"", "a", "b", ""},
        {"xyz", "xyz", "", ""},
        {"abab", "ab", "abab", "abababab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.part);
        std::string t = c.text;
        replacePart(t, c.part, c.repl);
        EXPECT_EQ(t, c.want);
    }
}

TEST(TextUtil, Unescape) {
    struct Case {
        std::string in, want;
    };
    // Only a pair of backslashes is folded into one; a backslash before n stays as two characters
    // and does not become a line break. Three backslashes give two: the first pair folds and the
    // odd one remains. The C++ literals double each backslash once more.
    const std::vector<Case> cases = {
        {"a\\\\nb", "a\\nb"}, {"a\\nb", "a\\nb"}, {"\\\\\\", "\\\\"},
        {"\\\\\\\\", "\\\\"}, {"plain", "plain"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string t = c.in;
        unescape(t);
        EXPECT_EQ(t, c.want) << c.in;
    }
}

TEST(TextUtil, PrintCtrl) {
    struct Case {
        std::string in, want;
    };
    // Bytes 07 to 0D get their short names, other control bytes a two-digit hex escape. The letter
    // case of the digits is fixed too: 0E and 0F print in small letters, 1A, 1B and 1F in
    // capitals. 7F, bytes of multi-byte characters and existing backslashes pass through
    // unchanged.
    const std::vector<Case> cases = {
        {"a\tb\n", "a\\tb\\n"},
        {std::string(1, '\0'), "\\x00"},
        {"\x1b", "\\x1B"},
        {"\x0e\x0f", "\\x0e\\x0f"},
        {"\x07\x08\x0b\x0c\x0d", "\\a\\b\\v\\f\\r"},
        {"\x1a\x1f\x10", "\\x1A\\x1F\\x10"},
        {"\xc3\xa9", "\xc3\xa9"},
        {"\x7f\\x", "\x7f\\x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string t = c.in;
        printCtrl(t);
        EXPECT_EQ(t, c.want);
    }
    // Every control byte becomes a printable escape.
    for (int b = 0; b < 0x20; ++b) {
        // Built from a count and a character so that byte 0 gives a string of length one rather
        // than an empty one.
        std::string t(1, static_cast<char>(b));
        printCtrl(t);
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[0], '\\');
        for (char ch : t) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << b;
    }
}

TEST(TextUtil, TrimArgAndTrimText) {
    struct Case {
        std::string in, want;
    };
    // At most one quote is taken from each end, and each end is handled by itself, so three quotes
    // leave one. A lone quote must not be removed twice. Quotes behind an outer blank are not at
    // the end and stay.
    for (const Case& c : std::vector<Case>{{"\"a\"", "a"},
                                           {"a\"", "a"},
                                           {"\"a", "a"},
                                           {"\"\"", ""},
                                           {"\"\"\"", "\""},
                                           {"", ""},
                                           {"\"", ""},
                                           {" \"a\" ", " \"a\" "}}) {
        EXPECT_EQ(trimArg(c.in), c.want) << c.in;
    }
    // ASCII white space goes from both ends, but blanks between words stay, as does the no-break
    // space (C2 A0). Its literal is split because the following "a" would otherwise be read as
    // part of the hex escape.
    for (const Case& c : std::vector<Case>{{"\tabc\r\n", "abc"},
                                           {"\xc2\xa0"
                                            "a",
                                            "\xc2\xa0"
                                            "a"},
                                           {" \v\f a b ", "a b"},
                                           {"   ", ""},
                                           {"", ""}}) {
        EXPECT_EQ(trimText(c.in), c.want) << c.in;
    }
}

TEST(TextUtil, CaseConversion) {
    struct Case {
        std::string in, lower, upper;
    };
    // Conversion works on code points, not bytes, and can change the length: sharp s grows from
    // two bytes to three in upper case. The title-case letter U+01C5 is left as it is in both
    // directions.
    const std::vector<Case> cases = {
        {"\xc3\x84"
         "BC",
         "\xc3\xa4"
         "bc",
         "\xc3\x84"
         "BC"},
        {"\xc3\x9f", "\xc3\x9f", "\xe1\xba\x9e"},  // sharp s: one code point up
        {"\xc7\x85", "\xc7\x85", "\xc7\x85"},      // title case stays
        {"MiXeD 12!", "mixed 12!", "MIXED 12!"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(lowerText(c.in), c.lower);
        EXPECT_EQ(upperText(c.in), c.upper);
    }
}

TEST(TextUtil, CaseTests) {
    struct Case {
        std::string in;
        bool lower, upper;
    };
    // Characters without case do not count against either answer, so "123" and the empty text are
    // both lower and upper. One letter of the wrong case is enough to fail, and the ill-formed
    // byte FF fails both tests.
    const std::vector<Case> cases = {
        {"123", true, true},   {"", true, true},       {"abc", true, false},      {"ABC", false, true},
        {"Abc", false, false}, {"\xff", false, false}, {"\xc3\xa4", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(isLowerText(c.in), c.lower);
        EXPECT_EQ(isUpperText(c.in), c.upper);
    }
}

TEST(TextUtil, Comparisons) {
    struct Case {
        std::string a, b;
        int want;
    };
    // The answers are 0 for less, 2 for equal and 4 for greater. Bytes compare as unsigned, so 80
    // sorts after "z"; as signed char it would come out negative and sort first. In these rows the
    // collation form must agree with plain byte order, including "B" before "a".
    const std::vector<Case> cases = {
        {"a", "b", 0}, {"b", "a", 4},    {"a", "a", 2},        {"a", "ab", 0}, {"ab", "a", 4},
        {"", "", 2},   {"\x80", "z", 4}, {"z", "\xc3\xa4", 0}, {"", "a", 0},   {"B", "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(compareText(c.a, c.b), c.want);
        EXPECT_EQ(compareCollation(c.a, c.b), c.want);
    }
    // With case ignored, "B" comes after "a", the reverse of the exact comparison above. A longer
    // text still sorts after its own prefix.
    const std::vector<Case> icase = {
        {"Match", "MATCH", 2}, {"\xc3\xa4", "\xc3\x84", 2}, {"a", "B", 0}, {"B", "a", 4}, {"ab", "A", 4}, {"", "x", 0},
    };
    for (const Case& c : icase) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(compareTextICase(c.a, c.b), c.want);
    }
}

TEST(TextUtil, FindText) {
    std::vector<std::string> empty;
    EXPECT_EQ(findText(empty, "a"), static_cast<std::size_t>(-1));
    std::vector<std::string> list = {"x", "a", "b", "a"};
    // "a" stands at 1 and 3; the first match is the answer. A search without a match gives the
    // largest std::size_t.
    EXPECT_EQ(findText(list, "a"), 1u);
    EXPECT_EQ(findText(list, "x"), 0u);
    EXPECT_EQ(findText(list, "A"), static_cast<std::size_t>(-1));
    EXPECT_EQ(findText(list, ""), static_cast<std::size_t>(-1));
}

TEST(TextUtil, ReadAndWriteFiles) {
    support::ScratchFolder dir;
    const std::string path = dir.file("data.bin");
    // The length is passed because the content holds a zero byte, at which a plain literal would
    // end: 7 + 5 + 1 + 4 + 1 = 18 bytes. The line ends and the FF byte must come back without
    // translation.
    const std::string content = std::string("line1\r\nline2\0tail\xff", 18);
    ASSERT_TRUE(writeToFile(path, content));
    std::string back = "old";
    ASSERT_TRUE(readFromFile(path, back));
    EXPECT_EQ(back, content);

    // An existing file is cut to the new content.
    ASSERT_TRUE(writeToFile(path, "ab"));
    ASSERT_TRUE(readFromFile(path, back));
    EXPECT_EQ(back, "ab");

    // An empty file reads successfully as an empty string. A missing one, below, also leaves the
    // string empty, so only the return value tells the two apart.
    ASSERT_TRUE(writeToFile(path, ""));
    back = "x";
    ASSERT_TRUE(readFromFile(path, back));
    EXPECT_EQ(back, "");

    back = "previous";
    EXPECT_FALSE(readFromFile(dir.file("missing"), back));
    EXPECT_EQ(back, "");

    // A failed write answers false and leaves the error state to the caller.
    clearError();
    // One target lies in a folder that does not exist, which the write must not create; the other
    // is a folder itself.
    for (const std::string& target : {dir.file("no/such/folder/x"), dir.path()}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(writeToFile(target, "data"));
        // Meaningful only because the error was cleared before the loop; otherwise an error left
        // by earlier code would show up here.
        EXPECT_EQ(errorMsg, ERR_NONE);
    }
}

TEST(TextUtil, WriteToFullDeviceFails) {
    // On Linux this device opens normally and then refuses the data for lack of space, so the
    // failure has to be noticed while writing, flushing or closing.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The bytes cannot be written: this must not count as success.
    EXPECT_FALSE(writeToFile("/dev/full", std::string(100000, 'x')));
}

TEST(TextUtil, Tokenize) {
    struct Case {
        std::string text, seps;
        std::vector<std::string> want;
    };
    // Each character of seps splits on its own. Empty fields between separators are kept and
    // blanks around a token are dropped, while a tab inside one stays. Empty text gives no tokens
    // at all, not one empty token.
    const std::vector<Case> cases = {
        {"a, b,,c", ",", {"a", "b", "", "c"}},
        {"x;y,z", ",;", {"x", "y", "z"}},
        {"", ",", {}},
        {" one ", ",", {"one"}},
        {"a\tb", ",", {"a\tb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old entry must be gone afterwards, since the output list is replaced and not
        // extended.
        std::vector<std::string> out = {"stale"};
        tokenize(c.text, c.seps, out);
        EXPECT_EQ(out, c.want);
    }
}
