/*
 * Table-driven checks of the text finders, which take a text and a byte position and answer with a
 * byte position or NONE. The fixture runs a probe over the text in memory and over a file holding
 * the same bytes, and wants one answer from both. The finders read their separators, signs and
 * sentence ends from the global config, so the fixture saves it before a test and puts it back
 * afterwards. Later tests compare the number walk-back with a plain reference on random texts,
 * compare both modes at every offset of one mixed text, and search sparse files longer than a read
 * window.
 */
#include "text/finders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/LxAccess.h"
#include "text/utf8.h"

using namespace Parlune;

namespace {

// The largest 64-bit value stands for no match, because 0 is a real answer: a hit at the first
// byte.
constexpr std::uint64_t NONE = static_cast<std::uint64_t>(-1);
using Probe = std::function<std::uint64_t(LxAccess&)>;

// Every case runs over the text in memory and over the same bytes in a file.
class Finders : public ::testing::Test {
protected:
    // Must stay declared before dir: members are initialised in declaration order, and dir is
    // built from this folder's path.
    support::ScratchFolder scratch{"parlune-finders-"};  // removed after the test
    std::filesystem::path dir = scratch.path();
    LxConfig saved;
    int fileCount = 0;
    // The settings are copied before the fatal check, so TearDown has a valid copy to restore even
    // when that check fails.
    void SetUp() override {
        saved = config;
        clearError();
        ASSERT_FALSE(dir.empty());
    }
    // Runs after a fatal failure in the test body too, so a test may change config and stop half
    // way without affecting the next one.
    void TearDown() override {
        config = saved;
        clearError();
    }
    // The counter gives each call a new name, t0.txt then t1.txt, so a later case cannot overwrite
    // a file that an earlier access of the same test still reads.
    std::string write(const std::string& bytes) {
        std::string path = (dir / ("t" + std::to_string(fileCount++) + ".txt")).string();
        support::writeFile(path, bytes);
        return path;
    }
    // Takes a fresh name by writing an empty file, then has it filled to the given size with each
    // mark's bytes at its offset.
    std::string sparse(std::uint64_t size, const std::vector<std::pair<std::uint64_t, std::string>>& marks) {
        std::string path = write("");
        support::writeSparseFile(path, size, marks);
        return path;
    }
    // Probes must answer in byte offsets that do not depend on where the text lives, since one
    // expected value serves both modes. The trace prints the text with a failure, which is what
    // tells the rows of a table apart.
    void expectBoth(const std::string& text, const Probe& probe, std::uint64_t want) {
        SCOPED_TRACE(testing::PrintToString(text));
        LxAccess mem, file;
        mem.assignString(&text);
        file.assignFile(write(text));
        // Proves that the second access really reads from a file; otherwise the comparison would
        // test memory twice. A failure here leaves only this helper, and the caller's loop goes on
        // to its next row.
        ASSERT_EQ(file.mode, 1);
        EXPECT_EQ(probe(mem), want) << "string mode";
        EXPECT_EQ(probe(file), want) << "file mode";
    }
};

// One table row. Both positions count bytes, not characters, so a letter such as é moves what
// follows by two.
struct At {
    std::string text;
    std::uint64_t pos;
    std::uint64_t want;
};

// Binds a position to a finder of the plain two-argument shape. Both are captured by value,
// because the returned probe outlives this call.
Probe at(std::uint64_t (*fn)(LxAccess&, std::uint64_t), std::uint64_t pos) {
    return [fn, pos](LxAccess& a) { return fn(a, pos); };
}

using Flags = NumberForm;

// The parts of a number form the finders read.
enum FormPart { INT, PURE, HEX };

Flags flags(std::initializer_list<FormPart> set) {
    Flags f;
    // The nested conditional yields the chosen member itself, so the assignment sets that member.
    // Anything other than INT or PURE lands on hex, so a new part needs its own branch here.
    for (FormPart part : set) (part == INT ? f.whole : part == PURE ? f.pure : f.hex) = true;
    return f;
}

}  // namespace

