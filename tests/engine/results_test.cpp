// Result recording on hand-set ranges: widening and trimming the open range,
// closing it into results and captures, snapshots, and the position moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/utf8_reference.h"

using namespace Parlune;

namespace {

using Parlune::NPOS;

// An engine over a text, with the open range set by hand.
class Recorder : public ::testing::Test {
protected:
    // The engine is given the address of body rather than of the argument, so the text it reads is
    // a member that outlives the call. The reset then empties results, captures and lastMatched,
    // which lets a test call this once per case and expect exactly one result each time. Set the
    // range and pending fields after it, not before.
    void over(const std::string& content) {
        body = content;
        engine.text.assignString(&body);
        engine.reset();
    }
    // Both ends are inclusive byte positions, and NPOS means that side is unset. Nothing is
    // checked here, so inverted and half-open ranges can be set too.
    void range(std::uint64_t begin, std::uint64_t end) {
        engine.resultBegin = begin;
        engine.resultEnd = end;
    }
    // Adds a statement whose operand carries the text (for name and tag).
    void statement(std::uint16_t id, const std::string& operandText) {
        // Value-initialised, so fields not set below are zero or their defaults.
        LxOperator opr{};
        opr.id = id;
        opr.condition = 2;
        opr.operand.text = operandText;
        engine.code.push_back(opr);
        // setName, setNameAdd and setTag take no argument; they read the operand of the statement
        // ip points at, so ip has to follow the statement just appended, whatever is in code
        // before it.
        engine.ip = engine.code.size() - 1;
    }
    // Needs at least one stored result, since back() on an empty list is undefined.
    std::vector<std::uint64_t> lastPositions() const { return engine.results.positions.back(); }

    // Declared before the engine, so it is destroyed after it and the text never points at a dead
    // string.
    std::string body;
    LxParlune engine;
};

// attr[1] is the negation mark. It decides which recorder applies: addPosMatch ignores such an
// operand, addNegMatch ignores one without it, and setLogicPos and posToText leave the position
// alone when it is set.
LxOperand negated() {
    LxOperand operand;
    operand.attr[1] = true;
    return operand;
}

}  // namespace

