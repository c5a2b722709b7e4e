// Operand matching and logical operands: each case compiles a script, runs it
// over a text and compares every stored result with its byte positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"
#include "runtime/error.h"
#include "runtime/startup.h"

using namespace Parlune;

namespace {

using namespace enginecases;

// ---------------------------------------------------------------------------

TEST(Logic, EndOfTextMatchesOnlyEotAndFinalEow) {
    // "moveon 3" leaves "abc" at the end of the text.
    check({
        {"moveon 3; match eot", "abc", {{"", NPOS, 2}}},
        {"moveon 3; match eow", "abc", {{"", NPOS, 2}}},
        {"moveon 3; match eow", "ab.", {}},
        {"moveon 3; match 'c'", "abc", {}},
        {"moveon 3; match !'c'", "abc", {}},
        {"moveon 3; match !letter", "abc", {}},
        {"moveon 3; match !eol", "abc", {}},
        {"moveon 3; match 5", "ab5", {}},
        {"moveon 3; match !5", "ab5", {}},
        {"moveon 3; match char", "abc", {}},
    });
}

TEST(Logic, TextLiterals) {
    const std::string greet = "Hello HELLO hello";
    check({
        {"match ('abc')", "abcd", {{"abc", 0, 2}}},
        {"match ('abc')", "abd", {}},
        {"match ~'abc'", "aBc", {{"aBc", 0, 2}}},
        {"match ~'abc'", "aBd", {}},
        // A literal near the end compares only the bytes that are left.
        {"match ('abc')", "ab", {}},
        // Under "~" the upper-cased piece must keep the literal's byte length:
        // the long s upper-cases to one byte "S" but takes two.
        {"match ~'s'", "\xC5\xBF", {}},
        {"match ~'s'", "s", {{"s", 0, 0}}},
        // Non-ASCII literals under "~".
        {"match ~'\xC3\xA4x'", "\xC3\x84X", {{"\xC3\x84X", 0, 2}}},
        {"match find(~'\xC3\xA4"
         "b')",
         "xab \xC3\xA4"
         "c \xC3\x84"
         "B",
         {{"\xC3\x84"
           "B",
           8, 10}}},
        // A capture referred to with "~" matches in any case.
        {"match 'Hello'\nname #g#\nend\nmatchEnd find(~#g#)\nmatchEnd find(~#g#)",
         greet,
         {hitOf(greet, "Hello"), hitOf(greet, "HELLO"), hitOf(greet, "hello")}},
        // Two captures under "~" one after the other: each compares as its
        // own upper-case form.
        {"match 'ab'\nname #x#\nend\nmatch 'cd'\nname #y#\nend\nmatchEnd find(~#x#)\nmatchEnd find(~#y#)",
         "abcdxABxCD",
         {{"ab", 0, 1}, {"cd", 2, 3}, {"AB", 5, 6}, {"CD", 8, 9}}},
        // Without "~" only the same bytes.
        {"match 'Hello'\nname #g#\nend\nmatchEnd find(#g#)", greet, {hitOf(greet, "Hello")}},
    });
}

TEST(Logic, NegatedOperandsDoNotMove) {
    check({
        // Where the plain operand matches, the negation is unmatched.
        {"match !'x'", "x", {}},
        // Where it does not, the negation holds without moving: the next
        // operand matches at the same place.
        {"match !'x'", "y", {{"", 0, NPOS}}},
        {"match (!'x' 'y')", "y", {{"y", 0, 0}}},
        {"match (!digit letter)", "a", {{"a", 0, 0}}},
        {"match (!digit letter)", "1", {}},
        // A negated number where no number starts stays unmatched.
        {"match !5", "abc", {}},
        // Where a number starts that is out of range, the negation holds.
        {"match !5", "6", {{"", 0, NPOS}}},
        // A negated move counts as matched where it could move, without
        // moving.
        {"match (!move 'a')", "ab", {{"a", 0, 0}}},
    });
}

TEST(Logic, NumbersAndRanges) {
    check({
        {"match ([5,@])", "3", {}},
        {"match ([5,@])", "7", {{"7", 0, 0}}},
        {"match 5", "5", {{"5", 0, 0}}},
        {"match 5", "6", {}},
        {"match ([1,200])", "199 ", {{"199", 0, 2}}},
        {"match (int[-200,200])", "-60", {{"-60", 0, 2}}},
        {"match (hex [1,ff00])", "fe78", {{"fe78", 0, 3}}},
        {"match (5 'x')", "5x", {{"5x", 0, 1}}},
    });
}

TEST(Logic, BlockOperands) {
    check({
        {"match char[65,77]", "K", {{"K", 0, 0}}},
        {"match char[65,77]", "k", {}},
        {"match char[97]", "a", {{"a", 0, 0}}},
        {"match char", "\xC3\xA4", {{"\xC3\xA4", 0, 1}}},
        {"match (move 3 'd')", "abcd", {{"d", 3, 3}}},
        // Landing exactly on the end of the text is a failure of "move".
        {"match (move 3)", "abc", {}},
        {"match (move 2 char)", "\xC3\xA4\xC3\xB6x", {{"x", 4, 4}}},
        {"match space", " a", {{" ", 0, 0}}},
        {"match space", "a ", {}},
        {"match (letter blank letter)", "a   b", {{"a   b", 0, 4}}},
        {"match word", "Hello, you", {{"Hello", 0, 4}}},
        {"match digit", "7", {{"7", 0, 0}}},
        {"match letter", "7", {}},
        {"match bot", " x", {{"", 0, NPOS}}},
        {"moveon 1; match bot", " x", {}},
        {"moveon 1; match bol", "a\nb", {}},
        {"moveon 2; match bol", "a\nb", {{"", 2, NPOS}}},
        {"moveon 1; match eol", "a\r\nb", {{"\r\n", 1, 2}}},
        {"match (letter letter eos)", "ab. c", {{"ab.", 0, 2}}},
        {"match bomark", "\xEF\xBB\xBFx", {{"\xEF\xBB\xBF", 0, 2}}},
        {"match (bow letter letter)", "ab", {{"ab", 0, 1}}},
        {"match (letter letter eow)", "ab c", {{"ab", 0, 1}}},
    });
}

TEST(Logic, PositionalAttributes) {
    check({
        // "test" looks ahead and leaves the position where it was.
        {"match (test 'ab' 'a')", "ab", {{"a", 0, 0}}},
        {"match (test 'ab' 'a')", "xb", {}},
        // "skip" consumes without widening the result.
        {"match (skip 'ab' 'c')", "abc", {{"c", 2, 2}}},
        // "at" leaves the position at the begin of what it matched.
        {"match (at find('x') char)", "abx", {{"x", 2, 2}}},
        {"match (find (at 'test') char)", "   test2", {{"t", 3, 3}}},
        {"match (find (skip 'test') char)", "   test2", {{"2", 7, 7}}},
        // "try" is matched also where its operand is absent.
        {"match (try 'ab' 'c')", "c", {{"c", 0, 0}}},
        {"match (try 'ab' 'c')", "abc", {{"abc", 0, 2}}},
        {"match try 'test'", "no test", {{"", 0, NPOS}}},
        // A root operand with "last" or "notlast" keeps its own outcome.
        {"match last 'a'", "a", {{"a", 0, 0}}},
        {"match notlast 'a'", "a", {{"a", 0, 0}}},
        {"match last 'a'", "b", {}},
        // Only the first attribute in the order unless, at, skip, test, try
        // applies: here "skip", not "test".
        {"match (test skip 'ab' 'c')", "abc", {{"c", 2, 2}}},
    });
}

TEST(Logic, RootLastNeverWritesTheSharedNullOperand) {
    const Outcome out = run("match last 'a'\nmatch notlast 'b'", "ab");
    EXPECT_EQ(out.hits, (std::vector<Hit>{{"ab", 0, 1}}));
    EXPECT_FALSE(nullOperand.lastCheck);
    EXPECT_TRUE(nullOperand.lastWanted);
    EXPECT_EQ(nullOperand.childEnd, NPOS);
    EXPECT_EQ(nullOperand.matchCount, 0u);
    EXPECT_FALSE(nullOperand.matched);
}

TEST(Logic, AtAfterAnOperandWithoutBeginGoesToTheEnd) {
    LxParlune engine("moveon 2\nmatch (at eow)", 2);
    ASSERT_EQ(getErrorMsg(), "");
    const Outcome out = run(engine, "ab c");
    EXPECT_TRUE(out.hits.empty());
    EXPECT_EQ(out.position, NPOS);
    EXPECT_TRUE(out.matched);
}

TEST(Logic, SequencesOfSubOperands) {
    const std::string cases = "test all each cases";
    check({
        {"match every ( 'each' 'test' blank 'all' )", cases, {{"test all each ", 0, 13}}},
        {"match each ( ('test' blank) ('all' blank) ('each') )", cases, {{"test all each", 0, 12}}},
        {"match all ('a' 'b')", "ab", {{"ab", 0, 1}}},
        {"match all ('a' 'b')", "ac", {}},
        {"match any ('a' 'b')", "b", {{"b", 0, 0}}},
        {"match any ('a' 'b')", "c", {}},
        // "each" ends with success at a repeat that matched in part.
        {"match each ( 'a' repeat[3]('b') 'c' )", "abbx", {{"a", 0, 0}}},
        {"match each ( 'a' repeat[3]('b') 'c' )", "ax", {}},
        // "every" fails when nothing matched at all.
        {"match every ( 'x' 'y' )", "abc", {}},
    });
}

TEST(Logic, FindFindatAndBreak) {
    const std::string far = "0123456789abcdefghijklmnopqrstuvwxyz test";
    const std::string near = "test and more test , but there's only one test in match";
    check({
        {"match find ( break('before ' 'all ') 'test' )", "if before all is ahead of test, break", {}},
        {"match find ( break('before ' 'all ') 'test' )", "if before any test", {hitOf("if before any test", "test")}},
        {"match findat[10,25] ( 'test' )", near, {hitOf(near, "test", 1)}},
        {"match findat[10,25] ( 'test' )", far, {}},
        {"match findat[@,@]( eot )", "abc", {{"", NPOS, 2}}},
        {"match find('TT')", "XXXTXTT", {{"TT", 5, 6}}},
        {"match find( ~'t' 'T' )", "XtXtT", {{"tT", 3, 4}}},
        // At the end of the text "find" stops after at most two passes.
        {"moveon 3\nmatch find('x')", "abc", {}},
        {"match find(eot)", "abc", {{"", NPOS, 2}}},
        {"match find(bow 'a')", "bob and", {{"a", 4, 4}}},
    });
}

TEST(Logic, FindatLimitCountsBytesFromWhereItStarts) {
    // A match may begin at most the limit's bytes after where "findat" began
    // (before its skip, which counts characters): at the limit it matches,
    // one byte past it fails, and so does every later place.
    check({
        // A literal: before, at and past the limit.
        {"matchEnd findat[0,2]('b')", "xb", {{"b", 1, 1}}},
        {"matchEnd findat[0,2]('b')", "xxb", {{"b", 2, 2}}},
        {"matchEnd findat[0,2]('b')", "xxxb", {}},
        {"match findat[0,0]('b')", "b", {{"b", 0, 0}}},
        {"match findat[0,0]('b')", "xb", {}},
        // The skip counts characters, the limit bytes ("é" takes two).
        {"matchEnd findat[1,2]('b')", "xxb", {{"b", 2, 2}}},
        {"matchEnd findat[1,2]('b')",
         "\xC3\xA9"
         "b",
         {{"b", 2, 2}}},
        {"matchEnd findat[1,2]('b')", "\xC3\xA9xb", {}},
        {"matchEnd findat[1,3]('b')", "\xC3\xA9xb", {{"b", 3, 3}}},
        // The limit counts from the statement's position, not the text's start.
        {"match 'x'; matchEnd findat[0,2]('b')", "xxxb", {{"xxxb", 0, 3}}},
        {"match 'x'; matchEnd findat[0,2]('b')", "xxxxb", {{"x", 0, 0}}},
        {"matchEnd findat[0,2]('b'); loop", "xbxxbxxxb", {{"b", 1, 1}, {"b", 4, 4}}},
        // A sequence: where its first sub-operand begins counts.
        {"matchEnd findat[0,2]('a' 'b')", "xab", {{"ab", 1, 2}}},
        {"matchEnd findat[0,2]('a' 'b')", "xxab", {{"ab", 2, 3}}},
        {"matchEnd findat[0,2]('a' 'b')", "xxxab", {}},
        {"matchEnd findat[0,2]('a' 'b')", "xaab", {{"ab", 2, 3}}},
        {"matchEnd findat[0,1]('a' 'b')", "xaab", {}},
        // A pass at the limit that fails lets no later pass through.
        {"matchEnd findat[0,2]('a' 'b')", "xxacab", {}},
        // A negated sub-operand records no range: the position of the pass
        // is tested against the limit.
        {"matchEnd findat[0,2](!'x')", "xab", {{"", 1, NPOS}}},
        {"matchEnd findat[0,2](!'x')", "xxab", {{"", 2, NPOS}}},
        {"matchEnd findat[0,2](!'x')", "xxxab", {}},
        {"matchEnd findat[0,2](!'x' 'a')", "xab", {{"a", 1, 1}}},
        {"matchEnd findat[0,2](!'x' 'a')", "xxab", {{"a", 2, 2}}},
        {"matchEnd findat[0,2](!'x' 'a')", "xxxab", {}},
        // Under negation a "findat" records no begin, so a finite limit
        // always fails and the negation holds, as for "isword".
        {"match !findat[0,2]('b')", "xb", {{"", 0, NPOS}}},
        {"match !findat[0,2]('b')", "xxxb", {{"", 0, NPOS}}},
    });
}

TEST(Logic, RepeatAndLast) {
    check({
        {"match repeat[2,@]( last(~'S') letter )", "tests", {{"tests", 0, 4}}},
        {"match repeat[2,@]( last(~'S') letter )", "test", {}},
        {"match repeat[2,@]( notlast(~'S') letter )", "test", {{"test", 0, 3}}},
        {"match repeat[2,@]( notlast(~'S') letter )", "tests", {}},
        {"match repeat[3]( digit )", "12345", {{"123", 0, 2}}},
        {"match repeat[3]( digit )", "12", {}},
        {"match repeat[1,2]( digit )", "12345", {{"12", 0, 1}}},
        // A pass that matches without moving ends the repeat after the next
        // pass with the count check.
        {"match repeat( bow )", "ab", {{"", 0, NPOS}}},
        {"match repeat[3]( bow )", "ab", {}},
        // An infinite lower bound counts as 0.
        {"match repeat[@,@]( char )", "ab", {{"ab", 0, 1}}},
        // A pass that fails short of the lower bound is undone before the
        // repeat fails: a negated repeat leaves the position at that pass's
        // start, not behind the part of it that matched.
        {"match !repeat[3]('a' 'b'); matchEnd 'a'", "ababac", {{"ababa", 0, 4}}},
        {"match !repeat[3]('a' 'b'); matchEnd 'c'", "ababac", {{"", 0, NPOS}}},
    });
}

TEST(Logic, RepeatCountsPast16Bits) {
    // 70,000 passes: a 16-bit count would wrap below the lower bound.
    const std::string many(70000, 'x');
    check({
        {"match repeat[70000,@]( 'x' )", many, {{many, 0, 69999}}},
        {"match repeat[65536]( 'x' )", many, {{std::string(65536, 'x'), 0, 65535}}},
        {"match repeat[70001,@]( 'x' )", many, {}},
    });
}

TEST(Logic, TestsOnTheCoveredText) {
    const std::string words = "Find words module, unit test, main  test, object, program.";
    check({
        {"match isWord( repeat[1,@]( letter ) )", "abc  ", {{"abc", 0, 2}}},
        {"match isWord( repeat[1,@]( letter ) )", "abc1", {}},
        {"match isNumber[900,999]( digit digit digit )", "901", {{"901", 0, 2}}},
        {"match isNumber[900,999]( digit digit digit )", "899", {}},
        {"match isNumber(repeat[1,@](char))", "-1.234", {{"-1.234", 0, 5}}},
        {"match isUpper( repeat[1,@](char) )", "TEST", {{"TEST", 0, 3}}},
        {"match isUpper( repeat[1,@](char) )", "TeST", {}},
        {"match isLower( repeat[1,@](char) )", "test", {{"test", 0, 3}}},
        {"match isLower( repeat[1,@](char) )", "tEst", {}},
        {"matchEnd find( bow !isWord('test') repeat[1,@]( letter ) !(blank 'test')  )\nloop",
         words,
         {hitOf(words, "Find"), hitOf(words, "words"), hitOf(words, "module"), hitOf(words, "object"),
          hitOf(words, "program")}},
    });
}

TEST(Logic, TestsWithoutACoveredBeginFailQuietly) {
    // The sequence covered no begin (a look-ahead, or a negation): the test
    // fails instead of reading outside the text.
    check({
        {"match isNumber( test '12' )", "12", {}},
        {"match isUpper( test 'AB' )", "AB", {}},
        {"match isLower( test 'ab' )", "ab", {}},
        // Inside a negation the sequence records no range, so the test fails
        // and the negation holds.
        {"match !isUpper( 'AB' )", "AB", {{"", 0, NPOS}}},
        // Only a begin and no end (bow): no covered text either.
        {"match isUpper( bow )", "AB", {}},
    });
}

TEST(Logic, UnlessIsALookBehindForTheNextSibling) {
    const std::string bee = "i can see a bee";
    const std::string tests = "testa, main testb, unit tests";
    check({
        {"match find( all (unless 'honey ' 'bee'))", bee, {hitOf(bee, "bee")}},
        {"match find( all (unless 'honey ' 'bee'))", "i can see a honey bee", {}},
        {"matchEnd find( all (unless('unit ') 'test' letter))\nreset\nloop",
         tests,
         {hitOf(tests, "testa"), hitOf(tests, "testb")}},
    });
}

TEST(Logic, LogicalOperandWithoutSubOperandsFails) {
    for (bool negated : {false, true}) {
        LxParlune engine("match all('a')", 2);
        ASSERT_EQ(getErrorMsg(), "");
        engine.code[0].operand.operands.clear();
        engine.code[0].operand.attr[1] = negated;
        const Outcome out = run(engine, "a");
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.matched, negated);
        if (negated) {
            EXPECT_EQ(out.hits, (std::vector<Hit>{{"", 0, NPOS}}));
        } else {
            EXPECT_TRUE(out.hits.empty());
        }
    }
}

