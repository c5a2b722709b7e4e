// Engines by id, their operations and the result accessors, called the way
// a client of libparlune.so calls them.
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <vector>

#include "interface/client.h"
#include "language/codes.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/utf8_reference.h"

using client::errMsg;
using client::len;
using client::onFreshThread;
using client::start;
using client::take;
using client::TempDir;
using client::WIN1252;
using Parlune::ENC_UTF16L;
using Parlune::ENC_UTF8;
using Parlune::MODE_BLOCK;
using Parlune::MODE_NEAREST;
using Parlune::MODE_SCRIPT;

namespace {

// The script stops at an 'a' that opens a word (bow) and then moves the end of the match to the
// end of that word (eow), looping through the text. In "an ant" that gives "an" and "ant".
// wordsWithA computes the same list without the library, so the two must stay in step if this
// script changes.
const std::string A_WORDS = "match find(bow 'a'); ifMatch matchEnd find(eow); loop;";

// Both positions are byte offsets counted from 0, and end is inclusive, as in getResultPos: in "an
// ant" the second word has begin 3 and end 5. Its length is therefore end - begin + 1.
struct Word {
    std::string text;
    int begin;
    int end;
};

// Independent reference: the words (runs of ASCII letters) that begin with
// the letter a, with their first and last byte.
std::vector<Word> wordsWithA(const std::string& text) {
    // Walks the text run by run. For "a pear" it returns just {"a", 0, 0}, because the 'a' inside
    // "pear" does not open its run.
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < text.size()) {
        // The cast matters for bytes above 0x7F: where char is signed they are negative, and
        // std::isalpha has undefined behaviour for negative values other than EOF.
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
        // j is one past the run, so the inclusive end is j - 1. An upper-case 'A' does not count.
        if (text[i] == 'a') words.push_back({text.substr(i, j - i), static_cast<int>(i), static_cast<int>(j - 1)});
        // Jumping to the end of the run keeps letters in the middle of a word from being tested as
        // a word start.
        i = j;
    }
    return words;
}

// Hands back what newCodeObj returns: the new engine's id, or -1 when the script is refused.
int newCode(const std::string& script) { return newCodeObj(script.data(), len(script)); }

std::string resultStr(int id, int index) {
    const char* out = nullptr;
    int length = 0;
    if (!getResultStr(id, index, &out, &length)) return "<none>";
    return take(out, length);
}

std::string resultTag(int id, int index) {
    const char* out = nullptr;
    int length = 0;
    if (!getResultTag(id, index, &out, &length)) return "<none>";
    return take(out, length);
}

std::string resultFile(int id, int index) {
    const char* out = nullptr;
    int length = 0;
    if (!getResultFileName(id, index, &out, &length)) return "<none>";
    return take(out, length);
}

// ASCII text as UTF-16 little-endian bytes.
std::string utf16le(const std::string& ascii) {
    // Holds for ASCII alone, where the high byte of each unit is zero: "ab" becomes the four bytes
    // 'a' 0 'b' 0. The string has zeros inside, so it must be passed on with its length.
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The tail "map::at" is the what() text that libstdc++ gives the exception from std::map::at. The
// tests compare the whole message, so another standard library or another kind of lookup would
// change what they expect.
std::string unknownId(int id) { return "system error, object ID " + std::to_string(id) + ", error: map::at"; }

}  // namespace

// ----- engine ids -----

TEST(InterfaceEngines, IdsCountUpAndDeletedOnesComeBackAsTheParts) {
    // The numbers below rely on a table that starts empty, which a new thread provides. On a
    // thread that had already made engines the first id would not be 1.
    onFreshThread([] {
        TempDir dir;
        start(dir);
        EXPECT_EQ(newCode(A_WORDS), 1);
        EXPECT_EQ(newCode(A_WORDS), 2);
        EXPECT_EQ(newCode(A_WORDS), 3);
        EXPECT_EQ(objects.size(), 3u);
        // Id 2 is not the latest one given, so the gap stays open: the next engine gets 4 and not
        // 2.
        deleteObj(2);
        EXPECT_EQ(objects.count(2), 0u);
        EXPECT_EQ(newCode(A_WORDS), 4);
        // The most recent id is given again once its engine is gone.
        deleteObj(4);
        EXPECT_EQ(newCode(A_WORDS), 4);
        clearErr();
        // Deleting an id that is not in the table is silent: no message is set and the three
        // engines 1, 3 and 4 stay.
        deleteObj(99);
        EXPECT_EQ(errMsg(), "");
        EXPECT_EQ(objects.size(), 3u);
        deleteObj(1);
        EXPECT_EQ(objects.count(1), 0u);
        EXPECT_FALSE(match(1, "a", 1));
        EXPECT_EQ(errMsg(), unknownId(1));
        // The neighbours of a deleted engine keep working under their old ids. "an ant" holds two
        // words with a leading 'a', hence the size 2.
        EXPECT_TRUE(match(3, "an ant", 6));
        EXPECT_EQ(getResultSize(3), 2);
        deleteObj(3);
        deleteObj(4);
        EXPECT_TRUE(objects.empty());
    });
}

