// The examples runner: the layout of each example, the check of the results
// against the expected ones, and the verdict.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/examples.h"
#include "cli/options.h"
#include "cli/runner.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"

using namespace Parlune;

namespace {

// The runner prints this line before the first example and again before the verdict.
const std::string SEP(79, '-');

// What one run printed, kept with the verdict it returned, so that a test can check that both
// agree.
struct Captured {
    std::string out;
    bool passed;
};

// Runs the list and captures what the runner prints.
Captured runList(const std::vector<LxExmpl>& list) {
    // The runner takes its examples from this global. The list stays there after the call, so a
    // test that needs another one has to set it itself.
    examples = list;
    bool passed = false;
    // The result is passed out through a captured variable, since captureStdout hands back only
    // the printed text.
    const std::string out = support::captureStdout([&] { passed = runExampleChecks(); });
    return Captured{out, passed};
}

// The text that ends the output of a run, separator included. An empty list prints nothing else.
std::string verdict(bool passed) {
    return SEP + "\n" + (passed ? "\nall results match\n\n" : "\nresult match failed\n\n");
}

}  // namespace

TEST(ExamplesRunner, EmptyListPrintsSeparatorAndVerdict) {
    const Captured run = runList({});
    // With no example there is no mismatch, so an empty run counts as passed.
    EXPECT_TRUE(run.passed);
    EXPECT_EQ(run.out, verdict(true));
}

TEST(ExamplesRunner, LayoutOfAMatchingExample) {
    const Captured run = runList({LxExmpl("task: t\nhow:  h", "match find('b')", "abc", {"b"})});
    EXPECT_TRUE(run.passed);
    // The two numbers in pos are the first and the last position of the match, counted from 0: 'b'
    // in "abc" lies at 1, so both are 1.
    EXPECT_EQ(run.out, SEP +
                           "\nexample 1\n\ntask: t\nhow:  h\n\n"
                           "----- source -----\n\nmatch find('b')\n\n"
                           "----- text -----\n\nabc\n\n"
                           "----- results -----\n\n"
                           "match: 'b', pos[1, 1]\n"
                           "\ntotal results: 1\n\n" +
                           verdict(true));
}