TEST(Logic, MissingCaptureEndsTheRunWithItsError) {
    for (const char* script : {"match #nope#", "match find(#nope#)", "match 'a'\nend\nmatch (#nope#)"}) {
        SCOPED_TRACE(script);
        const Outcome out = run(script, "ab");
        EXPECT_FALSE(out.matched);
        EXPECT_EQ(out.error, "name not found, 'nope'");
    }
    // Results stored before the failure stay.
    const Outcome out = run("match 'a'\nend\nmatch (#nope#)", "ab");
    EXPECT_EQ(out.hits, (std::vector<Hit>{{"a", 0, 0}}));
}

TEST(Logic, JumpsToLeadingOperandsGiveTheSameResultsAsSteps) {
    // A "find" whose first sub-operand is a plain literal or block jumps from
    // one place where it matches to the next. With an attribute that does not
    // change how it matches ("pure") the same operand is tried at every code
    // point instead; both must store the same results, also on texts that
    // are not well-formed UTF-8.
    struct Pair {
        const char* jumping;
        const char* stepping;
    };
    const std::vector<Pair> pairs = {
        {"matchEnd find('TT')\nloop", "matchEnd find(pure 'TT')\nloop"},
        {"matchEnd find(~'tt' 'x')\nloop", "matchEnd find(pure ~'tt' 'x')\nloop"},
        {"matchEnd find(~'\xC3\x9F' 'x')\nloop", "matchEnd find(pure ~'\xC3\x9F' 'x')\nloop"},
        {"matchEnd find(~'\xC5\xBFt')\nloop", "matchEnd find(pure ~'\xC5\xBFt')\nloop"},
        {"matchEnd find('T' letter)\nloop", "matchEnd find(pure 'T' letter)\nloop"},
        {"match find(bow 'a'); ifMatch matchEnd find(eow); loop;",
         "match find(pure bow 'a'); ifMatch matchEnd find(pure eow); loop;"},
        {"matchEnd find(digit digit)\nloop", "matchEnd find(pure digit digit)\nloop"},
        {"matchEnd find(blank 'T')\nloop", "matchEnd find(pure blank 'T')\nloop"},
        {"matchEnd find(eow char)\nloop", "matchEnd find(pure eow char)\nloop"},
        {"matchEnd find(bol letter)\nloop", "matchEnd find(pure bol letter)\nloop"},
        {"match find('x' 'y')", "match find(pure 'x' 'y')"},
        // Several plain literals jump to where all of them match. Where
        // none follows, the operand that matched last is the one the steps
        // leave behind ("endlast" ends before it).
        {"matchEnd find(~'t' 'T')\nloop", "matchEnd find(pure ~'t' 'T')\nloop"},
        {"matchEnd find('a' ~'\xC3\x9F' 'x' letter)\nloop", "matchEnd find(pure 'a' ~'\xC3\x9F' 'x' letter)\nloop"},
        {"match 'yx'\nmatch find('a' 'b' 'c')\nendlast", "match 'yx'\nmatch find(pure 'a' 'b' 'c')\nendlast"},
        {"match 'yx'\nmatch find(~'a' 'p' ~'P' 'z')\nendlast",
         "match 'yx'\nmatch find(pure ~'a' 'p' ~'P' 'z')\nendlast"},
        {"match find(letter 'y')", "match find(pure letter 'y')"},
    };
    const std::vector<std::string> texts = {
        "TT aTT tt xTTx tTx ttx",
        "\xE0TT T\xC3TT \xF0TTT\xE0\x80TT",
        "and apple ape, award.\nTea at ten 12 34 5",
        "\xC3\xA4pple apfel \xE2\x82\xAC 99 a",
        "xy",
        "yx a abz apPle",
        "x",
        "",
        "\xC3\x9Fx \xE1\xBA\x9EX \xC3\x9F\xC3\x9Fx \xC5\xBFt \xC5\xBFT st TTx",
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy",
    };
    for (const Pair& pair : pairs) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(pair.jumping) + " on \"" + text + "\"");
            const Outcome jumping = run(pair.jumping, text);
            const Outcome stepping = run(pair.stepping, text);
            EXPECT_EQ(jumping.hits, stepping.hits);
            EXPECT_EQ(jumping.matched, stepping.matched);
            // The same script with the jumps switched off steps as well.
            const Outcome switchedOff = run(pair.jumping, text, FindJumps::None);
            EXPECT_EQ(jumping.hits, switchedOff.hits);
            EXPECT_EQ(jumping.matched, switchedOff.matched);
            EXPECT_EQ(jumping.position, switchedOff.position);
        }
    }
    // The pairs find something at all.
    EXPECT_EQ(run(pairs[0].jumping, texts[0]).hits.size(), 3u);
}

