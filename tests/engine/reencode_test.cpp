// Re-encoding a result set for a caller whose text is not UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/encoding.h"

using namespace Parlune;

namespace {

using Parlune::NPOS;
// The bound the tests expect in both places when positionType is 1, whatever was stored there,
// NPOS included.
constexpr std::uint64_t NAN_POS = std::uint64_t(-2);

using Pairs = std::vector<std::vector<std::uint64_t>>;

// Byte indexes the cases below rely on: K 0, umlaut 1..2, s 3, e 4, blank 5, "und" 6..8, blank 9,
// "Brot" 10..13. There are 13 characters, so behind the umlaut a character index is one less than
// the byte index.
const std::string kaeseUtf8 = "K\xC3\xA4se und Brot";  // 14 bytes, the umlaut takes two

// An engine holding script results over the UTF-8 text, as a run leaves them.
LxParlune engineWith(const Pairs& positions, int positionType, const std::string& utf8Text) {
    LxParlune engine;
    // encodeResults takes no position type as an argument, so the type has to sit in the result
    // set before the call.
    engine.results.positionType = positionType;
    for (const std::vector<std::uint64_t>& pair : positions) {
        std::string found;
        // Both bounds are inclusive, hence the + 1: {0, 4} yields five bytes. An unset or inverted
        // pair keeps an empty text. An end behind the text is clipped by substr, so {10, 20} gives
        // "Brot", but a begin behind it would throw.
        if (pair[0] != NPOS && pair[0] != NAN_POS && pair[1] != NPOS && pair[1] != NAN_POS && pair[0] <= pair[1])
            found = utf8Text.substr(pair[0], pair[1] - pair[0] + 1);
        // One entry goes into every list per pair, because index i in files, texts, positions,
        // distances and tags describes the same result.
        engine.results.files.emplace_back();
        engine.results.texts.push_back(found);
        engine.results.positions.push_back(pair);
        engine.results.distances.push_back(0);
        // The tag holds an umlaut so that a tag left unconverted shows up in a comparison; a
        // result without text gets an empty tag.
        engine.results.tags.push_back(found.empty() ? "" : "t\xC3\xA4g");
    }
    return engine;
}

}  // namespace