TEST(ExamplesRunner, ResultChecks) {
    struct Case {
        const char* script;
        const char* text;
        std::vector<std::string> expected;
        bool passes;
        const char* line;  // a result line the run prints
    };
    // Every script here compiles, so a failing case fails by comparison alone. In the second case
    // "a a" gives matches at 0 and 2 while one is expected; the first text agrees, and the surplus
    // one is enough to fail.
    const std::vector<Case> cases = {
        // other text
        {"match find('b')", "abc", {"c"}, false, "match: 'b', pos[1, 1]\n"},
        // more results than expected
        {"matchEnd find('a')\nloop", "a a", {"a"}, false, "match: 'a', pos[2, 2]\n"},
        // fewer
        {"match find('a')", "a a", {"a", "a"}, false, "match: 'a', pos[0, 0]\n"},
        // nothing expected, nothing stored
        {"match find('z')", "abc", {}, true, "\ntotal results: 0\n"},
        // nothing expected, something stored
        {"match find('a')", "abc", {}, false, "match: 'a', pos[0, 0]\n"},
        // one empty text: a half-open range, its unset end shown as nPos
        {"match try 'x'", "abc", {""}, true, "match: '', pos[0, nPos]\n"},
        {"match find('a')", "abc", {""}, false, "match: 'a', pos[0, 0]\n"},
        // byte for byte
        {"match find('A')", "A", {"a"}, false, "match: 'A', pos[0, 0]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Captured run = runList({LxExmpl("task: x", c.script, c.text, c.expected)});
        EXPECT_EQ(run.passed, c.passes);
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        // A failing example still prints its summary line.
        EXPECT_NE(run.out.find("\ntotal results: "), std::string::npos);
        EXPECT_EQ(run.out.find("match failed\n") != std::string::npos, !c.passes) << run.out;
        // Compares the tail of the output, so nothing may be printed behind the verdict.
        EXPECT_EQ(run.out.substr(run.out.size() - verdict(c.passes).size()), verdict(c.passes));
    }
}

TEST(ExamplesRunner, TagsFollowTheResult) {
    // The script stores 'b' and then tags it. The tag goes on the same line as the result, two
    // blanks behind the position.
    const Captured run = runList({LxExmpl("task: x", "match find('b')\ntag 'letter'\nend", "abc", {"b"})});
    EXPECT_TRUE(run.passed);
    EXPECT_NE(run.out.find("match: 'b', pos[1, 1]  tag: 'letter'\n"), std::string::npos) << run.out;
}

TEST(ExamplesRunner, ScriptThatDoesNotCompile) {
    // The first script lacks its closing parenthesis. The second is sound, to show that one broken
    // example fails the whole run without ending it.
    const Captured run = runList({LxExmpl("task: broken", "match find('a'", "abc", {"a"}),
                                  LxExmpl("task: fine", "match find('b')", "abc", {"b"})});
    EXPECT_FALSE(run.passed);
    // Cuts the output before the second example, which does print a text and results. The searches
    // for their absence below would otherwise find those.
    const std::string first = run.out.substr(0, run.out.find("example 2"));
    EXPECT_NE(first.find("example 1\n\ntask: broken\n\n----- source -----\n\nmatch find('a'\n\n"), std::string::npos)
        << run.out;
    // No text and no results for it; the next example still runs.
    EXPECT_EQ(first.find("----- text -----"), std::string::npos);
    EXPECT_EQ(first.find("total results"), std::string::npos);
    EXPECT_NE(run.out.find("example 2\n\ntask: fine\n"), std::string::npos);
    EXPECT_NE(run.out.find("match: 'b', pos[1, 1]\n"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - verdict(false).size()), verdict(false));
}

TEST(ExamplesRunner, LongTextsAreNotPrinted) {
    // The fill counts towards the length: 998 + 2 = 1000 bytes here, and 997 + 2 = 999 in the
    // shorter example below.
    const Captured run = runList({LxExmpl("task: long", "match find('TT')", "TT", {"TT"}, 998, 'X'),
                                  LxExmpl("task: longer", "match find('TT')", "TT", {"TT"}, 5000, 'X')});
    EXPECT_TRUE(run.passed);
    // 1000 bytes: too long to print; 999 would be printed.
    EXPECT_EQ(run.out.find("----- text -----"), std::string::npos);
    const Captured shorter = runList({LxExmpl("task: s", "match find('TT')", "TT", {"TT"}, 997, 'X')});
    EXPECT_NE(shorter.out.find("----- text -----\n\n" + std::string(997, 'X') + "TT\n\n"), std::string::npos);
    // The fill stands in front, so 5000 'X' take positions 0 to 4999 and "TT" lies at 5000 and
    // 5001. The result line appears although the text is not printed.
    EXPECT_NE(run.out.find("match: 'TT', pos[5000, 5001]\n"), std::string::npos);
}

TEST(ExamplesRunner, ControlGlobals) {
    // The second example expects "x" where the script finds 'b', so it fails whenever it is run
    // and checked. A passed run therefore shows that it was left out.
    const std::vector<LxExmpl> list = {LxExmpl("task: one", "match 'a'", "a", {"a"}),
                                       LxExmpl("task: two", "match 'b'", "b", {"x"}),
                                       LxExmpl("task: three", "match 'c'", "c", {"c"})};
    // From the third example on: only it runs, and it matches.
    startIndex = 2;
    Captured run = runList(list);
    // The control globals are put back right after each run, before the checks, so later runs and
    // other tests start from the usual values.
    startIndex = 0;
    EXPECT_TRUE(run.passed);
    EXPECT_EQ(run.out.find("example 1"), std::string::npos);
    // The printed number is the place in the full list, not a count of the examples run.
    EXPECT_NE(run.out.find("example 3\n"), std::string::npos);
    // One example only.
    noItems = 1;
    run = runList(list);
    noItems = 10000;
    EXPECT_TRUE(run.passed);
    EXPECT_EQ(run.out.find("example 2"), std::string::npos);
    // No example at all: a count of 0, a negative count, a start behind the list.
    for (const auto& limits : {std::pair<std::uint64_t, std::int64_t>{0, 0}, {0, -1}, {1, -1}, {3, 5}}) {
        // The last pair starts at 3, one place behind the last of the three examples.
        startIndex = limits.first;
        noItems = limits.second;
        run = runList(list);
        EXPECT_TRUE(run.passed);
        EXPECT_EQ(run.out, verdict(true));
    }
    startIndex = 0;
    noItems = 10000;
    // Without source and text.
    showSource = false;
    showText = false;
    run = runList({list[0]});
    showSource = true;
    showText = true;
    EXPECT_EQ(run.out.find("----- source -----"), std::string::npos);
    EXPECT_EQ(run.out.find("----- text -----"), std::string::npos);
    EXPECT_NE(run.out.find("match: 'a', pos[0, 0]\n"), std::string::npos);
    // Compile only: no results, no check.
    parluneRun = false;
    run = runList(list);
    parluneRun = true;
    // The second example would fail if its results were compared, so this also shows that the
    // check is skipped.
    EXPECT_TRUE(run.passed);
    EXPECT_EQ(run.out.find("total results"), std::string::npos);
}

TEST(ExamplesRunner, TimingAddsTheRunTime) {
    const bool before = config.measureTime;
    config.measureTime = true;
    const Captured run = runList({LxExmpl("task: t", "match 'a'", "a", {"a"})});
    config.measureTime = before;
    const std::size_t at = run.out.find("\ntotal results: 1, time(ms): ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // 29 is the length of the text searched for, line end included, so rest begins with the time
    // itself.
    const std::string rest = run.out.substr(at + 29);
    const std::size_t point = rest.find('.');
    ASSERT_NE(point, std::string::npos);
    // Six digits take the places point + 1 to point + 6, which puts the line end at point + 7. In
    // "0.012345" the point is at 1 and the line end at 8.
    EXPECT_EQ(rest.find('\n'), point + 7);  // six decimals
}

TEST(ExamplesRunner, FailedRunSetsTheExitStatus) {
    examples = {LxExmpl("task: x", "match 'a'", "a", {"b"})};
    // The status belongs to the whole test program, so it is saved here and put back before the
    // last check. Between the runs it is set to 0, because a passing run is only shown to leave it
    // alone.
    const unsigned char before = exitStatus;
    exitStatus = 0;
    const std::string out = support::captureStdout(runExamples);
    EXPECT_EQ(exitStatus, 1);
    examples = {LxExmpl("task: x", "match 'a'", "a", {"a"})};
    exitStatus = 0;
    support::captureStdout(runExamples);
    EXPECT_EQ(exitStatus, 0);
    exitStatus = before;
    EXPECT_NE(out.find("result match failed"), std::string::npos);
}

TEST(ExamplesRunner, SingleListAndExamplesFile) {
    const support::ScratchFolder folder("parlune-exfile-");
    ASSERT_FALSE(folder.path().empty());
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The examples file is written to the current folder, so the test moves to a scratch folder.
    // No ASSERT stands between this call and the one that goes back, since an early return would
    // leave the later tests there.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    const unsigned char before = exitStatus;
    exitStatus = 0;
    const std::string single = support::captureStdout([] { runExampleList(3); });
    // Has to be looked up between the two runs: the user list in the next line writes the file.
    const bool noFileForSingle = std::ifstream("examples.json").fail();
    const std::string user = support::captureStdout([] { runExampleList(1); });
    const std::string written = support::readFile("examples.json");
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(exitStatus, 0);
    exitStatus = before;
    EXPECT_TRUE(noFileForSingle);
    // runExampleList leaves the list it ran in the global, here the 51 user examples.
    EXPECT_EQ(examples.size(), 51u);
    EXPECT_NE(single.find("example 1\n"), std::string::npos);
    EXPECT_EQ(single.find("example 2\n"), std::string::npos);
    EXPECT_NE(user.find("example 51\n"), std::string::npos);
    // The writer used the encoding set at the time, so the same global is passed here instead of a
    // fixed one.
    EXPECT_EQ(written, examplesToJSON(userExamples, encoding));
}