TEST_F(Finders, LinesAndByteOrderMarks) {
    const std::string crlf = "a\r\nb";
    // The finder hands back its own position when a line starts there. In "a\r\nb" both 2 and 3
    // count as starts, since the byte before is \r and then \n, while 4 is past the last byte.
    for (const At& c : std::vector<At>{
             {crlf, 0, 0}, {crlf, 1, NONE}, {crlf, 2, 2}, {crlf, 3, 3}, {crlf, 4, NONE}, {"a\nb", 2, 2}, {"", 0, 0}})
        expectBoth(c.text, at(testBOL, c.pos), c.want);
    // The answer is the last byte of the line end: from 1 in "a\r\nb" the pair is taken whole and
    // gives 2. The last byte of a text counts as a line end as well, so "ab" at 1 gives 1.
    for (const At& c : std::vector<At>{{crlf, 1, 2},
                                       {crlf, 2, 2},
                                       {crlf, 3, 3},
                                       {crlf, 0, NONE},
                                       {crlf, 4, NONE},
                                       {"a\rb", 1, 1},
                                       {"a\r", 1, 1},
                                       {"ab", 1, 1},
                                       {"\n\n", 0, 0},
                                       {"", 0, NONE}})
        expectBoth(c.text, at(findEOL, c.pos), c.want);
    // A mark may stand anywhere, not just at the start, and the answer is its third byte: from 1
    // it is 3. Two of the three bytes, or a wrong third one, are no mark.
    for (const At& c : std::vector<At>{{"\xEF\xBB\xBFx", 0, 2},
                                       {"x\xEF\xBB\xBF", 1, 3},
                                       {"\xEF\xBB", 0, NONE},
                                       {"\xEF\xBB\xBE", 0, NONE},
                                       {"", 0, NONE}})
        expectBoth(c.text, at(findBOMark, c.pos), c.want);
    struct Enc {
        std::string text;
        int want;
    };
    // The answer here is a small code, not a position. A cut-off mark such as \xFF alone gives 1,
    // the same as plain text.
    for (const Enc& c : std::vector<Enc>{
             {"\xEF\xBB\xBF", 2}, {"\xFF\xFE", 3}, {"\xFE\xFF", 4}, {"\xFF", 1}, {"", 1}, {"\xEF\xBB", 1}, {"ab", 1}}) {
        expectBoth(
            c.text, [](LxAccess& a) { return static_cast<std::uint64_t>(getBOMEncoding(a, 0)); },
            static_cast<std::uint64_t>(c.want));
    }
}

TEST_F(Finders, Words) {
    // A word begins at a letter with no letter before it. The t in "été" sits at 2 behind a
    // two-byte letter and is refused, so the finder has to look back a whole character. A digit
    // does not count as a letter, hence "1a" at 1.
    for (const At& c : std::vector<At>{{"ab cd", 3, 3},
                                       {"ab cd", 4, NONE},
                                       {"ab cd", 0, 0},
                                       {"ab cd", 2, NONE},
                                       {"\xC3\xA9t\xC3\xA9", 0, 0},
                                       {"\xC3\xA9t\xC3\xA9", 2, NONE},
                                       {"1a", 1, 1}})
        expectBoth(c.text, at(testBOW, c.pos), c.want);
    // This one is asked from just behind the word and answers with the word's last byte: "ab cd"
    // at 2 gives 1, and at 5, the end of the text, gives 4. With é before the position the answer
    // is its second byte, 2.
    for (const At& c : std::vector<At>{{"ab cd", 2, 1},
                                       {"ab cd", 5, 4},
                                       {"ab cd", 1, NONE},
                                       {"ab cd", 0, NONE},
                                       {"ab cd", 3, NONE},
                                       {"t\xC3\xA9!", 3, 2}})
        expectBoth(c.text, at(findEOW, c.pos), c.want);
}

