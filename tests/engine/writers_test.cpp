// The three result forms byte for byte, and the print helpers.
#include "engine/writers.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "support/utf8_reference.h"
#include "text/encoding.h"

using namespace Parlune;

namespace {

using Parlune::NPOS;
// Comes out as NaN in the text and CSV forms and as -2 in JSON. Being 2^64 - 2, it also lies above
// the 2^52 limit for JSON positions, so code that maps positions has to test for it before that
// limit.
constexpr std::uint64_t NAN_POS = std::uint64_t(-2);

// One result as the tests write it down. An empty file means the result has no file name. The tag
// counts for kind 1, the distance for kinds 2 and 3.
struct Row {
    std::string file;
    std::string text;
    std::uint64_t begin;
    std::uint64_t end;
    double distance;
    std::string tag;
};

// Turns rows into the parallel vectors of a result set: index i in each vector belongs to row i,
// so every row must push to all five, even when its file or tag is empty. The encoding member
// keeps its default; a test that stores other bytes sets it afterwards.
LxResults makeResults(int kind, const std::vector<Row>& rows) {
    LxResults results;
    results.kind = kind;
    for (const Row& row : rows) {
        results.files.push_back(row.file);
        results.texts.push_back(row.text);
        results.positions.push_back({row.begin, row.end});
        results.distances.push_back(row.distance);
        results.tags.push_back(row.tag);
    }
    return results;
}

// The script result set of the documented example: apple with the tag fruit,
// ape without a tag.
LxResults fruitResults() { return makeResults(1, {{"", "apple", 15, 19, 0, "fruit"}, {"", "ape", 22, 24, 0, ""}}); }

// Nearest results of a folder search.
LxResults nearestResults(bool withFiles) {
    // An empty name stands for a search without files, which leaves out the File: prefix and the
    // JSON key.
    const std::string file = withFiles ? "docs/notes.txt" : "";
    return makeResults(2, {{file, "tests", 27, 31, 0.8, ""}, {file, "TEST", 37, 40, 0.75, ""}});
}

// Sets the thread's decimal point for the life of the guard.
class DecimalPointGuard {
public:
    // The initialiser list saves the old value before the body overwrites it; the other way round
    // the old value would be lost.
    explicit DecimalPointGuard(char32_t point) : saved(config.decimalPoint) { config.decimalPoint = point; }
    // Runs on every way out of the scope, so later tests on the same thread see the earlier
    // decimal point again.
    ~DecimalPointGuard() { config.decimalPoint = saved; }

private:
    char32_t saved;
};

// The document as the JSON library itself lays it out, built from one
// object per result: what the writer's own layout must equal byte for byte.
std::string jsonByLibrary(const LxResults& results) {
    // The JSON number expected for a position. NAN_POS is tested first because it would otherwise
    // fall under the 2^52 rule and give -1. For example 2^52 - 1 stays 4503599627370495, while
    // 2^52 becomes -1.
    auto position = [](std::uint64_t pos) -> Poco::Int64 {
        if (pos == NAN_POS) return -2;
        return pos >= (std::uint64_t(1) << 52) ? -1 : static_cast<Poco::Int64>(pos);
    };
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array();
    for (std::size_t i = 0; i < results.files.size(); ++i) {
        // Without the option the library sorts keys by name and would put distance before file;
        // the expected order is the order of the set calls below.
        Poco::JSON::Object::Ptr item = new Poco::JSON::Object(Poco::JSON_PRESERVE_KEY_ORDER);
        // The key is left out for each row on its own, so a set may mix results with and without a
        // file name.
        if (!results.files[i].empty()) item->set("file", support::legalUtf8(results.files[i]));
        item->set("posBegin", position(results.positions[i][0]));
        item->set("posEnd", position(results.positions[i][1]));
        item->set("result", support::legalUtf8(results.texts[i]));
        // Kind 1 carries a tag, other kinds a rating. The rating is a fixed text and not taken
        // from the results, so a set of another kind compared with this function needs the
        // distance 0.5 in each row.
        if (results.kind == 1)
            item->set("tag", support::legalUtf8(results.tags[i]));
        else
            item->set("distance", std::string("0.50000000"));
        list->add(item);
    }
    Poco::JSON::Object document(Poco::JSON_PRESERVE_KEY_ORDER);
    document.set("results", list);
    std::ostringstream out;
    // Indent 2 and step 5 give the layout: the results key stands at column 2, the braces of each
    // result at 2 + 5 = 7, its keys at 7 + 5 = 12, and the last closing brace at 2 again.
    document.stringify(out, 2, 5);
    return out.str();
}

}  // namespace

