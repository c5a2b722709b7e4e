// Self-tests of the similarity machinery: the two Levenshtein ratings on word
// pairs, nearest searches with four measures, and block ratings of variants
// of one text.
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/algos.h"
#include "engine/writers.h"
#include "language/codes.h"
#include "runtime/state.h"
#include "selftest/selfTests.h"
#include "text/encoding.h"

namespace Parlune {

namespace {

// A rating as "%f" writes it: fixed, six decimals, and a full stop as the
// decimal point whatever locale a library client set for the process.
std::string rating(double value) {
    std::ostringstream stream;
    // A new stream starts with the process's global locale, so the classic one must be set before
    // the value is written; 0.5 then gives "0.500000" even where the global locale uses a comma.
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(6) << value;
    return stream.str();
}

// One row of the search table in unitTestNearest. The pointers are not owned, so the texts they
// refer to must outlive the row; literals do.
struct NearestSearch {
    int patternNearest;
    const char* pattern;
    double threshold;
    const char* text;
    // Printed as it stands, so it carries its own line breaks; a leading one sets a block apart
    // from the results before it.
    const char* label;
};

}  // namespace

void unitTestNearestAlgo() {
    output("nearest algorithms test\n\n");
    output("show distances for two strings: levensthein and levensthein plus\n\n");
    // "test" and "best" appear in both orders, so a rating that depends on the argument order
    // would show up as two different lines.
    static const std::vector<std::pair<std::string, std::string>> pairs = {
        {"test", "test"}, {"test", "tests"}, {"test", "TEST"}, {"test", "testing"},     {"test", "besting"},
        {"test", "best"}, {"best", "test"},  {"test", "temp"}, {"testing", "testings"},
    };
    for (const auto& pair : pairs) {
        output("'" + pair.first + "' , '" + pair.second + "' : " + rating(levenDistance(pair.first, pair.second)) +
               " , " + rating(levenPlusDistance(pair.first, pair.second)) + "\n");
    }
    output("\n");
}

void unitTestNearest() {
    output("nearest match test\n\n");
    output("find best matches dist >= 0.6\n\n");
    // The pattern "Test" occurs here only in lower case, next to near misses such as "best" and
    // "rest".
    static const char* const t1 =
        "find any tests where a test might be testing and tested stuff is the best of the rest";
    // Holds "tests where" exactly at the start and again inside "failtests where" at the very end,
    // with "Tests where" and "tests when" as variants between.
    static const char* const t3 =
        "tests where we find occurrences in any tests what might be successful and Tests where tests when and why "
        "failtests where";
    // The same text as t3 without the final "tests where", so it ends in a bare "fail".
    static const char* const t4 =
        "tests where we find occurrences in any tests what might be successful and Tests where tests when and why "
        "fail";
    // The threshold belongs to the row: 0.6 for the first search, 0.7 for the other three.
    static const NearestSearch searches[] = {
        {MEASURE_LEVENSHTEIN_PREFIX, "Test", 0.6, t1, "pattern levensthein plus word\n"},
        {MEASURE_LEVENSHTEIN, "Test", 0.7, t1, "\npattern levensthein word\n"},
        {MEASURE_LEVENSHTEIN_WINDOW, "tests where", 0.7, t3, "\npattern leven (phrase)\n"},
        {MEASURE_JARO, "tests where", 0.7, t4, "\npattern Jaro (phrase)\n"},
    };
    for (const NearestSearch& search : searches) {
        // The measure is taken from the shared settings, not passed to the engine, so it is set
        // before the engine is built and run. It stays set after the loop, with the last row's
        // value.
        config.patternNearest = search.patternNearest;
        LxParlune engine(search.pattern, search.threshold, MODE_NEAREST, ENC_UTF8);
        engine.match(search.text, ENC_UTF8);
        output(search.label);
        output(std::string("source :'") + search.pattern + "'\n");
        output(std::string("text   :'") + search.text + "'\n\n");
        const LxResults& results = engine.results;
        for (std::size_t i = 0; i < results.texts.size(); ++i) {
            // The number of texts drives the loop, and the ratings are a parallel list checked on
            // its own: an entry without a rating prints as 0.000000.
            const double value = i < results.distances.size() ? results.distances[i] : 0.0;
            std::string line = "rating : " + rating(value) + " , '" + results.texts[i] + "' [";
            // A position needs both its numbers; an entry without them is printed as "[,]".
            if (i < results.positions.size() && results.positions[i].size() >= 2)
                line += std::to_string(results.positions[i][0]) + "," + std::to_string(results.positions[i][1]);
            else
                line += ",";
            output(line + "]\n");
        }
    }
}

void unitTestBlock() {
    const std::string source = "Match block1";
    output("block match, source is '" + source + "'\n\n");
    // One engine serves all four texts, so each rating is read before the next match.
    LxParlune engine(source, 0.0, MODE_BLOCK, ENC_UTF8);
    for (const char* text : {"Match block1", "Matched block1", "Match block2", "Matches blocks1"}) {
        engine.match(text, ENC_UTF8);
        // Calling front() on an empty list is undefined, so a match that leaves no rating is shown
        // as 0.000000.
        const double value = engine.results.distances.empty() ? 0.0 : engine.results.distances.front();
        output(std::string("rating for '") + text + "' is " + rating(value) + "\n");
    }
}

}  // namespace Parlune