TEST_F(Finders, Sentences) {
    // The position must be on the end mark itself, and a blank or the end of the text must follow,
    // so "Hi.Yes" fails. "A." fails too although nothing follows it, while "Hey." passes.
    for (const At& c : std::vector<At>{{"Hi. Yes", 2, 2},
                                       {"Hi.Yes", 2, NONE},
                                       {"A.", 1, NONE},
                                       {"Hey.", 3, 3},
                                       {"Hey!\tx", 3, 3},
                                       {"Oh?", 0, NONE},
                                       {"Hey. ", 1, NONE}})
        expectBoth(c.text, at(findEOS, c.pos), c.want);
    // From a letter the finder goes back over the blanks to an end mark or to the start of the
    // text. "Hi.\n\r Yes" crosses three blanks and gives 6; the comma in "Hi, Yes" ends no
    // sentence, and a stop with no text before it, as in ". Yes", does not count.
    for (const At& c : std::vector<At>{{"Hi. Yes", 4, 4},
                                       {"Hi.Yes", 3, NONE},
                                       {". Yes", 2, NONE},
                                       {"  Yes", 2, 2},
                                       {"Hi. Yes", 3, NONE},
                                       {"Hi.\tYes", 4, 4},
                                       {"Hi.\n\r Yes", 6, 6},
                                       {"Hi, Yes", 4, NONE},
                                       {"Yes", 0, 0},
                                       {" Yes", 0, NONE}})
        expectBoth(c.text, at(testBOS, c.pos), c.want);
    // An entry of several bytes is matched whole from the position. In "Wait... ok" it fits at 4
    // and ends at 6; from 5 only two dots are left, so there is no match.
    config.sentenceEnd = {"..."};
    expectBoth("Wait... ok", at(findEOS, 4), 6);
    expectBoth("Wait... ok", at(findEOS, 5), NONE);
    // A multi-byte entry ends at the last non-blank byte before the position.
    expectBoth("Wait... ok", at(testBOS, 8), 8);
    // One character but three bytes: it fills 2 to 4 in this text, so the end is reported at 4 and
    // the next sentence begins at 6, behind the blank.
    config.sentenceEnd = {"\xE3\x80\x82"};  // ideographic full stop
    expectBoth("ab\xE3\x80\x82 cd", at(testBOS, 6), 6);
    expectBoth("ab\xE3\x80\x82 cd", at(findEOS, 2), 4);
}

TEST_F(Finders, BlocksBlanksAndWords) {
    // Only a whole run counts. From 1 in "a   b" the last blank is 3, but from 2 there is a blank
    // in front and the answer is NONE.
    for (const At& c :
         std::vector<At>{{"a   b", 1, 3}, {"a   b", 2, NONE}, {"   ", 0, 2}, {"a b", 0, NONE}, {"ab", 2, NONE}})
        expectBoth(c.text, at(findBlank, c.pos), c.want);
    // The word must be whole and its neighbours must allow it: a bracket, a comma or a blank may
    // touch it, a digit or a hyphen may not. In "(café) x" the answer is 5, the second byte of é.
    for (const At& c : std::vector<At>{{"ab, cd", 0, 1},
                                       {"ab, cd", 4, 5},
                                       {"ab1", 0, NONE},
                                       {"ab, cd", 1, NONE},
                                       {"(caf\xC3\xA9) x", 1, 5},
                                       {"x-ab", 2, NONE},
                                       {"", 0, NONE}})
        expectBoth(c.text, at(findWord, c.pos), c.want);
    // Run of non-letters up to a letter (class 9, stop class 8).
    expectBoth(
        "ab12+c", [](LxAccess& a) { return findBlock(a, 2, 9, 8); }, NONE);
    expectBoth(
        "ab12+ ", [](LxAccess& a) { return findBlock(a, 2, 9, 8); }, NONE);  // preceded by a letter
    // The run 1 to 2 has a plus sign on both sides and is found. The next two cases turn one of
    // those neighbours into a blank, first the right and then the left, and each change alone is
    // enough to refuse it.
    expectBoth(
        "+12+ ", [](LxAccess& a) { return findBlock(a, 1, 10, 12); }, 2);
    expectBoth(
        "+12 ", [](LxAccess& a) { return findBlock(a, 1, 10, 12); }, NONE);  // stopped by a blank
    expectBoth(
        " 12+", [](LxAccess& a) { return findBlock(a, 1, 10, 12); }, NONE);  // preceded by a blank
}

