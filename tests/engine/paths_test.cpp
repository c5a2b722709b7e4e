// Rows made for the ways to a text: characters of every UTF-8 length (and
// UTF-16 surrogate pairs), results that re-encoding cannot map, texts longer
// than a small read window, tags. Every row runs along every path of
// support/engine_paths.h, as all engine case rows do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_cases.h"
#include "engine/operations.h"
#include "support/engine_paths.h"
#include "support/scratch.h"
#include "text/LxAccess.h"

namespace {

using namespace enginecases;

// U+00E4, U+20AC and U+1F600: two, three and four bytes in UTF-8; the last
// one is a surrogate pair in UTF-16.
const std::string ae = "\xC3\xA4";
const std::string euro = "\xE2\x82\xAC";
const std::string smile = "\xF0\x9F\x98\x80";

TEST(Paths, TheRulesOfReEncodingAsTheTestReadsThem) {
    // The worked example: "Käse" and "und" in "Käse und Brot".
    const std::string text = "K" + ae + "se und Brot";
    const std::vector<std::vector<std::uint64_t>> stored = {{0, 4}, {6, 8}};
    const std::uint64_t none = std::uint64_t(-2);
    EXPECT_EQ(support::utf16Positions(text, stored, 1),
              (std::vector<std::vector<std::uint64_t>>{{none, none}, {none, none}}));
    EXPECT_EQ(support::utf16Positions(text, stored, 2), (std::vector<std::vector<std::uint64_t>>{{0, 7}, {10, 15}}));
    EXPECT_EQ(support::utf16Positions(text, stored, 3), (std::vector<std::vector<std::uint64_t>>{{0, 3}, {5, 7}}));
    // A result that overlaps the one before it stops the mapping: it and
    // every later one keep their UTF-8 offsets.
    EXPECT_EQ(support::utf16Positions(text, {{0, 4}, {3, 8}, {10, 13}}, 3),
              (std::vector<std::vector<std::uint64_t>>{{0, 3}, {3, 8}, {10, 13}}));
    // A surrogate pair takes four bytes and one character.
    EXPECT_EQ(support::utf16Positions("a" + smile + "b", {{1, 4}, {5, 5}}, 2),
              (std::vector<std::vector<std::uint64_t>>{{2, 5}, {6, 7}}));
    EXPECT_EQ(support::utf16Positions("a" + smile + "b", {{1, 4}, {5, 5}}, 3),
              (std::vector<std::vector<std::uint64_t>>{{1, 1}, {2, 2}}));
    // The test's own UTF-16LE writer.
    EXPECT_EQ(support::utf16le("a" + ae + smile), std::string("a\0\xE4\0\x3D\xD8\x00\xDE", 8));
    EXPECT_TRUE(support::isUtf8("a" + ae + euro + smile));
    EXPECT_FALSE(support::isUtf8("\xC3"));
    EXPECT_FALSE(support::isUtf8("\xC0\x80"));
    EXPECT_FALSE(support::isUtf8("\xED\xA0\x80"));
}

TEST(Paths, CharactersOfEveryLength) {
    const std::string mixed = "a" + ae + euro + smile + "b";
    check({
        {"matchEnd find(char)\nloop", mixed, {{"a", 0, 0}, {ae, 1, 2}, {euro, 3, 5}, {smile, 6, 9}, {"b", 10, 10}}},
        {"match find('" + smile + "' 'b')", mixed, {{smile + "b", 6, 10}}},
        {"match (move 3 char)", mixed, {{smile, 6, 9}}},
        {"matchEnd find(~'" + ae + "')\nloop", ae + "x\xC3\x84", {{ae, 0, 1}, {"\xC3\x84", 3, 4}}},
    });
}

TEST(Paths, ResultsThatReEncodingCannotMap) {
    check({
        // A result without a begin (the end of the text) keeps its values.
        {"match 'a'\nend\nmatch find(eot)\nend", "a" + ae, {{"a", 0, 0}, {"", NPOS, 2}}},
        // A result open at its end holds up the mapping of those behind it.
        {"match !'x'\nend\nmoveon\nmatch 'b'\nend", ae + "b", {{"", 0, NPOS}, {"b", 2, 2}}},
        // A negation at the first byte closes the range there: half a
        // character, which a UTF-16 caller gets as the unit FFFF.
        {"match (try 'x' !'y')", ae + "b", {{"\xC3", 0, 0}}},
    });
}

TEST(Paths, TextsLongerThanAReadWindow) {
    // Matches spread over texts of some hundred KB, with multi-byte
    // characters on both sides of every likely window seam.
    std::string text;
    for (int i = 0; i < 40000; ++i) text += (i % 7 == 0) ? ae : (i % 11 == 0) ? euro : "x";
    text += smile + "end";
    const std::uint64_t last = text.size() - 1;
    check({
        {"match find('" + smile + "end')", text, {{smile + "end", last - 6, last}}},
        {"match find(~'END')", text, {{"end", last - 2, last}}},
        {"match find(eot)", text, {{"", NPOS, last}}},
        {"moveon 39999\nmatch char", text, {{"x", at(text, smile) - 1, at(text, smile) - 1}}},
        {"match find('" + euro + "xx" + ae + "')\nend\nmatch find('" + euro + "xx" + ae + "')\nend",
         text,
         {hitOf(text, euro + "xx" + ae, 0), hitOf(text, euro + "xx" + ae, 1)}},
    });
}

// A text of the filler byte with the needle at start, a little longer than
// the first read window.
std::string withNeedleAt(const std::string& needle, std::uint64_t start) {
    std::string text(Parlune::LxAccess::WINDOW + 64, 'x');
    text.replace(start, needle.size(), needle);
    return text;
}

TEST(Paths, NeedlesAtEveryOffsetAroundAWindowEdge) {
    // The first window of a file ends at a fixed offset: every needle begins
    // at every place from where it ends right before that edge to where it
    // begins right after it, and every search that reads the file through its
    // window finds it there, as in memory: the literal search, under "~",
    // literals back to back, finds led by a block and by "bow"; file replace
    // and split cut the text there.
    struct Row {
        std::string script;
        std::string needle;
    };
    const std::vector<Row> rows = {
        {"matchEnd find('st'); loop", "st"},
        {"matchEnd find(~'st'); loop", "sT"},
        {"matchEnd find('s' ~'t' 'q'); loop", "sTq"},
        {"matchEnd find(~'" + ae + "st'); loop", "\xC3\x84ST"},
        {"matchEnd find(digit 'st'); loop", "5st"},
        {"matchEnd find(bow 'st'); loop", " st"},
        {"matchEnd find('t'); loop", "t"},
    };
    const std::uint64_t edge = Parlune::LxAccess::WINDOW;
    for (const Row& row : rows) {
        std::unique_ptr<Parlune::LxParlune> engine(compile(row.script));
        for (std::uint64_t start = edge - row.needle.size() - 1; start <= edge + 1; ++start) {
            SCOPED_TRACE(row.script + " at " + std::to_string(start));
            const std::string text = withNeedleAt(row.needle, start);
            const support::RunResults memory = support::runInMemory(*engine, text);
            ASSERT_EQ(memory.texts.size(), 1u);
            const std::uint64_t first = row.needle[0] == ' ' ? start + 1 : start;
            EXPECT_EQ(memory.positions[0], (std::vector<std::uint64_t>{first, start + row.needle.size() - 1}));
            const support::PathFile file(text);
            const support::RunResults read = support::runOnFile(*engine, file.path(), Parlune::ENC_UTF8);
            EXPECT_EQ(read.error, "");
            EXPECT_EQ(read.positions, memory.positions);
            EXPECT_EQ(read.texts, memory.texts);

            // The file's text cut where the needle stands.
            const std::string before = text.substr(0, first);
            const std::string after = text.substr(start + row.needle.size());
            const std::string out = file.path() + ".out";
            Parlune::clearError();
            ASSERT_TRUE(engine->replaceFile(file.path(), out, "Q", Parlune::ENC_UTF8));
            EXPECT_TRUE(support::readFile(out) == before + "Q" + after);
            ASSERT_TRUE(engine->splitFile(file.path(), out, Parlune::ENC_UTF8));
            EXPECT_TRUE(support::readFile(out) == before + "\n" + after);
            // As the program does it: the copy made as the run goes on.
            ASSERT_TRUE(Parlune::replaceFileHandingOut(*engine, file.path(), out, "Q", Parlune::ENC_UTF8));
            EXPECT_TRUE(support::readFile(out) == before + "Q" + after);
            ASSERT_TRUE(Parlune::splitFileHandingOut(*engine, file.path(), out, Parlune::ENC_UTF8));
            EXPECT_TRUE(support::readFile(out) == before + "\n" + after);
            std::remove(out.c_str());
        }
    }
}

TEST(Paths, TagsComeBackInTheCallersEncoding) {
    check({
        {"tag 'T" + ae + "'\nmatch 'a'\nend\nmatch find('" + smile + "')\nend",
         "a" + ae + smile,
         {{"a", 0, 0}, {smile, 3, 6}}},
    });
}

}  // namespace