TEST(Logic, JumpsOverRunsOfLiteralsGiveTheSameResultsAsSteps) {
    // Random runs of plain literals, with and without "~", followed by
    // nothing, a letter or "endlast", over random texts of letters whose
    // case forms differ in length and of ill-formed bytes: the jumps and the
    // steps store the same results and leave the same position.
    const std::vector<std::string> pieces = {"a", "A",        "b",        "ab",   " ", "\xC3\x9F", "\xE1\xBA\x9E",
                                             "s", "\xC3\xA4", "\xC3\x84", "\xE0", "x"};
    const std::vector<std::string> literals = {"a", "ab", "b", "\xC3\x9F", "s", "\xC3\xA4", "x", " "};
    std::srand(2026);
    auto pick = [](const std::vector<std::string>& from) {
        return from[static_cast<std::size_t>(std::rand()) % from.size()];
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = std::rand() % 40; i > 0; --i) text += pick(pieces);
        std::string literalRun;
        for (int i = 1 + std::rand() % 3; i > 0; --i)
            literalRun += std::string(std::rand() % 2 ? "~" : "") + "'" + pick(literals) + "' ";
        const int shape = std::rand() % 3;
        const std::string script = shape == 0   ? "matchEnd find(" + literalRun + ")\nloop"
                                   : shape == 1 ? "matchEnd find(" + literalRun + "letter)\nloop"
                                                : "match 'a'\nmatch find(" + literalRun + ")\nendlast";
        SCOPED_TRACE(script + " on \"" + text + "\"");
        const Outcome jumping = run(script, text);
        const Outcome stepping = run(script, text, FindJumps::None);
        EXPECT_EQ(jumping.hits, stepping.hits);
        EXPECT_EQ(jumping.matched, stepping.matched);
        EXPECT_EQ(jumping.position, stepping.position);
    }
}