TEST(InterfaceEngines, EachThreadHasATableOfItsOwn) {
    // The interface keeps the table; the names are bound to the calling
    // thread's table, which starts empty with the id 1.
    int* idOfMain = &curId;
    // The address is taken on the calling thread and captured by value. Naming curId inside the
    // lambda would yield the new thread's variable, and the comparison would then be of that
    // variable with itself.
    onFreshThread([idOfMain] {
        // Comparing addresses, not values, proves that the short names and engineTable() lead to
        // the same storage on this thread. Equal contents could be a coincidence, since both would
        // start out alike.
        EXPECT_EQ(&objects, &Parlune::engineTable().objects);
        EXPECT_EQ(&curId, &Parlune::engineTable().curId);
        EXPECT_NE(&curId, idOfMain);
        EXPECT_TRUE(objects.empty());
        EXPECT_EQ(curId, 1);
        // Engines still in the table when the thread ends go with it.
        TempDir dir;
        start(dir);
        EXPECT_EQ(newCode(A_WORDS), 1);
        EXPECT_EQ(newCode(A_WORDS), 2);
    });
}

// Shows that the counter steps from the largest int to 0 and does not overflow into negative
// numbers, where -1 would be mistaken for the failure value of newCodeObj.
TEST(InterfaceEngines, IdsPassTheLargestIntAndWrapToZero) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        // The counter is set by hand to get near the limit. The next engine gets exactly this
        // value, because curId is the first id tried and it is still free.
        curId = 2147483646;  // the largest int minus one
        EXPECT_EQ(newCode(A_WORDS), 2147483646);
        EXPECT_EQ(newCode(A_WORDS), 2147483647);
        // After 2147483647 comes 0, a valid id like the others: match accepts it below. A caller
        // must therefore test for -1, not for 0, to detect a refused script.
        EXPECT_EQ(newCode(A_WORDS), 0);
        EXPECT_EQ(newCode(A_WORDS), 1);
        EXPECT_TRUE(match(0, "a", 1));
        // The four ids are 2147483646, 2147483647, 0 and 1, so wrapping replaced none of the
        // engines made before.
        EXPECT_EQ(objects.size(), 4u);
    });
}

TEST(InterfaceEngines, RefusedSourcesMakeNoEngine) {
    // messageStart is compared as a prefix, which leaves the rest of the message, such as details
    // of a syntax error, free to change.
    struct Case {
        const char* script;
        int length;
        std::string messageStart;
    };
    const std::vector<Case> cases{
        {nullptr, 0, "invalid source, no source given"},
        {nullptr, 12, "invalid source, no source given"},
        {"", 0, "invalid source, empty source"},
        {"match", -1, "invalid parameter"},
        {"match find('a'; end;", 20, "end of group missing"},
    };
    // Each case runs on a thread of its own, so that the ids expected below do not depend on the
    // engines made by the case before.
    for (const Case& c : cases) {
        onFreshThread([&] {
            TempDir dir;
            start(dir);
            EXPECT_EQ(newCodeObj(c.script, c.length), -1);
            // rfind with start position 0 can match at the very beginning only, so a result of 0
            // means "starts with".
            EXPECT_EQ(errMsg().rfind(c.messageStart, 0), 0u) << c.messageStart << " / " << Parlune::errorMsg;
            // The same input goes to a nearest engine, which takes it as a plain pattern. An empty
            // string and a script with a syntax error are acceptable there and get id 1; a null
            // source or a negative length is refused here as well.
            EXPECT_EQ(newNearestObj(c.script, c.length, 0.5), c.script == nullptr || c.length < 0 ? -1 : 1);
            // Holds in both outcomes. After a refusal the counter has not moved, and after a
            // success it still shows the id just given, 1. It advances when the next engine finds
            // that id taken, which is why newCode then returns 2.
            EXPECT_EQ(curId, 1);
            // A good script after a refused one still gets the first free id.
            EXPECT_EQ(newCode(A_WORDS), c.script == nullptr || c.length < 0 ? 1 : 2);
        });
    }
}

