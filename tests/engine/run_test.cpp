// The run loop: statements, conditions and else, loop and total, the end of
// a run, inline settings and the trace. Each case compiles a script, runs it
// over a text and compares every stored result with its byte positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

using namespace enginecases;

// ---------------------------------------------------------------------------

TEST(Run, LoopsOverTheText) {
    const std::string words = "Find the words apple, ape and award.";
    const std::string last = "Look for last word, which is target.";
    const std::string floats = "find a float number -56.787,-.374 and .8798, also +7.343 and not -98";
    check({
        {"match find(bow 'a'); ifMatch matchEnd find(eow); loop;",
         words,
         {hitOf(words, "apple"), hitOf(words, "ape"), hitOf(words, "and"), hitOf(words, "award")}},
        // replace: the open range takes the place of the last result.
        {"match find (word); ifMatch replace; loop;", last, {hitOf(last, "target")}},
        // else runs only where the first match failed; moveon steps one code
        // point per pass.
        {"match all( any( '+' '-' digit ) repeat[0,@]( digit ) '.' repeat[1,@]( digit ))  \nifMatch { end \n} else { \n"
         "  match all( '.' repeat[1,@]( digit )) \n  ifMatch end \n}\nmoveon \nloop",
         floats,
         {hitOf(floats, "-56.787"), hitOf(floats, "-.374"), hitOf(floats, ".8798"), hitOf(floats, "+7.343")}},
        {"match 'a'\nend\nloop", "aaa", {{"a", 0, 0}, {"a", 1, 1}, {"a", 2, 2}}},
    });
}

TEST(Run, LoopAtPositionZeroEndsTheRun) {
    const Outcome out = run("match 'x'\nloop", "abc");
    EXPECT_FALSE(out.matched);
    EXPECT_TRUE(out.hits.empty());
    // A match that does not move leaves the position at 0 as well; the range
    // it opened is closed at the end of the run.
    check({{"match !'x'\nloop", "abc", {{"", 0, NPOS}}}});
}

TEST(Run, TotalIsAllOrNothing) {
    check({
        {"{ matchEnd find( all(!digit !letter char)); } total 2;", "K427Vm_texb_", {{"_", 6, 6}, {"_", 11, 11}}},
        {"{ matchEnd find( all(!digit !letter char)); } total 2;", "K427Vm_texb", {}},
        {"{ matchEnd find( 'a' ); } total 3;", "a a a a", {{"a", 0, 0}, {"a", 2, 2}, {"a", 4, 4}}},
        // Passes withdrawn on failure leave what came before the loop.
        {"match 'x'\nend\n{ matchEnd find( 'a' ); } total 3;", "xa a", {{"x", 0, 0}}},
    });
}

TEST(Run, TotalPassWithoutMoveEndsTheRun) {
    // The second pass of the look-ahead does not move: the run ends, with
    // matchFlag clear and the results stored so far; nothing after runs.
    std::unique_ptr<LxParlune> engine(compile("match 'x'; end; { match test 'a'; } total 3; match 'a'; end"));
    const Outcome out = run(*engine, "xa");
    EXPECT_EQ(out.hits, (std::vector<Hit>{{"x", 0, 0}}));
    EXPECT_FALSE(engine->matchFlag);
    EXPECT_TRUE(out.matched);
    // With two passes wanted the loop completes and the run goes on.
    check({{"match 'x'; end; { match test 'a'; } total 2; match 'a'; end", "xa", {{"x", 0, 0}, {"a", 1, 1}}}});
}

TEST(Run, TotalCountersStartAgainOnEveryRun) {
    std::unique_ptr<LxParlune> engine(compile("{ matchEnd find( all(!digit !letter char)); } total 2;"));
    const std::vector<Hit> want = {{"_", 6, 6}, {"_", 11, 11}};
    EXPECT_EQ(run(*engine, "K427Vm_texb_").hits, want);
    EXPECT_EQ(run(*engine, "K427Vm_texb").hits, std::vector<Hit>{});
    EXPECT_EQ(run(*engine, "K427Vm_texb_").hits, want);
}

TEST(Run, Moveon) {
    check({
        {"moveon\nmatch char",
         "\xC3\xA4"
         "bc",
         {{"b", 2, 2}}},
        {"moveon 2.5\nmatch char", "abcde", {{"d", 3, 3}}},
        {"moveon 0\nmatch char", "abc", {{"a", 0, 0}}},
        {"moveon 1; match bos", " start of sentence.", {{"", 1, NPOS}}},
        {"moveon 25; match eol", "Is this the sentence end.\r\n Start a new sentence. ", {{"\r\n", 25, 26}}},
        {"moveon 19; match eot", "End of text. ", {{"", NPOS, 12}}},
        // Moving past the end stops at the end of the text.
        {"moveon 10\nmatch eot", "abc", {{"", NPOS, 2}}},
    });
}

