// The test examples: the operands and attributes of the script language one
// by one, as a rule a case that matches and a case "with fail" that stores
// nothing; number literals, an inline settings block and a template. Run by -m.
#include "cli/examples.h"

namespace Parlune {

std::vector<LxExmpl> testExamples = {
    // test example 1
    LxExmpl("task: test *all* operand with mutiple sub operands", "match all( 'test' blank 'all' )",
            "test all each cases", {"test all"}),
    // test example 2
    LxExmpl("task: test *all* operand with single sub operand", "match all( 'test' )", "test all each cases", {"test"}),
    // test example 3
    LxExmpl("task: test *all* operand with mutiple sub operands with fail", "match all( 'test' blank 'each' )",
            "test all each cases", {}),
    // test example 4
    LxExmpl("task: test *any* operand with mutiple sub operands", "match any( 'all' 'each' 'test' )",
            "test all each cases", {"test"}),
    // test example 5
    LxExmpl("task: test *any* operand with single sub operand", "match any( 'test' )", "test all each cases", {"test"}),
    // test example 6
    LxExmpl("task: test *any* operand with mutiple sub operands with fail", "match any( 'all' 'each' 'cases' )",
            "test all each cases", {}),
    // test example 7
    LxExmpl("task: test *each* operand with mutiple sub operands",
            "match each ( ('test' blank) ('all' blank) ('each') )", "test all each cases", {"test all each"}),
    // test example 8
    LxExmpl("task: test *each* operand with single sub operand", "match each ( 'test' )", "test all each cases",
            {"test"}),
    // test example 9
    LxExmpl("task: test *each* operand with mutiple sub operands with fail",
            "match each ( ('test' blank) ('each' blank) )", "test all each cases", {}),
    // test example 10
    LxExmpl("task: test *every* operand with mutiple sub operands", "match every ( 'each' 'test' blank 'all' )",
            "test all each cases", {"test all each "}),
    // test example 11
    LxExmpl("task: test *every* operand with single sub operand", "match every ( 'test' )", "test all each cases",
            {"test"}),
    // test example 12
    LxExmpl("task: test *every* operand with mutiple sub operands with fail", "match every ( 'each' 'all' )",
            "test all each cases", {}),
    // test example 13
    LxExmpl("task: test *repeat* operand with mutiple sub operands", "match repeat[1,3]( 'ab' '-' )", "ab-ab-ab-ab-x",
            {"ab-ab-ab-"}),
    // test example 14
    LxExmpl("task: test *repeat* operand with single sub operand", "match repeat[2,@]( digit )", "2024 year", {"2024"}),
    // test example 15
    LxExmpl("task: test *repeat* operand with mutiple sub operands with fail", "match repeat[3]( digit '-' )", "1-2-x-",
            {}),
    // test example 16
    LxExmpl("task: test *find* operand with mutiple sub operands", "match find( 'each' blank 'cases' )",
            "test all each cases", {"each cases"}),
    // test example 17
    LxExmpl("task: test *find* operand with single sub operand", "match find( 'all' )", "test all each cases", {"all"}),
    // test example 18
    LxExmpl("task: test *find* operand with single sub operand with fail", "match find( 'none' )",
            "test all each cases", {}),
    // test example 19
    LxExmpl("task: test *findat* operand with mutiple sub operands", "match findat[5,30]( 'more' blank 'test' )",
            "test and more test , but there's only one test in match", {"more test"}),
    // test example 20
    LxExmpl("task: test *findat* operand with single sub operand", "match findat[10,25] ( 'test' )",
            "test and more test , but there's only one test in match", {"test"}),
    // test example 21
    LxExmpl("task: test *findat* operand with single sub operand with fail", "match findat[10,12]( 'test' )",
            "test and more test , but there's only one test in match", {}),
    // test example 22
    LxExmpl("task: test *break* operand with mutiple sub operands", "match find ( break('before ' 'all ') 'test' )",
            "if before all is ahead of test, break", {}),
    // test example 23
    LxExmpl("task: test *break* operand with single sub operand", "match find ( break('before') 'test' )",
            "if before all is ahead of test, break", {}),
    // test example 24
    LxExmpl("task: test *isNumber* operand with no range", "match isNumber(repeat[1,@](char))", "-1.234", {"-1.234"}),
    // test example 25
    LxExmpl("task: test *isNumber* operand with no range with fail", "match isNumber(repeat[1,@](char))", "12ab", {}),
    // test example 26
    LxExmpl("task: test *isNumber* operand with range", "match isNumber[1,100](repeat[1,@](digit))", "42", {"42"}),
    // test example 27
    LxExmpl("task: test *isNumber* operand with range with fail", "match isNumber[1,100](repeat[1,@](digit))", "420",
            {}),
    // test example 28
    LxExmpl("task: test *isWord* operand", "match isWord( repeat[1,@]( letter ) )", "word, more", {"word"}),
    // test example 29
    LxExmpl("task: test *isWord* operand with fail", "match isWord( repeat[1,@]( letter ) )", "word2 more", {}),
    // test example 30
    LxExmpl("task: test *isUpper* operand", "match isUpper( repeat[1,@](char) )", "TEST", {"TEST"}),
    // test example 31
    LxExmpl("task: test *isUpper* operand with fail", "match isUpper( repeat[1,@](char) )", "TeST", {}),
    // test example 32
    LxExmpl("task: test *isLower* operand", "match isLower( repeat[1,@](char) )", "test", {"test"}),
    // test example 33
    LxExmpl("task: test *isLower* operand with fail", "match isLower( repeat[1,@](char) )", "tEst", {}),
    // test example 34
    LxExmpl("task: test *space* operand", "match ('a' space 'b')", "a b", {"a b"}),
    // test example 35
    LxExmpl("task: test *space* operand with fail", "match ('a' space 'b')", "a\tb", {}),
    // test example 36
    LxExmpl("task: test *blank* operand", "match ('a' blank 'b')", "a   b", {"a   b"}),
    // test example 37
    LxExmpl("task: test *blank* operand with fail", "match ('a' blank 'b')", "ab", {}),
    // test example 38
    LxExmpl("task: test *char* operand with no range", "match (char char)", "é!", {"é!"}),
    // test example 39
    LxExmpl("task: test *char* operand with character value range", "match (char[97,97])", "a", {"a"}),
    // test example 40
    LxExmpl("task: test *char* operand with character value range with fail", "match (char[97,122])", "A", {}),
    // test example 41
    LxExmpl("task: test *letter* operand", "match (letter letter)", "Ωb", {"Ωb"}),
    // test example 42
    LxExmpl("task: test *letter* operand with fail", "match (letter)", "1", {}),
    // test example 43
    LxExmpl("task: test *digit* operand", "match (digit digit)", "42", {"42"}),
    // test example 44
    LxExmpl("task: test *digit* operand with fail", "match (digit)", "x", {}),
    // test example 45
    LxExmpl("task: test *hex digit* operand", "match (hex digit hex digit)", "fA", {"fA"}),
    // test example 46
    LxExmpl("task: test *hex digit* operand with fail", "match (hex digit)", "g", {}),
    // test example 47
    LxExmpl("task: test *oct digit* operand", "match (oct digit oct digit)", "17", {"17"}),
    // test example 48
    LxExmpl("task: test *oct digit* operand with fail", "match (oct digit)", "8", {}),
    // test example 49
    LxExmpl("task: test *bin digit* operand", "match (bin digit bin digit)", "10", {"10"}),
    // test example 50
    LxExmpl("task: test *bin digit* operand with fail", "match (bin digit)", "2", {}),
    // test example 51
    LxExmpl("task: test *word* operand", "match word", "hello world", {"hello"}),
    // test example 52
    LxExmpl("task: test *word* operand", "match find( word )", "12 apples", {"apples"}),
    // test example 53
    LxExmpl("task: test *word* operand with fail", "match word", "hello2 world", {}),
    // test example 54
    LxExmpl("task: test *word* operand with fail", "match word", " hello", {}),
    // test example 55
    LxExmpl("task: test *word* operand with fail", "match word", "x-ray", {}),
    // test example 56
    LxExmpl("task: test *bos* operand", "moveon 1; match bos", " start of sentence.", {""}),
    // test example 57
    LxExmpl("task: test *bos* operand", "match bos", "Start.", {""}),
    // test example 58
    LxExmpl("task: test *bos* operand with fail", "moveon 3; match bos", "No sentence", {}),
    // test example 59
    LxExmpl("task: test *eos* operand", "match find( eos )", "Hi. Yes", {"."}),
    // test example 60
    LxExmpl("task: test *eos* operand", "moveon 8; match eos", "Good day! Bye", {"!"}),
    // test example 61
    LxExmpl("task: test *eos* operand with fail", "moveon 2; match eos", "Hi.Yes", {}),
    // test example 62
    LxExmpl("task: test *bol* operand", "moveon 3; match bol",
            "ab\n"
            "cd",
            {""}),
    // test example 63
    LxExmpl("task: test *bol* operand with fail", "moveon 1; match bol", " begin of line", {}),
    // test example 64
    LxExmpl("task: test *eol* operand", "moveon 2; match eol",
            "ab\n"
            "cd",
            {"\n"}),
    // test example 65
    LxExmpl("task: test *eol* operand", "moveon 25; match eol",
            "Is this the sentence end.\r\n"
            " Start a new sentence. ",
            {"\r\n"}),
    // test example 66
    LxExmpl("task: test *eol* operand with fail", "moveon 1; match eol",
            "ab\n"
            "cd",
            {}),
    // test example 67
    LxExmpl("task: test *bot* operand", "match bot", " begin of line", {""}),
    // test example 68
    LxExmpl("task: test *bot* operand with fail", "moveon 1; match bot", " begin of line", {}),
    // test example 69
    LxExmpl("task: test *bot* operand with fail", "moveon 1; match bot", " begin of line", {}),
    // test example 70
    LxExmpl("task: test *eot* operand", "moveon 19; match eot", "End of text. ", {""}),
    // test example 71
    LxExmpl("task: test *eot* operand with fail", "moveon 5; match eot", "End of text. ", {}),
    // test example 72
    LxExmpl("task: test *bow* operand", "moveon 4; match bow", "big apple", {""}),
    // test example 73
    LxExmpl("task: test *bow* operand with fail", "moveon 5; match bow", "big apple", {}),
    // test example 74
    LxExmpl("task: test *eow* operand", "moveon 3; match eow", "big apple", {""}),
    // test example 75
    LxExmpl("task: test *eow* operand with fail", "moveon 2; match eow", "big apple", {}),
    // test example 76
    LxExmpl("task: test *bomark* operand", "match bomark", "\xEF\xBB\xBF", {"\xEF\xBB\xBF"}),
    // test example 77
    LxExmpl("task: test *move* operand", "match (move 5 'test')", "     test", {"test"}),
    // test example 78
    LxExmpl("task: test *move* operand with fail", "match (move 5 'test')", "test", {}),
    // test example 79
    LxExmpl("task: test *~* attribute", "match ~'hello'", "HeLLo", {"HeLLo"}),
    // test example 80
    LxExmpl("task: test *!* attribute", "match !'test'", "apple", {""}),
    // test example 81
    LxExmpl("task: test number", "match find( 3.5 )", "Price 3.5 now", {"3.5"}),
    // test example 82
    LxExmpl("task: test attribute for hex value", "match find( hex 1f )", "value 1F here", {"1F"}),
    // test example 83
    LxExmpl("task: test attribute for hex value with fail", "match find( hex 1f )", "value 1E here", {}),
    // test example 84
    LxExmpl("task: test attribute for oct value", "match find( oct 17 )", "mode 17 set", {"17"}),
    // test example 85
    LxExmpl("task: test attribute for oct value with fail", "match find( oct 17 )", "mode 18 set", {}),
    // test example 86
    LxExmpl("task: test attribute for binary value", "match bin isNumber(repeat[1,@](char))", "-0111011", {"-0111011"}),
    // test example 87
    LxExmpl("task: test attribute for binary value with fail", "match bin isNumber(repeat[1,@](char))", "-0121011", {}),
    // test example 88
    LxExmpl("task: test *at* attribute", "match (find (at 'test') char)", "   test2", {"t"}),
    // test example 89
    LxExmpl("task: test *skip* attribute", "match (find (skip 'test') char)", "   test2", {"2"}),
    // test example 90
    LxExmpl("task: test *skip* attribute for number with fail", "match (skip 42 'x')", "43x", {}),
    // test example 91
    LxExmpl("task: test *test* attribute", "match ('to' test 'day')", "today", {"to"}),
    // test example 92
    LxExmpl("task: test *test* attribute with fail", "match ('to' test 'day')", "tonight", {}),
    // test example 93
    LxExmpl("task: test *try* attribute and match", "match ('a' try 'b' 'c')", "abc", {"abc"}),
    // test example 94
    LxExmpl("task: test *try* attribute with fail", "match try 'test'", "no test", {""}),
    // test example 95
    LxExmpl("task: test *last* attribute", "match repeat[1,@]( last('s') letter )", "cats", {"cats"}),
    // test example 96
    LxExmpl("task: test *last* attribute with fail", "match repeat[1,@]( last('s') letter )", "cat", {}),
    // test example 97
    LxExmpl("task: test *notlast* attribute", "match repeat[1,@]( letter notlast 'ed' )", "walks", {"walks"}),
    // test example 98
    LxExmpl("task: test *notlast* attribute with fail", "match repeat[1,@]( letter notlast 'ed' )", "walked", {}),
    // test example 99
    LxExmpl("task: test *únless* attribute", "match find( all( unless('honey ') 'bee' ))", "i can see a bee", {"bee"}),
    // test example 100
    LxExmpl("task: test *únless* attribute with fail", "match find( all( unless('honey ') 'bee' ))",
            "i can see a honey bee", {}),
    // test example 101
    LxExmpl("task: test config",
            "% = { \"showCode\" : true, \"debugRun\" : true } \n"
            "  match find( all ('bee'))",
            "i can see a honey bee", {"bee"}),
    // test example 102
    LxExmpl("task: test template",
            "< roadMarker = { 'test' } >  \n"
            "  match <roadMarker>",
            "test", {"test"}),
};

}  // namespace Parlune