// Checks the writer's hand-made layout and escaping against the JSON library for both kinds, with
// and without file names. Each sample text is used as result, as tag and, behind "d/", as file
// name, so the three fields meet the same escapes.
TEST(Writers, JsonLayoutEqualsTheLibrarysOwn) {
    // The samples cover the empty text, characters that need escapes, two to four byte characters,
    // bytes that are not UTF-8, and an embedded NUL, which needs the constructor with a length
    // because the plain one stops at the first NUL.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" back \\ slash /",
        "controls \x01\x02\x1F\x7F \b\f\n\r\t end",
        "K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\xA8",
        "broken \xC3 \xFF \x80 bytes",
        std::string("nul \0 inside", 13),
        // Every printable ASCII character: written as the library writes it.
        [] {
            // Collects the 95 characters from space to tilde. The loop ends at 0x7F, the largest
            // value of a signed char, so the counter never overflows.
            std::string all;
            for (char c = 0x20; c < 0x7F; ++c) all += c;
            return all;
        }(),
    };
    for (int kind : {1, 2}) {
        for (bool withFiles : {false, true}) {
            SCOPED_TRACE(std::to_string(kind) + (withFiles ? " files" : ""));
            std::vector<Row> rows;
            std::uint64_t pos = 0;
            // Braced lists are evaluated from left to right, so pos++ takes effect before pos + 3
            // is read: the first row gets begin 0 and end 4, the second 1 and 5.
            for (const std::string& text : texts)
                rows.push_back({withFiles ? "d/" + text : "", text, pos++, pos + 3, 0.5, text});
            // The two edge rows have no file name even when the others do, so the optional key is
            // also tried within one mixed set.
            rows.push_back({"", "edge", NPOS, NAN_POS, 0.5, ""});
            // Both sides of the limit in one row: the begin 2^52 is expected as -1, the end 2^52 -
            // 1 as the number itself.
            rows.push_back({"", "edge", std::uint64_t(1) << 52, (std::uint64_t(1) << 52) - 1, 0.5, ""});
            const LxResults results = makeResults(kind, rows);
            EXPECT_EQ(anyResultsToJSON(results, 2), jsonByLibrary(results));
        }
    }
    // With no results the kind plays no part, so default sets are enough to compare the bare
    // frame.
    EXPECT_EQ(anyResultsToJSON(LxResults(), 2), jsonByLibrary(LxResults()));
}