TEST_F(Finders, NumbersWithoutFlags) {
    Flags none = flags({});
    const Flags& f = none;
    struct Case {
        std::string text;
        std::uint64_t pos;
        bool before;
        std::uint64_t want;
    };
    // The flag asks for a look at what stands left of the position: "a12" from 1 gives 2 without
    // it and NONE with it. The minus in " -5" belongs to the number, so 2 is no start, but in
    // "3-5" it follows a digit and the 5 stands alone. Without the look, "-12,345.5x" runs to 8,
    // and "1.2.3" ends at 2 because a number takes one decimal point.
    const std::vector<Case> cases = {
        {"-12,345.5x", 0, false, 8}, {"1,,2", 0, false, 0},   {".5", 0, false, 1},    {"5.", 0, false, 1},
        {"+-5", 0, false, NONE},     {"1.2.3", 0, false, 2},  {"x1", 0, false, NONE}, {",5", 0, false, NONE},
        {"-", 0, false, NONE},       {"12", 2, false, NONE},  {"a12", 1, true, NONE}, {" -5", 2, true, NONE},
        {"3-5", 2, true, 2},         {"-5", 1, true, 1},      {"a12", 1, false, 2},   {"x.5", 1, true, NONE},
        {"Hi. 5", 4, true, 4},       {"Ok.5", 3, true, NONE}, {"1 5", 2, true, 2},    {"15", 1, true, NONE},
    };
    for (const Case& c : cases) {
        // Rows such as "a12" at 1 occur both ways, so the text alone would not name the failing
        // one.
        SCOPED_TRACE(std::to_string(c.pos) + (c.before ? " checked" : ""));
        expectBoth(
            c.text, [&](LxAccess& a) { return findNumber(a, c.pos, c.before, f); }, c.want);
    }
}

TEST_F(Finders, NumbersWithFlags) {
    Flags intF = flags({INT}), pureF = flags({PURE}), hexF = flags({HEX}), both = flags({INT, PURE});
    struct Case {
        std::string text;
        Flags attr;
        bool before;
        std::uint64_t want;
    };
    // INT refuses a fraction, so "3.5" fails, yet "3. " passes because no digit follows the point,
    // and grouping as in "1,234" is kept. PURE takes bare digits: "12.5" ends at 1, and a letter
    // right behind refuses the number. With both set "3.5" fails again, so the fraction rule still
    // holds for bare digits.
    const std::vector<Case> cases = {
        {"3.5", intF, false, NONE},   {"3. ", intF, false, 0},    {"1,234", intF, false, 4}, {".5", intF, false, NONE},
        {"12ab", pureF, false, NONE}, {"12,5", pureF, false, 1},  {"12.5", pureF, false, 1}, {"12 ab", pureF, false, 1},
        {"ff-1", hexF, false, 1},     {"3.5", both, false, NONE}, {"12,5", both, false, 1},  {"12x", both, false, NONE},
        {"12x", intF, false, 1},
    };
    for (const Case& c : cases)
        expectBoth(
            c.text, [&](LxAccess& a) { return findNumber(a, 0, c.before, c.attr); }, c.want);
    // With the pure flag a letter before the number does not reject it.
    expectBoth(
        "a12", [&](LxAccess& a) { return findNumber(a, 1, true, pureF); }, 2);
    // Settings decide the separators and signs.
    config.decimalPoint = U',';
    config.thousandsSep = U'.';
    // With these settings the sign fills bytes 0 to 2, the point at 4 groups digits and the comma
    // at 8 is the decimal point, so the number ends at 9. The hyphen is then no sign any more, and
    // "-5" has no number at 0.
    config.negSign = 0x2212;  // minus sign, three bytes
    Flags none = flags({});
    expectBoth(
        "\xE2\x88\x92"
        "1.234,5 x",
        [&](LxAccess& a) { return findNumber(a, 0, false, none); }, 9);
    expectBoth(
        "-5", [&](LxAccess& a) { return findNumber(a, 0, false, none); }, NONE);
}

