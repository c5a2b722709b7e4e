// The built-in example lists: sizes, titles, the rows given in full, the
// shapes of the data, and every example run through the engine storing
// exactly its expected results.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/examples.h"
#include "engine/LxParlune.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "support/engine_paths.h"

using namespace Parlune;

namespace {

// One built-in example written out a second time. user picks the list (true for userExamples,
// false for testExamples), and number counts from 1, so it is compared with list[number - 1]. A
// change to a built-in example that is listed here needs the same change in its row.
struct GivenRow {
    bool user;
    int number;
    const char* title;
    const char* script;
    std::string text;
    // An empty list means that nothing is stored. A list with one empty string means one result of
    // no length.
    std::vector<std::string> expected;
};

// First lines of the user examples' titles, in list order (nullptr: the
// line is free, only its "task: " start is fixed).
const std::vector<const char*>& userFirstLines() {
    // Entry i belongs to userExamples[i], so a title added or moved there has to be added or moved
    // here as well. Only the part before the first line break is written down, and it is compared
    // exactly. Blanks at the end, as in "lowercase, ", are therefore part of the data.
    static const std::vector<const char*> lines = {
        "task: match characters from several UNICODE pages, compare characters from position 0 on",
        "task: find first character after end of sentence sign",
        "task: find single words that are followed by one or many spaces and 'more'",
        "task: find all words that begin with an 'a'",
        "task: match hex number in the range 0001-ff00",
        "task: match serial number in the range 678[900-999]-[0,9]",
        "task: match time range from 2020.07.14 8:10 to 8:14",
        "task: match all dates from 1900 on with a certain accuracy",
        "task: find dates with higher accuracy between 1900-01-01 and 1999-12-31 in this format",
        "task: todo: find entire sentence holding a date + time",
        "task: test if at least two characters are in password, which are not digits or letters",
        "task: test password strength, password must hold at least two letters lowercase, ",
        "task: find last folder in a pure folder path",
        "task: find telephone numbers in NANP format",
        "task: find last word in last sentence in a text",
        "task: find all words in a text",
        "task: find last word in a text",
        "task: find all sentences in a text",
        "task: find all words that start with 'A' or 'a' and end with 'S' or 's', holding at least one more letter",
        "task: find all words that start with 'A' or 'a' and do not end with 'S' or 's', holding at least one more "
        "letter",
        "task: find first word starting with letter 'A' case insensitive ",
        "task: find all words not ending with 'ed'",
        "task: find all words not ending with 'e*d' where * = letter",
        "task: match first word if it starts with A..M or a..m ",
        "task: find all URLs in text and name results ",
        nullptr,
        "task: find  all expressions like TE(3 letters)ST, ignore case",
        "task: find all 'test..s' where .. = any characters not equal to space ",
        "task: find all IDs  IDaxxxx-SG  where xxxx = 4 digits",
        "task find all IDs  IDax-SG  where x between 1 and 4 digits",
        "task: find all words case insensitive 'test' or 'tests'",
        "task: find float number  +/- digit(s).digit(s)",
        "* task: find float number +/-ddd.ddd and also .ddd",
        "task: find first code of format AAxxx , where xxx are 3 digits, set name 'code'",
        nullptr,
        "task: find all words with xat, where x = h, c, s, b, example 'cat' but not 'cats'",
        "task: todo: find all numbers between 1 and 200",
        "task: find all integer numbers between -200 and 200",
        "task: find all IPv4 addresses",
        "task: find all IPv6 addresses",
        "task: find all Email addresses",
        nullptr,
        "task: find word 'test' + letter after word 'unit '",
        "task: find word 'test' + letter after any other word but 'unit'",
        "task: find all words that are not followed by the word 'test' excluding the word 'test' itself",
        "task: find all words not ending with 'ed'",
        "task: test long string (100 MB), find text at the end and measure time in ms",
        "task: find address in the form street name, postal code city in single line, using templates",
        "task: find parameters of function configGetChar()",
        "task: match JSON element where sub element cat is '127.0.4.1', *.bites is 0, status: 0 and url is an IPv4",
        "task: match JSON element where  sub element cat is '127.0.4.1', *.bites is 0, status: 0 and url is an IPv4",
    };
    return lines;
}

// The whole titles of the test examples, in list order.
const std::vector<const char*>& testTitles() {
    // Entry i is compared with the whole title of testExamples[i], so spellings such as "mutiple"
    // and "únless" have to stay as long as the built-in titles carry them. Some titles stand here
    // more than once because several examples share them; only the place tells those apart.
    static const std::vector<const char*> titles = {
        "task: test *all* operand with mutiple sub operands",
        "task: test *all* operand with single sub operand",
        "task: test *all* operand with mutiple sub operands with fail",
        "task: test *any* operand with mutiple sub operands",
        "task: test *any* operand with single sub operand",
        "task: test *any* operand with mutiple sub operands with fail",
        "task: test *each* operand with mutiple sub operands",
        "task: test *each* operand with single sub operand",
        "task: test *each* operand with mutiple sub operands with fail",
        "task: test *every* operand with mutiple sub operands",
        "task: test *every* operand with single sub operand",
        "task: test *every* operand with mutiple sub operands with fail",
        "task: test *repeat* operand with mutiple sub operands",
        "task: test *repeat* operand with single sub operand",
        "task: test *repeat* operand with mutiple sub operands with fail",
        "task: test *find* operand with mutiple sub operands",
        "task: test *find* operand with single sub operand",
        "task: test *find* operand with single sub operand with fail",
        "task: test *findat* operand with mutiple sub operands",
        "task: test *findat* operand with single sub operand",
        "task: test *findat* operand with single sub operand with fail",
        "task: test *break* operand with mutiple sub operands",
        "task: test *break* operand with single sub operand",
        "task: test *isNumber* operand with no range",
        "task: test *isNumber* operand with no range with fail",
        "task: test *isNumber* operand with range",
        "task: test *isNumber* operand with range with fail",
        "task: test *isWord* operand",
        "task: test *isWord* operand with fail",
        "task: test *isUpper* operand",
        "task: test *isUpper* operand with fail",
        "task: test *isLower* operand",
        "task: test *isLower* operand with fail",
        "task: test *space* operand",
        "task: test *space* operand with fail",
        "task: test *blank* operand",
        "task: test *blank* operand with fail",
        "task: test *char* operand with no range",
        "task: test *char* operand with character value range",
        "task: test *char* operand with character value range with fail",
        "task: test *letter* operand",
        "task: test *letter* operand with fail",
        "task: test *digit* operand",
        "task: test *digit* operand with fail",
        "task: test *hex digit* operand",
        "task: test *hex digit* operand with fail",
        "task: test *oct digit* operand",
        "task: test *oct digit* operand with fail",
        "task: test *bin digit* operand",
        "task: test *bin digit* operand with fail",
        "task: test *word* operand",
        "task: test *word* operand",
        "task: test *word* operand with fail",
        "task: test *word* operand with fail",
        "task: test *word* operand with fail",
        "task: test *bos* operand",
        "task: test *bos* operand",
        "task: test *bos* operand with fail",
        "task: test *eos* operand",
        "task: test *eos* operand",
        "task: test *eos* operand with fail",
        "task: test *bol* operand",
        "task: test *bol* operand with fail",
        "task: test *eol* operand",
        "task: test *eol* operand",
        "task: test *eol* operand with fail",
        "task: test *bot* operand",
        "task: test *bot* operand with fail",
        "task: test *bot* operand with fail",
        "task: test *eot* operand",
        "task: test *eot* operand with fail",
        "task: test *bow* operand",
        "task: test *bow* operand with fail",
        "task: test *eow* operand",
        "task: test *eow* operand with fail",
        "task: test *bomark* operand",
        "task: test *move* operand",
        "task: test *move* operand with fail",
        "task: test *~* attribute",
        "task: test *!* attribute",
        "task: test number",
        "task: test attribute for hex value",
        "task: test attribute for hex value with fail",
        "task: test attribute for oct value",
        "task: test attribute for oct value with fail",
        "task: test attribute for binary value",
        "task: test attribute for binary value with fail",
        "task: test *at* attribute",
        "task: test *skip* attribute",
        "task: test *skip* attribute for number with fail",
        "task: test *test* attribute",
        "task: test *test* attribute with fail",
        "task: test *try* attribute and match",
        "task: test *try* attribute with fail",
        "task: test *last* attribute",
        "task: test *last* attribute with fail",
        "task: test *notlast* attribute",
        "task: test *notlast* attribute with fail",
        "task: test *únless* attribute",
        "task: test *únless* attribute with fail",
        "task: test config",
        "task: test template",
    };
    return titles;
}

// The forty rows given in full: list, number, title, script, text and the
// expected results (the text of user example 47 is checked apart).
const std::vector<GivenRow>& givenRows() {
    // Some rows are best read in pairs. Test examples 88 and 89 both run over "   test2": with at,
    // the position stays before 'test' and char takes "t"; with skip, it moves behind 'test' and
    // char takes "2". In test example 65, moveon 25 passes the 25 characters of "Is this the
    // sentence end." and eol then takes the two bytes of the line end.
    static const std::vector<GivenRow> table = {
        {true,
         1,
         "task: match characters from several UNICODE pages, compare characters from position 0 on\n"
         "      to find text fragments in source text use match( find...  how:  simple text match with letters from "
         "several languages",
         "match ( 'aËಭݣԓԖ汉ᎧᎾ' )",
         "aËಭݣԓԖ汉ᎧᎾ",
         {"aËಭݣԓԖ汉ᎧᎾ"}},
        {true,
         2,
         "task: find first character after end of sentence sign\n"
         "how:  find end of sentence and space (skip the result, don't store), if found -> match next letter",
         "match skip find( eos space ) \n"
         "ifMatch matchEnd( letter )",
         "End of sentence. Now start the next sentence.",
         {"N"}},
        {true,
         3,
         "task: find single words that are followed by one or many spaces and 'more'\n"
         "how:  find word, only test (don't store result) if followed by spaces and 'more'\n"
         "      if match->store result, reset in case a match cannot be completed and loop",
         "match find( word ) \n"
         "match test( blank 'more' )  \n"
         "ifMatch end\n"
         "reset\n"
         "loop",
         "Find the word that is followed by more and see if there is more in the text.",
         {"by", "is"}},
        {true,
         4,
         "task: find all words that begin with an 'a'\n"
         "how:  find begin of word and 'a', if match -> find the end of the word and store result\n"
         "      loop for more words",
         "match find(bow 'a');\n"
         "ifMatch matchEnd find(eow); loop;",
         "Find the words apple, ape and award.",
         {"apple", "ape", "and", "award"}},
        {true,
         5,
         "task: match hex number in the range 0001-ff00\n"
         "how:  specify hex attribute and number range",
         "match ( hex [1,ff00] )",
         "fe78",
         {"fe78"}},
        {true,
         6,
         "task: match serial number in the range 678[900-999]-[0,9]\n"
         "how:  match '678', see if followed by 3 digits which form number in the range 900-999\n"
         "      followed by '-' and a digit, if true -> end result, else reset entire result",
         "match ( '678' )\n"
         "ifMatch { match ( isNumber[900,999]( digit digit digit ) '-' digit );}",
         "678901-8",
         {"678901-8"}},
        {true,
         8,
         "task: match all dates from 1900 on with a certain accuracy\n"
         "how:  find pure number 1900..infinity followed by '.' [1..12] '.' [1.31]\n"
         "      use pure numbers instead of int otherwise 1900.1 would be seen as a float number!",
         "matchEnd find( pure [1900,@] '.' pure [1,12] '.' pure [1,31] )\n"
         "loop",
         "Find dates like 2020.12.30 or 2021.01.14 but not numbers like 12344.23 or 12344.23.12",
         {"2020.12.30", "2021.01.14"}},
        {true,
         9,
         "task: find dates with higher accuracy between 1900-01-01 and 1999-12-31 in this format\n"
         "      a leap year is not taken into account\n"
         "how:  find at (without storing) pure number 1900..1999 and digits in the form dd-dd\n"
         "      if matched reset result, store year and test for month's ranges",
         "match at find( int[1900,1999] '-' digit digit '-' digit digit ) \n"
         "ifMatch { \n"
         "  reset \n"
         "  match ( repeat[4]( digit ) '-') \n"
         "  match ( 1  '-' [1,31] ) \n"
         "  ifNoMatch match ( 2  '-' [1,29] ) \n"
         "  ifNoMatch match ( 3  '-' [1,31] ) \n"
         "  ifNoMatch match ( 4  '-' [1,30] ) \n"
         "  ifNoMatch match ( 5  '-' [1,31] ) \n"
         "  ifNoMatch match ( 6  '-' [1,30] ) \n"
         "  ifNoMatch match ( 7  '-' [1,31] ) \n"
         "  ifNoMatch match ( 8  '-' [1,31] ) \n"
         "  ifNoMatch match ( 9  '-' [1,30] ) \n"
         "  ifNoMatch match ( 10 '-' [1,31] ) \n"
         "  ifNoMatch match ( 11 '-' [1,30] ) \n"
         "  ifNoMatch match ( 12 '-' [1,31] ) \n"
         "  ifMatch end \n"
         "} \n"
         "reset\n"
         "loop",
         "Find 1924-01-31, 1900-07-14, 1900-01-01 and 1999-02-28 but not 1999-2-28, 1999-2-31, 1180-07-14, 2000-01-31 "
         "OR 1999.2.28",
         {"1924-01-31", "1900-07-14", "1900-01-01", "1999-02-28"}},
        {true,
         11,
         "task: test if at least two characters are in password, which are not digits or letters\n"
         "how:  repeat 2 times and find characters where all (like logical and) conditions are met\n"
         "      matches will enforce at least 2 results",
         "{ matchEnd find( all(!digit !letter char)); } total 2;",
         "K427Vm_texb_",
         {"_", "_"}},
        {true,
         17,
         "task: find last word in a text\n"
         "how:  find word, if a match occured -> replace the last result with new one, loop for more",
         "match find (word); ifMatch replace; loop;",
         "Look for last word, which is target.",
         {"target"}},
        {true,
         19,
         "task: find all words that start with 'A' or 'a' and end with 'S' or 's', holding at least one more letter\n"
         "how:  match begin of word, then case insensitive 'A', 2 to infinite letters, \n"
         "      'S' must be last matched letter in last repeat loop'\n",
         "matchEnd find( bow ~'A' repeat[2,@]( last(~'S') letter )  )\n"
         "loop",
         "Find words apples, apes, ants, Amazonas but not as, Arizona, apply",
         {"apples", "apes", "ants", "Amazonas"}},
        {true,
         22,
         "task: find all words not ending with 'ed'\n"
         "how:  match begin of word, repeat 2 to infinite letters but break operand as soon as 'ed' at word end found",
         "matchEnd find( bow repeat[1,@]( letter notlast 'ed')  )\n"
         "loop",
         "Find words but not ended and blended.",
         {"Find", "words", "but", "not", "and"}},
        {true,
         33,
         "* task: find float number +/-ddd.ddd and also .ddd\n"
         "how: look for '+', '-' one digit, possibly more , '.' and at least one more digit\n"
         "     if no match -> try to find '.' and at least one digit",
         "match all( any( '+' '-' digit ) repeat[0,@]( digit ) '.' repeat[1,@]( digit ))  \n"
         "ifMatch { end \n"
         "} else { \n"
         "  match all( '.' repeat[1,@]( digit )) \n"
         "  ifMatch end \n"
         "}\n"
         "moveon \n"
         "loop",
         "find a float number -56.787,-.374 and .8798, also +7.343 and not -98",
         {"-56.787", "-.374", ".8798", "+7.343"}},
        {true,
         34,
         "task: find first code of format AAxxx , where xxx are 3 digits, set name 'code'\n"
         "      then all other same occurrences\n"
         "how:  look for 'AA' and 3 digits, if found -> give name #code'\n"
         "      then repeat looking for the content of #code#",
         "match find( 'AA' repeat[3]( digit )) \n"
         "name #code# \n"
         "ifMatch { \n"
         "  end \n"
         "  match find ( #code# ) \n"
         "} loop",
         "find code AA456 and other occurences in: AA454, AA455, AA456, AA457 , AA456, AA458, AA456, AA454",
         {"AA456", "AA456", "AA456", "AA456"}},
        {true,
         36,
         "task: find all words with xat, where x = h, c, s, b, example 'cat' but not 'cats'\n"
         "how:  look for any of the letters followed by 'at' and see if it is a true word",
         "matchEnd find( isWord( any( 'h' 'c' 's' 'b' ) 'at' )) \n"
         "loop ",
         "A cat sat on my hat and talked with a bat but not with other cats.",
         {"cat", "sat", "hat", "bat"}},
        {true,
         37,
         "task: todo: find all numbers between 1 and 200\n"
         "how:  specify range",
         "matchEnd find ( [1,200] ) \n"
         "loop",
         "Find numbers +3, 199, 60, 80.9 but not 0 , -70 or 201",
         {"+3", "199", "60", "80.9"}},
        {true,
         38,
         "task: find all integer numbers between -200 and 200\n"
         "how:  specify range",
         "matchEnd find( int[-200,200] ) \n"
         "loop",
         "Find integer numbers 0, 3, 199, -60 but not 3.5, .70, 500 or +199.67",
         {"0", "3", "199", "-60"}},
        {true,
         44,
         "task: find word 'test' + letter after any other word but 'unit'\n"
         "how:  shows how to user 'unless' attribute as a lookbehind",
         "matchEnd find( all (unless('unit ') 'test' letter))\n"
         "reset\n"
         "loop",
         "testa, main testb, unit tests",
         {"testa", "testb"}},
        {true,
         47,
         "task: test long string (100 MB), find text at the end and measure time in ms\n"
         "how:  find case insensitive 't' and T'",
         "match find( ~'t' 'T' )",
         "",
         {"TT"}},
        {false,
         7,
         "task: test *each* operand with mutiple sub operands",
         "match each ( ('test' blank) ('all' blank) ('each') )",
         "test all each cases",
         {"test all each"}},
        {false,
         10,
         "task: test *every* operand with mutiple sub operands",
         "match every ( 'each' 'test' blank 'all' )",
         "test all each cases",
         {"test all each "}},
        {false,
         20,
         "task: test *findat* operand with single sub operand",
         "match findat[10,25] ( 'test' )",
         "test and more test , but there's only one test in match",
         {"test"}},
        {false,
         22,
         "task: test *break* operand with mutiple sub operands",
         "match find ( break('before ' 'all ') 'test' )",
         "if before all is ahead of test, break",
         {}},
        {false,
         24,
         "task: test *isNumber* operand with no range",
         "match isNumber(repeat[1,@](char))",
         "-1.234",
         {"-1.234"}},
        {false, 30, "task: test *isUpper* operand", "match isUpper( repeat[1,@](char) )", "TEST", {"TEST"}},
        {false, 39, "task: test *char* operand with character value range", "match (char[97,97])", "a", {"a"}},
        {false, 56, "task: test *bos* operand", "moveon 1; match bos", " start of sentence.", {""}},
        {false, 63, "task: test *bol* operand with fail", "moveon 1; match bol", " begin of line", {}},
        {false,
         65,
         "task: test *eol* operand",
         "moveon 25; match eol",
         "Is this the sentence end.\r\n"
         " Start a new sentence. ",
         {"\r\n"}},
        {false, 67, "task: test *bot* operand", "match bot", " begin of line", {""}},
        {false, 70, "task: test *eot* operand", "moveon 19; match eot", "End of text. ", {""}},
        {false, 76, "task: test *bomark* operand", "match bomark", "\xEF\xBB\xBF", {"\xEF\xBB\xBF"}},
        {false, 77, "task: test *move* operand", "match (move 5 'test')", "     test", {"test"}},
        {false, 80, "task: test *!* attribute", "match !'test'", "apple", {""}},
        {false,
         86,
         "task: test attribute for binary value",
         "match bin isNumber(repeat[1,@](char))",
         "-0111011",
         {"-0111011"}},
        {false, 88, "task: test *at* attribute", "match (find (at 'test') char)", "   test2", {"t"}},
        {false, 89, "task: test *skip* attribute", "match (find (skip 'test') char)", "   test2", {"2"}},
        {false, 94, "task: test *try* attribute with fail", "match try 'test'", "no test", {""}},
        {false,
         101,
         "task: test config",
         "% = { \"showCode\" : true, \"debugRun\" : true } \n"
         "  match find( all ('bee'))",
         "i can see a honey bee",
         {"bee"}},
        {false,
         102,
         "task: test template",
         "< roadMarker = { 'test' } >  \n"
         "  match <roadMarker>",
         "test",
         {"test"}},
    };
    return table;
}

// For a title without a line break find returns npos, and substr then gives the whole title.
std::string firstLine(const std::string& title) { return title.substr(0, title.find('\n')); }

// Compares full texts, so a fill counts like bytes written out. This builds both texts as a whole,
// which is costly for the example of 100 MB.
bool sameExample(const LxExmpl& a, const LxExmpl& b) {
    return a.title == b.title && a.source == b.source && a.fullText() == b.fullText() && a.expected == b.expected;
}

}  // namespace