// Runs a script with the jumps of "find" and again stepping code point by
// code point; both must leave the same output.
void expectJumpsAsSteps(const std::string& script, const std::string& text) {
    SCOPED_TRACE("script: " + script + "  text: \"" + text + "\"");
    const Outcome jumping = run(script, text);
    const Outcome stepping = run(script, text, FindJumps::None);
    EXPECT_EQ(jumping.error, stepping.error);
    EXPECT_EQ(jumping.hits, stepping.hits);
    EXPECT_EQ(jumping.tags, stepping.tags);
    EXPECT_EQ(jumping.matched, stepping.matched);
    EXPECT_EQ(jumping.position, stepping.position);
}

TEST(Logic, FindsOverLiteralRunsEndAsTheStepsEnd) {
    // A pass that matches the first literals and fails on a later one moves,
    // so it leaves the "position unchanged" flag as it was; a later pass that
    // reaches the end of the text fails the find only with that flag set.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"match find('aa' 'aa' 'aa' 'aa'); endLast", "abaaaaa"},
        {"match find('aa' 'aaa' 'a'); endLast", "abaaaaa"},
        {"match find(bow '\xCF\x83\xCF\x83' ~'\xCF\x83\xC3\xA9'); "
         "match find('\xCF\x83\xCF\x83' '\xCF\x83\xCF\x83\xCF\x83' '\xCF\x83' '\xCF\x83'); endLast; loop",
         "\xCF\x83s\xCF\x83\xCF\x83\xCF\x83\xCF\x83\xCF\x83"},
        {"match find('a' 'b' try 'abc' 'c')", "aaababc"},
        {"matchEnd find('a' 'b' try 'abc' 'c'); loop", "aaababc"},
        {"match find('aaa' 'aaaa' eos); endLast", "aaaaa"},
        {"match find(~'a' ~'aaa' 'b' test 'Abb'); endLast", "aaaabAAAbbbaAbaaaaaaaaaa"},
    };
    for (const auto& row : rows) expectJumpsAsSteps(row.first, row.second);
    EXPECT_EQ(run(rows[3].first, rows[3].second).hits, (std::vector<Hit>{{"abc", 4, 6}}));
}