TEST(InterfaceEngines, EnginesBelongToTheirThread) {
    int first = 0;
    int second = 0;
    // The lambda writes to locals of the test by reference, and the values are read after
    // onFreshThread has returned. The two threads run one after the other, so no lock is needed.
    onFreshThread([&] {
        TempDir dir;
        start(dir);
        first = newCode(A_WORDS);
    });
    onFreshThread([&] {
        TempDir dir;
        start(dir);
        second = newCode(A_WORDS);
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Two engines have had the id 1 by now, both on other threads. This thread has made none, so
    // the lookup fails just as for an id that was never given.
    onFreshThread([] {
        TempDir dir;
        start(dir);
        EXPECT_FALSE(match(1, "apple", 5));
        EXPECT_EQ(errMsg(), unknownId(1));
    });
}

// ----- operations and results -----

TEST(InterfaceEngines, ScriptResultsReadOneByOne) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::string text = "Find the words apple, ape and award.";
        const std::vector<Word> words = wordsWithA(text);
        // Guards the reference itself: apple, ape, and, award. With an empty list the loop below
        // would check nothing and still pass. An ASSERT leaves the lambda, not the whole test.
        ASSERT_EQ(words.size(), 4u);
        const int id = newCode(A_WORDS);
        ASSERT_EQ(id, 1);
        ASSERT_TRUE(match(id, text.data(), len(text)));
        ASSERT_EQ(getResultSize(id), static_cast<int>(words.size()));
        for (std::size_t i = 0; i < words.size(); ++i) {
            const int index = static_cast<int>(i);
            EXPECT_EQ(resultStr(id, index), words[i].text);
            // The start value -9 is no possible position, so an accessor that returned true
            // without writing would be noticed. For "apple" the expected pair is 15 and 19.
            int begin = -9;
            int end = -9;
            ASSERT_TRUE(getResultPos(id, index, &begin, &end));
            EXPECT_EQ(begin, words[i].begin);
            EXPECT_EQ(end, words[i].end);
            double rating = -1;
            ASSERT_TRUE(getResultRating(id, index, &rating));
            // Script engines have no similarity to report, so the rating is 0.0. It does not mean
            // a poor match, as it would for a nearest or block engine.
            EXPECT_EQ(rating, 0.0);
            // No tag was active: an empty one-byte block.
            const char* out = nullptr;
            int length = -1;
            ASSERT_TRUE(getResultTag(id, index, &out, &length));
            EXPECT_EQ(length, 0);
            EXPECT_EQ(out[0], '\0');
            // This check reads the block directly to see its terminating zero, so it must also
            // release it, although the length is 0.
            deletePtr(out);
            EXPECT_EQ(resultFile(id, index), "");
        }
        const int count = static_cast<int>(words.size());
        // With four results the valid indexes are 0 to 3, so count is the first one past the end.
        for (int bad : {count, count + 1, -1, -100}) {
            const char* out = nullptr;
            int length = 5;
            EXPECT_FALSE(getResultStr(id, bad, &out, &length));
            EXPECT_FALSE(getResultTag(id, bad, &out, &length));
            EXPECT_FALSE(getResultFileName(id, bad, &out, &length));
            // The text accessors leave both outputs alone when they fail. getResultPos and
            // getResultRating behave differently: they have set their outputs to 0 by the time
            // they return false, so a caller must go by the return value.
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 5);
            int begin = 7;
            int end = 7;
            EXPECT_FALSE(getResultPos(id, bad, &begin, &end));
            EXPECT_EQ(begin, 0);
            EXPECT_EQ(end, 0);
            double rating = 7;
            EXPECT_FALSE(getResultRating(id, bad, &rating));
            EXPECT_EQ(rating, 0.0);
        }
        int encoding = 0, kind = 0, positionType = 0;
        ASSERT_TRUE(getResultSpecs(id, 0, &encoding, &kind, &positionType));
        EXPECT_EQ(encoding, ENC_UTF8);
        EXPECT_EQ(kind, MODE_SCRIPT);
        // The kind of position is a setting, not a property of the script, so the expected value
        // is read from the configuration and not written down as a number.
        int setting = 0;
        ASSERT_TRUE(configGetInt("positionType", 12, &setting));
        EXPECT_EQ(positionType, setting);
        // getResultSpecs accepts -1 where the other accessors refuse it, provided the set has at
        // least one result. The next test shows the refusal for an empty set.
        EXPECT_TRUE(getResultSpecs(id, -1, &encoding, &kind, &positionType));
        encoding = kind = positionType = 42;
        EXPECT_FALSE(getResultSpecs(id, count, &encoding, &kind, &positionType));
        // 3 * 42 = 126, so none of the three outputs was touched by the failed call.
        EXPECT_EQ(encoding + kind + positionType, 126);
        // An index out of range is reported through the return value alone. None of the refused
        // calls above left a message, unlike an unknown id.
        EXPECT_EQ(errMsg(), "");
    });
}

TEST(InterfaceEngines, WholeResultSetsAsTextCSVAndJSON) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const int id = newCode(A_WORDS);
        using Writer = bool (*)(int, const char**, int*);
        // The three writers share one signature, which lets the checks for an empty set run over
        // them in one loop.
        const std::vector<Writer> writers{getResultHRF, getResultCSV, getResultJSON};
        // No match has run yet, so there is nothing to write: the call fails and neither the
        // pointer nor the length is changed.
        for (Writer writer : writers) {
            const char* out = nullptr;
            int length = 3;
            EXPECT_FALSE(writer(id, &out, &length));
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 3);
        }
        // A set without results: no index names a result, a negative one
        // neither.
        EXPECT_EQ(getResultSize(id), 0);
        for (int index : {0, -1}) {
            int encoding = 9, kind = 9, positionType = 9;
            EXPECT_FALSE(getResultSpecs(id, index, &encoding, &kind, &positionType));
            EXPECT_EQ(encoding + kind + positionType, 27);
            EXPECT_EQ(resultStr(id, index), "<none>");
            EXPECT_EQ(resultTag(id, index), "<none>");
        }
        const std::string text = "an apple and an ant";
        const std::vector<Word> words = wordsWithA(text);
        ASSERT_TRUE(match(id, text.data(), len(text)));
        ASSERT_EQ(getResultSize(id), static_cast<int>(words.size()));
        // JSON is left out here because its layout need not be one line per result. It is parsed
        // further down.
        for (Writer writer : {getResultHRF, getResultCSV}) {
            const char* out = nullptr;
            int length = 0;
            ASSERT_TRUE(writer(id, &out, &length));
            const std::string lines = take(out, length);
            // One line per result, in order, each holding its text as a field.
            std::vector<std::string> rows;
            std::size_t from = 0;
            // from is moved past each newline found, so the loop ends with from just behind the
            // last one.
            for (std::size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', from)) {
                rows.push_back(lines.substr(from, at - from));
                from = at + 1;
            }
            // Equality means that the output ends in a newline. Text after the last newline would
            // not be in rows, and this check would show it.
            EXPECT_EQ(from, lines.size()) << lines;
            ASSERT_EQ(rows.size(), words.size()) << lines;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // Either form is accepted because the loop covers two formats: the text in double
                // quotes, or bare between two commas.
                const bool quoted = rows[i].find("\"" + words[i].text + "\"") != std::string::npos;
                const bool field = rows[i].find("," + words[i].text + ",") != std::string::npos;
                EXPECT_TRUE(quoted || field) << rows[i];
                EXPECT_NE(rows[i].find(std::to_string(words[i].begin)), std::string::npos) << rows[i];
            }
        }
        const char* out = nullptr;
        int length = 0;
        ASSERT_TRUE(getResultJSON(id, &out, &length));
        Poco::JSON::Parser parser;
        // parse throws on malformed JSON, so getting past this line already shows that the
        // document is well formed. After that the number of entries is compared with the
        // reference.
        auto document = parser.parse(take(out, length)).extract<Poco::JSON::Object::Ptr>();
        Poco::JSON::Array::Ptr results = document->getArray("results");
        ASSERT_FALSE(results.isNull());
        EXPECT_EQ(results->size(), words.size());
    });
}