// Other tests use fixed places such as userExamples[46] and testExamples[75]. Adding or removing
// an example therefore means going through those numbers too, not only the three sizes here.
TEST(ExampleTables, ListSizes) {
    EXPECT_EQ(userExamples.size(), 51u);
    EXPECT_EQ(testExamples.size(), 102u);
    EXPECT_EQ(singleExample.size(), 1u);
}

TEST(ExampleTables, UserTitlesStartWithTheirTask) {
    // Stops the test on a mismatch, because the loop uses one index for both lists and would read
    // past the end of the shorter one.
    ASSERT_EQ(userFirstLines().size(), userExamples.size());
    for (std::size_t i = 0; i < userExamples.size(); ++i) {
        // Messages count from 1, as the runner does, so index 46 is reported as user example 47.
        SCOPED_TRACE("user example " + std::to_string(i + 1));
        const std::string& title = userExamples[i].title;
        if (userFirstLines()[i] != nullptr) {
            EXPECT_EQ(firstLine(title), userFirstLines()[i]);
        } else {
            // Reached by user examples 26, 35 and 42. The two titles that do not begin with "task:
            // ", numbers 30 and 33, have their lines given and are compared above.
            EXPECT_EQ(title.compare(0, 6, "task: "), 0);
        }
        // A user title says how the script does it.
        EXPECT_NE(title.find("how:"), std::string::npos);
    }
}