TEST(Logic, FindsLedByWhatTheJumpsMustRefuseStepAsTheSteps) {
    // Leading operands that look like plain literals or blocks but do not
    // match where the searches find them: negated, with a positional
    // attribute, a name reference, a capture in between.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"match find(!'a')", "aab"},
        {"matchEnd find(!'a'); loop", "aabaa"},
        {"match find(!~'a' 'b')", "AAbab"},
        {"match find('a' !'a' 'b')", "aaab ab"},
        {"match find(test 'a' 'b')", "aab"},
        {"match find(skip 'a' 'b')", "aab"},
        {"match find(try 'x' 'b')", "aab"},
        {"match find(unless 'a' 'b')", "aab"},
        {"matchEnd find('a' char); name #n#; match find(#n# 'b'); endLast", "abxab abb"},
        {"match find(!digit)", "12a"},
        {"match find(!bow 'a')", "a ab"},
        {"match find(test digit 'a')", "1a2"},
        {"match find(at bow 'a')", "xa ab"},
    };
    for (const auto& row : rows) expectJumpsAsSteps(row.first, row.second);
    EXPECT_EQ(run(rows[0].first, rows[0].second).hits, (std::vector<Hit>{{"", 2, NPOS}}));
}

// A random "find" over a run of literals, with operands the jumps must take
// (plain literals, under "~" or not) and operands they must refuse or that
// follow the run (negation, positional attributes, a name, a block, "eos").
std::string randomLiteralFind(std::mt19937& random) {
    static const char* const literals[] = {
        "a", "aa", "aaa", "b", "ab", "ba", "A", "\xCF\x83", "\xCF\x83\xCF\x83", "\xC3\xA9", "s", "\xC3\x89"};
    static const char* const others[] = {"!'a'",   "!'b'",       "try 'abc'", "test 'ab'", "skip 'a'", "eos",
                                         "letter", "#n#",        "bow",       "eow",       "try 'c'",  "last 'a'",
                                         "char",   "unless 'b'", "'c'",       "!~'a'"};
    auto literal = [&random]() {
        const char* prefix = random() % 3 == 0 ? "~" : "";
        return std::string(prefix) + "'" + literals[random() % (sizeof(literals) / sizeof(literals[0]))] + "'";
    };
    std::string operand;
    if (random() % 6 == 0) operand += "bow ";
    if (random() % 8 == 0) operand += std::string(others[random() % (sizeof(others) / sizeof(others[0]))]) + " ";
    for (int i = 1 + static_cast<int>(random() % 4); i > 0; --i) operand += literal() + " ";
    for (int i = static_cast<int>(random() % 3); i > 0; --i)
        operand +=
            (random() % 2 ? literal() : std::string(others[random() % (sizeof(others) / sizeof(others[0]))])) + " ";
    operand.pop_back();
    return std::string(random() % 7 == 0 ? "!" : "") + "find(" + operand + ")";
}

