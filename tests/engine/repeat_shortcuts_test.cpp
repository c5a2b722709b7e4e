// "repeat" takes two shortcuts over sub-operands whose outcome depends on the
// position alone: it reuses the outcome of a pass that matched without
// moving, and an endless repeat takes the rest of its last whole run when it
// reaches one of that run's pass starts. A traced run ("debug") takes
// neither, so each script here must give the same results, outcome and end
// position with and without the trace.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"
#include "runtime/error.h"

using namespace Parlune;

namespace {

using namespace enginecases;

Outcome runTraced(const std::string& script, const std::string& subject, bool traced) {
    std::unique_ptr<LxParlune> engine(compile(script));
    engine->debug = traced;
    return run(*engine, subject);
}

void expectSameWithTrace(const std::string& script, const std::string& subject) {
    SCOPED_TRACE("script: " + script + "  text: " + subject);
    const Outcome fast = runTraced(script, subject, false);
    const Outcome traced = runTraced(script, subject, true);
    EXPECT_EQ(fast.error, traced.error);
    EXPECT_EQ(fast.hits, traced.hits);
    EXPECT_EQ(fast.matched, traced.matched);
    EXPECT_EQ(fast.position, traced.position);
}

std::string nested(const std::string& inner, int depth) {
    std::string operand = inner;
    for (int i = 0; i < depth; ++i) operand = "repeat(" + operand + ")";
    return operand;
}

TEST(RepeatShortcuts, NestedRepeatsMatchAsTheFullPasses) {
    const std::vector<std::string> texts = {"aaab ab", "b", "", "ab ba aab", "aaaa"};
    const std::vector<std::string> inners = {"'a'", "letter", "('a' 'b')", "(eow)", "(bow 'a')", "repeat[0,2]('a')"};
    for (const std::string& inner : inners)
        for (int depth : {1, 2, 3, 6})
            for (const std::string& text : texts) {
                expectSameWithTrace("matchEnd find(" + nested(inner, depth) + "); loop", text);
                expectSameWithTrace("match " + nested(inner, depth) + "; endlast", text);
            }
    // A repeat short of its lower bound after a pass that did not move fails
    // at the reused count check, before and after other statements.
    for (const char* text : {"x a", "ab c", "a\nb", "x"}) {
        for (const char* first : {"", "match char; "}) {
            const std::string script = first;
            expectSameWithTrace(script + "match find(repeat[3,@](bow repeat[0,1]('z')) 'q'); endlast", text);
            expectSameWithTrace(script + "match find(repeat[2,@](bol repeat[0,1]('z')) 'q'); endlast", text);
            expectSameWithTrace(script + "match find(repeat[2,3](repeat[0,1]('z') bow) 'q'); endlast", text);
        }
    }
    expectSameWithTrace("match 'x '; match repeat[3,@](bow repeat[0,1]('z')); endlast", "x a");
    expectSameWithTrace("match 'a\n'; match repeat[2,@](bol repeat[0,1]('z')); endlast", "a\nb");
    expectSameWithTrace("match 'a\n'; match repeat[2,@](repeat[0,1]('z') bol); endlast", "a\nb");
}

TEST(RepeatShortcuts, DeepNestingStaysCheap) {
    // Forty levels: every level matches its sub-operand once more without
    // moving at the "b"; redone in full that would be 2^40 passes.
    check({
        {("matchEnd find(" + nested("'a'", 40) + "); loop").c_str(), "aaab ab", {{"aaa", 0, 2}}},
        {("matchEnd find(" + nested("'a'", 40) + " 'b'); loop").c_str(), "aaab ab", {{"aaab", 0, 3}, {"ab", 5, 6}}},
    });
}

TEST(RepeatShortcuts, RunsOverLongLettersMatchAsTheFullPasses) {
    const std::vector<std::string> scripts = {
        "matchEnd find(repeat[1,@](letter) ':'); loop",
        "matchEnd find(repeat[3,@](letter) ':'); loop",
        "matchEnd find(repeat(letter) ':'); loop",
        "matchEnd find(repeat[1,@](letter letter) ':'); loop",
        "matchEnd find(repeat[1,@](any('a' 'b' 'c')) 'd'); loop",
        "matchEnd find(repeat[1,@](letter) eot); loop",
        "matchEnd find(repeat[1,@](letter) blank repeat[1,@](letter) ':'); loop",
        "matchEnd find(all(repeat[2,@](char) ':')); loop",
        "match find(repeat[1,@](letter) ':'); endlast",
        "match find(repeat[1,@](letter) '!'); endlast",
        "matchEnd find(repeat[1,@](word blank) 'x'); loop",
        "matchEnd find(repeat[1,@](repeat[1,@](letter) ':')); loop",
        "matchEnd find(repeat[1,@](letter) !letter); loop",
        "matchEnd find(each(repeat[1,@](letter) ':')); loop",
        // Runs that fail from one place and succeed from a later one with
        // the same end: the range of the run taken as known is kept.
        "matchEnd find(isword(repeat[1,@](char))); loop",
        "matchEnd find(isword(repeat[1,@](letter)) blank); loop",
        "match find(isword(repeat[2,@](char))); endlast",
        "matchEnd find(findat[0,2](repeat[1,@](letter)) ':'); loop",
        // Passes of more than one width: a run may step over the end of the
        // run before (kept without its pass starts) onto the place after it.
        "matchEnd find(repeat[1,@](letter any('b' 'c' 'q')) ':'); loop",
        "matchEnd find(repeat(letter any('b' 'c' 'q')) ':'); loop",
        "matchEnd find(repeat[1,@](any('ab' 'bc' 'd')) ':'); loop",
    };
    const std::vector<std::string> texts = {
        "abcdefghij:klm nop:q",
        "abcabcabcabcd abd",
        "ab cd ef gh: ij",
        "a:b::c",
        "xyz",
        ":::",
        "abc def ghi x jkl x",
        "\xC3\xA4\xC3\xB6\xC3\xBC:\xC3\x9F",
        "",
        "a",
        "x abc def",
        "ab cd",
        "abcd: abd:",
        "abcZq: abcq:",
    };
    for (const std::string& script : scripts)
        for (const std::string& text : texts) expectSameWithTrace(script, text);
    // A long line: every place of the find reaches the end of the letters.
    const std::string line = std::string(400, 'q') + ":" + std::string(100, 'r');
    for (const std::string& script : scripts) expectSameWithTrace(script, line);
    check({
        {"matchEnd find(repeat[1,@](letter) ':'); loop",
         std::string(200000, 'k') + ":",
         {{std::string(200000, 'k') + ":", 0, 200000}}},
        {"matchEnd find(repeat[1,@](letter) ':'); loop", std::string(200000, 'k'), {}},
    });
}

// Random scripts over the operands that the shortcuts take and those that
// they must leave alone, on short texts.
std::string randomOperand(std::mt19937& random, int depth) {
    static const char* const leaves[] = {"'a'",      "'b'",      "'ab'",    "~'A'",     "letter",     "char", "blank",
                                         "eow",      "bow",      "eol",     "digit",    "move",       "5",    "!'a'",
                                         "test 'a'", "skip 'b'", "try 'a'", "last 'a'", "unless 'b'", "''"};
    static const char* const logicals[] = {
        "all",         "any",   "each",   "every",   "find",     "repeat",      "repeat[1,@]", "repeat[0,2]",
        "repeat[2,@]", "break", "isword", "isupper", "isnumber", "findat[1,4]", "!repeat",     "test repeat"};
    const std::size_t leafCount = sizeof(leaves) / sizeof(leaves[0]);
    const std::size_t logicalCount = sizeof(logicals) / sizeof(logicals[0]);
    if (depth > 3 || random() % 3 == 0) return leaves[random() % leafCount];
    std::string operand = std::string(logicals[random() % logicalCount]) + "(";
    const int subs = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < subs; ++i) operand += (i > 0 ? " " : "") + randomOperand(random, depth + 1);
    return operand + ")";
}

TEST(RepeatShortcuts, RandomScriptsMatchAsTheFullPasses) {
    std::mt19937 random(2026);
    const std::vector<std::string> texts = {"aab ab aaab", "a b\nab ba\tx", "abab 12 a:b", "aaaa", "b a"};
    for (int i = 0; i < 400; ++i) {
        const std::string operand = randomOperand(random, 0);
        const std::string& text = texts[random() % texts.size()];
        if (i % 2 == 0)
            expectSameWithTrace("matchEnd find(" + operand + "); loop", text);
        else
            expectSameWithTrace("match find(" + operand + "); endlast", text);
    }
}

}  // namespace