// The whole title is compared, so a second line or a "how:" part in a test title would fail here.
TEST(ExampleTables, TestTitlesAreTheirTaskLine) {
    ASSERT_EQ(testTitles().size(), testExamples.size());
    for (std::size_t i = 0; i < testExamples.size(); ++i)
        EXPECT_EQ(testExamples[i].title, testTitles()[i]) << "test example " << i + 1;
}

TEST(ExampleTables, TitleFormsThatDepartFromTheRule) {
    // Holds pointers into the lists, which must not change while the test runs.
    std::vector<const LxExmpl*> all;
    for (const auto* list : {&userExamples, &testExamples, &singleExample})
        for (const LxExmpl& example : *list) all.push_back(&example);
    int starred = 0, noColon = 0, oneBlankHow = 0, howInsideALine = 0, endsWithLineEnd = 0;
    for (const LxExmpl* example : all) {
        const std::string& title = example->title;
        // A true comparison adds 1 and a false one 0. The lengths take in the blank at the end:
        // eight characters for "* task: " and, in the next line, five for "task ". A regular
        // "task: x" is not counted there, since its fifth character is the colon.
        starred += title.compare(0, 8, "* task: ") == 0;
        noColon += title.compare(0, 5, "task ") == 0;
        const std::size_t how = title.find("how:");
        if (how != std::string::npos) {
            // A title with "how:  x" matches the six-character form and adds nothing. "how: look"
            // fails that one but matches the five-character form, so it adds 1.
            oneBlankHow += title.compare(how, 6, "how:  ") != 0 && title.compare(how, 5, "how: ") == 0;
            // as a rule "how:" begins a line; one title has it behind two blanks
            howInsideALine += how > 0 && title[how - 1] != '\n';
            // Only a "how:" inside a line gets here, as in "find...  how:  simple" of the first
            // user example. The two characters in front of it have to be blanks.
            if (how > 0 && title[how - 1] != '\n') {
                EXPECT_EQ(title.compare(how - 2, 2, "  "), 0);
            }
        }
        endsWithLineEnd += !title.empty() && title.back() == '\n';
    }
    // The totals are exact and cover all three lists. The single example repeats user example 51,
    // so an unusual form in that title would count twice.
    EXPECT_EQ(starred, 1);
    EXPECT_EQ(noColon, 1);
    EXPECT_EQ(oneBlankHow, 2);
    EXPECT_EQ(howInsideALine, 1);
    EXPECT_EQ(endsWithLineEnd, 4);
}