TEST(Logic, RandomScriptsOverLiteralRunsGiveTheSameOutputAsSteps) {
    std::mt19937 random(4099);
    static const char* const pieces[] = {"a", "aa", "b", "A", " ", "\xCF\x83", "s", "\xC3\xA9", "\xC3\x89", "c", "\n"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = static_cast<int>(random() % 40); i > 0; --i)
            text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
        std::string script;
        // A capture for the name some finds refer to.
        if (random() % 4 == 0) script += "matchEnd find('a' char); name #n#; ";
        for (int statements = 1 + static_cast<int>(random() % 3); statements > 0; --statements) {
            switch (random() % 5) {
            case 0:
                script += "matchEnd " + randomLiteralFind(random) + "; ";
                break;
            case 1:
                script += "match " + randomLiteralFind(random) + "; endLast; ";
                break;
            case 2:
                script += "match " + randomLiteralFind(random) + "; ifMatch end; ";
                break;
            case 3:
                script += "match " + randomLiteralFind(random) + "; moveOn; ";
                break;
            default:
                script += "match " + randomLiteralFind(random) + "; ";
                break;
            }
        }
        script += random() % 2 ? "loop" : "endLast";
        expectJumpsAsSteps(script, text);
        if (HasFailure()) break;  // one failing script is enough to read
    }
}