// A document written to a stream in pieces has the bytes of the one handed
// back whole, for every form and encoding, across many buffer seams and
// with a result longer than a whole buffer.
TEST(Writers, StreamedDocumentEqualsTheReturnedOne) {
    const std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" back \\ slash /",
        "comma, and\nline",
        "controls \x01\x1F end",
        "K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80",
    };
    for (int kind : {1, 2}) {
        for (bool withFiles : {false, true}) {
            std::vector<Row> rows;
            // Texts change with each row and tags with every third, so the pairs vary: row 7 has
            // the text "plain" and the tag with the quotes. Many short rows of uneven length let
            // buffer ends fall at different places within a row.
            for (std::uint64_t i = 0; i < 20000; ++i) {
                const std::string& text = texts[i % texts.size()];
                const std::string& tag = texts[(i / 3) % 6];
                rows.push_back({withFiles ? "d/" + std::to_string(i % 7) : "", text, i, i + 2, 0.25, tag});
            }
            rows.push_back({"", "edge", NPOS, NAN_POS, 0.5, ""});
            // A single result of 200002 bytes among short ones; its last character takes two bytes
            // in UTF-8, so a cut at the end of the long run could split it.
            rows.insert(rows.begin() + 5000, Row{"", std::string(200000, 'x') + "\xC3\xA4", 7, 9, 0.5, "long"});
            const LxResults results = makeResults(kind, rows);
            struct Form {
                int id;
                std::string (*whole)(const LxResults&, int);
            };
            // Pairs each form id, which the stream writer takes, with the function that returns
            // the same form as a string.
            for (const Form& form : {Form{FORM_TEXT, anyResultsToHRF}, Form{FORM_CSV, anyResultsToCSV},
                                     Form{FORM_JSON, anyResultsToJSON}}) {
                for (int encoding : {2, 3, 30}) {
                    SCOPED_TRACE(std::to_string(kind) + (withFiles ? " files " : " ") + std::to_string(form.id) + " " +
                                 std::to_string(encoding));
                    std::ostringstream stream;
                    writeResults(results, form.id, encoding, stream);
                    const std::string expected = form.whole(results, encoding);
                    // Guards the test itself: a short document would pass the comparison without
                    // ever crossing a buffer seam.
                    EXPECT_GT(expected.size(), std::size_t(400000));
                    // A plain truth check keeps a failure message short; an equality check would
                    // print both documents, each over 400000 bytes.
                    EXPECT_TRUE(stream.str() == expected);
                }
            }
        }
    }
    // A set without results still has to send the JSON frame to the stream.
    std::ostringstream empty;
    writeResults(LxResults(), FORM_JSON, 2, empty);
    EXPECT_EQ(empty.str(), jsonByLibrary(LxResults()));
}

// A document written in parts - rows of result sets handed over one after
// another, with its bytes going to a string and then to a stream - has the
// bytes of the one written whole, for every form and every way of cutting
// the results into batches.
TEST(Writers, DocumentInPartsEqualsTheWholeOne) {
    const std::vector<std::string> texts = {"", "plain", "quote \" back \\", "comma, and\nline",
                                            "K\xC3\xA4se \xF0\x9F\x98\x80"};
    struct Form {
        int id;
        std::string (*whole)(const LxResults&, int);
    };
    for (int kind : {1, 2}) {
        for (bool withFiles : {false, true}) {
            // Gives 3002 rows: 3000 short ones, the edge row, and one of 100000 bytes at index
            // 1000, which falls into the second batch when batches hold 1000 rows.
            std::vector<Row> rows;
            for (std::uint64_t i = 0; i < 3000; ++i)
                rows.push_back({withFiles ? "d/" + std::to_string(i % 7) : "", texts[i % texts.size()], i, i + 2, 0.25,
                                texts[(i / 3) % texts.size()]});
            rows.push_back({"", "edge", NPOS, NAN_POS, 0.5, ""});
            rows.insert(rows.begin() + 1000, Row{"", std::string(100000, 'x'), 7, 9, 0.5, "long"});
            const LxResults results = makeResults(kind, rows);
            for (const Form& form : {Form{FORM_TEXT, anyResultsToHRF}, Form{FORM_CSV, anyResultsToCSV},
                                     Form{FORM_JSON, anyResultsToJSON}}) {
                const std::string expected = form.whole(results, 2);
                // One row at a time, a size that leaves a shorter last batch, a large one, and the
                // whole set in one call.
                for (std::size_t batch : {std::size_t(1), std::size_t(3), std::size_t(1000), results.size()}) {
                    SCOPED_TRACE(std::to_string(kind) + (withFiles ? " files " : " ") + std::to_string(form.id) +
                                 " batch " + std::to_string(batch));
                    std::string first;
                    std::ostringstream rest;
                    LxResultsDocument document(form.id, &first, nullptr);
                    for (std::size_t from = 0; from < results.size(); from += batch) {
                        // Past the middle, the bytes go to the stream.
                        if (from >= results.size() / 2 && from < results.size() / 2 + batch)
                            document.retarget(nullptr, &rest);
                        // The upper bound is cut to the size, as the last batch may be short: with
                        // batches of 1000 it starts at 3000 and holds 2 rows.
                        std::vector<Row> slice(
                            rows.begin() + static_cast<std::ptrdiff_t>(from),
                            rows.begin() + static_cast<std::ptrdiff_t>(std::min(from + batch, results.size())));
                        // The set passed in is a temporary that ends with the call, so the
                        // document has to be done with its rows when the call returns.
                        document.rows(makeResults(kind, slice), slice.size());
                    }
                    // A count of 0 adds nothing, even with a full set at hand; the row count below
                    // would show it otherwise.
                    document.rows(results, 0);
                    document.finish();
                    EXPECT_EQ(document.rowCount(), results.size());
                    // Shows that the switch really sent bytes to the stream. A single batch never
                    // switches, so its stream may stay empty.
                    if (batch < results.size()) {
                        EXPECT_FALSE(rest.str().empty());
                    }
                    EXPECT_TRUE(first + rest.str() == expected);
                }
                // The rows of the first results of a set only; a count past
                // the set's size writes the set.
                std::string firstTwo;
                {
                    // The inner block ends the document's life before the string is read.
                    LxResultsDocument document(form.id, &firstTwo, nullptr);
                    document.rows(results, 2);
                    // The set has one row, so the count of 5 is cut to 1, and the total becomes 2
                    // + 1 = 3.
                    document.rows(makeResults(kind, {rows.back()}), 5);
                    document.finish();
                    EXPECT_EQ(document.rowCount(), 3u);
                }
                // The second set must continue the first without a new frame, so the outcome
                // equals one set of these three rows.
                EXPECT_EQ(firstTwo, form.whole(makeResults(kind, {rows[0], rows[1], rows.back()}), 2));
            }
        }
    }
}