TEST(Run, AnEmptyTextIsAtItsEndFromTheStart) {
    check({
        {"match try 'x'", "", {}},
        {"match !'x'", "", {}},
        {"match bot", "", {}},
        {"match (try 'x' !'y')\nend\nloop", "", {}},
        {"endlast", "", {}},
        {"moveon 3\nmatch try 'x'", "", {}},
    });
    std::unique_ptr<LxParlune> engine(compile("match try 'x'"));
    run(*engine, "");
    EXPECT_EQ(engine->position, NPOS);
}

TEST(Run, ExitStoresTheOpenRange) {
    check({
        {"match 'ab'\nexit\nmatch 'c'", "abc", {{"ab", 0, 1}}},
        {"match 'a'\nend\nexit\nmatch 'b'\nend", "ab", {{"a", 0, 0}}},
    });
}

TEST(Run, ConditionsAndElse) {
    check({
        {"match 'x'\nifMatch match 'y'\nelse match 'a'\nend", "abc", {{"a", 0, 0}}},
        {"match 'a'\nifMatch match 'b'\nelse match 'c'\nend", "abc", {{"ab", 0, 1}}},
        {"match 'x'\nifNoMatch match 'a'\nend", "abc", {{"a", 0, 0}}},
        {"match 'a'\nifNoMatch match 'b'\nend", "abc", {{"a", 0, 0}}},
        // An earlier condition that failed without an else does not make the
        // else of a later condition that passed run as well.
        {"match 'x'\nifMatch match 'y'\nmatch 'a'\nifMatch match 'b'\nelse match 'c'\nend", "abc", {{"ab", 0, 1}}},
        // ifmatched looks at the whole run, ifmatch at the last match.
        {"match 'a'\nmatch 'x'\nifMatched match 'b'\nend", "abc", {{"ab", 0, 1}}},
        {"match 'x'\nifNoMatched match 'a'\nend", "abc", {{"a", 0, 0}}},
        {"match 'a'\nifNoMatched match 'b'\nend", "abc", {{"a", 0, 0}}},
    });
}

TEST(Run, ConditionsJumpingBackwards) {
    // The last statement of a block, still open at its "}", jumps back to the
    // block's first statement when its condition fails: a loop of its own.
    check({
        {"{ moveon\nmatch 'x'\nifNoMatch moveon }", "axbx", {{"xbx", 1, 3}}},
        // A loop that comes back to the same state without moving would run
        // for ever; it ends the run instead.
        {"match all( any( '+' digit ) '.' )\nifMatch { end \n} else { \n  match all( '.' digit ) \n"
         "  ifMatch end !}\nmoveon \nloop",
         "a +1. .5 x",
         {}},
        {"{ match 'x'\nifMatch end }", "abc", {}},
        // Rounds that store results or captures again without moving end
        // as well: a closed empty range and a half-open one, alternately.
        {"moveon\n{ match (!'x' eow)\nname #n#\nend\nmatch !'x'\nend\nmatch 'zz'\nifMatch moveon }",
         "a b",
         {{"", 1, 0}, {"", 1, NPOS}, {"", 1, 0}, {"", 1, NPOS}}},
    });
}

TEST(Run, SetmatchChangesTheFlagNotTheRunResult) {
    check({
        {"setmatch\nifMatch match 'a'\nend", "a", {{"a", 0, 0}}},
        {"setmatch\nifMatched match 'a'\nend", "a", {}},
        {"match 'a'\nsetnomatch\nifMatch match 'b'\nend", "ab", {{"a", 0, 0}}},
    });
    std::unique_ptr<LxParlune> engine(compile("setmatch"));
    const Outcome out = run(*engine, "a");
    EXPECT_FALSE(out.matched);
    EXPECT_TRUE(engine->matchFlag);
    EXPECT_FALSE(engine->matched);
}

TEST(Run, EndlastEndsBeforeTheLastMatchedOperand) {
    check({
        {"match 'ab'\nmatch 'cd'\nendlast", "abcdef", {{"ab", 0, 1}}},
        // At the end of the text the range ends at the last byte.
        {"match 'ab'\nmatch 'c'\nendlast", "abc", {{"abc", 0, 2}}},
        // Nothing matched in the run: nothing to end before, nothing stored.
        {"endlast", "abc", {}},
        {"match 'x'\nendlast", "abc", {}},
        {"endlast", "", {}},
    });
}