TEST(ExampleTables, RowsGivenInFullAreHeldExactly) {
    // 19 user rows and 21 test rows. The loop alone would not notice a row that got lost.
    ASSERT_EQ(givenRows().size(), 40u);
    for (const GivenRow& row : givenRows()) {
        const std::vector<LxExmpl>& list = row.user ? userExamples : testExamples;
        SCOPED_TRACE((row.user ? "user example " : "test example ") + std::to_string(row.number));
        // Numbers count from 1, so the highest valid one equals the list size. The test has to
        // stop here before a place behind the list is read.
        ASSERT_LE(static_cast<std::size_t>(row.number), list.size());
        const LxExmpl& example = list[row.number - 1];
        EXPECT_EQ(example.title, row.title);
        EXPECT_EQ(example.source, row.script);
        // The row of user example 47 has an empty text in place of the 100 MB;
        // LongTextIsMadeOnlyWhenAsked checks the real one. The list is part of the condition
        // because the test list has a number 47 of its own.
        if (!(row.user && row.number == 47)) {
            EXPECT_EQ(example.fullText(), row.text);
        }
        EXPECT_EQ(example.expected, row.expected);
    }
}

TEST(ExampleTables, ShapesOfTheExpectedResults) {
    // How many examples expect none, one, two ... five result texts.
    std::vector<int> byCount(6, 0);
    for (const auto* list : {&userExamples, &testExamples, &singleExample})
        for (const LxExmpl& example : *list) {
            // The number of results is the index into byCount, whose last place is 5, so a longer
            // list has to stop the test.
            ASSERT_LE(example.expected.size(), 5u);
            ++byCount[example.expected.size()];
        }
    // The counts add up to 154 = 51 + 102 + 1 examples. The 43 that expect nothing are 41 of the
    // 42 titles with "with fail", test example 94 being the exception, and the two *break*
    // examples checked below.
    EXPECT_EQ(byCount, (std::vector<int>{43, 77, 6, 3, 22, 3}));

    // Collects numbers counted from 1. One empty text stands for a match that took no characters,
    // as bot does at the start of the text, and not for a script that stored nothing.
    std::vector<int> oneEmpty;
    for (std::size_t i = 0; i < testExamples.size(); ++i)
        if (testExamples[i].expected == std::vector<std::string>{""}) oneEmpty.push_back(static_cast<int>(i + 1));
    EXPECT_EQ(oneEmpty, (std::vector<int>{56, 57, 62, 67, 70, 72, 74, 80, 94}));

    // "with fail" expects nothing, except the try attribute's one empty text.
    int withFail = 0;
    for (std::size_t i = 0; i < testExamples.size(); ++i) {
        const LxExmpl& example = testExamples[i];
        if (example.title.find("with fail") == std::string::npos) continue;
        // The count keeps a reworded title from dropping out of this check unnoticed, since the
        // total of 42 would no longer be reached.
        ++withFail;
        // Test example 94 runs "match try 'test'" over "no test". The text does not begin with
        // 'test', but try lets the match succeed without taking anything, so one empty text is
        // stored.
        if (i + 1 == 94) {
            EXPECT_EQ(example.expected, std::vector<std::string>{""});
        } else {
            EXPECT_TRUE(example.expected.empty()) << "test example " << i + 1;
        }
    }
    EXPECT_EQ(withFail, 42);
    // Test examples 22 and 23, the two for *break*. Their titles do not say "with fail", so the
    // loop passes over them, yet they expect nothing: in number 22 the words 'before ' and 'all '
    // come ahead of 'test' and end the search.
    EXPECT_TRUE(testExamples[21].expected.empty());
    EXPECT_TRUE(testExamples[22].expected.empty());
    // Every user example expects at least one result.
    for (const LxExmpl& example : userExamples) EXPECT_FALSE(example.expected.empty()) << example.title;
}

