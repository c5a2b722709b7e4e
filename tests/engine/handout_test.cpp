// Results handed out while a run goes on: what a run hands to the engine's
// sink, followed by what it still stores at the end, is the result set of the
// same run without a sink, whatever the batch; the summary count, the run's
// outcome and its error are the same too. Runs whose results can still be
// taken back, or are changed after the run, hand nothing out.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/encoding.h"

using namespace Parlune;

namespace {

// A text of many short words, some of them repeated, with digits, blanks,
// punctuation, line ends and two-byte characters between them.
std::string wordsText(std::size_t words) {
    const std::vector<std::string> pieces = {"alpha", "b2", "more", "x", "K\xC3\xA4se", "_", "12", "zz", "more"};
    const std::vector<std::string> gaps = {" ", ", ", "\n", " - ", "  ", "."};
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        text += pieces[(i * 7) % pieces.size()];
        text += gaps[(i * 5) % gaps.size()];
    }
    return text;
}

void appendFirst(LxResults& to, const LxResults& from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        to.append(from.files[i], from.texts[i], from.positions[i], from.distances[i], from.tags[i]);
}

// What one operation on a fresh engine of the script gave.
struct Outcome {
    LxResults results;  // handed out, then those still stored
    bool found = false;
    std::string error;
    std::size_t total = 0;
    std::size_t handedOut = 0;
    bool lastKept = true;  // every hand-out left exactly one result stored
};

using Operation = std::function<bool(LxParlune&)>;

// Runs the operation; a batch of 0 sets no sink.
Outcome runWith(const std::string& script, std::size_t batch, const Operation& operation) {
    LxParlune engine(script, ENC_UTF8);
    EXPECT_EQ(getErrorMsg(), "") << "does not compile: " << script;
    Outcome out;
    if (batch > 0) {
        engine.options.batch = batch;
        engine.options.sink = [&out](const LxResults& results, std::size_t count) {
            if (count + 1 != results.size()) out.lastKept = false;
            appendFirst(out.results, results, count);
        };
    }
    out.found = operation(engine);
    out.error = getErrorMsg();
    out.total = engine.resultTotal();
    out.handedOut = engine.resultsHandedOut;
    appendFirst(out.results, engine.results, engine.results.size());
    out.results.encoding = engine.results.encoding;
    out.results.kind = engine.results.kind;
    out.results.positionType = engine.results.positionType;
    return out;
}

void expectSame(const Outcome& whole, const Outcome& parts) {
    EXPECT_EQ(parts.found, whole.found);
    EXPECT_EQ(parts.error, whole.error);
    EXPECT_EQ(parts.total, whole.total);
    EXPECT_EQ(parts.total, parts.results.size());
    EXPECT_TRUE(parts.lastKept);
    EXPECT_EQ(parts.results.files, whole.results.files);
    EXPECT_TRUE(parts.results.texts == whole.results.texts);
    EXPECT_TRUE(parts.results.positions == whole.results.positions);
    EXPECT_EQ(parts.results.distances, whole.results.distances);
    EXPECT_EQ(parts.results.tags, whole.results.tags);
    EXPECT_EQ(parts.results.encoding, whole.results.encoding);
    EXPECT_EQ(parts.results.kind, whole.results.kind);
    EXPECT_EQ(parts.results.positionType, whole.results.positionType);
}

struct Script {
    const char* script;
    std::size_t least;  // results the run stores at least
    bool handsOut;      // results are handed out (with a batch of 1)
    bool fails;         // the run ends with an error
};

const std::vector<Script> SCRIPTS = {
    {"matchEnd find(word); loop;", 2000, true, false},
    {"tag 'w'; matchEnd find(word); loop;", 2000, true, false},
    // "test" puts the state back within its statement.
    {"match find(word); match test(','); ifMatch end; reset; loop", 300, true, false},
    // Half-open results.
    {"match !' '; end; moveOn; loop", 10000, true, false},
    // Captures and references to them.
    {"match find(word); name #w#; end; matchEnd find(#w#); loop;", 600, true, false},
    {"nameAdd #n#; match find(digit); end; loop", 900, true, false},
    {"matchEnd find(word); ifMatch { match find(any(',' '.')); endLast; } loop", 1000, true, false},
    {"% { \"verboseResult\": true } matchEnd find(word); loop;", 2000, true, false},
    // An error after many results: the run fails with what it stored.
    {"matchEnd find(word); ifNoMatch match find(#never#); loop;", 2000, true, true},
    {"matchEnd find(word); exit;", 1, false, false},
    // A failed pass of a total drops what the block stored, here every
    // result of the run; a total that is reached keeps them.
    {"{ matchEnd find(word); } total 5000", 0, false, false},
    {"{ matchEnd find(word); } total 1000", 1000, false, false},
    {"matchEnd find(word); { matchEnd find(word); matchEnd find(digit); } total 2000", 1, false, false},
    // A replace drops stored results, one after another.
    {"match find(word); ifMatch replace; loop", 1, false, false},
    {"matchEnd find(word); ifMatch replace; loop", 2000, false, false},
    {"matchEnd find(word); loop; replace", 2000, false, false},
};

}  // namespace