TEST(Run, NamesAndTags) {
    const std::string codes =
        "find code AA456 and other occurences in: AA454, AA455, AA456, AA457 , AA456, AA458, AA456, AA454";
    check({{"match find( 'AA' repeat[3]( digit )) \nname #code# \nifMatch { \n  end \n  match find ( #code# ) \n} loop",
            codes,
            {hitOf(codes, "AA456", 0), hitOf(codes, "AA456", 1), hitOf(codes, "AA456", 2), hitOf(codes, "AA456", 3)}}});

    // A tag goes with the next closed result only.
    const Outcome tagged = run("tag 'T'\nmatch 'a'\nend\nmatch 'b'\nend", "ab");
    EXPECT_EQ(tagged.hits, (std::vector<Hit>{{"a", 0, 0}, {"b", 1, 1}}));
    EXPECT_EQ(tagged.tags, (std::vector<std::string>{"T", ""}));
    const Outcome last = run("match 'ab'\ntag 'L'\nmatch 'c'\nendlast\nmatch 'd'\nend", "abcd");
    EXPECT_EQ(last.hits, (std::vector<Hit>{{"ab", 0, 1}, {"d", 3, 3}}));
    EXPECT_EQ(last.tags, (std::vector<std::string>{"L", ""}));

    // nameadd captures as name does.
    std::unique_ptr<LxParlune> engine(compile("match 'ab'\nnameadd #n#\nend\nmatch (#n#)\nend"));
    const Outcome added = run(*engine, "abab");
    EXPECT_EQ(added.hits, (std::vector<Hit>{{"ab", 0, 1}, {"ab", 2, 3}}));
    ASSERT_EQ(engine->names.size(), 1u);
    EXPECT_EQ(engine->names[0].first, "n");
    EXPECT_EQ(engine->names[0].second, "ab");
}

TEST(Run, WithoutCodeTheRunFails) {
    LxParlune engine;
    std::string text = "abc";
    engine.text.assignString(&text);
    engine.results.texts.push_back("kept");
    EXPECT_FALSE(engine.process());
    EXPECT_EQ(getErrorMsg(), "invalid code");
    EXPECT_EQ(engine.results.texts, std::vector<std::string>{"kept"});
    engine.text.reset();
}

TEST(Run, UnknownCodesEndTheRun) {
    for (int which = 0; which < 2; ++which) {
        std::unique_ptr<LxParlune> engine(compile("match 'a'\nend\nmatch 'b'\nend\nloop"));
        if (which == 0)
            engine->code[2].id = 99;
        else
            engine->code[2].condition = 9;
        const Outcome out = run(*engine, "abab");
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.hits, (std::vector<Hit>{{"a", 0, 0}}));
    }
}

TEST(Run, RejectedInlineSettingsStopBeforeTheRun) {
    std::unique_ptr<LxParlune> engine(compile("match 'a'"));
    EXPECT_EQ(run(*engine, "a").hits, (std::vector<Hit>{{"a", 0, 0}}));
    engine->inlineSettings = "{ \"positionType\" : 7 }";
    std::string text = "a";
    engine->text.assignString(&text);
    EXPECT_FALSE(engine->process());
    EXPECT_NE(getErrorMsg(), "");
    // Nothing was reset: the results of the earlier run stay.
    EXPECT_EQ(engine->results.texts, std::vector<std::string>{"a"});
    engine->text.reset();
}

TEST(Run, InlineSettingsLastForTheRunOnly) {
    ASSERT_FALSE(config.useEmpty);
    std::unique_ptr<LxParlune> engine(compile("match 'a'"));
    engine->inlineSettings = "{ \"useEmpty\" : true, \"verboseResult\" : true }";
    const Outcome out = run(*engine, "bab");
    // verboseResult held during the run: the result is in context form.
    EXPECT_EQ(out.hits.size(), 0u);
    const Outcome found = run(*engine, "abc");
    ASSERT_EQ(found.hits.size(), 1u);
    EXPECT_EQ(found.hits[0].text, "-->a<--bc");
    EXPECT_FALSE(config.useEmpty);
    EXPECT_FALSE(config.verboseResult);
}

TEST(Run, DebugFromInlineSettingsStaysWithTheEngine) {
    ASSERT_TRUE(initLog("buffer"));
    std::unique_ptr<LxParlune> engine(compile("% = { \"debugRun\" : true } \n match 'a'"));
    run(*engine, "a");
    EXPECT_FALSE(config.debugRun);
    EXPECT_TRUE(engine->debug);
    // Without the settings block the engine still traces.
    engine->inlineSettings.clear();
    getLogBuffer().clear();
    run(*engine, "a");
    const std::string trace = getLogBuffer();
    initLog("default");
    EXPECT_NE(trace.find("----- start run -----"), std::string::npos);
    EXPECT_NE(trace.find("-> operator[0]: "), std::string::npos);
    EXPECT_NE(trace.find("end run: 1 results"), std::string::npos);
    // A fresh engine without the block does not.
    ASSERT_TRUE(initLog("buffer"));
    getLogBuffer().clear();
    std::unique_ptr<LxParlune> quiet(compile("match 'a'"));
    run(*quiet, "a");
    const std::string none = getLogBuffer();
    initLog("default");
    EXPECT_EQ(none.find("----- start run -----"), std::string::npos);
}

TEST(Run, RunTimeIsMeasuredWhenAsked) {
    // A search that steps code point by code point over a long text.
    std::unique_ptr<LxParlune> engine(compile("match find('x' 'z')"));
    config.measureTime = true;
    run(*engine, std::string(300000, 'x'));
    config.measureTime = false;
    EXPECT_GT(engine->runTime, 0.0L);
    std::unique_ptr<LxParlune> untimed(compile("match find('x' 'z')"));
    run(*untimed, std::string(3000, 'x'));
    EXPECT_EQ(untimed->runTime, 0.0L);
}

}  // namespace