TEST(Logic, FindsOverDenseFalseCandidatesGiveTheSameOutputAsSteps) {
    // Texts where the bytes the literal search tests stand at nearly every
    // place and the literals match nowhere or rarely; the finds start again
    // at every place, before where the search has already read.
    const std::string bs(3000, 'b');
    std::string accents;
    for (int i = 0; i < 400; ++i) accents += "\xC3\xA9";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"match find('ababa'); moveOn; loop", bs},
        {"match find('ababa'); moveOn; loop", bs + "ababa" + bs},
        {"matchEnd find(find('ababa') 'zz'); loop", bs},
        {"matchEnd find(find('ababa') 'zz'); loop", "ababazz" + bs + "ababazz"},
        {"match find(find('THE' '\xC3\xA9')); moveOn; loop", accents},
        {"match find(find('THE' '\xC3\xA9')); moveOn; loop", accents + "THE\xC3\xA9" + accents},
        {"match find('b' 'b' 'a'); endLast; moveOn; loop", bs},
        {"match find(~'\xC3\xA9' '\xC3\xA9' 'x'); endLast; moveOn; loop", accents},
    };
    for (const auto& row : rows) expectJumpsAsSteps(row.first, row.second);
}

TEST(Logic, DeepOperandTreesEndTheRunInsteadOfTheStack) {
    // The deepest script the compiler takes runs.
    const std::string parens(999, '(');
    const Outcome compiled = run("match " + parens + "'a'" + std::string(999, ')'), "a");
    EXPECT_EQ(compiled.error, "");
    EXPECT_EQ(compiled.hits, (std::vector<Hit>{{"a", 0, 0}}));
    // Trees built by hand may go deeper: up to 2000 levels they run, deeper
    // ones end the run with an error.
    for (int depth : {1500, 3000}) {
        SCOPED_TRACE(depth);
        LxParlune engine("match ('a')", 2);
        ASSERT_EQ(getErrorMsg(), "");
        LxOperand tree = engine.code[0].operand;
        for (int level = 2; level < depth; ++level) {
            LxOperand outer;
            outer.id = 9;
            outer.kind = 6;
            outer.operands.push_back(std::move(tree));
            tree = std::move(outer);
        }
        engine.code[0].operand = std::move(tree);
        const Outcome out = run(engine, "a");
        if (depth <= 2000) {
            EXPECT_EQ(out.error, "");
            EXPECT_EQ(out.hits, (std::vector<Hit>{{"a", 0, 0}}));
        } else {
            EXPECT_FALSE(out.matched);
            EXPECT_EQ(out.error, "system error, operands nested deeper than 2000");
            EXPECT_TRUE(out.hits.empty());
        }
    }
}