TEST(ExampleTables, TextAndScriptLengths) {
    for (const auto* list : {&userExamples, &testExamples, &singleExample})
        for (const LxExmpl& example : *list) {
            SCOPED_TRACE(example.title);
            // Nine is the length of "match bot", the script of test example 67, so an empty or
            // cut-off script falls below the bound.
            EXPECT_GE(example.source.size(), 9u);
            EXPECT_LE(example.source.size(), 582u);
            // The long example is told by its address, which works only because the loop variable
            // is a reference into the list. A copy would have another address.
            if (&example != &userExamples[46]) {
                EXPECT_LE(example.textSize(), 253u);
            }
        }
}

TEST(ExampleTables, LongTextIsMadeOnlyWhenAsked) {
    const LxExmpl& example = userExamples[46];
    // The list holds no 100 MB text; the example knows its size.
    EXPECT_LT(example.text.size(), 16u);
    // 100000000 fill bytes and the two of "TT", known before the long text has been built here.
    EXPECT_EQ(example.textSize(), 100000002u);
    const std::string text = example.fullText();
    // Has to stop the test on a mismatch, because substr below throws when its start lies behind
    // the end of the string.
    ASSERT_EQ(text.size(), 100000002u);
    // The first byte other than 'X' comes right after 100000000 of them, so the fill is complete
    // and stands in front of the stored text.
    EXPECT_EQ(text.find_first_not_of('X'), 100000000u);
    EXPECT_EQ(text.substr(100000000), "TT");
}