TEST(HandOut, MatchOverUtf8TextGivesTheWholeSetInParts) {
    const std::string text = wordsText(3000);
    const Operation match = [&text](LxParlune& engine) { return engine.match(text, ENC_UTF8); };
    for (const Script& row : SCRIPTS) {
        SCOPED_TRACE(row.script);
        const Outcome whole = runWith(row.script, 0, match);
        EXPECT_EQ(whole.handedOut, 0u);
        EXPECT_EQ(whole.error.empty(), !row.fails);
        EXPECT_GE(whole.total, row.least);
        for (std::size_t batch : {1, 2, 7, 1000}) {
            SCOPED_TRACE("batch " + std::to_string(batch));
            const Outcome parts = runWith(row.script, batch, match);
            expectSame(whole, parts);
            if (!row.handsOut) {
                EXPECT_EQ(parts.handedOut, 0u);
            } else if (batch == 1) {
                EXPECT_GT(parts.handedOut, 0u);
            }
        }
    }
}

// Timing on: the run hands out and counts as without it.
TEST(HandOut, TimedRunHandsOutAlike) {
    const bool saved = config.measureTime;
    config.measureTime = true;
    const std::string text = wordsText(500);
    const Operation match = [&text](LxParlune& engine) { return engine.match(text, ENC_UTF8); };
    const Outcome whole = runWith("matchEnd find(word); loop;", 0, match);
    const Outcome parts = runWith("matchEnd find(word); loop;", 3, match);
    config.measureTime = saved;
    expectSame(whole, parts);
    EXPECT_GT(parts.handedOut, 0u);
}

// A file in UTF-8 hands out as a text does; a file in another encoding, a
// text given in another encoding, replace and split change the results
// after the run and hand nothing out, with the sink set or not.
TEST(HandOut, OnlyResultsKeptAsStoredAreHandedOut) {
    support::ScratchFolder folder("parlune-handout-test-");
    const std::string utf8 = wordsText(2000);
    const std::string latin1 = utf8ToEnc(utf8, ENC_LATIN1);
    const std::string utf8Path = folder.file("words.txt");
    const std::string latin1Path = folder.file("words-latin1.txt");
    support::writeFile(utf8Path, utf8);
    support::writeFile(latin1Path, latin1);
    ASSERT_NE(latin1, utf8);

    struct Case {
        const char* label;
        Operation operation;
        bool handsOut;
    };
    const std::vector<Case> cases = {
        {"UTF-8 file", [&](LxParlune& engine) { return engine.matchFile(utf8Path, ENC_UTF8); }, true},
        {"UTF-8 file, encoding found", [&](LxParlune& engine) { return engine.matchFile(utf8Path, ENC_DEFAULT); },
         true},
        {"Latin-1 file", [&](LxParlune& engine) { return engine.matchFile(latin1Path, ENC_LATIN1); }, false},
        {"Latin-1 text", [&](LxParlune& engine) { return engine.match(latin1, ENC_LATIN1); }, false},
        {"replace", [&](LxParlune& engine) { return engine.replace(utf8, "R", ENC_UTF8); }, false},
        {"split", [&](LxParlune& engine) { return engine.split(utf8, ENC_UTF8); }, false},
        {"replace file",
         [&](LxParlune& engine) { return engine.replaceFile(utf8Path, folder.file("replaced.txt"), "R", ENC_UTF8); },
         false},
        {"split file",
         [&](LxParlune& engine) { return engine.splitFile(utf8Path, folder.file("split.txt"), ENC_UTF8); }, false},
    };
    for (int positionType : {1, 2, 3}) {
        const int saved = config.positionType;
        config.positionType = positionType;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + ", positionType " + std::to_string(positionType));
            const Outcome whole = runWith("tag 't'; matchEnd find(word); loop;", 0, c.operation);
            const Outcome parts = runWith("tag 't'; matchEnd find(word); loop;", 1, c.operation);
            expectSame(whole, parts);
            if (c.handsOut)
                EXPECT_GT(parts.handedOut, 0u);
            else
                EXPECT_EQ(parts.handedOut, 0u);
        }
        config.positionType = saved;
    }
}
