// One engine object used for many texts and files in turn must give every
// run what a fresh object gives: nothing that a run's shortcuts remember
// (how far a literal search has read, the last run of a repeat, the word
// tables) may reach the next run. The texts are alike in length and letters,
// so that what one run remembers would mislead the next.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "interface/client.h"

using client::errMsg;
using client::len;
using client::onFreshThread;
using client::start;
using client::take;
using client::TempDir;
using Parlune::ENC_UTF8;

namespace {

// What a caller can read of an object after a run: the outcome, then each
// result with its file name, text, positions and tag.
std::vector<std::string> outcome(int id, bool ok) {
    std::vector<std::string> rows{ok ? "ok" : "failed: " + errMsg()};
    const int size = getResultSize(id);
    for (int i = 0; i < size; ++i) {
        const char* out = nullptr;
        int length = 0;
        std::string row;
        if (getResultFileName(id, i, &out, &length)) row += take(out, length);
        row += "|";
        if (getResultStr(id, i, &out, &length)) row += take(out, length);
        int begin = 0, end = 0;
        if (getResultPos(id, i, &begin, &end)) row += "|" + std::to_string(begin) + "," + std::to_string(end);
        if (getResultTag(id, i, &out, &length)) row += "|" + take(out, length);
        rows.push_back(row);
    }
    return rows;
}

// Texts of 18 bytes over a few letters, the sample pair first: after the
// first, a literal search that remembered "no 'ab cd' before the end" would
// miss the one in the second.
std::vector<std::string> texts() {
    std::vector<std::string> list{"ab ab xxxxxxxxxxx\n", "ab xx ab cd ab xx\n", "", "cd ab cd ab cd ab\n"};
    std::mt19937 random(33);
    const std::string letters = "ab cdx-";
    for (int n = 0; n < 24; ++n) {
        std::string text;
        for (int i = 0; i < 17; ++i) text += letters[random() % letters.size()];
        list.push_back(text + "\n");
    }
    // Runs of "ab " that end in "cd" or not: the last run of a repeat in
    // one text would take a pass start of the next for its own.
    const std::vector<std::string> tokens{"ab ", "ab ", "ab ", "cd ", "xx ", "b ", "x-"};
    for (int n = 0; n < 24; ++n) {
        std::string text;
        while (text.size() < 17) text += tokens[random() % tokens.size()];
        list.push_back(text.substr(0, 17) + "\n");
    }
    return list;
}

const std::vector<std::string> SCRIPTS{
    "match find('ab' ' cd')",
    "matchEnd find('ab'); loop",
    "matchEnd find(~'AB' ' '); loop",
    "matchEnd find('b' ' ' 'c'); loop",
    "match find(repeat[1,@]('ab' ' ') 'cd'); loop",
    "match find(repeat[1,@]('ab' ' ') 'cd')",
    "match find(repeat('ab' ' ') 'cd' ' ' 'ab')",
    "match find(repeat(letter) ' cd')",
    "matchEnd find(word ' cd'); loop",
    "matchEnd find(word); loop",
    "matchEnd find(bow 'x'); loop",
    "matchEnd (repeat(!eol char)); ifMatch matchEnd find(eol); loop",
};

// The file operations write their output here; their outcome is the output.
std::string runFileOperation(int id, const std::string& path, const std::string& output, int step) {
    bool ok = false;
    if (step == 0) ok = replaceFile(id, path.data(), len(path), output.data(), len(output), "<R>", 3, ENC_UTF8);
    if (step == 1) ok = splitFile(id, path.data(), len(path), output.data(), len(output), ENC_UTF8);
    return std::string(ok ? "ok:" : "failed:") + (ok ? support::readFile(output) : errMsg());
}

TEST(InterfaceReuse, OneObjectGivesEachRunWhatAFreshObjectGives) {
    // Twice: the second time with "-" as a word separator as well,
    // which the object's runs must take up as a fresh object does.
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase == 0 ? "default separators" : "\"-\" separates words too");
        onFreshThread([phase] {
            TempDir dir;
            start(dir);
            const std::vector<std::string> all = texts();
            const std::string separators = "separators";
            std::vector<std::string> paths;
            for (std::size_t i = 0; i < all.size(); ++i) {
                paths.push_back(dir.file("t" + std::to_string(100 + i) + ".txt"));
                support::writeFile(paths.back(), all[i]);
            }
            const std::string output = dir.file("out.dat");
            for (const std::string& script : SCRIPTS) {
                SCOPED_TRACE(script);
                const int reused = newCodeObj(script.data(), len(script));
                ASSERT_GE(reused, 0) << errMsg();
                const char* out = nullptr;
                int length = 0;
                ASSERT_TRUE(configToJSON(&out, &length));
                const std::string saved = take(out, length);
                if (phase == 1) {
                    // A run under the default separators first.
                    match(reused, all[1].data(), len(all[1]));
                    ASSERT_TRUE(configAddPart(separators.data(), len(separators), "-", 1));
                }
                // Each text through every operation in turn on the one object,
                // each compared with a fresh object's run of the same operation.
                for (std::size_t i = 0; i < all.size(); ++i) {
                    SCOPED_TRACE("text " + std::to_string(i) + ": '" + all[i] + "'");
                    const std::string& text = all[i];
                    for (int operation = 0; operation < 6; ++operation) {
                        SCOPED_TRACE("operation " + std::to_string(operation));
                        auto runOn = [&](int id) -> std::vector<std::string> {
                            switch (operation) {
                            case 0:
                                return outcome(id, match(id, text.data(), len(text)));
                            case 1:
                                return outcome(id, matchFile(id, paths[i].data(), len(paths[i]), ENC_UTF8));
                            case 2:
                                return outcome(id, replace(id, text.data(), len(text), "<R>", 3));
                            case 3:
                                return outcome(id, split(id, text.data(), len(text)));
                            default:
                                return {runFileOperation(id, paths[i], output, operation - 4)};
                            }
                        };
                        const std::vector<std::string> got = runOn(reused);
                        const int fresh = newCodeObj(script.data(), len(script));
                        ASSERT_GE(fresh, 0) << errMsg();
                        EXPECT_EQ(got, runOn(fresh));
                        deleteObj(fresh);
                    }
                }
                // The folder search runs the object's copy over each file in
                // turn: each file's results are a fresh object's results of that
                // file, with its name.
                for (int round = 0; round < 2; ++round) {
                    const std::string folder = dir.path();
                    ASSERT_TRUE(searchFiles(reused, folder.data(), len(folder), "txt", 3, false) ||
                                getResultSize(reused) == 0)
                        << errMsg();
                    std::vector<std::string> got = outcome(reused, true);
                    got.erase(got.begin());
                    std::vector<std::string> want;
                    for (const std::string& path : paths) {
                        const int fresh = newCodeObj(script.data(), len(script));
                        std::vector<std::string> rows =
                            outcome(fresh, matchFile(fresh, path.data(), len(path), ENC_UTF8));
                        for (std::size_t r = 1; r < rows.size(); ++r) want.push_back(path + rows[r]);
                        deleteObj(fresh);
                    }
                    EXPECT_EQ(got, want) << "folder search, round " << round;
                }
                deleteObj(reused);
                // The next script starts from the settings as they were.
                ASSERT_TRUE(configFromJSON(saved.data(), len(saved)));
            }
        });
    }
}

}  // namespace