TEST(ExampleTables, SharedValues) {
    // The single list repeats the last user example, so a change to one has to show in the other.
    EXPECT_TRUE(sameExample(singleExample[0], userExamples[50]));
    // Test examples 68 and 69 agree in title, script, text and results. Taking one out as a
    // duplicate would shift the number of each test example behind it.
    EXPECT_TRUE(sameExample(testExamples[67], testExamples[68]));
    // User examples 50 and 51 solve the same JSON task with two scripts, so text and results have
    // to agree while the sources differ.
    EXPECT_EQ(userExamples[49].text, userExamples[50].text);
    EXPECT_EQ(userExamples[49].expected, userExamples[50].expected);
    EXPECT_NE(userExamples[49].source, userExamples[50].source);
    // The same holds for user examples 22 and 46, two ways to find the words that do not end with
    // 'ed'.
    EXPECT_EQ(userExamples[21].text, userExamples[45].text);
    EXPECT_EQ(userExamples[21].expected, userExamples[45].expected);
    EXPECT_NE(userExamples[21].source, userExamples[45].source);
    // The byte order mark example runs over U+FEFF alone.
    EXPECT_EQ(testExamples[75].text, "\xEF\xBB\xBF");
    // The mark takes three bytes in UTF-8 and all of them are the result, so bomark takes the mark
    // in and does not just test for it.
    EXPECT_EQ(testExamples[75].expected, std::vector<std::string>{"\xEF\xBB\xBF"});
}