// An empty tag is treated differently by each form: the text form drops the tag part, CSV keeps an
// empty quoted field so that both lines have four fields, and JSON writes an empty string.
TEST(Writers, ScriptResultsInAllThreeForms) {
    const LxResults results = fruitResults();
    EXPECT_EQ(anyResultsToHRF(results, 2), "[15, 19] \"apple\" tag:\"fruit\"\n[22, 24] \"ape\"\n");
    EXPECT_EQ(anyResultsToCSV(results, 2), "15,19,apple,\"fruit\"\n22,24,ape,\"\"\n");
    const std::string json =
        "{\n"
        "  \"results\": [\n"
        "       {\n"
        "            \"posBegin\": 15,\n"
        "            \"posEnd\": 19,\n"
        "            \"result\": \"apple\",\n"
        "            \"tag\": \"fruit\"\n"
        "       },\n"
        "       {\n"
        "            \"posBegin\": 22,\n"
        "            \"posEnd\": 24,\n"
        "            \"result\": \"ape\",\n"
        "            \"tag\": \"\"\n"
        "       }\n"
        "  ]\n"
        "  }";
    EXPECT_EQ(anyResultsToJSON(results, 2), json);
}

// Ratings are written with eight decimals: quoted in the text form, bare in CSV, and as a string,
// not a number, in JSON.
TEST(Writers, NearestResultsCarryRatingsAndFiles) {
    const LxResults withFiles = nearestResults(true);
    EXPECT_EQ(anyResultsToHRF(withFiles, 2),
              "File: docs/notes.txt,[27, 31] \"tests\", \"0.80000000\"\n"
              "File: docs/notes.txt,[37, 40] \"TEST\", \"0.75000000\"\n");
    EXPECT_EQ(anyResultsToCSV(withFiles, 2),
              "File: docs/notes.txt,27,31,tests,0.80000000\n"
              "File: docs/notes.txt,37,40,TEST,0.75000000\n");
    const std::string json =
        "{\n"
        "  \"results\": [\n"
        "       {\n"
        "            \"file\": \"docs/notes.txt\",\n"
        "            \"posBegin\": 27,\n"
        "            \"posEnd\": 31,\n"
        "            \"result\": \"tests\",\n"
        "            \"distance\": \"0.80000000\"\n"
        "       },\n"
        "       {\n"
        "            \"file\": \"docs/notes.txt\",\n"
        "            \"posBegin\": 37,\n"
        "            \"posEnd\": 40,\n"
        "            \"result\": \"TEST\",\n"
        "            \"distance\": \"0.75000000\"\n"
        "       }\n"
        "  ]\n"
        "  }";
    EXPECT_EQ(anyResultsToJSON(withFiles, 2), json);

    // Without file names the lines differ only by the prefix.
    const LxResults plain = nearestResults(false);
    const std::string prefix = "File: docs/notes.txt,";
    std::string stripped = anyResultsToHRF(withFiles, 2);
    // Each round searches from the start and removes one prefix with its comma, so the text
    // shrinks until none is left and the loop ends.
    for (std::size_t at; (at = stripped.find(prefix)) != std::string::npos;) stripped.erase(at, prefix.size());
    EXPECT_EQ(anyResultsToHRF(plain, 2), stripped);
    EXPECT_EQ(anyResultsToCSV(plain, 2), "27,31,tests,0.80000000\n37,40,TEST,0.75000000\n");
}

