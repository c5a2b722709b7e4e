// The word walk gives the block finder's answers: at every position of a
// text, read from memory and from a file, under the default separators and
// under lists that take the blank out and put characters of several bytes in.
#include "text/wordWalk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/state.h"
#include "support/scratch.h"
#include "text/LxAccess.h"
#include "text/finders.h"
#include "text/globals.h"
#include "text/utf8.h"

using namespace Parlune;

TEST(WordWalk, AnswersAsTheBlockFinderAtEveryPosition) {
    const std::string text =
        "Hello, world! caf\xC3\xA9 na\xC3\xAFve-word x1 y_z (paren) \xE2\x80\x94"
        "dash\xE2\x80\x94 "
        "\xC3\x89t\xC3\xA9\tstra\xC3\x9F"
        "e\n\xFF"
        "bad \xC3"
        "cut end.\xCE\xB1\xCE\xB2\xCE\xB3 last";
    support::ScratchFolder folder("parlune-wordwalk-test-");
    // Long enough to cross a test build's read window several times.
    std::string longText;
    while (longText.size() < 12000) longText += text;
    const std::string path = folder.file("words.txt");
    support::writeFile(path, longText);

    const std::vector<std::string> saved = config.separators;
    const std::vector<std::vector<std::string>> lists = {
        saved,
        {",", ".", "\t"},
        {" ", "-", "\xE2\x80\x94", "\xFF", "\n"},
    };
    for (const std::vector<std::string>& list : lists) {
        config.separators = list;
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(fromFile ? "file" : "memory") + ", list of " + std::to_string(list.size()));
            LxAccess access;
            if (fromFile)
                access.assignFile(path);
            else
                access.assignString(&longText);
            WordWalk walk(access);
            const std::uint64_t size = access.size();
            std::uint64_t words = 0;
            for (std::uint64_t p = 0; p < size; ++p) {
                bool ascii = false;
                const std::uint64_t want = findWord(access, p);
                walk.forget();
                ASSERT_EQ(walk.wordAt(p, ascii), want) << "at " << p;
                if (want != NPOS) ++words;
            }
            EXPECT_GT(words, 0u);
            // firstWord steps code point by code point, as a search does:
            // from each place of the steps from 0, the first of them on
            // where a word begins.
            std::vector<std::uint64_t> steps;
            for (std::uint64_t p = 0; p != NPOS && p < size; p = getNextCP(access, p)) steps.push_back(p);
            std::uint64_t want = NPOS;
            for (std::size_t i = steps.size(); i-- > 0;) {
                if (findWord(access, steps[i]) != NPOS) want = steps[i];
                walk.forget();
                ASSERT_EQ(walk.firstWord(steps[i]), want) << "from " << steps[i];
            }
        }
    }
    config.separators = saved;
}