TEST_F(Finders, NumberBegin) {
    Flags none = flags({});
    // The position is the one just behind the number and the answer is its first byte, sign
    // included: "x -4 y" at 4 gives 2. From 4 in "ab 123 cd" the number goes on past the position,
    // so the answer is NONE.
    for (const At& c : std::vector<At>{{"ab 123 cd", 6, 3},
                                       {"ab 123 cd", 4, NONE},
                                       {"ab 123 cd", 0, NONE},
                                       {"ab 123 cd", 3, NONE},
                                       {"12", 2, 0},
                                       {"x -4 y", 4, 2}})
        expectBoth(
            c.text, [&](LxAccess& a) { return findNumberBegin(a, c.pos, none); }, c.want);
}

TEST_F(Finders, NumberBeginMatchesTheWalkBackRule) {
    // The rule written out plainly: walk back while a number starts there.
    auto reference = [](LxAccess& a, std::uint64_t p, const Flags& attr) -> std::uint64_t {
        // Must come before the subtraction below, which would wrap to the largest value for 0.
        if (p == 0) return NONE;
        std::uint64_t q = p - 1, begin = NONE, end = NONE;
        for (;;) {
            std::uint64_t e = findNumber(a, q, false, attr);
            if (e == NONE) break;
            // Overwritten on every step, so the pair ends up describing the leftmost start reached
            // without a gap, and not the nearest one.
            begin = q;
            end = e;
            if (q == 0) break;
            // Steps by character, so the walk does not stop inside a multi-byte digit.
            q = getPrevCP(a, q);
            if (q == NONE) break;
        }
        // A number that reaches the position or passes it does not end there. For "ab 123 cd" the
        // walk from 6 finds starts 5, 4 and 3, all ending at 5, and returns 3; from 4 it also
        // reaches 3, but the end 5 is not below 4.
        return (begin == NONE || end >= p) ? NONE : begin;
    };
    // Chosen so that short strings are often almost numbers: both separators, both signs, letters
    // that are also hex digits, and a digit of two bytes, which puts some positions inside a
    // character.
    const char* alphabet[] = {"1", "2", "0", ".", ",", "-", "+", "a", " ", "\xD9\xA3", "f"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<Flags> flagSets = {flags({}), flags({INT}), flags({PURE}), flags({INT, PURE}), flags({HEX})};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int n = 1 + static_cast<int>(rng() % 14);
        for (int i = 0; i < n; ++i) text += alphabet[rng() % (sizeof(alphabet) / sizeof(alphabet[0]))];
        if (round % 3 == 0)
            config.decimalPoint = U'-';  // settings that collide with the signs
        else
            config.decimalPoint = U'.';
        LxAccess a;
        a.assignString(&text);
        for (Flags& f : flagSets) {
            // Includes the position behind the last byte, where a number that closes the text is
            // asked for.
            for (std::uint64_t p = 0; p <= text.size(); ++p)
                ASSERT_EQ(findNumberBegin(a, p, f), reference(a, p, f)) << testing::PrintToString(text) << " at " << p;
        }
    }
    config.decimalPoint = U'.';
    // A long number is walked back over in linear time, in both modes.
    const std::string digits(300000, '7');
    // The number fills 2 to size - 3. Asked from size - 2, the blank behind it, the answer is 2;
    // asked from size - 3 the last digit is still ahead, so it is NONE. Trying findNumber afresh
    // at each step back, as the reference does, would read the digits over and over.
    const std::string text = "x " + digits + "." + digits + " y";
    Flags none = flags({});
    expectBoth(
        text, [&](LxAccess& a) { return findNumberBegin(a, text.size() - 2, none); }, 2);
    expectBoth(
        text, [&](LxAccess& a) { return findNumberBegin(a, text.size() - 3, none); }, NONE);
}