// The text and CSV forms have no header, so no results means no bytes. JSON keeps its frame, with
// an empty line between the brackets, whatever the kind.
TEST(Writers, EmptyResultSet) {
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        LxResults empty;
        empty.kind = kind;
        EXPECT_EQ(anyResultsToHRF(empty, 2), "");
        EXPECT_EQ(anyResultsToCSV(empty, 2), "");
        EXPECT_EQ(anyResultsToJSON(empty, 2), "{\n  \"results\": [\n\n  ]\n  }");
    }
}

TEST(Writers, UnsetAndNotReportedPositions) {
    struct Case {
        std::uint64_t begin, end;
        const char* hrf;
        const char* csv;
        const char* jsonBegin;
        const char* jsonEnd;
    };
    // Text and CSV print large positions in full where JSON gives -1 from 2^52 on. 2^31 + 5 =
    // 2147483653 is above the largest signed 32-bit number, so a narrowing on the way would show
    // as a wrong value.
    const std::vector<Case> cases = {
        {NPOS, NPOS, "[nPos, nPos] \"x\"\n", "nPos,nPos,x,\"\"\n", "\"posBegin\": -1,", "\"posEnd\": -1,"},
        {NAN_POS, NAN_POS, "[NaN, NaN] \"x\"\n", "NaN,NaN,x,\"\"\n", "\"posBegin\": -2,", "\"posEnd\": -2,"},
        {3, NPOS, "[3, nPos] \"x\"\n", "3,nPos,x,\"\"\n", "\"posBegin\": 3,", "\"posEnd\": -1,"},
        // Positions beyond what a 32-bit int or 2^52 can carry.
        {std::uint64_t(1) << 52, 0, "[4503599627370496, 0] \"x\"\n", "4503599627370496,0,x,\"\"\n", "\"posBegin\": -1,",
         "\"posEnd\": 0,"},
        // Large texts: positions above 32 bits stay exact in JSON.
        {(std::uint64_t(1) << 31) + 5, (std::uint64_t(1) << 52) - 1, "[2147483653, 4503599627370495] \"x\"\n",
         "2147483653,4503599627370495,x,\"\"\n", "\"posBegin\": 2147483653,", "\"posEnd\": 4503599627370495,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hrf);
        const LxResults results = makeResults(1, {{"", "x", c.begin, c.end, 0, ""}});
        EXPECT_EQ(anyResultsToHRF(results, 2), c.hrf);
        EXPECT_EQ(anyResultsToCSV(results, 2), c.csv);
        const std::string json = anyResultsToJSON(results, 2);
        // The searched piece ends with the comma after the number, so 3 cannot be found as the
        // start of a longer number.
        EXPECT_NE(json.find(c.jsonBegin), std::string::npos) << json;
        EXPECT_NE(json.find(c.jsonEnd), std::string::npos) << json;
    }
}

// A file or text field is quoted when it holds a comma, a double quote, a line feed or a carriage
// return, and inner quotes are doubled: say "hi" becomes "say ""hi""". A space alone is no reason.
// The tag is quoted in each case, even when empty, and a quoted file field includes its File:
// prefix.
TEST(Writers, CsvQuotesOnlyFieldsThatNeedIt) {
    struct Case {
        const char* file;
        const char* text;
        const char* tag;
        const char* csv;
    };
    const std::vector<Case> cases = {
        {"", "plain text", "", "0,1,plain text,\"\"\n"},
        {"", "a,b", "", "0,1,\"a,b\",\"\"\n"},
        {"", "say \"hi\"", "", "0,1,\"say \"\"hi\"\"\",\"\"\n"},
        {"", "line\nnext", "t", "0,1,\"line\nnext\",\"t\"\n"},
        {"", "cr\rhere", "", "0,1,\"cr\rhere\",\"\"\n"},
        {"", "x", "tag \"q\"", "0,1,x,\"tag \"\"q\"\"\"\n"},
        {"", "x", "a,b", "0,1,x,\"a,b\"\n"},
        {"a,b.txt", "x", "", "\"File: a,b.txt\",0,1,x,\"\"\n"},
        {"d/n.txt", "x", "", "File: d/n.txt,0,1,x,\"\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const LxResults results = makeResults(1, {{c.file, c.text, 0, 1, 0, c.tag}});
        EXPECT_EQ(anyResultsToCSV(results, 2), c.csv);
    }
    // The human-readable form escapes nothing.
    const LxResults results = makeResults(1, {{"", "a,\"b\"\nc", 0, 1, 0, ""}});
    EXPECT_EQ(anyResultsToHRF(results, 2), "[0, 1] \"a,\"b\"\nc\"\n");
}

TEST(Writers, JsonEscapesAndKeepsUtf8) {
    const LxResults results = makeResults(1, {{"", "K\xC3\xA4se \"q\"\n", 0, 5, 0, "t\\"}});
    const std::string json = anyResultsToJSON(results, 2);
    EXPECT_NE(json.find("\"result\": \"K\xC3\xA4se \\\"q\\\"\\n\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"tag\": \"t\\\\\""), std::string::npos) << json;
}

TEST(Writers, DecimalPointOfTheSettingsReachesRatings) {
    // Has to exist before the first writer call, since the writers take the decimal point from the
    // settings while they format.
    DecimalPointGuard guard(U',');
    const LxResults results = makeResults(2, {{"", "tests", 27, 31, 0.8, ""}});
    EXPECT_EQ(anyResultsToHRF(results, 2), "[27, 31] \"tests\", \"0,80000000\"\n");
    // In CSV the rating with a comma is quoted so that it stays one field.
    EXPECT_EQ(anyResultsToCSV(results, 2), "27,31,tests,\"0,80000000\"\n");
    EXPECT_NE(anyResultsToJSON(results, 2).find("\"distance\": \"0,80000000\""), std::string::npos);
}

// Kind 3 is written like kind 2, with a rating and no tag; a whole number such as 1 still gets its
// eight zeros.
TEST(Writers, BlockRatingsAreWrittenWithEightDecimals) {
    const LxResults results = makeResults(3, {{"", "match", 0, 0, 1.0, ""}});
    EXPECT_EQ(anyResultsToHRF(results, 2), "[0, 0] \"match\", \"1.00000000\"\n");
    EXPECT_EQ(anyResultsToCSV(results, 2), "0,0,match,1.00000000\n");
}

TEST(Writers, ReEncodedSetIsDecodedAndWrittenInTheGivenEncoding) {
    // Texts and tags stored in UTF-16LE (as re-encoding leaves them).
    LxResults stored = makeResults(1, {{"", utf8ToEnc("K\xC3\xA4se", 3), 0, 3, 0, utf8ToEnc("n\xC3\xA4h", 3)}});
    // Tells the writers how to decode the stored bytes; the helper leaves this member at its
    // default, which would not fit the UTF-16LE texts.
    stored.encoding = 3;
    const LxResults utf8 = makeResults(1, {{"", "K\xC3\xA4se", 0, 3, 0, "n\xC3\xA4h"}});
    // Covers the stored encoding itself as well as two others, since the result must depend on the
    // target only.
    for (int target : {2, 3, 30}) {
        SCOPED_TRACE(target);
        const std::string hrf = anyResultsToHRF(stored, target);
        // The brackets, quotes and line end are converted along with the texts, so the expected
        // line is built in UTF-8 and converted as a whole.
        EXPECT_EQ(hrf, utf8ToEnc("[0, 3] \"K\xC3\xA4se\" tag:\"n\xC3\xA4h\"\n", target));
        EXPECT_EQ(anyResultsToCSV(stored, target), anyResultsToCSV(utf8, target));
        EXPECT_EQ(anyResultsToJSON(stored, target), anyResultsToJSON(utf8, target));
    }
    // Latin 1 holds a single byte for the umlaut.
    EXPECT_EQ(anyResultsToCSV(stored, 30), "0,3,K\xE4se,\"n\xE4h\"\n");
}

// The member functions treat the id 1 as 2, whereas the free functions do not. The results are
// assigned directly, so no script has to run.
TEST(Writers, MembersTakeDefaultAsUtf8) {
    LxParlune engine;
    engine.results = fruitResults();
    EXPECT_EQ(engine.resultsToHRF(1), engine.resultsToHRF(2));
    EXPECT_EQ(engine.resultsToCSV(1), engine.resultsToCSV(2));
    EXPECT_EQ(engine.resultsToJSON(1), engine.resultsToJSON(2));
    EXPECT_EQ(engine.resultsToCSV(2), anyResultsToCSV(engine.results, 2));
    EXPECT_EQ(engine.resultsToHRF(3), anyResultsToHRF(engine.results, 3));
    // Keeps the comparisons above from passing on two empty strings.
    EXPECT_FALSE(engine.resultsToCSV(1).empty());
    // The free writers pass an unknown id on to the converters: no text.
    EXPECT_EQ(anyResultsToCSV(engine.results, 1), "");
}

// Bytes are written in upper case without a leading zero, separated by one space: the line feed is
// A and NUL is 0. Values above 0x7F count as unsigned, so C3 stays two digits.
TEST(Writers, PrintBytesHex) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\xC3\xA9", "61 C3 A9"},
        {"\n", "A"},
        {"", ""},
        {std::string("\x00\xFF\x10", 3), "0 FF 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(printBytesHex(c.first), c.second);
    }
}

TEST(Writers, OutputConvertsToTheEncoding) {
    std::ostringstream captured;
    // The stream's old buffer has to be put back before the local one is destroyed, and before the
    // check, so that a failure message reaches the real output.
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    output("K\xC3\xA4se", 3);
    output("|", 2);
    output("\xC3\xA4", 30);
    // The call without an id takes the global encoding, which is changed for this one call and
    // then restored.
    const int savedEncoding = encoding;
    encoding = 4;
    output("a");
    encoding = savedEncoding;
    std::cout.rdbuf(saved);
    // Twelve bytes: eight for four UTF-16LE characters, one for the bar, one for the Latin 1
    // umlaut, and two for the last letter with its high byte first. The length is given because
    // the text contains NULs.
    EXPECT_EQ(captured.str(), std::string("K\0\xE4\0s\0e\0|\xE4\0a", 12));
}

// The context form of a result shows whole characters only, so every form
// written from it is well-formed UTF-8; a text in memory and a file alike.
TEST(Writers, VerboseResultsStayWellFormed) {
    std::string euros;
    // Ten characters of three bytes each put 30 bytes on either side of both hits, more than the
    // context takes, so the two results look the same.
    for (int i = 0; i < 10; ++i) euros += "\xE2\x82\xAC";
    const std::string text = euros + "X" + euros + "X" + euros;
    const std::string context = euros.substr(0, 18);  // six of them: 20 bytes would cut the seventh
    const std::string want = context + "-->X<--" + context;
    support::ScratchFolder folder("parlune-writers-test-");
    const std::string path = folder.file("text.txt");
    support::writeFile(path, text);
    // Keeps a copy of the whole settings, which the last line of the test puts back.
    const LxConfig saved = config;
    config.verboseResult = true;
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        LxParlune engine("matchEnd find('X'); loop", 2);
        ASSERT_TRUE(fromFile ? engine.matchFile(path, 2) : engine.match(text, 2));
        EXPECT_EQ(engine.results.texts, (std::vector<std::string>{want, want}));
        const std::string json = engine.resultsToJSON(2);
        EXPECT_NE(json.find("\"result\": \"" + want + "\""), std::string::npos) << json;
        // UTF-16 has no place for stray UTF-8 bytes, so getting the same document back from the
        // round trip speaks for its being well-formed.
        EXPECT_EQ(encToUtf8(utf8ToEnc(json, 3), 3), json);
    }
    config = saved;
}