TEST(InterfaceEngines, TagsOfAScriptAndResultsInTheCallerEncoding) {
    onFreshThread([] {
        TempDir dir;
        start(dir, WIN1252);
        // Script, text and tag in Windows-1252.
        const int id = newCode("tag 't\xE9'; match find('K\xE4se'); end; loop;");
        ASSERT_EQ(id, 1) << errMsg();
        // In these literals the letter after the hex escape must not be a hex digit, or it would
        // become part of the escape. The 's' in "K\xE4se" ends it, so the word has four bytes.
        const std::string text = "K\xE4se und K\xE4se";
        ASSERT_TRUE(match(id, text.data(), len(text)));
        ASSERT_EQ(getResultSize(id), 2);
        int encoding = 0, kind = 0, positionType = 0;
        ASSERT_TRUE(getResultSpecs(id, 1, &encoding, &kind, &positionType));
        EXPECT_EQ(encoding, WIN1252);
        EXPECT_EQ(kind, MODE_SCRIPT);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(resultStr(id, i), "K\xE4se");
            EXPECT_EQ(resultTag(id, i), "t\xE9");
            EXPECT_EQ(resultFile(id, i), "");
        }
        // Position types: none, bytes of the caller's text, characters.
        struct Case {
            int type;
            int begin0, end0, begin1, end1;
        };
        // The second word starts at byte 9 and ends at 12. Windows-1252 has one byte per
        // character, so types 2 and 3 agree. Positions in a UTF-8 form of the text would give 10
        // and 14 instead, as each ä takes two bytes there, so the check would catch them.
        const int second = static_cast<int>(text.rfind('K'));
        for (const Case& c :
             {Case{1, -2, -2, -2, -2}, Case{2, 0, 3, second, second + 3}, Case{3, 0, 3, second, second + 3}}) {
            // The match is run again after the setting has changed, so that the results checked
            // were made under this type. For type 1 getResultPos still returns true and gives -2
            // for both ends.
            ASSERT_TRUE(configSetInt("positionType", 12, c.type));
            ASSERT_TRUE(match(id, text.data(), len(text)));
            int begin = 0, end = 0;
            ASSERT_TRUE(getResultPos(id, 0, &begin, &end));
            EXPECT_EQ(begin, c.begin0) << c.type;
            EXPECT_EQ(end, c.end0) << c.type;
            ASSERT_TRUE(getResultPos(id, 1, &begin, &end));
            EXPECT_EQ(begin, c.begin1) << c.type;
            EXPECT_EQ(end, c.end1) << c.type;
            ASSERT_TRUE(getResultSpecs(id, 0, &encoding, &kind, &positionType));
            EXPECT_EQ(positionType, c.type);
        }
    });
}

TEST(InterfaceEngines, NearestAndBlockEngines) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::string pattern = "test";
        // The last argument is the lowest rating wanted: the loop below finds no result under 0.5.
        const int nearest = newNearestObj(pattern.data(), len(pattern), 0.5);
        ASSERT_EQ(nearest, 1);
        const std::string text = "Find the words like test, tests and TEST.";
        ASSERT_TRUE(match(nearest, text.data(), len(text)));
        const int count = getResultSize(nearest);
        // The number of near matches is left open. What is required is that there are some, that
        // each fits the text at its position, and that the exact word is among them.
        ASSERT_GT(count, 0);
        bool exact = false;
        for (int i = 0; i < count; ++i) {
            double rating = -1;
            ASSERT_TRUE(getResultRating(nearest, i, &rating));
            EXPECT_GE(rating, 0.5);
            EXPECT_LE(rating, 1.0);
            const std::string found = resultStr(nearest, i);
            int begin = 0, end = 0;
            ASSERT_TRUE(getResultPos(nearest, i, &begin, &end));
            // The end is inclusive, so the length is end - begin + 1: "test" at 20 to 23 gives 4.
            // The text is ASCII, so byte and character positions are the same.
            EXPECT_EQ(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin + 1)), found);
            if (found == pattern) {
                exact = true;
                EXPECT_EQ(rating, 1.0);
            }
        }
        EXPECT_TRUE(exact);
        int encoding = 0, kind = 0, positionType = 0;
        ASSERT_TRUE(getResultSpecs(nearest, 0, &encoding, &kind, &positionType));
        EXPECT_EQ(kind, MODE_NEAREST);
        EXPECT_TRUE(getResultSpecs(nearest, -1, &encoding, &kind, &positionType));
        EXPECT_FALSE(getResultSpecs(nearest, count, &encoding, &kind, &positionType));

        // Engines of different kinds share one table and one counter, hence id 2 after the nearest
        // engine.
        const int block = newBlockObj("testing", 7, 0.5);
        ASSERT_EQ(block, 2);
        ASSERT_TRUE(match(block, "resting", 7));
        ASSERT_EQ(getResultSize(block), 1);
        // A block engine rates the text as a whole, and its single result carries the fixed word
        // "match" instead of a piece of the text. The information is in the rating: "resting"
        // differs from "testing" in one letter and lands between 0.5 and 1.
        EXPECT_EQ(resultStr(block, 0), "match");
        double rating = 0;
        ASSERT_TRUE(getResultRating(block, 0, &rating));
        EXPECT_GT(rating, 0.5);
        EXPECT_LT(rating, 1.0);
        ASSERT_TRUE(getResultSpecs(block, 0, &encoding, &kind, &positionType));
        EXPECT_EQ(kind, MODE_BLOCK);
        ASSERT_TRUE(match(block, "testing", 7));
        ASSERT_TRUE(getResultRating(block, 0, &rating));
        EXPECT_EQ(rating, 1.0);
        // A failed match also empties the result set, so the result for "testing" cannot be read
        // by mistake afterwards.
        EXPECT_FALSE(match(block, "xyz", 3));
        EXPECT_EQ(getResultSize(block), 0);
    });
}