TEST_F(Finders, MarkedBlocks) {
    const std::vector<std::string> noStops, dq = {"\""};
    struct Case {
        std::string text;
        std::string b, e;
        std::vector<std::string> stops, quotes;
        std::uint64_t want;
    };
    // The block must open at the position, and inner pairs are counted, so "{a{b}c}" closes at 6.
    // When both markers are the same nothing can nest, and "'ab'c'" closes at 3. Quotes hide a
    // closing marker but not a stop: "{a\"}\"b}" still closes at 6, while the quoted semicolon in
    // "{a\";\"}" ends the search.
    const std::vector<Case> cases = {
        {"{a{b}c}", "{", "}", noStops, dq, 6},    {"{a\"}\"b}", "{", "}", noStops, dq, 6},
        {"{a", "{", "}", noStops, dq, NONE},      {"{a;}", "{", "}", {";"}, dq, NONE},
        {"x{a}", "{", "}", noStops, dq, NONE},    {"'ab'c'", "'", "'", noStops, {}, 3},
        {"<<a>>b>>", "<<", ">>", noStops, {}, 4}, {"{\xC3\xA9}", "{", "}", noStops, {}, 3},
        {"{a\";\"}", "{", "}", {";"}, dq, NONE},  {"{'}'\"}\"}", "{", "}", noStops, {"'", "\""}, 7},
        {"{}", "", "}", noStops, {}, NONE},
    };
    for (const Case& c : cases) {
        expectBoth(
            c.text, [&](LxAccess& a) { return findMarkedBlock(a, 0, c.b, c.e, c.stops, c.quotes); }, c.want);
    }
}

TEST_F(Finders, FirstOf) {
    struct Case {
        std::string text;
        std::uint64_t pos;
        std::vector<std::string> list;
        std::uint64_t want;
    };
    // The earliest place in the text wins, not the first entry of the list: in "abcd" the second
    // entry "bc" is found at 1 before "cd" at 2.
    const std::vector<Case> cases = {
        {"abc;def,g", 0, {",", ";"}, 3}, {"abc;def,g", 4, {",", ";"}, 7}, {"abc", 0, {"x"}, NONE}, {"abc", 1, {""}, 1},
        {"\xC3\xA9x", 0, {"x"}, 2},      {"abcd", 0, {"cd", "bc"}, 1},    {"abc", 0, {}, NONE},
    };
    for (const Case& c : cases)
        expectBoth(
            c.text, [&](LxAccess& a) { return findFirstOf(a, c.pos, c.list); }, c.want);
}