TEST(Writers, JsonTextsAreUtf8) {
    // File names are bytes, and a result or a tag taken from a file read as
    // UTF-8 keeps the file's bytes: in JSON each byte that is no part of
    // well-formed UTF-8 becomes U+FFFD, so that the document is UTF-8
    // throughout; the text and CSV forms keep the bytes, and well-formed
    // text stays as it is.
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string want;
    };
    // The replacement counts bytes, not broken sequences: E2 82 before the x gives two U+FFFD, and
    // the surrogate ED A0 80 gives three.
    const std::vector<Case> cases{
        {"d/caf\xE9.txt", "d/caf" + R + ".txt"},
        {"d/caf\xC3\xA9.txt", "d/caf\xC3\xA9.txt"},
        {"\xE9", R},
        {"a\xC3", "a" + R},                                          // cut short at the end
        {"\xE2\x82x\xF0\x9F\x98\x80", R + R + "x\xF0\x9F\x98\x80"},  // cut short, then whole
        {"\xC0\xAF/\xED\xA0\x80", R + R + "/" + R + R + R},          // overlong, surrogate
        {"\xF4\x90\x80\x80\xFF", R + R + R + R + R},                 // beyond U+10FFFF
        {"q\\\x01\xE9", "q\\\x01" + R},
        {"K\xE4se -->und<-- Brot\n", "K" + R + "se -->und<-- Brot\n"},  // a result with its context
    };
    // Puts the odd bytes into one field at a time, with plain values in the others, so a failure
    // names the field.
    enum Field { FILE_NAME, RESULT, TAG };
    for (const Case& c : cases) {
        for (Field field : {FILE_NAME, RESULT, TAG}) {
            SCOPED_TRACE(c.bytes + (field == FILE_NAME ? " as file" : field == RESULT ? " as result" : " as tag"));
            const std::string file = field == FILE_NAME ? c.bytes : "f.txt";
            const std::string text = field == RESULT ? c.bytes : "apple";
            const std::string tag = field == TAG ? c.bytes : "t";
            const LxResults results = makeResults(1, {{file, text, 0, 4, 0, tag}});
            const std::string json = anyResultsToJSON(results, 2);
            // Parsing undoes the escapes, so the value can be compared with the wanted text
            // directly, as in the case with a backslash and a control character.
            Poco::JSON::Parser parser;
            const Poco::JSON::Object::Ptr document = parser.parse(json).extract<Poco::JSON::Object::Ptr>();
            const Poco::JSON::Object::Ptr first = document->getArray("results")->getObject(0);
            const char* key = field == FILE_NAME ? "file" : field == RESULT ? "result" : "tag";
            EXPECT_EQ(first->getValue<std::string>(key), c.want);
            EXPECT_EQ(json, jsonByLibrary(results));
            EXPECT_EQ(anyResultsToHRF(results, 2), "File: " + file + ",[0, 4] \"" + text + "\" tag:\"" + tag + "\"\n");
            // Checks the reference helper against the table too: the expected JSON is built with
            // it, so an error shared with the writer would otherwise go unseen.
            EXPECT_EQ(support::legalUtf8(c.bytes), c.want);
        }
        // CSV keeps the bytes too (a field with a line end is quoted).
        const LxResults results = makeResults(1, {{c.bytes, c.bytes, 0, 4, 0, c.bytes}});
        // None of the cases holds a double quote, so no quote is doubled and the bytes can be
        // found unchanged even inside a quoted field.
        EXPECT_NE(anyResultsToCSV(results, 2).find(c.bytes), std::string::npos);
    }
}
