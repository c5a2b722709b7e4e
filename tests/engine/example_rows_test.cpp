// The forty example rows that come with the program: each script runs over
// its text and must store exactly the expected result texts, in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "support/engine_paths.h"

using namespace Parlune;

namespace {

// Rows are keyed for the reader by list and number. Both go into the failure trace, and together
// they also pick out user 47, whose text is not kept in the table. The expected texts are compared
// as a whole vector, so their order and count matter, and an empty text is a result of its own:
// {""} means one empty result, {} means none.
struct Row {
    const char* list;
    int number;
    const char* script;
    std::string text;
    std::vector<std::string> want;
    // A mask of support::PATH_ bits. checkRows tests it against the path it was called with, and
    // expects it to be non-zero exactly when why is set.
    unsigned skip = 0;          // paths the row leaves out
    const char* why = nullptr;  // and why
};

// User example 47 runs over 100,000,000 bytes "X" followed by "TT".
const std::string& longText() {
    // A function-local static is built once per process, on the first call, so the 100,000,002
    // bytes are neither built when row 47 is skipped nor built again for another path. Returning a
    // reference keeps callers from copying them.
    static const std::string text = std::string(100000000, 'X') + "TT";
    return text;
}

// The text of user 47 is empty here on purpose: checkRows replaces it with longText(). A row added
// with that list and number would get the long text as well.
const std::vector<Row>& rows() {
    // Static, because checkRows runs once for the string and once more for each parameterized
    // path, and also because its references into the rows must stay valid while an engine holds a
    // pointer to a row's text.
    static const std::vector<Row> table = {
        {"user", 1, "match ( 'aËಭݣԓԖ汉ᎧᎾ' )", "aËಭݣԓԖ汉ᎧᎾ", {"aËಭݣԓԖ汉ᎧᎾ"}},
        {"user",
         2,
         "match skip find( eos space ) \nifMatch matchEnd( letter )",
         "End of sentence. Now start the next sentence.",
         {"N"}},
        {"user",
         3,
         "match find( word ) \nmatch test( blank 'more' )  \nifMatch end\nreset\nloop",
         "Find the word that is followed by more and see if there is more in the text.",
         {"by", "is"}},
        {"user",
         4,
         "match find(bow 'a');\nifMatch matchEnd find(eow); loop;",
         "Find the words apple, ape and award.",
         {"apple", "ape", "and", "award"}},
        {"user", 5, "match ( hex [1,ff00] )", "fe78", {"fe78"}},
        {"user",
         6,
         "match ( '678' )\nifMatch { match ( isNumber[900,999]( digit digit digit ) '-' digit );}",
         "678901-8",
         {"678901-8"}},
        {"user",
         8,
         "matchEnd find( pure [1900,@] '.' pure [1,12] '.' pure [1,31] )\nloop",
         "Find dates like 2020.12.30 or 2021.01.14 but not numbers like 12344.23 or 12344.23.12",
         {"2020.12.30", "2021.01.14"}},
        {"user",
         9,
         "match at find( int[1900,1999] '-' digit digit '-' digit digit ) \nifMatch { \n  reset \n  match ( repeat[4]( "
         "digit ) '-') \n  match ( 1  '-' [1,31] ) \n  ifNoMatch match ( 2  '-' [1,29] ) \n  ifNoMatch match ( 3  '-' "
         "[1,31] ) \n  ifNoMatch match ( 4  '-' [1,30] ) \n  ifNoMatch match ( 5  '-' [1,31] ) \n  ifNoMatch match ( 6 "
         " '-' [1,30] ) \n  ifNoMatch match ( 7  '-' [1,31] ) \n  ifNoMatch match ( 8  '-' [1,31] ) \n  ifNoMatch "
         "match ( 9  '-' [1,30] ) \n  ifNoMatch match ( 10 '-' [1,31] ) \n  ifNoMatch match ( 11 '-' [1,30] ) \n  "
         "ifNoMatch match ( 12 '-' [1,31] ) \n  ifMatch end \n} \nreset\nloop",
         "Find 1924-01-31, 1900-07-14, 1900-01-01 and 1999-02-28 but not 1999-2-28, 1999-2-31, 1180-07-14, 2000-01-31 "
         "OR 1999.2.28",
         {"1924-01-31", "1900-07-14", "1900-01-01", "1999-02-28"}},
        {"user", 11, "{ matchEnd find( all(!digit !letter char)); } total 2;", "K427Vm_texb_", {"_", "_"}},
        {"user", 17, "match find (word); ifMatch replace; loop;", "Look for last word, which is target.", {"target"}},
        {"user",
         19,
         "matchEnd find( bow ~'A' repeat[2,@]( last(~'S') letter )  )\nloop",
         "Find words apples, apes, ants, Amazonas but not as, Arizona, apply",
         {"apples", "apes", "ants", "Amazonas"}},
        {"user",
         22,
         "matchEnd find( bow repeat[1,@]( letter notlast 'ed')  )\nloop",
         "Find words but not ended and blended.",
         {"Find", "words", "but", "not", "and"}},
        {"user",
         33,
         "match all( any( '+' '-' digit ) repeat[0,@]( digit ) '.' repeat[1,@]( digit ))  \nifMatch { end \n} else { "
         "\n  match all( '.' repeat[1,@]( digit )) \n  ifMatch end \n}\nmoveon \nloop",
         "find a float number -56.787,-.374 and .8798, also +7.343 and not -98",
         {"-56.787", "-.374", ".8798", "+7.343"}},
        {"user",
         34,
         "match find( 'AA' repeat[3]( digit )) \nname #code# \nifMatch { \n  end \n  match find ( #code# ) \n} loop",
         "find code AA456 and other occurences in: AA454, AA455, AA456, AA457 , AA456, AA458, AA456, AA454",
         {"AA456", "AA456", "AA456", "AA456"}},
        {"user",
         36,
         "matchEnd find( isWord( any( 'h' 'c' 's' 'b' ) 'at' )) \nloop ",
         "A cat sat on my hat and talked with a bat but not with other cats.",
         {"cat", "sat", "hat", "bat"}},
        {"user",
         37,
         "matchEnd find ( [1,200] ) \nloop",
         "Find numbers +3, 199, 60, 80.9 but not 0 , -70 or 201",
         {"+3", "199", "60", "80.9"}},
        {"user",
         38,
         "matchEnd find( int[-200,200] ) \nloop",
         "Find integer numbers 0, 3, 199, -60 but not 3.5, .70, 500 or +199.67",
         {"0", "3", "199", "-60"}},
        {"user",
         44,
         "matchEnd find( all (unless('unit ') 'test' letter))\nreset\nloop",
         "testa, main testb, unit tests",
         {"testa", "testb"}},
        {"user",
         47,
         "match find( ~'t' 'T' )",
         "",
         {"TT"},
         support::PATH_UTF8_FILE | support::PATH_UTF16_FILE | support::PATH_UTF16_MARK,
         "100 MB: the examples tables test takes this example through the UTF-8 file, whose 100 MB cross "
         "the read window; a UTF-16 file of it (200 MB, read whole, positions mapped over 100 million "
         "characters three times) would take minutes under the sanitizers."},
        {"test", 7, "match each ( ('test' blank) ('all' blank) ('each') )", "test all each cases", {"test all each"}},
        {"test", 10, "match every ( 'each' 'test' blank 'all' )", "test all each cases", {"test all each "}},
        {"test",
         20,
         "match findat[10,25] ( 'test' )",
         "test and more test , but there's only one test in match",
         {"test"}},
        {"test", 22, "match find ( break('before ' 'all ') 'test' )", "if before all is ahead of test, break", {}},
        {"test", 24, "match isNumber(repeat[1,@](char))", "-1.234", {"-1.234"}},
        {"test", 30, "match isUpper( repeat[1,@](char) )", "TEST", {"TEST"}},
        {"test", 39, "match (char[97,97])", "a", {"a"}},
        {"test", 56, "moveon 1; match bos", " start of sentence.", {""}},
        {"test", 63, "moveon 1; match bol", " begin of line", {}},
        {"test", 65, "moveon 25; match eol", "Is this the sentence end.\r\n Start a new sentence. ", {"\r\n"}},
        {"test", 67, "match bot", " begin of line", {""}},
        {"test", 70, "moveon 19; match eot", "End of text. ", {""}},
        {"test", 76, "match bomark", "\xEF\xBB\xBF", {"\xEF\xBB\xBF"}},
        {"test", 77, "match (move 5 'test')", "     test", {"test"}},
        {"test", 80, "match !'test'", "apple", {""}},
        {"test", 86, "match bin isNumber(repeat[1,@](char))", "-0111011", {"-0111011"}},
        {"test", 88, "match (find (at 'test') char)", "   test2", {"t"}},
        {"test", 89, "match (find (skip 'test') char)", "   test2", {"2"}},
        {"test", 94, "match try 'test'", "no test", {""}},
        {"test",
         101,
         "% = { \"showCode\" : true, \"debugRun\" : true } \n  match find( all ('bee'))",
         "i can see a honey bee",
         {"bee"}},
        {"test", 102, "< roadMarker = { 'test' } >  \n  match <roadMarker>", "test", {"test"}},
    };
    return table;
}

// Runs every row over its text as a string and checks what it stores; then,
// unless the path is the string itself, along the path, which must store
// the same.
void checkRows(unsigned path) {
    // The template row defines its template; a definition left from an
    // earlier run in this process would clash with it.
    templates.clear("roadMarker");
    // A fixed count makes a row that is lost or added by accident show up. An ASSERT that fails
    // here or in the loop returns from checkRows, so the rows after it do not run, while a failed
    // EXPECT lets the loop go on.
    ASSERT_EQ(rows().size(), 40u);
    for (const Row& row : rows()) {
        // Holds the two fields together: a mask without a reason fails, and so does a reason
        // without a mask. It stands before the skip below, so that a skipped row is checked as
        // well.
        EXPECT_EQ(row.skip == 0, row.why == nullptr) << "a row that leaves out a path says why";
        // One shared bit is enough to pass over the row. User 47, for instance, has three file
        // bits set and is skipped on each of those paths, before its script is compiled or its
        // long text is built.
        if (row.skip & path) continue;
        SCOPED_TRACE(std::string(row.list) + " example " + std::to_string(row.number) + ": " + row.script);
        // A new engine for each row, so that stored results cannot carry over from the row before.
        LxParlune engine(row.script, 2);
        ASSERT_EQ(getErrorMsg(), "");
        ASSERT_FALSE(engine.code.empty());
        // The list is a C string, so it is turned into a std::string to compare the characters and
        // not the pointers.
        const bool isLong = std::string(row.list) == "user" && row.number == 47;
        // A reference to static storage in both cases. The engine is given the address of this
        // string, which therefore has to outlive the run, and a copy of the long text would cost
        // another 100 MB.
        const std::string& subject = isLong ? longText() : row.text;
        engine.text.assignString(&subject);
        const bool matched = engine.process();
        EXPECT_EQ(getErrorMsg(), "");
        // Size, order and content are compared in one step, so one result too many fails just as a
        // wrong text does.
        EXPECT_EQ(engine.results.texts, row.want);
        // A row that expects results matched; the five lists stay parallel.
        if (!row.want.empty()) {
            // The outcome is checked just for rows with results. For a row that expects none, such
            // as test 22, the empty result list alone decides.
            EXPECT_TRUE(matched);
        }
        EXPECT_EQ(engine.results.positions.size(), engine.results.texts.size());
        // Every closed result is the text between its positions.
        for (std::size_t i = 0; i < engine.results.texts.size(); ++i) {
            // Both positions are byte offsets and the end is the last byte of the match, not the
            // one after it.
            const std::uint64_t begin = engine.results.positions[i][0];
            const std::uint64_t end = engine.results.positions[i][1];
            if (begin != std::uint64_t(-1) && end != std::uint64_t(-1)) {
                // The inclusive end makes the length end - begin + 1. For "678901-8" matched from
                // 0 to 7 this is substr(0, 8), the whole text.
                EXPECT_EQ(engine.results.texts[i], subject.substr(begin, end - begin + 1));
            } else {
                // A result with either position still at the largest 64-bit value was not closed,
                // and it must hold no text.
                EXPECT_EQ(engine.results.texts[i], "");
            }
        }
        // Lets go of the string before expectPath gives the same engine its text in another way.
        engine.text.reset();
        if (path != support::PATH_MEMORY) {
            // Matched flag and positions are taken from the run in memory, but the texts are
            // replaced by the row's own. A wrong text in memory is thus not passed on as the
            // expected value for the other path.
            support::RunResults want = support::takeResults(engine, matched);
            want.texts = row.want;
            support::expectPath(engine, subject, want, path);
        }
        // The same template may be defined again by a later run in this process, so it is removed
        // after each row. The clear at the top covers the case where an ASSERT left the loop
        // before this line was reached.
        templates.clear("roadMarker");
    }
}

// With this path checkRows stops after the comparison in memory and does not call expectPath.
TEST(ExampleRows, EveryRowStoresItsExpectedResults) { checkRows(support::PATH_MEMORY); }

// The same rows along the other ways to a text, one test for each.
class ExampleRowPaths : public ::testing::TestWithParam<unsigned> {};

// Every instance first repeats the run in memory, since that run supplies the positions its own
// path is compared with.
TEST_P(ExampleRowPaths, EveryRowStoresItsExpectedResults) { checkRows(GetParam()); }

// The prefix and the name generator only shape the test names. Which paths are run is decided by
// support::otherPaths(), so a path added there gets its own test without a change here.
INSTANTIATE_TEST_SUITE_P(Along, ExampleRowPaths, support::otherPaths(), support::PathTestName());

}  // namespace
