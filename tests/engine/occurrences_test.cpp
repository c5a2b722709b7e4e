// Programs that store a literal's occurrences: which programs are taken for
// one, and that a run handing out its results, which finds them with the
// literal search alone, stores what matching the statements stores.
#include "engine/occurrences.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "support/scratch.h"
#include "text/encoding.h"

using namespace Parlune;

TEST(Occurrences, OnlyTheLiteralLoopIsTakenForOne) {
    struct Case {
        const char* script;
        const char* literal;  // nullptr: not such a program
    };
    const std::vector<Case> cases = {
        {"matchEnd find(' '); loop", " "},
        {"matchEnd find('ab'); loop;", "ab"},
        {"matchEnd find('\xC3\xA9'); loop", "\xC3\xA9"},
        {"match find(' '); loop", nullptr},
        {"matchEnd find(' ');", nullptr},
        {"matchEnd find(~'a'); loop", nullptr},
        {"matchEnd find(!' '); loop", nullptr},
        {"matchEnd find(' ' 'a'); loop", nullptr},
        {"matchEnd find(word); loop", nullptr},
        {"matchEnd findAt(' '); loop", nullptr},
        {"matchEnd find[2](' '); loop", nullptr},
        {"matchEnd find(find(' ')); loop", nullptr},
        {"tag 't'; matchEnd find(' '); loop", nullptr},
        {"matchEnd find(' '); moveOn; loop", nullptr},
        {"matchEnd find(' '); loop; matchEnd 'a'", nullptr},
        {"ifMatch matchEnd find(' '); loop", nullptr},
        {"matchEnd find(' '); ifMatch loop", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        LxParlune engine(c.script, ENC_UTF8);
        ASSERT_EQ(getErrorMsg(), "");
        const std::string* literal = occurrencesLiteral(engine.code);
        if (c.literal == nullptr) {
            EXPECT_EQ(literal, nullptr);
        } else {
            ASSERT_NE(literal, nullptr);
            EXPECT_EQ(*literal, c.literal);
        }
    }
}

namespace {

// Everything a run left: the results handed out, then those still stored.
struct Outcome {
    std::vector<std::string> texts;
    std::vector<std::vector<std::uint64_t>> positions;
    bool found = false;
    std::string error;
    std::size_t total = 0;
    std::size_t handedOut = 0;
};

void take(Outcome& out, const LxResults& results, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out.texts.push_back(results.texts[i]);
        out.positions.push_back(results.positions[i]);
    }
}

// The literal's program over the operation, with a sink or without, with
// the jumps or stepping.
Outcome run(const std::string& literal, bool sink, FindJumps jumps, const std::function<bool(LxParlune&)>& operation) {
    LxParlune engine("matchEnd find('" + literal + "'); loop", ENC_UTF8);
    EXPECT_EQ(getErrorMsg(), "");
    Outcome out;
    engine.options.findJumps = jumps;
    engine.options.batch = 3;
    if (sink) engine.options.sink = [&out](const LxResults& results, std::size_t count) { take(out, results, count); };
    out.found = operation(engine);
    out.error = getErrorMsg();
    out.total = engine.resultTotal();
    out.handedOut = engine.resultsHandedOut;
    take(out, engine.results, engine.results.size());
    return out;
}

void expectSame(const Outcome& want, const Outcome& got) {
    EXPECT_EQ(got.found, want.found);
    EXPECT_EQ(got.error, want.error);
    EXPECT_EQ(got.total, want.total);
    EXPECT_EQ(got.texts, want.texts);
    EXPECT_TRUE(got.positions == want.positions);
}

// A text of the literal's pieces and their neighbours: runs that overlap
// ("aaa" for "aa"), two-byte characters, bytes that are no UTF-8, and the
// literal at the very beginning or end.
std::string piecesText(std::mt19937& random, std::size_t pieces) {
    const std::vector<std::string> parts = {" ",    "a",     "aa",  "b",  "ab", "\xC3\xA9", "\xC3",
                                            "\xFF", "\xA9 ", "xyz", "\n", "  ", "aaa"};
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) text += parts[random() % parts.size()];
    return text;
}

const std::vector<std::string> LITERALS = {" ", "a", "aa", "ab", "\xC3\xA9", "\xA9", "b a", "zz"};

}  // namespace

TEST(Occurrences, HandedOutRunStoresWhatTheStatementsStore) {
    std::mt19937 random(11);
    support::ScratchFolder folder("parlune-occurrences-test-");
    for (int round = 0; round < 60; ++round) {
        // Short texts, and texts longer than a test build's read window.
        const std::string text = piecesText(random, round % 3 == 0 ? 5000 : 1 + random() % 40);
        const std::string path = folder.file("text.txt");
        support::writeFile(path, text);
        const std::vector<std::pair<const char*, std::function<bool(LxParlune&)>>> operations = {
            {"text", [&](LxParlune& engine) { return engine.match(text, ENC_UTF8); }},
            {"file", [&](LxParlune& engine) { return engine.matchFile(path, ENC_UTF8); }},
        };
        for (const std::string& literal : LITERALS) {
            for (const auto& operation : operations) {
                SCOPED_TRACE("round " + std::to_string(round) + ", " + operation.first + ", literal '" + literal + "'");
                const Outcome kept = run(literal, false, FindJumps::All, operation.second);
                const Outcome stepped = run(literal, true, FindJumps::None, operation.second);
                const Outcome searched = run(literal, true, FindJumps::All, operation.second);
                expectSame(kept, stepped);
                expectSame(kept, searched);
                EXPECT_EQ(kept.handedOut, 0u);
                if (kept.total > 3) {
                    EXPECT_GT(searched.handedOut, 0u);
                }
            }
        }
    }
}
