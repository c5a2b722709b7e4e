/*
 * Checks how UTF-8 text is measured, stepped through, decoded and encoded, for plain strings and
 * for LxAccess over memory or a file. Positions are byte offsets, and NONE stands for no such
 * position. The string functions are pinned by tables first, and the accessor forms are then
 * compared with them at each offset. Further tests cover ill-formed bytes, where decoding gives
 * INVALID_CP but a step still moves on, and a file too large for one read window.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "text/LxAccess.h"

using namespace Parlune;

namespace {

// The largest 64-bit value. As an answer it says that there is no further code point; given to
// getPrevCP as a position it means to start from the end.
constexpr std::uint64_t NONE = static_cast<std::uint64_t>(-1);

// A scratch folder of the test's own, removed afterwards.
class Utf8Files : public ::testing::Test {
protected:
    // Must be declared before dir: members are initialised in order of declaration, and dir takes
    // its value from scratch.
    support::ScratchFolder scratch{"parlune-utf8-"};  // removed after the test
    std::filesystem::path dir = scratch.path();
    // A fatal failure in SetUp keeps the test body from running, so no test writes files relative
    // to an empty path.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        support::writeFile(path, bytes);
        return path;
    }
};

// a, e-acute, euro sign, grinning face: 1 + 2 + 3 + 4 bytes.
const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

}  // namespace

TEST(Utf8, SizesAndSteps) {
    struct Case {
        std::uint64_t pos;
        int size;
        char32_t cp;
        std::uint64_t next;
        std::uint64_t prev;
    };
    // The characters begin at 0, 1, 3 and 6, and the size is 10. From 6 the next position would be
    // 10, the size itself, so the answer is NONE and not 10. Position 2 lies inside e-acute: it
    // decodes as invalid with length 1, and stepping from it goes on to 3 or back to 1.
    const std::vector<Case> cases = {
        {0, 1, U'a', 1, NONE},    {1, 2, 0xE9, 3, 0},
        {2, 1, INVALID_CP, 3, 1},  // a continuation byte in lead position
        {3, 3, 0x20AC, 6, 1},     {6, 4, 0x1F600, NONE, 3},
        {10, 1, 0, NONE, 6},  // at the size: code point 0, length 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(getCPSize(mixed, c.pos), c.size);
        EXPECT_EQ(getCP(mixed, c.pos), c.cp);
        // Not 0, so the code point 0 expected at the end of the text has to be really written.
        char32_t out = 1;
        EXPECT_EQ(getCP(mixed, c.pos, out), c.size);
        EXPECT_EQ(out, c.cp);
        EXPECT_EQ(getNextCP(mixed, c.pos), c.next);
        EXPECT_EQ(getPrevCP(mixed, c.pos), c.prev);
    }
    EXPECT_EQ(getPrevCP(mixed, NONE), 6u);
    EXPECT_EQ(getPrevCP(std::string(), NONE), NONE);
    EXPECT_EQ(getCPLen(mixed), 4u);
    EXPECT_EQ(getCPLen(std::string()), 0u);
}

TEST_F(Utf8Files, AccessorFormsAgreeWithStringForms) {
    std::string path = write("mixed.txt", mixed);
    LxAccess mem, file;
    mem.assignString(&mixed);
    file.assignFile(path);
    // Stops the test if the accessor is not in the mode expected for a file; the comparisons below
    // would otherwise say nothing about reading from one.
    ASSERT_EQ(file.mode, 1);
    for (LxAccess* a : {&mem, &file}) {
        SCOPED_TRACE(a->mode);
        // Runs up to and including the size, so the answers at the end of the text are compared
        // too.
        for (std::uint64_t pos = 0; pos <= mixed.size(); ++pos) {
            SCOPED_TRACE(pos);
            EXPECT_EQ(getCPSize(*a, pos), getCPSize(mixed, pos));
            EXPECT_EQ(getCP(*a, pos), getCP(mixed, pos));
            // Different start values, so two calls that both left their output untouched would not
            // pass as equal.
            char32_t x = 7, y = 9;
            EXPECT_EQ(getCP(*a, pos, x), getCP(mixed, pos, y));
            EXPECT_EQ(x, y);
            EXPECT_EQ(getNextCP(*a, pos), getNextCP(mixed, pos));
            EXPECT_EQ(getPrevCP(*a, pos), getPrevCP(mixed, pos));
        }
        EXPECT_EQ(getPrevCP(*a, NONE), 6u);
        // Steps with a count.
        EXPECT_EQ(getNextCP(*a, 0, 2), 3u);
        // The count is in code points, not bytes: three steps from 0 cover 1 + 2 + 3 = 6 bytes.
        EXPECT_EQ(getNextCP(*a, 0, 3), 6u);
        EXPECT_EQ(getNextCP(*a, 0, 4), NONE);  // reaches the size
        EXPECT_EQ(getNextCP(*a, 1, 1), 3u);
        EXPECT_EQ(getNextCP(*a, 0, 0), 0u);
        EXPECT_EQ(getNextCP(*a, 10, 0), 10u);  // a count of 0 never moves
        // This holds even for a position beyond the 10 bytes of the text: it comes back unchanged
        // and not as NONE.
        EXPECT_EQ(getNextCP(*a, 25, 0), 25u);
    }
}

TEST(Utf8, IllFormedSequences) {
    struct Case {
        std::string bytes;
        int size;
        std::uint64_t count;
    };
    // size is the length the lead byte announces, whether or not the bytes behind it fit or even
    // exist. E2 82 answers 3 although two bytes are left, so position plus size can lie beyond the
    // end. count is the number of steps through the whole string, where a broken sequence counts
    // once under its lead byte and each stray continuation byte counts by itself.
    const std::vector<Case> cases = {
        {"\xC0\x80", 2, 1},          // overlong
        {"\xC1\xBF", 2, 1},          // overlong
        {"\xE0\x80\x80", 3, 1},      // overlong
        {"\xE0\x9F\xBF", 3, 1},      // overlong
        {"\xED\xA0\x80", 3, 1},      // surrogate
        {"\xF0\x8F\xBF\xBF", 4, 1},  // overlong
        {"\xF4\x90\x80\x80", 4, 1},  // above U+10FFFF
        {"\xF5\x80\x80\x80", 4, 1},
        {"\xF8\x80\x80\x80", 1, 4},  // F8 announces one byte: four steps
        {"\xFF", 1, 1},
        {"\x80\x80", 1, 2},
        {"\xC3\x41", 2, 1},  // second byte no continuation byte
        {"\xE2\x82", 3, 1},  // cut short by the end
        {"\xF0\x9F\x98", 4, 1},
    };
    for (const Case& c : cases) {
        // Printed in escaped form, since these bytes are not valid text for a trace message.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        char32_t cp = 0;
        EXPECT_EQ(getCP(c.bytes, 0, cp), c.size);
        EXPECT_EQ(cp, INVALID_CP);
        EXPECT_EQ(getCPSize(c.bytes, 0), c.size);
        EXPECT_EQ(getCPLen(c.bytes), c.count);
    }
    // A step moves by the announced length even over ill-formed bytes.
    const std::string overlong = "\xC0\x80x";
    EXPECT_EQ(getNextCP(overlong, 0), 2u);
    EXPECT_EQ(getPrevCP(overlong, 2), NONE);  // C0 is no start byte
    // The walk back passes over C0 as it does over a continuation byte and ends at the "a". Steps
    // forward and back are thus not mirror images over ill-formed bytes: forward from 1 leads to
    // 3, back from 3 leads to 0.
    EXPECT_EQ(getPrevCP(std::string("a\xC0\x80x"), 3), 0u);
    // Boundary code points that are well-formed.
    const std::vector<std::pair<std::string, char32_t>> good = {{"\x7F", 0x7F},
                                                                {"\xC2\x80", 0x80},
                                                                {"\xDF\xBF", 0x7FF},
                                                                {"\xE0\xA0\x80", 0x800},
                                                                {"\xED\x9F\xBF", 0xD7FF},
                                                                {"\xEE\x80\x80", 0xE000},
                                                                {"\xEF\xBF\xBF", 0xFFFF},
                                                                {"\xF0\x90\x80\x80", 0x10000},
                                                                {"\xF4\x8F\xBF\xBF", 0x10FFFF}};
    // The rows sit at the limits of the encoding lengths and on both sides of the surrogate gap,
    // where a wrong comparison would show. Decoding and encoding must be exact inverses there.
    for (const auto& g : good) {
        SCOPED_TRACE(g.second);
        EXPECT_EQ(getCP(g.first, 0), g.second);
        EXPECT_EQ(toString(g.second), g.first);
        EXPECT_EQ(fromString(g.first), g.second);
    }
}

TEST(Utf8, CutSequenceCountsAsOneCodePoint) {
    const std::string text = "ab\xE2\x82";
    EXPECT_EQ(getCP(text, 2), INVALID_CP);
    EXPECT_EQ(getCPLen(text), 3u);
    // The lead byte at 2 announces three bytes, which leads to 5 in a text of 4, so there is no
    // next position.
    EXPECT_EQ(getNextCP(text, 2), NONE);
}

TEST(Utf8, ToString) {
    struct Case {
        char32_t cp;
        std::string want;
    };
    // A surrogate is written as three bytes although getCP refuses to read them back. Values above
    // 10FFFF give an empty string, except those with the top bit set, which give their low byte as
    // it is: 80000041 becomes 41, the letter "A".
    const std::vector<Case> cases = {
        {0x00, std::string(1, '\0')},
        {U'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x110000, ""},
        {0x7FFFFFFF, ""},
        {0xFFFFFFFF, "\xFF"},
        {0x80000041, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(toString(c.cp), c.want);
    }
    // Every scalar value survives a round trip.
    for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
        // Surrogates are skipped because toString encodes them but getCP answers INVALID_CP. From
        // 3000 (hex) on, the loop takes steps of 97 to keep the run short.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string bytes = toString(cp);
        // ASSERT ends the test at the first bad value; EXPECT could report thousands of them.
        ASSERT_EQ(getCP(bytes, 0), cp);
        ASSERT_EQ(static_cast<std::size_t>(getCPSize(bytes, 0)), bytes.size());
    }
}

TEST(Utf8, AppendCPAddsToWhatIsThereAndRefusesValuesBeyondTheRange) {
    struct Case {
        char32_t cp;
        bool ok;
        std::string added;
    };
    // Stricter than toString: values with the top bit set are refused here and not turned into a
    // raw byte.
    const std::vector<Case> cases = {
        {0x00, true, std::string(1, '\0')},
        {0x7F, true, "\x7F"},
        {0x80, true, "\xC2\x80"},
        {0x7FF, true, "\xDF\xBF"},
        {0x800, true, "\xE0\xA0\x80"},
        {0xFFFF, true, "\xEF\xBF\xBF"},
        {0x10000, true, "\xF0\x90\x80\x80"},
        {0x10FFFF, true, "\xF4\x8F\xBF\xBF"},
        {0x110000, false, ""},
        {0x80000041, false, ""},
        {0xFFFFFFFF, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        // The text already present must stay, also when the value is refused.
        std::string out = "ab";
        EXPECT_EQ(appendCP(out, c.cp), c.ok);
        EXPECT_EQ(out, "ab" + c.added);
        // The filler makes stray writes visible. A refused value has length 0, so all four bytes
        // must still be x.
        char bytes[4] = {'x', 'x', 'x', 'x'};
        const int length = encodeCP(c.cp, bytes);
        // Has to be fatal, because the next line uses the length as an offset into the four bytes.
        ASSERT_EQ(static_cast<std::size_t>(length), c.added.size());
        EXPECT_EQ(std::string(bytes, 4).substr(length), std::string(4 - length, 'x'));  // nothing written beyond
    }
}

TEST(Utf8, FromStringAndSkip) {
    EXPECT_EQ(fromString(""), 0u);
    // Only the first code point is read; the rest of the text is ignored.
    EXPECT_EQ(fromString("\xE2\x82\xAC!"), 0x20ACu);
    EXPECT_EQ(fromString("\x80"), INVALID_CP);
    struct Case {
        std::string text;
        std::uint64_t pos;
        char32_t cp;
        std::uint64_t want;
    };
    // The answer is the first position from pos on that holds another code point, or NONE if the
    // run reaches the end or pos is already there or beyond. Two e-acutes of two bytes each put
    // the "z" at 4.
    const std::vector<Case> cases = {
        {"   x", 0, U' ', 3},
        {"   ", 0, U' ', NONE},
        {"   x", 1, U' ', 3},
        {"x  ", 0, U' ', 0},
        {"\xC3\xA9\xC3\xA9z", 0, 0xE9, 4},
        {"abc", 3, U'a', NONE},
        {"abc", 9, U'a', NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(skipCP(c.text, c.pos, c.cp), c.want);
    }
}

TEST_F(Utf8Files, FileModeLooksOnlyFourBytesBack) {
    // Six continuation bytes after "a": the string rules walk back to the
    // "a", the file rules look at four bytes only.
    const std::string text = "a\x80\x80\x80\x80\x80\x80";
    std::string path = write("cont.txt", text);
    LxAccess mem, file;
    mem.assignString(&text);
    file.assignFile(path);
    EXPECT_EQ(getPrevCP(mem, 7), 0u);
    EXPECT_EQ(getPrevCP(file, 7), NONE);
    // From 4 the four bytes looked at are 3, 2, 1 and 0, which just reaches the "a". From 7 they
    // are 6 to 3, all continuation bytes, so nothing is found.
    EXPECT_EQ(getPrevCP(file, 4), 0u);
    EXPECT_EQ(getPrevCP(file, NONE), NONE);
    EXPECT_EQ(getPrevCP(mem, NONE), 0u);
}

TEST_F(Utf8Files, StepsAcrossWindowsOfALargeFile) {
    // A sparse file larger than one window, with multi-byte characters
    // around the window boundary; stepping must see them whole.
    const std::uint64_t size = 3 * LxAccess::WINDOW / 2;
    const std::uint64_t at = LxAccess::WINDOW - 2;  // a euro sign straddles the window end
    std::string path = (dir / "big.bin").string();
    // The euro sign has two bytes before the window boundary and one behind it; the four-byte
    // character follows directly. Bytes not written in a sparse file read as zero, and each counts
    // as a code point of one byte.
    support::writeSparseFile(path, size, {{at, "\xE2\x82\xAC\xF0\x9F\x98\x80"}, {size - 1, "z"}});
    LxAccess file;
    file.assignFile(path);
    ASSERT_EQ(file.size(), size);
    EXPECT_EQ(getCP(file, at), 0x20ACu);
    EXPECT_EQ(getNextCP(file, at), at + 3);
    EXPECT_EQ(getCP(file, at + 3), 0x1F600u);
    EXPECT_EQ(getPrevCP(file, at + 3), at);
    EXPECT_EQ(getPrevCP(file, at + 7), at + 3);
    // Two zero bytes and then the euro sign: at - 2, at - 1, at, at + 3.
    EXPECT_EQ(getNextCP(file, at - 2, 3), at + 3);
    EXPECT_EQ(getCP(file, size - 1), U'z');
    EXPECT_EQ(getNextCP(file, size - 1), NONE);
    EXPECT_EQ(getPrevCP(file, NONE), size - 1);
    // Walking back from the end to before the window start, then forward again.
    EXPECT_EQ(getPrevCP(file, 5), 4u);
    // One byte into the euro sign, so a continuation byte in lead position.
    EXPECT_EQ(getCP(file, at + 1), INVALID_CP);
    // After jumps to both ends of the file, the cache must still be no larger than one window plus
    // the look-back bytes, so memory use does not grow with the file.
    EXPECT_LE(file.cache.size(), LxAccess::WINDOW + LxAccess::LOOK_BACK);
}