TEST(InterfaceEngines, PatternsComeInTheCallerEncoding) {
    onFreshThread([] {
        TempDir dir;
        start(dir, WIN1252);
        // The length counts bytes in the caller's encoding: é is one byte in Windows-1252, so
        // "café" is 4 long. In UTF-8 it would be 5.
        const int id = newBlockObj("caf\xE9", 4, 0.9);
        ASSERT_EQ(id, 1);
        // The same word in Windows-1252 rates as equal.
        ASSERT_TRUE(match(id, "caf\xE9", 4));
        double rating = 0;
        ASSERT_TRUE(getResultRating(id, 0, &rating));
        EXPECT_EQ(rating, 1.0);
    });
}

TEST(InterfaceEngines, ReplaceHandsOutTheWholeNewText) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::string text = "Find the words apple, ape plus award.";
        const std::string replacement = "___";
        std::string expected = text;
        const std::vector<Word> words = wordsWithA(text);
        // Replaces from the last word to the first, because "___" is shorter than the words.
        // Replacing "apple" first would move "ape" from 22 to 20, and the stored positions would
        // no longer fit.
        for (auto it = words.rbegin(); it != words.rend(); ++it)
            expected.replace(static_cast<std::size_t>(it->begin), it->text.size(), replacement);
        const int id = newCode(A_WORDS);
        ASSERT_TRUE(replace(id, text.data(), len(text), replacement.data(), len(replacement)));
        // The outcome is a single result that holds the whole new text, not one result per
        // replacement. If nothing matches, replace returns false and hands out no copy of the
        // input.
        ASSERT_EQ(getResultSize(id), 1);
        EXPECT_EQ(resultStr(id, 0), expected);
        EXPECT_FALSE(replace(id, "nothing here", 12, "x", 1));
    });
}

TEST(InterfaceEngines, SplitHandsPiecesBackInTheCallerEncoding) {
    struct Case {
        int caller;
        std::string text;
        std::vector<std::string> pieces;
    };
    // The first two cases are the same text in two encodings. The UTF-16 strings contain zero
    // bytes and are therefore built with an explicit length; without it the constructor would stop
    // after "a".
    const std::vector<Case> cases{
        {WIN1252, "caf\xE9, th\xE9, cr\xE8me", {"caf\xE9", "th\xE9", "cr\xE8me"}},
        {ENC_UTF8, "caf\xC3\xA9, th\xC3\xA9, cr\xC3\xA8me", {"caf\xC3\xA9", "th\xC3\xA9", "cr\xC3\xA8me"}},
        {ENC_UTF16L, std::string("a\0,\0 \0\xE4\0", 8), {std::string("a\0", 2), std::string("\xE4\0", 2)}},
    };
    for (const Case& c : cases) {
        onFreshThread([&] {
            TempDir dir;
            start(dir, c.caller);
            const std::string script = "match find(', '); end; loop;";
            // A script is read in the caller's encoding too, so for UTF-16 it has to be converted
            // before it is passed. The plain ASCII bytes would be taken for other characters.
            const int id = newCode(c.caller == ENC_UTF16L ? utf16le(script) : script);
            ASSERT_EQ(id, 1) << errMsg();
            ASSERT_TRUE(split(id, c.text.data(), len(c.text)));
            // The pieces are what lies between the separators: two occurrences of ", " give three
            // pieces, and the separators are in none of them.
            ASSERT_EQ(getResultSize(id), static_cast<int>(c.pieces.size()));
            int encoding = 0, kind = 0, positionType = 0;
            ASSERT_TRUE(getResultSpecs(id, 0, &encoding, &kind, &positionType));
            EXPECT_EQ(encoding, c.caller);
            for (std::size_t i = 0; i < c.pieces.size(); ++i)
                EXPECT_EQ(resultStr(id, static_cast<int>(i)), c.pieces[i]);
            EXPECT_FALSE(split(id, "nothing", 7));
        });
    }
}