TEST(ExampleTables, ConstructorKeepsItsFieldsInOrder) {
    // The empty second result has to be kept, since an empty text is a result of its own in these
    // lists.
    const LxExmpl example("task: t\nhow:  h", "match 'a'", "a", {"a", ""});
    EXPECT_EQ(example.title, "task: t\nhow:  h");
    EXPECT_EQ(example.source, "match 'a'");
    EXPECT_EQ(example.text, "a");
    EXPECT_EQ(example.expected, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(example.fullText(), "a");
    // The last two arguments are the number of fill characters and the character. Three '-' in
    // front of "ab" give "---ab", 3 + 2 = 5 bytes.
    const LxExmpl filled("t", "s", "ab", {}, 3, '-');
    EXPECT_EQ(filled.fullText(), "---ab");
    EXPECT_EQ(filled.textSize(), 5u);
    // Copies are whole and independent.
    LxExmpl copy = filled;
    // The fill is kept apart from the text, so a new text in the copy still gets its three '-' and
    // reads "---x".
    copy.text = "x";
    EXPECT_EQ(filled.fullText(), "---ab");
    EXPECT_EQ(copy.fullText(), "---x");
}

// Every example of every list, run through the engine over its text, stores
// exactly its expected result texts, in order.
TEST(ExampleTables, EveryExampleStoresItsExpectedResults) {
    struct List {
        const char* name;
        const std::vector<LxExmpl>* examples;
    };
    for (const List& list :
         {List{"user", &userExamples}, List{"test", &testExamples}, List{"single", &singleExample}}) {
        for (std::size_t i = 0; i < list.examples->size(); ++i) {
            const LxExmpl& example = (*list.examples)[i];
            // The script is part of the trace, so that a failure can be read without looking up
            // the example by its number.
            SCOPED_TRACE(std::string(list.name) + " example " + std::to_string(i + 1) + ": " + example.source);
            // Scripts that define templates would clash with a definition
            // left from an earlier compile in this process.
            for (const char* name : {"roadMarker", "streetName", "postCode"}) templates.clear(name);
            // The error message outlives an engine. Clearing it before the compile and again
            // before the match lets each check see only what the step in front of it reported.
            clearError();
            LxParlune engine(example.source, 2);
            // A script that does not compile ends the whole test, later examples included.
            ASSERT_EQ(getErrorMsg(), "");
            const std::string text = example.fullText();
            clearError();
            engine.match(text, 2);
            EXPECT_EQ(getErrorMsg(), "");
            // Number and order count as well: "Find words but not ended and blended." has to give
            // Find, words, but, not, and, in this order.
            EXPECT_EQ(engine.results.texts, example.expected);
        }
    }
}

// Every example again, each along one of the other ways to a text (a copy
// of the engine, "find" without jumps, a UTF-8 file, a UTF-16LE file with
// and without its byte order mark): each stores what the run over the text
// as a string stores, its expected result texts at the same places.
class ExamplePaths : public ::testing::TestWithParam<unsigned> {};

// Examples that leave out a path, and why.
struct PathMark {
    const char* list;
    // Counts from 1, so callers add 1 to their loop index.
    std::size_t number;
    // Path bits joined with |. A path whose bit is set is left out for this example.
    unsigned skip;
    const char* why;
};

const std::vector<PathMark>& pathMarks() {
    static const std::vector<PathMark> marks = {
        {"user", 47, support::PATH_UTF16_FILE | support::PATH_UTF16_MARK,
         "100 MB: its UTF-16 file (200 MB) is read whole and converted, and the positions are mapped over "
         "100 million characters, three times; tens of seconds, minutes under the sanitizers. What the "
         "UTF-16 paths do is the same for every other example, and the UTF-8 file path reads this one "
         "through the read window."},
    };
    return marks;
}

// Gives the bits of the paths to leave out, or 0 for an example without a mark. The first mark
// that fits decides and marks are not joined, so all paths to skip for one example belong in a
// single entry.
unsigned skippedPaths(const char* list, std::size_t number) {
    // The list name is compared as a std::string because two const char* would be compared by
    // address.
    for (const PathMark& mark : pathMarks())
        if (std::string(mark.list) == list && mark.number == number) return mark.skip;
    return 0;
}

// The parameter is one path, and the test takes all three lists along it. The run over the string
// in memory comes first and is the reference for the same engine on that path.
TEST_P(ExamplePaths, EveryExampleStoresItsExpectedResults) {
    struct List {
        const char* name;
        const std::vector<LxExmpl>* examples;
    };
    for (const List& list :
         {List{"user", &userExamples}, List{"test", &testExamples}, List{"single", &singleExample}}) {
        for (std::size_t i = 0; i < list.examples->size(); ++i) {
            const LxExmpl& example = (*list.examples)[i];
            // Nonzero when the current path is among those to skip. For user example 47 that is so
            // on the two UTF-16 paths; on the others the result is 0 and the example runs.
            if (skippedPaths(list.name, i + 1) & GetParam()) continue;
            SCOPED_TRACE(std::string(list.name) + " example " + std::to_string(i + 1) + ": " + example.source);
            // Templates stay defined after their engine is gone. An example that defines a
            // template under a new name needs that name here and in the test above.
            for (const char* name : {"roadMarker", "streetName", "postCode"}) templates.clear(name);
            clearError();
            LxParlune engine(example.source, 2);
            ASSERT_EQ(getErrorMsg(), "");
            const std::string text = example.fullText();
            // The tables hold only result texts. The places come from this run, which is how the
            // path can be checked for them too.
            support::RunResults want = support::runInMemory(engine, text);
            EXPECT_EQ(want.error, "");
            EXPECT_EQ(want.texts, example.expected);
            // Holds the path to the texts of the table even when the run in memory stored others.
            // Such a difference is reported by the check above and does not become the measure for
            // the path.
            want.texts = example.expected;
            support::expectPath(engine, text, want, GetParam());
        }
    }
}

// Each value from otherPaths() makes a test of its own, so an example that stops one path does not
// keep the others from running.
INSTANTIATE_TEST_SUITE_P(Along, ExamplePaths, support::otherPaths(), support::PathTestName());

// Four keywords appear only in rows beyond the forty given in full; the lists
// still show each of them at work.
TEST(ExampleTables, EveryKeywordOfTheOtherRowsIsUsed) {
    // One flag for each example: user examples at 0 to 50, test examples from 51 on.
    std::vector<bool> given(154, false);
    // User example n sets flag n - 1 and test example n sets flag 51 + n - 1, so test example 7
    // sets flag 57.
    for (const GivenRow& row : givenRows()) given[row.user ? row.number - 1 : 51 + row.number - 1] = true;
    // Written in lower case because the scripts are lowered before the search; "isLower" is found
    // as "islower".
    for (const char* keyword : {"endlast", "tag", "islower", "oct"}) {
        SCOPED_TRACE(keyword);
        int uses = 0;
        // 51 + 102 = 153. The single example is left out, as it equals user example 51.
        for (std::size_t i = 0; i < 153; ++i) {
            const LxExmpl& example = i < 51 ? userExamples[i] : testExamples[i - 51];
            std::string script = example.source;
            // The inner cast is needed because scripts hold UTF-8 bytes above 0x7F, as in the
            // first user example. Where char is signed these are negative, and std::tolower is
            // undefined for such values except EOF.
            for (char& c : script) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::size_t at = script.find(keyword);
            if (at != std::string::npos) {
                // Fails when a row given in full uses the keyword, which then no longer belongs in
                // this list.
                EXPECT_FALSE(given[i]) << "example " << i + 1;
                ++uses;
            }
        }
        EXPECT_GT(uses, 0);
    }
}
