// Literals and captures under "~" whose letters change their UTF-8 length
// when upper-cased: the match covers the text's own bytes, whichever way the
// search reaches the place (the jump to the next candidate, the jump before
// the steps, or the steps alone), over a text in memory and in a file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"
#include "runtime/error.h"
#include "support/scratch.h"

using namespace Parlune;

namespace {

using namespace enginecases;

// The same run as enginecases::run, with the text read from a file.
Outcome runFile(const std::string& script, const std::string& subject, const std::string& path) {
    support::writeFile(path, subject);
    std::unique_ptr<LxParlune> engine(compile(script));
    Outcome out;
    engine->text.assignFile(path);
    EXPECT_EQ(engine->text.mode, 1);
    out.matched = engine->process();
    out.error = getErrorMsg();
    for (std::size_t i = 0; i < engine->results.texts.size(); ++i)
        out.hits.push_back(
            {engine->results.texts[i], engine->results.positions[i][0], engine->results.positions[i][1]});
    engine->text.reset();
    return out;
}

// The literal as written, a text, and every place it matches there.
struct Row {
    std::string literal;
    std::string text;
    std::vector<Hit> want;
};

// Scripts that find every match of a literal: the fast jump from candidate
// to candidate, the jump before the steps ("pure" keeps the literal from the
// fast path without changing how it matches) and the steps alone (the lead
// is a logical operand).
std::vector<std::string> findScripts(const std::string& literal) {
    return {
        "matchEnd find(~'" + literal + "')\nloop",
        "matchEnd find(pure ~'" + literal + "')\nloop",
        "matchEnd find(all(~'" + literal + "'))\nloop",
    };
}

const std::string SHARP = "\xC3\x9F";              // ß, upper case ẞ of three bytes
const std::string CAPITAL_SHARP = "\xE1\xBA\x9E";  // ẞ
const std::string LONG_S = "\xC5\xBF";             // ſ, upper case "s" of one byte
const std::string TURNED_A = "\xC9\x90";           // ɐ, upper case Ɐ of three bytes
const std::string TURNED_A_UPPER = "\xE2\xB1\xAF";
const std::string DOTLESS_I = "\xC4\xB1";    // ı, its own upper case here
const std::string FINAL_SIGMA = "\xCF\x82";  // ς
const std::string SIGMA = "\xCF\x83";
const std::string CAPITAL_SIGMA = "\xCE\xA3";
const std::string MICRO = "\xC2\xB5";  // µ
const std::string MU = "\xCE\xBC";
const std::string CAPITAL_MU = "\xCE\x9C";

std::vector<Row> rows() {
    const std::string street = "eine lange Stra" + SHARP + "e, STRA" + CAPITAL_SHARP + "E und stra" + SHARP + "e";
    const std::string sharps = "a" + SHARP + "b " + SHARP + " " + SHARP + "x";
    return {
        {SHARP, sharps, {{SHARP, 1, 2}, {SHARP, 5, 6}, {SHARP, 8, 9}}},
        {SHARP, SHARP, {{SHARP, 0, 1}}},
        {SHARP, CAPITAL_SHARP + SHARP, {{CAPITAL_SHARP, 0, 2}, {SHARP, 3, 4}}},
        {CAPITAL_SHARP, "x" + SHARP, {{SHARP, 1, 2}}},
        // The text ends inside the literal's letters: no match, and no range
        // past the text.
        {SHARP, "\xC3", {}},
        {"stra" + SHARP + "e", "stra" + SHARP, {}},
        {"stra" + SHARP + "e",
         street,
         {{"Stra" + SHARP + "e", 11, 17}, {"STRA" + CAPITAL_SHARP + "E", 20, 27}, {"stra" + SHARP + "e", 33, 39}}},
        {"STRASSE", "strasse stra" + SHARP + "e", {{"strasse", 0, 6}}},
        // The long s upper-cases to "s": it matches itself only.
        {LONG_S, "s S " + LONG_S + " " + LONG_S, {{LONG_S, 4, 5}, {LONG_S, 7, 8}}},
        {"s", "s S " + LONG_S, {{"s", 0, 0}, {"S", 2, 2}}},
        {"is", "i" + LONG_S + " is", {{"is", 4, 5}}},
        {TURNED_A, TURNED_A + " " + TURNED_A_UPPER + " a", {{TURNED_A, 0, 1}, {TURNED_A_UPPER, 3, 5}}},
        {"x" + TURNED_A + "y", "x" + TURNED_A_UPPER + "Y!", {{"x" + TURNED_A_UPPER + "Y", 0, 4}}},
        {DOTLESS_I, DOTLESS_I + " I i", {{DOTLESS_I, 0, 1}}},
        // The case tables take the final sigma to the small sigma, the micro
        // sign to the small mu and the small mu to the micro sign: each of
        // these matches only itself, while the small sigma matches its
        // capital.
        {FINAL_SIGMA, SIGMA + FINAL_SIGMA + CAPITAL_SIGMA + "s", {{FINAL_SIGMA, 2, 3}}},
        {SIGMA, SIGMA + FINAL_SIGMA + CAPITAL_SIGMA + "s", {{SIGMA, 0, 1}, {CAPITAL_SIGMA, 4, 5}}},
        {MICRO, "m" + MICRO + MU + CAPITAL_MU, {{MICRO, 1, 2}}},
        {MU, "m" + MICRO + MU + CAPITAL_MU, {{MU, 3, 4}}},
        // ASCII literals keep matching by their bytes.
        {"needle", "NeEdLe haystack needle", {{"NeEdLe", 0, 5}, {"needle", 16, 21}}},
        {"tt", "tTt TT", {{"tT", 0, 1}, {"TT", 4, 5}}},
    };
}

TEST(Caseless, LiteralsCoverTheTextsOwnBytesOnEveryPath) {
    support::ScratchFolder scratch("parlune-caseless-");
    ASSERT_FALSE(scratch.path().empty());
    int files = 0;
    for (const Row& row : rows()) {
        for (const std::string& script : findScripts(row.literal)) {
            SCOPED_TRACE(script + "  text: " + row.text);
            const Outcome memory = run(script, row.text);
            EXPECT_EQ(memory.error, "");
            EXPECT_EQ(memory.hits, row.want) << "in memory";
            const Outcome file = runFile(script, row.text, scratch.file("t" + std::to_string(files++)));
            EXPECT_EQ(file.error, "");
            EXPECT_EQ(file.hits, row.want) << "from a file";
        }
    }
}

TEST(Caseless, LiteralAtThePosition) {
    check({
        {"match (~'\xC3\x9F')", SHARP, {{SHARP, 0, 1}}},
        {"match (~'\xC3\x9F' 'b')", SHARP + "b", {{SHARP + "b", 0, 2}}},
        {"match (~'\xC5\xBF')", LONG_S, {{LONG_S, 0, 1}}},
        {"match (~'s')", LONG_S, {}},
        {"match (~'\xC9\x90' 'x')", TURNED_A_UPPER + "x", {{TURNED_A_UPPER + "x", 0, 3}}},
        {"match (~'stra\xC3\x9F"
         "e')",
         "stra" + SHARP,
         {}},
        // A negated literal holds where the letters differ, only there.
        {"match (!~'\xC3\x9F' char)", SHARP, {}},
        {"match (!~'\xC3\x9F' char)", "s", {{"s", 0, 0}}},
    });
}

// Bytes that are no UTF-8 have no UTF-16 form to write a file with.
const char* const NO_UTF16_FORM = "the text holds bytes that are no UTF-8";

TEST(Caseless, CapturesCompareTheirOwnCodePoints) {
    const std::string text = "Stra" + SHARP + "e / STRA" + CAPITAL_SHARP + "E / strasse";
    check({
        {"match 'Stra\xC3\x9F"
         "e'\nname #s#\nend\nmatchEnd find(~#s#)\nloop",
         text,
         {{"Stra" + SHARP + "e", 0, 6}, {"STRA" + CAPITAL_SHARP + "E", 10, 17}}},
        // Bytes that are no UTF-8 equal only themselves: a question mark does
        // not stand for them.
        {"match char\nname #b#\nend\nmatchEnd find(~#b#)\nloop",
         "\xFF?\xFF",
         {{"\xFF", 0, 0}, {"\xFF", 2, 2}},
         support::PATH_UTF16_FILE | support::PATH_UTF16_MARK,
         NO_UTF16_FORM},
        {"matchEnd find(~'?')\nloop",
         "\xFF?\xFF",
         {{"?", 1, 1}},
         support::PATH_UTF16_FILE | support::PATH_UTF16_MARK,
         NO_UTF16_FORM},
    });
}

}  // namespace