TEST(InterfaceEngines, FileOperations) {
    onFreshThread([] {
        TempDir dir;
        start(dir, WIN1252);
        // The caller's paths are Windows-1252; the files carry UTF-8 names.
        const std::string input = dir.file("caf\xC3\xA9.txt");
        // Same file as input, but with é as the single byte E9. The file is created under the
        // UTF-8 name, so the calls below succeed only if the library converts the path.
        const std::string callerInput = dir.file("caf\xE9.txt");
        const std::string callerOutput = dir.file("out\xE9.txt");
        const std::string callerPieces = dir.file("pieces.txt");
        const std::string text = "an apple and a pear and an ant";
        support::writeFile(input, text);
        const int id = newCode(A_WORDS);
        // The last argument is the encoding of the file's content. It is independent of the
        // caller's encoding, which governs the paths, the replacement and the results.
        ASSERT_TRUE(matchFile(id, callerInput.data(), len(callerInput), ENC_UTF8));
        const std::vector<Word> words = wordsWithA(text);
        ASSERT_EQ(getResultSize(id), static_cast<int>(words.size()));
        for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(resultStr(id, static_cast<int>(i)), words[i].text);

        const std::string replacement = "\xA7";  // section sign, Windows-1252
        ASSERT_TRUE(replaceFile(id, callerInput.data(), len(callerInput), callerOutput.data(), len(callerOutput),
                                replacement.data(), len(replacement), ENC_UTF8));
        // The output file is UTF-8, so the section sign passed as the byte A7 must arrive as C2
        // A7. The words are again replaced from the back to keep the earlier positions valid.
        std::string expected = text;
        for (auto it = words.rbegin(); it != words.rend(); ++it)
            expected.replace(static_cast<std::size_t>(it->begin), it->text.size(), "\xC2\xA7");
        EXPECT_EQ(support::readFile(dir.file("out\xC3\xA9.txt")), expected);

        const int blanks = newCode("match find(' '); end; loop;");
        ASSERT_TRUE(
            splitFile(blanks, callerInput.data(), len(callerInput), callerPieces.data(), len(callerPieces), ENC_UTF8));
        // splitFile puts a newline between the pieces. With single blanks as separators that
        // equals the input with each blank turned into a newline, and none is added at the end.
        std::string lines = text;
        for (char& c : lines)
            if (c == ' ') c = '\n';
        EXPECT_EQ(support::readFile(callerPieces), lines);

        const std::string missing = dir.file("missing.txt");
        // Clears what earlier calls may have left, so that the message compared below is from
        // matchFile. File errors appear without the "system error, object ID" prefix that
        // unknownId expects.
        clearErr();
        EXPECT_FALSE(matchFile(id, missing.data(), len(missing), ENC_UTF8));
        EXPECT_EQ(errMsg(), "file error, cannot open file '" + missing + "'");
        // The same path for input and output is refused with an error, so a caller cannot edit a
        // file in place with this call or with splitFile.
        EXPECT_FALSE(replaceFile(id, callerInput.data(), len(callerInput), callerInput.data(), len(callerInput), "x", 1,
                                 ENC_UTF8));
        EXPECT_EQ(errMsg(), "file error, in- and out file must differ");
        EXPECT_FALSE(
            splitFile(id, callerInput.data(), len(callerInput), callerInput.data(), len(callerInput), ENC_UTF8));
        EXPECT_EQ(errMsg(), "file error, in- and out file must differ");
    });
}

TEST(InterfaceEngines, JsonIsUtf8WhateverTheTextHolds) {
    // A Latin-1 file read as UTF-8 (a text in memory must be in the caller's
    // encoding, and is refused otherwise): the results keep the file's
    // bytes, and the JSON document carries U+FFFD for each byte that is no
    // UTF-8. The text form keeps the bytes.
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::string text = "K\xE4se und K\xE4se\n";
        const std::string path = dir.file("l1.txt");
        support::writeFile(path, text);
        // The script avoids ä altogether: it finds 'K' and extends the match to the next 'se'. It
        // can thus stay plain ASCII and still produce a result with the odd byte in the middle.
        const int id = newCode("match find('K'); ifMatch matchEnd find('se'); loop;");
        ASSERT_EQ(id, 1) << errMsg();
        // ENC_DEFAULT must lead to the same results as naming UTF-8, so both go through identical
        // checks.
        for (int encoding : {ENC_UTF8, Parlune::ENC_DEFAULT}) {
            SCOPED_TRACE(encoding);
            ASSERT_TRUE(matchFile(id, path.data(), len(path), encoding)) << errMsg();
            ASSERT_EQ(getResultSize(id), 2);
            EXPECT_EQ(resultStr(id, 0), "K\xE4se");
            const char* out = nullptr;
            int length = 0;
            ASSERT_TRUE(getResultJSON(id, &out, &length));
            const std::string json = take(out, length);
            ASSERT_TRUE(support::wellFormedUtf8(json)) << json;
            Poco::JSON::Parser parser;
            auto results = parser.parse(json).extract<Poco::JSON::Object::Ptr>()->getArray("results");
            ASSERT_EQ(results->size(), 2u);
            // E4 announces a three-byte sequence in UTF-8, but 's' is no continuation byte, so E4
            // alone is replaced. EF BF BD is U+FFFD, and the letters around it survive.
            EXPECT_EQ(results->getObject(1)->getValue<std::string>("result"), "K\xEF\xBF\xBDse");
            ASSERT_TRUE(getResultHRF(id, &out, &length));
            EXPECT_NE(take(out, length).find("\"K\xE4se\""), std::string::npos);
        }
    });
}