TEST_F(Finders, CaseInsensitiveSearch) {
    struct Case {
        std::string text, needle;
        std::uint64_t start, want;
    };
    // Unlike most finders above, this one answers with the first byte of the match. A match may
    // begin at the start position itself: "c" in "abc" is found from 2 but not from 3.
    const std::vector<Case> cases = {
        {"Die Strasse", "STRASSE", 0, 4},
        {"CAF\xC3\x89", "\xC3\xA9", 0, 3},
        {"Die Strasse", "STRASSE", 5, NONE},
        {"abcABC", "abc", 1, 3},
        {"abc", "abcd", 0, NONE},
        {"x\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0, 1},
        {"x\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", 0, 1},  // sigma alpha in both cases
        {"xxK", "k", 0, 2},
        {"needle", "NEEDLE", 0, 0},
        {"abc", "c", 2, 2},
        {"abc", "c", 3, NONE},
        {"a\x80\x80\xC3\xA9", "\xC3\xA9", 0, 3},   // continuation bytes are no candidates
        {"zz\xE2\x84\xAA", "\xE2\x84\xAA", 0, 2},  // Kelvin sign finds itself
        {"\xFF\xFF\x80", "\xFF\x80", 0, 1},        // ill-formed needle: bytes compare as they stand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.needle));
        // The overload for plain strings has to agree with the one that reads through an access.
        EXPECT_EQ(findStrCase(c.text, c.needle, c.start), c.want);
        expectBoth(
            c.text, [&](LxAccess& a) { return findStrCase(a, c.needle, c.start); }, c.want);
        // An exact search for the single byte at the match, started right there, must stay there.
        // For é that byte is only the first half of the character, so findStr has to compare
        // bytes, not characters.
        if (c.want != NONE)
            expectBoth(
                c.text, [&](LxAccess& a) { return findStr(a, c.text.substr(c.want, 1), c.want); }, c.want);
    }
}

TEST_F(Finders, StringAndFileModeAgreeEverywhere) {
    // The literal is split after some escapes because \x takes every hex digit that follows:
    // without the break, the 99 after \xAC or the e after \x9F would become part of the escape.
    const std::string text =
        "\xEF\xBB\xBF"
        "First line, with 1,234.50 items.\r\n"
        "Second: caf\xC3\xA9 -42 and {nested {block}} \"quoted }\" end!  Third?\n"
        "\tNumbers 0x1F 3-5 +7 .5 5. 12ab \xD9\xA3\xD9\xA4 \xE2\x82\xAC"
        "99 STRASSE stra\xC3\x9F"
        "e.\n"
        "   \xE2\x80\x83last words";
    LxAccess mem, file;
    mem.assignString(&text);
    file.assignFile(write(text));
    Flags none = flags({}), intF = flags({INT}), pureF = flags({PURE}), hexF = flags({HEX});
    // These take the position as an argument, unlike Probe, so that one pair of accesses can be
    // asked at every offset.
    const std::vector<std::pair<std::string, std::function<std::uint64_t(LxAccess&, std::uint64_t)>>> probes = {
        {"testBOL", testBOL},
        {"findEOL", findEOL},
        {"findBOMark", findBOMark},
        {"findEOW", findEOW},
        {"testBOW", testBOW},
        {"findEOS", findEOS},
        {"testBOS", testBOS},
        {"findBlank", findBlank},
        {"findWord", findWord},
        {"bom", [](LxAccess& a, std::uint64_t p) { return static_cast<std::uint64_t>(getBOMEncoding(a, p)); }},
        {"number", [&](LxAccess& a, std::uint64_t p) { return findNumber(a, p, false, none); }},
        {"number checked", [&](LxAccess& a, std::uint64_t p) { return findNumber(a, p, true, none); }},
        {"number int", [&](LxAccess& a, std::uint64_t p) { return findNumber(a, p, true, intF); }},
        {"number pure", [&](LxAccess& a, std::uint64_t p) { return findNumber(a, p, true, pureF); }},
        {"number hex", [&](LxAccess& a, std::uint64_t p) { return findNumber(a, p, false, hexF); }},
        {"number begin", [&](LxAccess& a, std::uint64_t p) { return findNumberBegin(a, p, none); }},
        {"block", [](LxAccess& a, std::uint64_t p) { return findMarkedBlock(a, p, "{", "}", {"!"}, {"\""}); }},
        {"first of",
         [](LxAccess& a, std::uint64_t p) {
             return findFirstOf(a, p, {"?", "\xC3\xA9", "{"});
         }},
        {"find", [](LxAccess& a, std::uint64_t p) { return findStr(a, "e", p); }},
        {"find case", [](LxAccess& a, std::uint64_t p) { return findStrCase(a, "STRA\xC3\x9F", p); }},
        {"find case 2", [](LxAccess& a, std::uint64_t p) { return findStrCase(a, "\xC3\x89", p); }},
    };
    std::size_t found = 0;
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.first);
        // Goes byte by byte, so the finders are also asked from inside multi-byte characters and
        // from the end of the text, where both modes must still agree.
        for (std::uint64_t pos = 0; pos <= text.size(); ++pos) {
            std::uint64_t a = probe.second(mem, pos), b = probe.second(file, pos);
            ASSERT_EQ(a, b) << "at " << pos;
            found += a != NONE;
        }
    }
    EXPECT_GT(found, text.size());  // the probes do find things in this text
    // Spot checks on the fixture.
    EXPECT_EQ(findStrCase(mem, "strasse", 0), text.find("STRASSE"));
    // Behind STRASSE the text still holds "straße", which does not match: the caseless comparison
    // does not take ß for ss.
    EXPECT_EQ(findStrCase(file, "STRASSE", text.find("STRASSE") + 1), NONE);
    // "1,234.50" has eight bytes, so its last one is 7 behind its first.
    EXPECT_EQ(findNumber(file, text.find("1,234"), true, none), text.find("1,234") + 7);
    // The first brace of "}}" closes the inner block, so the outer one ends one byte later.
    EXPECT_EQ(findMarkedBlock(file, text.find('{'), "{", "}", {}, {"\""}), text.find("}}") + 1);
}