TEST(Logic, RuleFunctionsGiveTheTableWords) {
    // The rules called directly on hand-made operands: the action words of
    // the table.
    LxParlune engine;
    std::string text = "ab";
    engine.text.assignString(&text);
    LxOperand logical;
    logical.kind = 6;
    logical.operands.resize(2);
    LxOperand& first = logical.operands[0];
    LxOperand& last = logical.operands[1];
    engine.position = 1;
    engine.rulePassStart = 0;

    struct Row {
        const char* what;
        unsigned short (LxParlune::*rule)(LxOperand&, LxOperand&);
        bool lastSub;
        bool subMatched;
        unsigned short want;
    };
    const std::vector<Row> rows = {
        {"all, first matched", &LxParlune::logicalAll, false, true, 1},
        {"all, last matched", &LxParlune::logicalAll, true, true, 12},
        {"all, unmatched", &LxParlune::logicalAll, false, false, 20},
        {"any, matched", &LxParlune::logicalAny, false, true, 12},
        {"any, first unmatched", &LxParlune::logicalAny, false, false, 1},
        {"any, last unmatched", &LxParlune::logicalAny, true, false, 20},
        {"find, first matched", &LxParlune::logicalFind, false, true, 1},
        {"find, last matched", &LxParlune::logicalFind, true, true, 12},
        {"find, unmatched", &LxParlune::logicalFind, false, false, 50},
        {"break, unmatched", &LxParlune::logicalBreak, false, false, 12},
        {"break, first matched", &LxParlune::logicalBreak, false, true, 1},
        {"break, last matched", &LxParlune::logicalBreak, true, true, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        logical.posUnchanged = false;
        logical.breakSeen = false;
        LxOperand& sub = row.lastSub ? last : first;
        sub.matched = row.subMatched;
        EXPECT_EQ((engine.*row.rule)(sub, logical), row.want);
    }
    // The fired break marks its operand.
    last.matched = true;
    logical.breakSeen = false;
    engine.logicalBreak(last, logical);
    EXPECT_TRUE(logical.breakSeen);
    // An unknown case selector gives failure.
    last.matched = true;
    EXPECT_EQ(engine.logicalIsCase(last, logical, 3), 20);
    engine.text.reset();
}

}  // namespace