TEST(InterfaceEngines, SearchFilesNamesTheFiles) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        std::filesystem::create_directory(dir.file("docs"));
        std::filesystem::create_directory(dir.file("docs/sub"));
        // b.txt is written before a.txt, while the expected lists have a.txt first: the order of
        // the results follows the names and not the order of creation.
        support::writeFile(dir.file("docs/b.txt"), "an ant");
        support::writeFile(dir.file("docs/a.txt"), "apple");
        support::writeFile(dir.file("docs/c.dat"), "award");
        support::writeFile(dir.file("docs/sub/d.txt"), "ape");
        const std::string folder = dir.file("docs");
        const int id = newCode(A_WORDS);
        struct Case {
            bool recursive;
            std::vector<std::pair<std::string, std::string>> results;  // file, text
        };
        // c.dat is missing from both lists because of the extension "txt", and docs/sub/d.txt
        // appears only in the recursive search. b.txt is listed twice, since the file name is
        // attached to each result, here "an" and "ant".
        const std::vector<Case> cases{
            {false, {{"docs/a.txt", "apple"}, {"docs/b.txt", "an"}, {"docs/b.txt", "ant"}}},
            {true, {{"docs/a.txt", "apple"}, {"docs/b.txt", "an"}, {"docs/b.txt", "ant"}, {"docs/sub/d.txt", "ape"}}},
        };
        for (const Case& c : cases) {
            ASSERT_TRUE(searchFiles(id, folder.data(), len(folder), "txt", 3, c.recursive));
            ASSERT_EQ(getResultSize(id), static_cast<int>(c.results.size())) << c.recursive;
            for (std::size_t i = 0; i < c.results.size(); ++i) {
                const std::string file = resultFile(id, static_cast<int>(i));
                // Both paths are normalised first, so differences such as a doubled separator or a
                // "./" do not matter.
                EXPECT_EQ(std::filesystem::path(file).lexically_normal(),
                          std::filesystem::path(dir.file(c.results[i].first)).lexically_normal());
                EXPECT_EQ(resultStr(id, static_cast<int>(i)), c.results[i].second);
            }
        }
        const std::string empty = dir.file("empty");
        std::filesystem::create_directory(empty);
        // A search that finds nothing returns false and leaves an empty set, not the four results
        // of the recursive search before it.
        EXPECT_FALSE(searchFiles(id, empty.data(), len(empty), "txt", 3, true));
        EXPECT_EQ(getResultSize(id), 0);
    });
}

// ----- failures through the common pattern -----

TEST(InterfaceEngines, UnknownIdsFailAlike) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const char* out = nullptr;
        int length = 0;
        // The outputs start at 5, a value no failing call writes, so the checks after the loop can
        // tell which functions wrote to them.
        int a = 5, b = 5, c = 5;
        double rating = 5;
        // The calls are wrapped to take just the id and return a bool. getResultSize returns a
        // number, 0 on failure, and is therefore turned into a comparison with 0. The order
        // matters: getResultPos comes after getResultSpecs, so a and b end as 0.
        const std::vector<std::pair<std::string, std::function<bool(int)>>> calls{
            {"match", [](int id) { return match(id, "a", 1); }},
            {"matchFile", [](int id) { return matchFile(id, "/tmp/x", 6, ENC_UTF8); }},
            {"replace", [](int id) { return replace(id, "a", 1, "b", 1); }},
            {"replaceFile", [](int id) { return replaceFile(id, "/tmp/x", 6, "/tmp/y", 6, "b", 1, ENC_UTF8); }},
            {"split", [](int id) { return split(id, "a", 1); }},
            {"splitFile", [](int id) { return splitFile(id, "/tmp/x", 6, "/tmp/y", 6, ENC_UTF8); }},
            {"searchFiles", [](int id) { return searchFiles(id, "/tmp", 4, "txt", 3, false); }},
            {"getResultSize", [](int id) { return getResultSize(id) != 0; }},
            {"getResultSpecs", [&](int id) { return getResultSpecs(id, 0, &a, &b, &c); }},
            {"getResultPos", [&](int id) { return getResultPos(id, 0, &a, &b); }},
            {"getResultRating", [&](int id) { return getResultRating(id, 0, &rating); }},
            {"getResultHRF", [&](int id) { return getResultHRF(id, &out, &length); }},
            {"getResultCSV", [&](int id) { return getResultCSV(id, &out, &length); }},
            {"getResultJSON", [&](int id) { return getResultJSON(id, &out, &length); }},
            {"getResultTag", [&](int id) { return getResultTag(id, 0, &out, &length); }},
            {"getResultFileName", [&](int id) { return getResultFileName(id, 0, &out, &length); }},
            {"getResultStr", [&](int id) { return getResultStr(id, 0, &out, &length); }},
        };
        for (const auto& call : calls) {
            for (int id : {42, -1, 0}) {
                // Without this a call that failed silently would pass on the message of the call
                // before it.
                clearErr();
                EXPECT_FALSE(call.second(id)) << call.first;
                EXPECT_EQ(errMsg(), unknownId(id)) << call.first;
            }
        }
        EXPECT_EQ(out, nullptr);
        // getResultPos wrote 0 before the lookup failed; getResultSpecs wrote nothing.
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
        // c is passed to getResultSpecs alone, so its 5 is the proof that this function writes
        // nothing on failure. For a and b the later call to getResultPos hides it.
        EXPECT_EQ(c, 5);
        EXPECT_EQ(rating, 0.0);
    });
}