TEST_F(Finders, LargeFileSearches) {
    // Needles at the window boundary and at the very end of a sparse file of
    // more than one window.
    const std::uint64_t size = 2 * LxAccess::WINDOW + LxAccess::WINDOW / 10;
    // The 15-byte needle has 5 bytes before the window boundary and 10 behind it, so it can be
    // found only by a search that joins both sides.
    const std::uint64_t edge = LxAccess::WINDOW - 5;
    std::string path = sparse(size, {{edge, "Boundary Needle"}, {size - 11, "END needle."}});
    LxAccess a;
    a.assignFile(path);
    ASSERT_EQ(a.size(), size);
    EXPECT_EQ(findStr(a, "Boundary Needle", 0), edge);
    EXPECT_EQ(findStrCase(a, "boundary NEEDLE", 0), edge);
    EXPECT_EQ(findStrCase(a, "needle", 0), edge + 9);
    // Starting one byte behind the hit at edge + 9 leaves the one in the closing mark, which
    // begins 4 bytes into its 11, at size - 7.
    EXPECT_EQ(findStrCase(a, "needle", edge + 10), size - 7);
    // The exact search passes over "Needle" at the boundary because of its capital.
    EXPECT_EQ(findStr(a, "needle.", 1), size - 7);
    EXPECT_EQ(findStrCase(a, "end NEEDLE.", 7), size - 11);
    // One byte longer than what is left of the file, so the comparison has to stop at the end and
    // fail.
    EXPECT_EQ(findStrCase(a, "end NEEDLE.!", 7), NONE);
    EXPECT_EQ(findStrCase(a, "absent", 0), NONE);
    // The file is more than two windows long, so this bound shows that the searches did not pile
    // it up in memory.
    EXPECT_LE(a.cache.size(), LxAccess::WINDOW + LxAccess::LOOK_BACK);
}

TEST_F(Finders, LongBlankRunsBeforeAPositionInAFile) {
    // Zero bytes (blanks for the sentence test) over several windows between
    // a sentence end and a letter: the walk back crosses windows and reads
    // each byte once.
    const std::uint64_t size = 3 * LxAccess::WINDOW / 2;
    const std::uint64_t letter = 7 * LxAccess::WINDOW / 5;
    std::string path = sparse(size, {{0, "Go."}, {letter, "X"}});
    LxAccess a;
    a.assignFile(path);
    EXPECT_EQ(testBOS(a, letter), letter);
    // The same layout without the full stop: the walk goes back over the same blanks but meets a
    // letter, so no sentence starts at the X.
    std::string other = sparse(size, {{0, "Go"}, {letter, "X"}});
    LxAccess b;
    b.assignFile(other);
    EXPECT_EQ(testBOS(b, letter), NONE);
    EXPECT_EQ(findNumberBegin(b, letter, flags({})), NONE);
    EXPECT_LE(a.cache.size(), LxAccess::WINDOW + LxAccess::LOOK_BACK);
}