// The open range becomes the hull of itself and the match: the smaller begin and the larger end.
// An NPOS on either side takes no part in the comparison. The operand, in contrast, keeps the
// match exactly as passed: with 5..8 open, a match at 2..4 gives an open range of 2..8 but an
// operand range of 2..4.
TEST_F(Recorder, PositiveMatchWidensTheOpenRange) {
    struct Case {
        const char* name;
        std::uint64_t rb, re;  // open range before
        std::uint64_t b, e;    // the match
        std::uint64_t wantRb, wantRe;
        std::uint64_t wantOb, wantOe;  // the operand's range afterwards
    };
    // Begin and end are handled independently. For "end only", 2..4 with an end of 6 becomes 2..6,
    // while "begin only, behind the begin" leaves 2..4 because 6 is not below 2.
    const std::vector<Case> cases = {
        {"first match", NPOS, NPOS, 2, 4, 2, 4, 2, 4},
        {"match before the range", 5, 8, 2, 4, 2, 8, 2, 4},
        {"match before, reaching further", 5, 8, 2, 10, 2, 10, 2, 10},
        {"match behind the range", 2, 4, 5, 7, 2, 7, 5, 7},
        {"match inside the range", 2, 9, 4, 5, 2, 9, 4, 5},
        {"begin only, first", NPOS, NPOS, 3, NPOS, 3, NPOS, 3, NPOS},
        {"begin only, behind the begin", 2, 4, 6, NPOS, 2, 4, 6, NPOS},
        {"end only", 2, 4, NPOS, 6, 2, 6, NPOS, 6},
        {"end only, no begin yet", NPOS, NPOS, NPOS, 6, NPOS, 6, NPOS, 6},
        {"no range at all", 2, 4, NPOS, NPOS, 2, 4, NPOS, NPOS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        over("abcdefghijklmnop");
        range(c.rb, c.re);
        // A new operand per case, so that matchCount is 1 and not a running total.
        LxOperand operand;
        engine.addPosMatch(c.b, c.e, operand);
        EXPECT_EQ(engine.resultBegin, c.wantRb);
        EXPECT_EQ(engine.resultEnd, c.wantRe);
        EXPECT_EQ(operand.matchBegin, c.wantOb);
        EXPECT_EQ(operand.matchEnd, c.wantOe);
        EXPECT_TRUE(operand.matched);
        EXPECT_EQ(operand.matchCount, 1);
        // The engine keeps a pointer to the operand, not a copy, so the address itself is
        // compared. It goes stale when the operand leaves scope; the reset in over() clears it for
        // the next case.
        EXPECT_EQ(engine.lastMatched, &operand);
    }
}

// Two reasons for leaving the open range alone. A negated operand is not touched at all, not even
// its count. A plain operand inside a negation is counted as matched, but neither its own range
// nor lastMatched is set.
TEST_F(Recorder, PositiveMatchOfNegatedOrNestedOperand) {
    over("abcdef");
    range(1, 2);
    LxOperand notOperand = negated();
    // 0..4 would widen 1..2 on both sides, so an operand wrongly accepted here would show in the
    // checks below.
    engine.addPosMatch(0, 4, notOperand);
    EXPECT_FALSE(notOperand.matched);
    EXPECT_EQ(notOperand.matchCount, 0);
    EXPECT_EQ(engine.resultBegin, 1u);
    EXPECT_EQ(engine.resultEnd, 2u);
    EXPECT_EQ(engine.lastMatched, nullptr);

    // Inside a negation a match counts but marks no range.
    engine.negDepth = 1;
    LxOperand inner;
    engine.addPosMatch(0, 4, inner);
    EXPECT_TRUE(inner.matched);
    EXPECT_EQ(inner.matchCount, 1);
    EXPECT_EQ(inner.matchBegin, NPOS);
    EXPECT_EQ(engine.resultBegin, 1u);
    EXPECT_EQ(engine.resultEnd, 2u);
    EXPECT_EQ(engine.lastMatched, nullptr);
}

// The overload without positions records that something matched but not where. It counts, becomes
// lastMatched and leaves the open range as it is.
TEST_F(Recorder, MatchWithoutRange) {
    over("abc");
    range(0, 1);
    LxOperand operand;
    // A range left from an earlier match, which has to be cleared to NPOS so that it is not taken
    // for the place of this one.
    operand.matchBegin = 1;
    operand.matchEnd = 2;
    engine.addPosMatch(operand);
    engine.addPosMatch(operand);
    EXPECT_TRUE(operand.matched);
    EXPECT_EQ(operand.matchCount, 2);
    EXPECT_EQ(operand.matchBegin, NPOS);
    EXPECT_EQ(operand.matchEnd, NPOS);
    EXPECT_EQ(engine.resultBegin, 0u);
    EXPECT_EQ(engine.resultEnd, 1u);
    EXPECT_EQ(engine.lastMatched, &operand);
}

// A negated operand matches at a position where something is absent, so it covers no text itself.
// With a begin set, the range is extended to the byte before the position, unless its end already
// reaches that far. With no begin, the range starts at the position, unless its end is not above
// it. The operand records only the side that was changed.
TEST_F(Recorder, NegativeMatchTrimsOrStartsTheRange) {
    struct Case {
        const char* name;
        std::uint64_t rb, re, pos;
        std::uint64_t wantRb, wantRe;
        std::uint64_t wantOb, wantOe;
    };
    // With 2..4 open and position 7, the end becomes 7 - 1 = 6. Position 0 is the edge case: 0 - 1
    // would wrap around in unsigned arithmetic, so the end stays 0. An unset position changes no
    // range, yet the operand still counts as matched.
    const std::vector<Case> cases = {
        {"unset position", 2, 4, NPOS, 2, 4, NPOS, NPOS},
        {"end already covers the position", 2, 6, 5, 2, 6, NPOS, NPOS},
        {"end below the position", 2, 4, 7, 2, 6, NPOS, 6},
        {"begin set, end unset", 2, NPOS, 7, 2, 6, NPOS, 6},
        {"begin set, position 0", 0, NPOS, 0, 0, 0, NPOS, 0},
        {"no begin, end above", NPOS, 8, 3, 3, 8, 3, NPOS},
        {"no range at all", NPOS, NPOS, 3, 3, NPOS, 3, NPOS},
        {"no begin, end not above", NPOS, 3, 3, NPOS, 3, NPOS, NPOS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        over("abcdefghij");
        range(c.rb, c.re);
        LxOperand operand = negated();
        engine.addNegMatch(c.pos, operand);
        EXPECT_TRUE(operand.matched);
        EXPECT_EQ(operand.matchCount, 1);
        EXPECT_EQ(engine.resultBegin, c.wantRb);
        EXPECT_EQ(engine.resultEnd, c.wantRe);
        EXPECT_EQ(operand.matchBegin, c.wantOb);
        EXPECT_EQ(operand.matchEnd, c.wantOe);
        EXPECT_EQ(engine.lastMatched, &operand);
    }
    // A plain operand is not touched.
    over("abc");
    // With nothing open, a negated operand would start the range at 1, so a begin that is still
    // NPOS proves the plain one was ignored.
    range(NPOS, NPOS);
    LxOperand plain;
    engine.addNegMatch(1, plain);
    EXPECT_FALSE(plain.matched);
    EXPECT_EQ(engine.resultBegin, NPOS);
    EXPECT_EQ(engine.lastMatched, nullptr);
}

TEST_F(Recorder, EndResultStoresClosedRangeWithTag) {
    over("find the apple");
    // Both ends belong to the result: 13 - 9 + 1 = 5 bytes, "apple".
    range(9, 13);
    engine.tag = "fruit";
    engine.endResult(NPOS);
    ASSERT_EQ(engine.results.texts.size(), 1u);
    EXPECT_EQ(engine.results.texts[0], "apple");
    EXPECT_EQ(engine.results.tags[0], "fruit");
    // No file or distance applies here, but both lists still get an entry, so that one index
    // addresses the same result in every list.
    EXPECT_EQ(engine.results.files[0], "");
    EXPECT_EQ(engine.results.distances[0], 0.0);
    EXPECT_EQ(lastPositions(), (std::vector<std::uint64_t>{9, 13}));
    // Closing resets the range and the tag: the tag applies once.
    EXPECT_EQ(engine.resultBegin, NPOS);
    EXPECT_EQ(engine.resultEnd, NPOS);
    EXPECT_EQ(engine.tag, "");
    range(0, 3);
    engine.endResult(NPOS);
    EXPECT_EQ(engine.results.texts.back(), "find");
    EXPECT_EQ(engine.results.tags.back(), "");
}

// The given end counts only if it is a valid byte position, that is, below the length of 5.
// Otherwise the end of the open range stands.
TEST_F(Recorder, EndResultTakesTheGivenEndInsideTheText) {
    struct Case {
        std::uint64_t rb, re, end;
        const char* want;
    };
    const std::vector<Case> cases = {
        {0, 1, 3, "abcd"},    // an end inside the text replaces the open end
        {0, 1, 5, "ab"},      // at the length: not taken
        {0, 1, NPOS, "ab"},   // unset: not taken
        {2, NPOS, 4, "cde"},  // closes a half-open range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        over("abcde");
        range(c.rb, c.re);
        engine.endResult(c.end);
        ASSERT_EQ(engine.results.texts.size(), 1u);
        EXPECT_EQ(engine.results.texts[0], c.want);
    }
}

// A range with one side missing is still stored, with empty text and its NPOS kept in the
// positions. Only a pending plain name suppresses it; a pending nameadd does not. With both sides
// unset nothing is stored in these cases.
TEST_F(Recorder, HalfOpenAndUnsetRanges) {
    struct Case {
        const char* name;
        std::uint64_t rb, re;
        bool namePending, nameAdd;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"begin only", 3, NPOS, false, false, true},
        {"end only", NPOS, 3, false, false, true},
        {"begin only, plain name pending", 3, NPOS, true, false, false},
        {"begin only, nameadd pending", 3, NPOS, true, true, true},
        {"nothing set", NPOS, NPOS, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        over("abcdef");
        range(c.rb, c.re);
        engine.namePending = c.namePending;
        engine.nameAdd = c.nameAdd;
        // Set in every case, so that namePending alone decides whether a name is waiting.
        engine.pendingName = "n";
        engine.tag = "t";
        engine.endResult(NPOS);
        // Must be an ASSERT: the checks below index the first entry, which would be undefined on
        // an empty list.
        ASSERT_EQ(engine.results.texts.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(engine.results.texts[0], "");
            EXPECT_EQ(engine.results.tags[0], "t");
            EXPECT_EQ(lastPositions(), (std::vector<std::uint64_t>{c.rb, c.re}));
        }
        // No capture from a half-open range; everything pending is reset.
        EXPECT_TRUE(engine.names.empty());
        EXPECT_FALSE(engine.namePending);
        EXPECT_FALSE(engine.nameAdd);
        // The tag is used up even when no result was stored, so it cannot slip onto a later one.
        EXPECT_EQ(engine.tag, "");
        EXPECT_EQ(engine.pendingName, "");
    }
}

// The name statement only notes the name; the capture is made later, when endResult closes the
// range. Both variants give the same capture and result for a closed range and differ here only in
// the nameAdd flag.
TEST_F(Recorder, PendingNameTakesCaptureAndResult) {
    for (bool add : {false, true}) {
        SCOPED_TRACE(add);
        over("code AA456 here");
        statement(add ? 7 : 6, "code");
        if (add)
            engine.setNameAdd();
        else
            engine.setName();
        EXPECT_TRUE(engine.namePending);
        EXPECT_EQ(engine.nameAdd, add);
        EXPECT_EQ(engine.pendingName, "code");
        // Bytes 5 to 9 of the text are "AA456"; "code" and the blank take 0 to 4.
        range(5, 9);
        engine.endResult(NPOS);
        ASSERT_EQ(engine.names.size(), 1u);
        EXPECT_EQ(engine.names[0].first, "code");
        EXPECT_EQ(engine.names[0].second, "AA456");
        ASSERT_EQ(engine.results.texts.size(), 1u);
        EXPECT_EQ(engine.results.texts[0], "AA456");
        EXPECT_FALSE(engine.namePending);
    }
}

// Repeats are recognised by comparing with the last stored result only. The capture is made
// regardless of that check, so a name can be taken from a range that is already stored.
TEST_F(Recorder, RepeatedRangeIsNotStoredTwiceButStillCaptured) {
    over("abcdef");
    range(1, 2);
    engine.endResult(NPOS);
    statement(6, "again");
    engine.setName();
    range(1, 2);
    engine.endResult(NPOS);
    EXPECT_EQ(engine.results.texts.size(), 1u);
    ASSERT_EQ(engine.names.size(), 1u);
    EXPECT_EQ(engine.names[0], (std::pair<std::string, std::string>{"again", "bc"}));
    // Another range, then the first again: both stored.
    range(3, 3);
    engine.endResult(NPOS);
    range(1, 2);
    engine.endResult(NPOS);
    // "bc" is back because "d" was stored in between and is now the one compared with.
    EXPECT_EQ(engine.results.texts, (std::vector<std::string>{"bc", "d", "bc"}));
}

// Five lists describe one result, so adding, dropping a repeat and clearing have to touch them all
// alike.
TEST_F(Recorder, StoreResultKeepsTheListsParallel) {
    over("abc");
    engine.storeResult(0, 1, "ab", "x");
    // Text and tag differ, but only the range is compared, so neither is taken over.
    engine.storeResult(0, 1, "other", "y");  // same range as the last: dropped
    engine.storeResult(NPOS, 2, "", "");
    engine.storeResult(0, 1, "ab", "z");
    EXPECT_EQ(engine.results.texts, (std::vector<std::string>{"ab", "", "ab"}));
    EXPECT_EQ(engine.results.tags, (std::vector<std::string>{"x", "", "z"}));
    EXPECT_EQ(engine.results.files.size(), 3u);
    EXPECT_EQ(engine.results.distances.size(), 3u);
    EXPECT_EQ(engine.results.positions.size(), 3u);
    // Removes the last result from each list, not all of them.
    engine.clearResult();
    EXPECT_EQ(engine.results.texts, (std::vector<std::string>{"ab", ""}));
    EXPECT_EQ(engine.results.files.size(), 2u);
    EXPECT_EQ(engine.results.tags.size(), 2u);
    engine.clearResult();
    engine.clearResult();
    engine.clearResult();  // nothing left: no harm
    EXPECT_TRUE(engine.results.files.empty());
    EXPECT_TRUE(engine.results.positions.empty());
}

// Unsigned, 2 - 4 + 1 wraps to the largest value, and a substring of that length from byte 4 would
// be "ef". The text therefore has to come out empty, while the positions are kept as they were
// set.
TEST_F(Recorder, InvertedRangeStoresEmptyText) {
    over("abcdef");
    range(4, 2);
    engine.endResult(NPOS);
    ASSERT_EQ(engine.results.texts.size(), 1u);
    EXPECT_EQ(engine.results.texts[0], "");
    EXPECT_EQ(lastPositions(), (std::vector<std::uint64_t>{4, 2}));
}

// A snapshot holds the operand's range, the open range and the number of results, not the results
// themselves. Restoring cuts the lists back to that number, which undoes what was added since but
// cannot bring back what was removed.
TEST_F(Recorder, SnapshotsUndoRangesAndResults) {
    over("abcdefgh");
    engine.storeResult(0, 0, "a", "");
    LxOperand operand;
    operand.matchBegin = 1;
    operand.matchEnd = 2;
    range(1, 3);
    LxState state{};
    engine.saveState(state, operand);
    EXPECT_EQ(state.opdBegin, 1u);
    EXPECT_EQ(state.opdEnd, 2u);
    EXPECT_EQ(state.resultBegin, 1u);
    EXPECT_EQ(state.resultEnd, 3u);
    EXPECT_EQ(state.resultCount, 1u);

    // Two results after the snapshot: the lists go from one entry to three, and the restore has to
    // cut all five back to one.
    engine.storeResult(4, 5, "ef", "t");
    engine.storeResult(6, 7, "gh", "");
    operand.matchBegin = 6;
    // Half-open on purpose, so that both a set and an unset side must be overwritten.
    operand.matchEnd = NPOS;
    range(NPOS, NPOS);
    engine.restoreState(state, operand);
    EXPECT_EQ(operand.matchBegin, 1u);
    EXPECT_EQ(operand.matchEnd, 2u);
    EXPECT_EQ(engine.resultBegin, 1u);
    EXPECT_EQ(engine.resultEnd, 3u);
    EXPECT_EQ(engine.results.texts, (std::vector<std::string>{"a"}));
    EXPECT_EQ(engine.results.tags.size(), 1u);
    EXPECT_EQ(engine.results.positions.size(), 1u);
    EXPECT_EQ(engine.results.distances.size(), 1u);
    EXPECT_EQ(engine.results.files.size(), 1u);

    // A count above the stored results changes no list.
    LxState ahead{NPOS, NPOS, NPOS, NPOS, 5};
    // Five results are asked for and one is there. The lists must not grow to fit, but the ranges
    // are still restored, here to NPOS.
    engine.restoreState(ahead, operand);
    EXPECT_EQ(engine.results.texts.size(), 1u);
    EXPECT_EQ(engine.resultBegin, NPOS);
    EXPECT_EQ(operand.matchBegin, NPOS);
}

TEST_F(Recorder, TagAndFirstCaptureWins) {
    over("abc");
    statement(8, "fruit");
    engine.setTag();
    EXPECT_EQ(engine.tag, "fruit");
    // Captures are a plain list in which a name may occur twice. The lookup takes the first one,
    // so a later capture under the same name stays hidden behind the earlier.
    engine.names = {{"a", "first"}, {"b", "other"}, {"a", "second"}, {"e", ""}};
    EXPECT_EQ(engine.findName("a"), "first");
    EXPECT_EQ(engine.findName("b"), "other");
    EXPECT_EQ(engine.findName("A"), "");
    // An empty capture and a missing name give the same answer, so a caller cannot tell them apart
    // by the text.
    EXPECT_EQ(engine.findName("e"), "");
    EXPECT_EQ(engine.findName("missing"), "");
}

// The second argument is a length, not an end position. Tabs and line breaks in the context are
// shown as escapes, which keeps the result on one line.
TEST_F(Recorder, PrettyResultShowsContext) {
    struct Case {
        const char* text;
        std::uint64_t pos, length;
        const char* want;
    };
    // In the 25-byte text the result is at 22, so the context starts at 22 - 20 = 2 and runs to
    // 21; behind it only "34" is left.
    const std::vector<Case> cases = {
        {"abc", 1, 1, "a-->b<--c"},           {"abc", 0, 3, "-->abc<--"},
        {"abc", 0, 1, "-->a<--bc"},           {"0123456789012345678901234", 22, 1, "23456789012345678901-->2<--34"},
        {"a\tb\nc", 2, 1, "a\\t-->b<--\\nc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        over(c.text);
        EXPECT_EQ(engine.prettyResult(c.pos, c.length), c.want);
    }
    // At most 20 bytes of context on either side.
    over("x" + std::string(29, '-') + "y");
    EXPECT_EQ(engine.prettyResult(0, 1), "-->x<--" + std::string(20, '-'));
    EXPECT_EQ(engine.prettyResult(30, 1), std::string(20, '-') + "-->y<--");
}

// A cut inside a character moves towards the result, so the context gets shorter, never longer.
// With ten euro signs before X at 30, the window starts at 10, within the sign at 9 to 11; it
// moves on to 12 and leaves 18 bytes, six signs.
TEST_F(Recorder, PrettyResultCutsContextAtCharacterBoundaries) {
    // The string constructor that repeats takes a single byte, so multi-byte pieces are joined in
    // a loop.
    auto times = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    const std::string euro = "\xE2\x82\xAC";       // 3 bytes
    const std::string smile = "\xF0\x9F\x98\x80";  // 4 bytes
    const std::string umlaut = "\xC3\xA4";         // 2 bytes
    struct Case {
        const char* label;
        std::string text;
        std::uint64_t pos, length;
        std::string want;
    };
    const std::vector<Case> cases = {
        // 20 bytes back and forth fall inside a character: only whole ones shown.
        {"3-byte", times(euro, 10) + "X" + times(euro, 10), 30, 1, times(euro, 6) + "-->X<--" + times(euro, 6)},
        {"4-byte", times(smile, 6) + "cXd" + times(smile, 6), 25, 1, times(smile, 4) + "c-->X<--d" + times(smile, 4)},
        {"2-byte", "a" + times(umlaut, 12) + "bXb" + times(umlaut, 12), 26, 1,
         times(umlaut, 9) + "b-->X<--b" + times(umlaut, 9)},
        // Cuts that fall on boundaries keep the full 20 bytes.
        {"2-byte even", times(umlaut, 12) + "X" + times(umlaut, 12), 24, 1,
         times(umlaut, 10) + "-->X<--" + times(umlaut, 10)},
        // The text ends inside the window: everything up to its end.
        {"short tail", "X" + times(euro, 2), 0, 1, "-->X<--" + times(euro, 2)},
        // A multi-byte result itself stays whole.
        {"multi-byte result", times(euro, 8) + smile + times(euro, 8), 24, 4,
         times(euro, 6) + "-->" + smile + "<--" + times(euro, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        over(c.text);
        const std::string pretty = engine.prettyResult(c.pos, c.length);
        EXPECT_EQ(pretty, c.want);
        // Whole characters only, never more than 20 bytes of context a side.
        EXPECT_TRUE(support::wellFormedUtf8(pretty)) << pretty;
        // Nothing precedes the first marker but the context, so its position is the length of the
        // context in bytes.
        const std::size_t open = pretty.find("-->");
        const std::size_t close = pretty.rfind("<--");
        EXPECT_LE(open, 20u);
        // The 3 is the length of the closing marker; what remains is the context behind it.
        EXPECT_LE(pretty.size() - close - 3, 20u);
    }
}

// The stored text and the capture come from the same range but differ in form: were the capture to
// include the markers, a later search for it would look for them in the text.
TEST_F(Recorder, VerboseResultStoresContextForm) {
    const bool saved = config.verboseResult;
    config.verboseResult = true;
    over("abc");
    statement(6, "mid");
    engine.setName();
    range(1, 1);
    engine.endResult(NPOS);
    // Put back before the first ASSERT, which leaves the function on failure and would otherwise
    // pass the setting on to later tests.
    config.verboseResult = saved;
    ASSERT_EQ(engine.results.texts.size(), 1u);
    EXPECT_EQ(engine.results.texts[0], "a-->b<--c");
    // The capture keeps the plain text.
    EXPECT_EQ(engine.findName("mid"), "b");
}

// Positions are byte offsets, while movePos counts code points. The characters start at 0, 1, 3
// and 6, and the length is 7. A position at or past the length becomes NPOS, which stands for the
// end of the text.
TEST_F(Recorder, PositionMoves) {
    over(
        "a\xC3\xA4\xE2\x82\xAC"
        "b");  // a, a-umlaut (2 bytes), euro sign (3 bytes), b
    engine.setPos(3);
    EXPECT_EQ(engine.position, 3u);
    engine.setPos(7);
    EXPECT_EQ(engine.position, NPOS);
    engine.setPos(6);
    EXPECT_EQ(engine.position, 6u);

    LxOperand plain;
    LxOperand notOperand = negated();
    // A negated operand consumes nothing, so the position stays at 6.
    engine.setLogicPos(1, notOperand);
    EXPECT_EQ(engine.position, 6u);
    engine.setLogicPos(1, plain);
    EXPECT_EQ(engine.position, 1u);
    engine.setLogicPos(100, plain);
    EXPECT_EQ(engine.position, NPOS);

    struct Case {
        std::uint64_t from;
        double count;
        std::uint64_t want;
    };
    // From 0, two steps pass "a" and the umlaut and arrive at 3; 2.5 makes a third step, to 6.
    // Counts of zero or below do not move. NaN needs care because every ordered comparison with it
    // is false, and infinity must stop at the end of the text instead of counting on.
    const std::vector<Case> cases = {
        {0, 1, 1},       {0, 2, 3},    {0, 2.5, 6},
        {0, 3, 6},       {0, 4, NPOS}, {0, 10, NPOS},
        {0, 0, 0},       {0, -1, 0},   {0, std::nan(""), 0},
        {NPOS, 2, NPOS}, {1, 1, 3},    {0, std::numeric_limits<double>::infinity(), NPOS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.count));
        std::uint64_t pos = c.from;
        engine.movePos(c.count, pos);
        EXPECT_EQ(pos, c.want);
    }
}

// The search starts at start, and last limits where a hit may begin, not where it ends. "two" at
// 14 to 16 is found with a last of 14 but not with 13. On failure the position keeps its old
// value.
TEST_F(Recorder, PosToTextFindsLiteralsAndCaptures) {
    over("one Two three two");
    struct Case {
        const char* name;
        std::uint16_t kind;
        const char* text;
        bool ignoreCase;
        std::uint64_t start, last;
        bool want;
        std::uint64_t wantPos;
    };
    const std::vector<Case> cases = {
        {"exact", 1, "two", false, 0, NPOS, true, 14},           {"ignoring case", 1, "TWO", true, 0, NPOS, true, 4},
        {"found beyond last", 1, "two", false, 0, 13, false, 0}, {"found at last", 1, "two", false, 0, 14, true, 14},
        {"not there", 1, "four", false, 0, NPOS, false, 0},      {"from behind", 1, "one", false, 1, NPOS, false, 0},
        {"capture", 2, "cap", false, 0, NPOS, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that find nothing expect 0, so the hit of the case before must not remain.
        engine.position = 0;
        // For kind 2 the operand's text is a name: "cap" is looked up and "three" is searched for,
        // which begins at 8.
        engine.names = {{"cap", "three"}};
        LxOperand operand;
        operand.kind = c.kind;
        operand.id = c.kind;
        operand.text = c.text;
        operand.attr[0] = c.ignoreCase;
        EXPECT_EQ(engine.posToText(operand, c.start, c.last), c.want);
        EXPECT_EQ(engine.position, c.wantPos);
    }
    LxOperand notOperand = negated();
    notOperand.kind = 1;
    notOperand.text = "one";
    engine.position = 5;
    // "one" does stand at 0, so the false comes from the negation and not from a failed search.
    EXPECT_FALSE(engine.posToText(notOperand, 0, NPOS));
    EXPECT_EQ(engine.position, 5u);
}

// An empty capture is treated like a missing one, as there is nothing to search for. The exception
// carries only the general message; the name at fault is in errorMsg.
TEST_F(Recorder, PosToTextWithMissingOrEmptyCaptureIsFatal) {
    over("abc");
    engine.names = {{"empty", ""}};
    for (const char* name : {"missing", "empty"}) {
        SCOPED_TRACE(name);
        // Otherwise the message of the previous name could still be there when this one is
        // checked.
        clearError();
        LxOperand operand;
        operand.kind = 2;
        operand.id = 2;
        operand.text = name;
        try {
            engine.posToText(operand, 0, NPOS);
            // Reached only if nothing was thrown; it records the failure and lets the loop go on
            // to the next name.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), ERR_FATAL);
        }
        EXPECT_EQ(errorMsg, ERR_NO_NAME + ", '" + name + "'");
    }
    clearError();
}

// The trace is written only when a match changes the open range or closes a range of its own, as
// the three calls below show.
TEST_F(Recorder, DebugTraceOfMatches) {
    const int savedLogEncoding = logEncoding;
    logEncoding = 2;
    ASSERT_TRUE(initLog("buffer"));
    getLogBuffer().clear();
    over("find the apple");
    engine.debug = true;
    LxOperand operand;
    operand.id = 1;
    operand.kind = 1;
    operand.text = "apple";
    engine.addPosMatch(9, 13, operand);
    LxOperand open;
    open.id = 35;
    open.kind = 5;
    // With the begin unset, the next match can set it to 5, while the end of 13 from the first
    // match stays.
    engine.resultBegin = NPOS;
    engine.addPosMatch(5, NPOS, open);  // begin only: widens the range, traced
    engine.addPosMatch(6, NPOS, open);  // begin only behind the begin: no trace
    // A copy, taken before the log is switched back, so the checks run on text that later logging
    // cannot change.
    const std::string buffer = getLogBuffer();
    ASSERT_TRUE(initLog("default"));
    logEncoding = savedLogEncoding;
    const std::size_t first = buffer.find("pos. match at ");
    ASSERT_NE(first, std::string::npos) << buffer;
    EXPECT_NE(buffer.find(", pos:(0), range:(9,13), result: (9,13), 'apple'\n"), std::string::npos) << buffer;
    // For a match without an end the trace shows the text from its begin on, and the unset side is
    // printed as nPos.
    EXPECT_NE(buffer.find(", pos:(0), range:(5,nPos), result: (5,13), text: '>>> the apple'\n"), std::string::npos)
        << buffer;
    EXPECT_EQ(buffer.find("range:(6,"), std::string::npos) << buffer;
}