TEST(InterfaceEngines, RefusedTextsFailThroughTheCommonPattern) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const int id = newCode(A_WORDS);
        // The engine exists here; it is the arguments that are bad. The message still names the
        // id, with the reason after the prefix in place of "map::at".
        const std::string prefix = "system error, object ID " + std::to_string(id) + ", error: ";
        const std::vector<std::pair<std::string, std::function<bool()>>> calls{
            {"match null", [&] { return match(id, nullptr, 3); }},
            {"match negative", [&] { return match(id, "abc", -3); }},
            {"replace", [&] { return replace(id, "abc", 3, nullptr, 2); }},
            {"split", [&] { return split(id, nullptr, 1); }},
            {"matchFile", [&] { return matchFile(id, nullptr, 4, ENC_UTF8); }},
            {"replaceFile", [&] { return replaceFile(id, "a", 1, "b", 1, "c", -1, ENC_UTF8); }},
            {"splitFile", [&] { return splitFile(id, "a", 1, nullptr, 9, ENC_UTF8); }},
            {"searchFiles", [&] { return searchFiles(id, "/tmp", 4, nullptr, 1, false); }},
            {"getResultStr null out", [&] { return getResultStr(id, 0, nullptr, nullptr); }},
        };
        for (const auto& call : calls) {
            clearErr();
            EXPECT_FALSE(call.second()) << call.first;
            const std::string message = errMsg();
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << call.first << ": " << message;
            // The wording of the reason is left open, but there must be one: a message that stops
            // after "error: " fails here.
            EXPECT_GT(message.size(), prefix.size()) << call.first;
        }
        // A null text of length 0 is an empty text, and the engine still works.
        EXPECT_FALSE(match(id, nullptr, 0));
        EXPECT_TRUE(match(id, "an ant", 6));
        EXPECT_EQ(getResultSize(id), 2);
    });
}

// ----- threads -----

TEST(InterfaceEngines, BlocksOutliveTheThreadAndItsEngines) {
    // These variables live on the calling thread and outlast the worker. kept receives a pointer
    // to a block made there, and the test reads it after the worker has ended.
    const char* kept = nullptr;
    int length = 0;
    std::size_t engines = 0;
    onFreshThread([&] {
        TempDir dir;
        start(dir);
        const int id = newCode(A_WORDS);
        ASSERT_TRUE(match(id, "an apple", 8));
        ASSERT_TRUE(getResultStr(id, 1, &kept, &length));
        // The table is bound to the thread, so its size must be read before the thread ends. The
        // same expression outside the lambda would count the calling thread's engines.
        engines = objects.size();
    });
    EXPECT_EQ(engines, 1u);
    // An ASSERT that fails in the lambda leaves only the lambda, so kept may still be null here.
    // This check keeps the next line from building a string from a null pointer.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept, static_cast<std::size_t>(length)), "apple");
    // Released on another thread than the one it was handed to.
    Parlune::clearError();
    deletePtr(kept);
    EXPECT_EQ(Parlune::errorMsg, "");
}

TEST(InterfaceEngines, ThreadsUseTheLibraryAtTheSameTime) {
    constexpr int threads = 4;
    // As constexpr integers, threads and rounds can be used without being captured; the worker
    // needs just t and failures.
    constexpr int rounds = 25;
    // One slot per worker, sized before the threads start. Each worker writes to its own element,
    // so no lock is needed. A later failure overwrites an earlier one in the same slot.
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the workers run.
        workers.emplace_back([t, &failures] {
            TempDir dir;
            start(dir, ENC_UTF8, t % 2 == 0);
            // The first word has a different length on each thread: t = 2 gives "aaa ant 2", with
            // the words "aaa" and "ant". If results leaked from one thread to another, the
            // comparison with words[0] would show it.
            const std::string text = std::string(static_cast<std::size_t>(t + 1), 'a') + " ant " + std::to_string(t);
            const std::vector<Word> words = wordsWithA(text);
            for (int r = 0; r < rounds; ++r) {
                const int id = newCode(A_WORDS);
                // The id is 1 in each round because the engine is deleted at the end of the round
                // before, and the latest id is given again once it is free.
                if (id != 1) failures[t] = "id " + std::to_string(id);
                if (!match(id, text.data(), len(text))) failures[t] = "no match";
                if (getResultSize(id) != static_cast<int>(words.size())) failures[t] = "count";
                const char* out = nullptr;
                int length = 0;
                // The string is built only if the accessor succeeded; the || stops before it
                // otherwise, when out would still be null.
                if (!getResultStr(id, 0, &out, &length) ||
                    std::string(out, static_cast<std::size_t>(length)) != words[0].text)
                    failures[t] = "text";
                deletePtr(out);
                deleteObj(id);
                const std::string name = "shared" + std::to_string(t);
                // The name includes t, so no two workers set or clear the same template, and a
                // round leaves none of its own behind for the next.
                templateSet(name.data(), len(name), "find('a')", 9);
                templateClear(name.data(), len(name));
                if (!Parlune::errorMsg.empty()) failures[t] = Parlune::errorMsg;
            }
        });
    }
    // All workers are joined before failures is read. This makes their writes visible here, and
    // destroying a std::thread that is still joinable would end the program.
    for (auto& worker : workers) worker.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], "") << t;
}