// Follows one result set through all three position types. {6, 8} covers characters 5..7, which
// are bytes 10..15 at two bytes a character: type 2 wants the byte range, type 3 the character
// range, and type 1 no positions at all.
TEST(Reencode, WorkedExampleUtf16LittleEndian) {
    const std::string caller = utf8ToEnc(kaeseUtf8, 3);
    // 13 characters of two bytes each; the expected byte ranges below depend on this.
    ASSERT_EQ(caller.size(), 26u);
    struct Case {
        int positionType;
        Pairs want;
    };
    const std::vector<Case> cases = {
        {1, {{NAN_POS, NAN_POS}, {NAN_POS, NAN_POS}}},
        {2, {{0, 7}, {10, 15}}},
        {3, {{0, 3}, {5, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.positionType);
        // encodeResults rewrites the result set in place, so every case needs a freshly filled
        // engine.
        LxParlune engine = engineWith({{0, 4}, {6, 8}}, c.positionType, kaeseUtf8);
        encodeResults(caller, kaeseUtf8, engine, 3);
        EXPECT_EQ(engine.results.encoding, 3);
        EXPECT_EQ(engine.results.positions, c.want);
        ASSERT_EQ(engine.results.texts.size(), 2u);
        // The length is passed because the text contains zero bytes; built from the bare literal
        // the string would end after "K".
        EXPECT_EQ(engine.results.texts[0], std::string("K\0\xE4\0s\0e\0", 8));
        EXPECT_EQ(engine.results.texts[1], std::string("u\0n\0d\0", 6));
        EXPECT_EQ(engine.results.tags[0], std::string("t\0\xE4\0g\0", 6));
        // Untouched lists.
        EXPECT_EQ(engine.results.files, (std::vector<std::string>{"", ""}));
        EXPECT_EQ(engine.results.kind, 1);
        EXPECT_EQ(engine.results.positionType, c.positionType);
    }
}

// With no results there is nothing to convert, yet the encoding must still be recorded, and the
// lists must stay empty rather than gain an entry.
TEST(Reencode, EmptyResultSetOnlyTakesTheEncoding) {
    for (int positionType : {1, 2, 3}) {
        SCOPED_TRACE(positionType);
        LxParlune engine = engineWith({}, positionType, kaeseUtf8);
        encodeResults(utf8ToEnc(kaeseUtf8, 3), kaeseUtf8, engine, 3);
        EXPECT_EQ(engine.results.encoding, 3);
        EXPECT_TRUE(engine.results.files.empty());
        EXPECT_TRUE(engine.results.positions.empty());
        EXPECT_EQ(engine.results.positionType, positionType);
    }
}

// The caller's bytes equal the UTF-8 bytes here, so type 2 keeps the stored ranges. Type 3 still
// has to be mapped: the umlaut is two bytes but one character, which turns {6, 8} into {5, 7}.
TEST(Reencode, Utf8CallerKeepsTextsAndMapsByType) {
    struct Case {
        int positionType;
        Pairs want;
    };
    const std::vector<Case> cases = {
        {1, {{0, 4}, {6, 8}}},
        {2, {{0, 4}, {6, 8}}},
        {3, {{0, 3}, {5, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.positionType);
        LxParlune engine = engineWith({{0, 4}, {6, 8}}, c.positionType, kaeseUtf8);
        engine.results.encoding = 3;  // left by an earlier re-encoding
        encodeResults(kaeseUtf8, kaeseUtf8, engine, 2);
        // The stale 3 must be overwritten even though the texts need no conversion.
        EXPECT_EQ(engine.results.encoding, 2);
        EXPECT_EQ(engine.results.positions, c.want);
        EXPECT_EQ(engine.results.texts, (std::vector<std::string>{"K\xC3\xA4se", "und"}));
        EXPECT_EQ(engine.results.tags[0], "t\xC3\xA4g");
    }
}

// Type 1 blanks complete, unset and half-set pairs alike, while texts are still converted: the
// umlaut becomes the single byte 0xE4.
TEST(Reencode, PositionTypeOneReportsNoPositions) {
    LxParlune engine = engineWith({{0, 4}, {NPOS, NPOS}, {NPOS, 8}}, 1, kaeseUtf8);
    encodeResults(utf8ToEnc(kaeseUtf8, 30), kaeseUtf8, engine, 30);
    EXPECT_EQ(engine.results.positions, (Pairs{{NAN_POS, NAN_POS}, {NAN_POS, NAN_POS}, {NAN_POS, NAN_POS}}));
    EXPECT_EQ(engine.results.texts[0], "K\xE4se");
    EXPECT_EQ(engine.results.encoding, 30);
}

// Positions are mapped in stored order along one pass over the text. A bound the pass cannot reach
// keeps its stored value, and so do all pairs after it, even those that could be mapped on their
// own.
TEST(Reencode, UnmappableResultsStopTheWalk) {
    struct Case {
        const char* name;
        Pairs stored;
        Pairs want;  // positionType 2, UTF-16LE caller
    };
    // In "overlap", byte 3 was already passed while closing {0, 4}, so {3, 8} and the reachable
    // {10, 13} both stay. Begin and end are mapped one at a time: in "end beyond the text" the
    // begin 10 is character 9 and becomes byte 18, whereas 20 is not found and remains.
    const std::vector<Case> cases = {
        {"unset begin", {{0, 4}, {NPOS, NPOS}, {6, 8}}, {{0, 7}, {NPOS, NPOS}, {6, 8}}},
        {"overlap", {{0, 4}, {3, 8}, {10, 13}}, {{0, 7}, {3, 8}, {10, 13}}},
        {"out of order", {{6, 8}, {0, 4}}, {{10, 15}, {0, 4}}},
        {"begin inside a character", {{2, 4}, {6, 8}}, {{2, 4}, {6, 8}}},
        // Opened, but the end falls inside a character: the end stays.
        {"end inside a character", {{1, 1}, {6, 8}}, {{2, 1}, {6, 8}}},
        {"end beyond the text", {{10, 20}, {6, 8}}, {{18, 20}, {6, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LxParlune engine = engineWith(c.stored, 2, kaeseUtf8);
        encodeResults(utf8ToEnc(kaeseUtf8, 3), kaeseUtf8, engine, 3);
        EXPECT_EQ(engine.results.positions, c.want);
    }
}

// The stored {1, 2} is the umlaut, character 1. Its byte range follows from the width per
// character: two bytes in encoding 3 give 2..3, four in encoding 5 give 4..7, one in encoding 30
// gives 1..1. By characters it is 1..1 in the two encodings tried.
TEST(Reencode, OneMultiByteCharacter) {
    struct Case {
        int encoding;
        int positionType;
        std::vector<std::uint64_t> want;
    };
    const std::vector<Case> cases = {
        {3, 2, {2, 3}}, {3, 3, {1, 1}}, {5, 2, {4, 7}}, {30, 2, {1, 1}}, {2, 2, {1, 2}}, {2, 3, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.encoding) + "/" + std::to_string(c.positionType));
        LxParlune engine = engineWith({{1, 2}}, c.positionType, kaeseUtf8);
        encodeResults(utf8ToEnc(kaeseUtf8, c.encoding), kaeseUtf8, engine, c.encoding);
        EXPECT_EQ(engine.results.positions[0], c.want);
    }
}

// At one byte a character, byte and character indexes coincide, so types 2 and 3 must agree. {10,
// 13} moves to {9, 12} since the umlaut shrinks from two bytes to one.
TEST(Reencode, SingleByteCodePagesGiveEqualTypes) {
    for (int enc : {30, 53}) {
        SCOPED_TRACE(enc);
        const std::string caller = utf8ToEnc(kaeseUtf8, enc);
        ASSERT_EQ(caller.size(), 13u);
        LxParlune byBytes = engineWith({{0, 4}, {6, 8}, {10, 13}}, 2, kaeseUtf8);
        LxParlune byChars = engineWith({{0, 4}, {6, 8}, {10, 13}}, 3, kaeseUtf8);
        encodeResults(caller, kaeseUtf8, byBytes, enc);
        encodeResults(caller, kaeseUtf8, byChars, enc);
        EXPECT_EQ(byBytes.results.positions, (Pairs{{0, 3}, {5, 7}, {9, 12}}));
        EXPECT_EQ(byBytes.results.positions, byChars.results.positions);
    }
}

// An empty UTF-8 text offers no character to map a bound to, so the pair stays as stored, but the
// encoding is still recorded.
TEST(Reencode, EmptyUtf8TextLeavesPositions) {
    for (int positionType : {2, 3}) {
        SCOPED_TRACE(positionType);
        LxParlune engine = engineWith({{0, 4}}, positionType, kaeseUtf8);
        encodeResults("", "", engine, 3);
        EXPECT_EQ(engine.results.positions, (Pairs{{0, 4}}));
        EXPECT_EQ(engine.results.encoding, 3);
    }
}

TEST(Reencode, UnreadableCallerByteStillAdvances) {
    // Windows 874 leaves 0x81 undefined: the conversion to UTF-8 leaves it
    // out, so "bc" stands at UTF-8 1..2 but at the caller's bytes 2..3. The
    // results behind the byte must land on the caller's bytes.
    const std::string caller =
        "a\x81"
        "bc"
        "\x81\x81"
        "d";
    const std::string utf8 = encToUtf8(caller, 50);
    ASSERT_EQ(utf8, "abcd");
    // The caller's seven bytes put "d" at byte 6: UTF-8 index 3 plus the three bytes left out
    // before it. Type 3 counts converted characters, so there "d" stays at 3.
    const struct {
        int positionType;
        Pairs want;
    } cases[] = {
        {2, Pairs{{0, 0}, {2, 3}, {6, 6}}},
        {3, Pairs{{0, 0}, {1, 2}, {3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.positionType);
        LxParlune engine = engineWith({{0, 0}, {1, 2}, {3, 3}}, c.positionType, utf8);
        encodeResults(caller, utf8, engine, 50);
        EXPECT_EQ(engine.results.positions, c.want);
    }
}

// Code units that the conversion to UTF-8 leaves out, or reads although they
// are cut short, must not shift the positions behind them or push one past
// the caller's text; in memory and from a file alike.
TEST(Reencode, DroppedAndShortUnitsKeepPositionsInTheText) {
    struct Case {
        const char* label;
        std::string caller;
        int encoding;
        Pairs byBytes;  // positionType 2
        Pairs byChars;  // positionType 3
    };
    // The strings carry explicit lengths because of their zero bytes. In "utf32le both" the 14
    // bytes split into B at 0..3, a dropped unit at 4..7, B at 8..11 and a two-byte tail at 12..13
    // that reads as a third B. The dropped unit takes up bytes but no character index, hence
    // characters 0, 1 and 2.
    const std::vector<Case> cases = {
        // A unit above U+10FFFF between the two Bs.
        {"utf32le beyond U+10FFFF",
         std::string("A\0\0\0B\0\0\0\0\0\x11\0B\0\0\0", 16),
         5,
         {{4, 7}, {12, 15}},
         {{1, 1}, {2, 2}}},
        {"utf32be beyond U+10FFFF",
         std::string("\0\0\0A\0\0\0B\x7F\0\0\0\0\0\0B", 16),
         6,
         {{4, 7}, {12, 15}},
         {{1, 1}, {2, 2}}},
        // An odd last byte is read as a character of its own and ends the text.
        {"utf16le odd length", std::string("A\0B\0B", 5), 3, {{2, 3}, {4, 4}}, {{1, 1}, {2, 2}}},
        {"utf16be odd length", std::string("\0A\0B\0", 5), 4, {{2, 3}}, {{1, 1}}},
        // Both at once: the dropped unit and a short tail.
        {"utf32le both",
         std::string("B\0\0\0\0\0\0\x01"
                     "B\0\0\0B\0",
                     14),
         5,
         {{0, 3}, {8, 11}, {12, 13}},
         {{0, 0}, {1, 1}, {2, 2}}},
    };
    support::ScratchFolder folder("parlune-reencode-test-");
    const LxConfig saved = config;
    for (const Case& c : cases) {
        const std::string path = folder.file("text.txt");
        support::writeFile(path, c.caller);
        for (int positionType : {1, 2, 3}) {
            // Type 1 still reports as many results as the other types, with both bounds blanked.
            const Pairs want = positionType == 2   ? c.byBytes
                               : positionType == 3 ? c.byChars
                                                   : Pairs(c.byBytes.size(), {NAN_POS, NAN_POS});
            // These engines are run for real, so the type comes from the shared config instead of
            // being written into the results as engineWith does.
            config.positionType = positionType;
            for (bool fromFile : {false, true}) {
                SCOPED_TRACE(std::string(c.label) + " positionType " + std::to_string(positionType) +
                             (fromFile ? " file" : " memory"));
                LxParlune engine("matchEnd find('B'); loop", 2);
                // Checked before matching, so that a script that fails to compile is reported as
                // such and not as wrong positions.
                ASSERT_EQ(getErrorMsg(), "");
                ASSERT_TRUE(fromFile ? engine.matchFile(path, c.encoding) : engine.match(c.caller, c.encoding));
                EXPECT_EQ(engine.results.positions, want);
                // Bounds are inclusive, so the largest valid one is the caller's size minus one;
                // this catches a short tail counted as a full unit.
                for (const std::vector<std::uint64_t>& pair : engine.results.positions)
                    for (std::uint64_t bound : pair) EXPECT_TRUE(bound == NAN_POS || bound < c.caller.size()) << bound;
            }
        }
    }
    config = saved;
}
