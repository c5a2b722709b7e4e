// The user examples: tasks as a user poses them, each solved by a script,
// with the text it runs over and the results it must store. Run by -e and
// written to the examples file. User example 47 runs over 100,000,000 "X"
// and "TT": only the tail is held here, the text is made when it runs.
#include "cli/examples.h"

namespace Parlune {

namespace {

// The last user example is also the single example (-n).
LxExmpl jsonExample() {
    // Both userExamples and singleExample call this, so an edit here changes the last user example
    // and the single example together. Every call builds a fresh object, so the two lists share no
    // storage. As a function, not an object, it also has no initialisation order of its own to
    // keep.
    return LxExmpl(
        "task: match JSON element where  sub element cat is '127.0.4.1', *.bites is 0, status: 0 and url is an IPv4\n"
        "how:  find cat, then bites, status and url one after the other, each only if the one\n"
        "      before matched, reset the result if one is missing",
        "match find( '{\"cat\": \"127.0.4.1\"' ) \n"
        "ifMatch match find( '\"bites\": 0' ) \n"
        "ifMatch match find( '\"status\": 0' ) \n"
        "ifMatch match find( '\"url\": \"' pure[0,255] '.' pure[0,255] '.' pure[0,255] '.' pure[0,255] '\"}' ) \n"
        "ifNoMatch reset",
        "[{\"cat\": \"127.0.4.1\", \"data\": {\"bites\": 0}, \"status\": 0, \"url\": \"192.168.1.20\"}, {\"cat\": "
        "\"127.0.4.2\", \"data\": {\"bites\": 5}, \"status\": 1, \"url\": \"none\"}]",
        {"{\"cat\": \"127.0.4.1\", \"data\": {\"bites\": 0}, \"status\": 0, \"url\": \"192.168.1.20\"}"});
}

}  // namespace

// The position in this list is the example's number, and nothing stores that number. Inserting a
// row in the middle shifts every later one, along with the numbering comments and the mention of
// example 47 elsewhere. Results are compared in order and duplicates count: example 34 expects
// AA456 four times, once for the first find and once for each later occurrence, and example 11
// expects two underscores.
std::vector<LxExmpl> userExamples = {
    // user example 1
    LxExmpl("task: match characters from several UNICODE pages, compare characters from position 0 on\n"
            "      to find text fragments in source text use match( find...  how:  simple text match with letters from "
            "several languages",
            "match ( 'aËಭݣԓԖ汉ᎧᎾ' )", "aËಭݣԓԖ汉ᎧᎾ", {"aËಭݣԓԖ汉ᎧᎾ"}),
    // user example 2
    LxExmpl("task: find first character after end of sentence sign\n"
            "how:  find end of sentence and space (skip the result, don't store), if found -> match next letter",
            "match skip find( eos space ) \n"
            "ifMatch matchEnd( letter )",
            "End of sentence. Now start the next sentence.", {"N"}),
    // user example 3
    LxExmpl("task: find single words that are followed by one or many spaces and 'more'\n"
            "how:  find word, only test (don't store result) if followed by spaces and 'more'\n"
            "      if match->store result, reset in case a match cannot be completed and loop",
            "match find( word ) \n"
            "match test( blank 'more' )  \n"
            "ifMatch end\n"
            "reset\n"
            "loop",
            "Find the word that is followed by more and see if there is more in the text.", {"by", "is"}),
    // user example 4
    LxExmpl("task: find all words that begin with an 'a'\n"
            "how:  find begin of word and 'a', if match -> find the end of the word and store result\n"
            "      loop for more words",
            "match find(bow 'a');\n"
            "ifMatch matchEnd find(eow); loop;",
            "Find the words apple, ape and award.", {"apple", "ape", "and", "award"}),
    // user example 5
    LxExmpl("task: match hex number in the range 0001-ff00\n"
            "how:  specify hex attribute and number range",
            "match ( hex [1,ff00] )", "fe78", {"fe78"}),
    // user example 6
    LxExmpl("task: match serial number in the range 678[900-999]-[0,9]\n"
            "how:  match '678', see if followed by 3 digits which form number in the range 900-999\n"
            "      followed by '-' and a digit, if true -> end result, else reset entire result",
            "match ( '678' )\n"
            "ifMatch { match ( isNumber[900,999]( digit digit digit ) '-' digit );}",
            "678901-8", {"678901-8"}),
    // user example 7
    LxExmpl("task: match time range from 2020.07.14 8:10 to 8:14\n"
            "how:  find the date, a blank and the hour '8:', then an integer in the range 10..14\n"
            "      for the minutes",
            "match find( '2020.07.14' blank '8:' int[10,14] )", "Logged 2020.07.14 8:12 and 2020.07.14 8:20",
            {"2020.07.14 8:12"}),
    // user example 8
    LxExmpl("task: match all dates from 1900 on with a certain accuracy\n"
            "how:  find pure number 1900..infinity followed by '.' [1..12] '.' [1.31]\n"
            "      use pure numbers instead of int otherwise 1900.1 would be seen as a float number!",
            "matchEnd find( pure [1900,@] '.' pure [1,12] '.' pure [1,31] )\n"
            "loop",
            "Find dates like 2020.12.30 or 2021.01.14 but not numbers like 12344.23 or 12344.23.12",
            {"2020.12.30", "2021.01.14"}),
    // user example 9
    LxExmpl("task: find dates with higher accuracy between 1900-01-01 and 1999-12-31 in this format\n"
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
            "Find 1924-01-31, 1900-07-14, 1900-01-01 and 1999-02-28 but not 1999-2-28, 1999-2-31, 1180-07-14, "
            "2000-01-31 OR 1999.2.28",
            {"1924-01-31", "1900-07-14", "1900-01-01", "1999-02-28"}),
    // user example 10
    LxExmpl("task: todo: find entire sentence holding a date + time\n"
            "how:  find pure numbers for day, month, year, hour and minute with their separators;\n"
            "      widening the result to the whole sentence is still to do",
            "match find( pure[1,31] '.' pure[1,12] '.' pure[1900,2100] blank pure[0,23] ':' pure[0,59] )",
            "The meeting is on 14.07.2020 10:30 in room 5. Bring the notes.", {"14.07.2020 10:30"}),
    // user example 11
    LxExmpl("task: test if at least two characters are in password, which are not digits or letters\n"
            "how:  repeat 2 times and find characters where all (like logical and) conditions are met\n"
            "      matches will enforce at least 2 results",
            "{ matchEnd find( all(!digit !letter char)); } total 2;", "K427Vm_texb_", {"_", "_"}),
    // user example 12
    LxExmpl("task: test password strength, password must hold at least two letters lowercase, \n"
            "      two letters uppercase, two digits and two other characters, 8 characters at least\n"
            "how:  test (without moving) for each pair from the start of the text, if all found\n"
            "      -> match the whole password of at least 8 characters\n",
            "match test find( isLower(letter) find( isLower(letter) ) )\n"
            "ifMatch match test find( isUpper(letter) find( isUpper(letter) ) )\n"
            "ifMatch match test find( digit find( digit ) )\n"
            "ifMatch match test find( !letter !digit char find( !letter !digit char ) )\n"
            "ifMatch match repeat[8,@]( char )",
            "Kx9!mP2#", {"Kx9!mP2#"}),
    // user example 13
    LxExmpl("task: find last folder in a pure folder path\n"
            "how:  find '/' (skipped, not stored) and the characters up to the next '/',\n"
            "      replace the last result with the new one, loop for more",
            "match find( skip '/' repeat[1,@]( !'/' char ) ); ifMatch replace; loop;", "/usr/local/share/parlune",
            {"parlune"}),
    // user example 14
    LxExmpl("task: find telephone numbers in NANP format\n"
            "how:  find area code in brackets and a blank, or 3 digits and '-',\n"
            "      followed by 3 digits, '-' and 4 digits, loop for more",
            "matchEnd find( any( ( '(' repeat[3]( digit ) ')' blank ) ( repeat[3]( digit ) '-' ) ) repeat[3]( digit ) "
            "'-' repeat[4]( digit ) ) \n"
            "loop",
            "Call (555) 123-4567 or 555-987-6543, not 55-123-4567.", {"(555) 123-4567", "555-987-6543"}),
    // user example 15
    LxExmpl("task: find last word in last sentence in a text\n"
            "how:  find a word followed by the end of a sentence (test only, not stored),\n"
            "      replace the last result with the new one, loop for more",
            "match find( word test eos ); ifMatch replace; loop;",
            "The first sentence ends here. The last one ends now.", {"now"}),
    // user example 16
    LxExmpl("task: find all words in a text\n"
            "how:  find word, store it and loop for more",
            "matchEnd find( word ) \n"
            "loop",
            "Find all words here.", {"Find", "all", "words", "here"}),
    // user example 17
    LxExmpl("task: find last word in a text\n"
            "how:  find word, if a match occured -> replace the last result with new one, loop for more",
            "match find (word); ifMatch replace; loop;", "Look for last word, which is target.", {"target"}),
    // user example 18
    LxExmpl("task: find all sentences in a text\n"
            "how:  find begin of sentence, characters that are no end of sentence and the end of sentence,\n"
            "      loop for more",
            "matchEnd find( bos repeat[1,@]( !eos char ) eos ) \n"
            "loop",
            "This is the first sentence. Here comes the second one! Is this the third?",
            {"This is the first sentence.", "Here comes the second one!", "Is this the third?"}),
    // user example 19
    LxExmpl(
        "task: find all words that start with 'A' or 'a' and end with 'S' or 's', holding at least one more letter\n"
        "how:  match begin of word, then case insensitive 'A', 2 to infinite letters, \n"
        "      'S' must be last matched letter in last repeat loop'\n",
        "matchEnd find( bow ~'A' repeat[2,@]( last(~'S') letter )  )\n"
        "loop",
        "Find words apples, apes, ants, Amazonas but not as, Arizona, apply", {"apples", "apes", "ants", "Amazonas"}),
    // user example 20
    LxExmpl("task: find all words that start with 'A' or 'a' and do not end with 'S' or 's', holding at least one more "
            "letter\n"
            "how:  match begin of word, then case insensitive 'A', 1 to infinite letters,\n"
            "      'S' must not be the last matched letter in the last repeat loop",
            "matchEnd find( bow ~'A' repeat[1,@]( notlast(~'S') letter )  )\n"
            "loop",
            "Find words apples, apes, ants, Amazonas but not as, Arizona, apply", {"Arizona", "apply"}),
    // user example 21
    LxExmpl("task: find first word starting with letter 'A' case insensitive \n"
            "how:  find begin of word and case insensitive 'a', then the other letters of the word",
            "match find( bow ~'a' repeat[0,@]( letter ) )", "The best Apple and an apricot", {"Apple"}),
    // user example 22
    LxExmpl(
        "task: find all words not ending with 'ed'\n"
        "how:  match begin of word, repeat 2 to infinite letters but break operand as soon as 'ed' at word end found",
        "matchEnd find( bow repeat[1,@]( letter notlast 'ed')  )\n"
        "loop",
        "Find words but not ended and blended.", {"Find", "words", "but", "not", "and"}),
    // user example 23
    LxExmpl("task: find all words not ending with 'e*d' where * = letter\n"
            "how:  match begin of word and its letters, 'e', a letter and 'd' must not follow\n"
            "      the last matched letter of the word",
            "matchEnd find( bow repeat[1,@]( letter notlast( 'e' letter 'd' ) ) ) \n"
            "loop",
            "Feed the bird, read the seed list", {"the", "bird", "the", "list"}),
    // user example 24
    LxExmpl("task: match first word if it starts with A..M or a..m \n"
            "how:  match begin of word and a character in one of the two ranges, then the other letters",
            "match ( bow any( char['A','M'] char['a','m'] ) repeat[0,@]( letter ) )", "Kate and Max", {"Kate"}),
    // user example 25
    LxExmpl("task: find all URLs in text and name results \n"
            "how:  find 'https://' or 'http://' and all characters up to a blank,\n"
            "      give the result the tag 'url', loop for more",
            "match find( any( 'https://' 'http://' ) repeat[1,@]( !space char ) ) \n"
            "ifMatch { tag 'url' \n"
            "  end \n"
            "} \n"
            "loop",
            "Visit https://example.com or http://test.org/a and https://www.parlune.net/docs/index.html and "
            "ftp://old.net or http://x.io now",
            {"https://example.com", "http://test.org/a", "https://www.parlune.net/docs/index.html", "http://x.io"}),
    // user example 26
    LxExmpl("task: find all URLs of the site example.com and of its subdomains\n"
            "how: find 'https://' or 'http://', then 'example.com' directly or behind a subdomain\n"
            "      and the rest up to a blank",
            "matchEnd find( any( 'https://' 'http://' ) any( 'example.com' ( repeat[1,@]( !'.example.com' !'/' !space "
            "char ) '.example.com' ) ) repeat[0,@]( !space char ) ) \n"
            "loop",
            "Links: https://example.com/a http://www.example.com https://shop.example.com/b but not "
            "https://notexample.com/c or https://example.org",
            {"https://example.com/a", "http://www.example.com", "https://shop.example.com/b"}),
    // user example 27
    LxExmpl("task: find  all expressions like TE(3 letters)ST, ignore case\n"
            "how:  find case insensitive 'te', exactly 3 letters and case insensitive 'st'\n",
            "matchEnd find( ~'te' repeat[3]( letter ) ~'st' ) \n"
            "loop",
            "TEabcST, teXYZst, Test, tEfooSt and tesst", {"TEabcST", "teXYZst", "tEfooSt"}),
    // user example 28
    LxExmpl("task: find all 'test..s' where .. = any characters not equal to space \n"
            "how:  find 'test' and at least one character that is no space,\n"
            "      's' must be the last of them",
            "matchEnd find( 'test' repeat[1,@]( !space last('s') char ) ) \n"
            "loop",
            "tests testers testimonials test tested testbeds", {"tests", "testers", "testimonials", "testbeds"}),
    // user example 29
    LxExmpl("task: find all IDs  IDaxxxx-SG  where xxxx = 4 digits\n"
            "how:  find 'IDa', exactly 4 digits and '-SG', loop for more",
            "matchEnd find( 'IDa' repeat[4]( digit ) '-SG' ) \n"
            "loop",
            "IDs: IDa1234-SG, IDa12345-SG, IDa0042-SG, IDb1234-SG, IDa999-SG, IDa7777-SG IDa1000-SG",
            {"IDa1234-SG", "IDa0042-SG", "IDa7777-SG", "IDa1000-SG"}),
    // user example 30
    LxExmpl("task find all IDs  IDax-SG  where x between 1 and 4 digits\n"
            "how:  find 'IDa', 1 to 4 digits and '-SG', loop for more",
            "matchEnd find( 'IDa' repeat[1,4]( digit ) '-SG' ) \n"
            "loop",
            "IDs: IDa1-SG, IDa12345-SG, IDa42-SG, IDa-SG, IDa777-SG and IDa1000-SG",
            {"IDa1-SG", "IDa42-SG", "IDa777-SG", "IDa1000-SG"}),
    // user example 31
    LxExmpl("task: find all words case insensitive 'test' or 'tests'\n"
            "how:  case insensitive 'test', optional 's', and the whole must be a word",
            "matchEnd find( isWord( ~'test' try ~'s' ) ) \n"
            "loop",
            "Test tests TESTS testing contest test.", {"Test", "tests", "TESTS", "test"}),
    // user example 32
    LxExmpl("task: find float number  +/- digit(s).digit(s)\n"
            "how:  find '+' or '-', at least one digit, '.' and at least one more digit",
            "matchEnd find( any( '+' '-' ) repeat[1,@]( digit ) '.' repeat[1,@]( digit ) ) \n"
            "loop",
            "Values: +12.5, -0.75, 3.14, -8, +100.001, -.5 and -7.0", {"+12.5", "-0.75", "+100.001", "-7.0"}),
    // user example 33
    LxExmpl("* task: find float number +/-ddd.ddd and also .ddd\n"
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
            {"-56.787", "-.374", ".8798", "+7.343"}),
    // user example 34
    LxExmpl("task: find first code of format AAxxx , where xxx are 3 digits, set name 'code'\n"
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
            {"AA456", "AA456", "AA456", "AA456"}),
    // user example 35
    LxExmpl("task: find the entire sentence that holds the phrase 'green house'\n"
            "how:  find begin of sentence, characters up to the phrase, the phrase,\n"
            "      characters up to the end of sentence and the end of sentence, loop for more",
            "matchEnd find( bos repeat[0,@]( !'green house' !eos char ) 'green house' repeat[0,@]( !eos char ) eos ) \n"
            "loop",
            "The sky is blue. We built a green house last year. Green houses are fine. Our green house is big! Is the "
            "green house warm? Yes, every green house is.",
            {"We built a green house last year.", "Our green house is big!", "Is the green house warm?",
             "Yes, every green house is."}),
    // user example 36
    LxExmpl("task: find all words with xat, where x = h, c, s, b, example 'cat' but not 'cats'\n"
            "how:  look for any of the letters followed by 'at' and see if it is a true word",
            "matchEnd find( isWord( any( 'h' 'c' 's' 'b' ) 'at' )) \n"
            "loop ",
            "A cat sat on my hat and talked with a bat but not with other cats.", {"cat", "sat", "hat", "bat"}),
    // user example 37
    LxExmpl("task: todo: find all numbers between 1 and 200\n"
            "how:  specify range",
            "matchEnd find ( [1,200] ) \n"
            "loop",
            "Find numbers +3, 199, 60, 80.9 but not 0 , -70 or 201", {"+3", "199", "60", "80.9"}),
    // user example 38
    LxExmpl("task: find all integer numbers between -200 and 200\n"
            "how:  specify range",
            "matchEnd find( int[-200,200] ) \n"
            "loop",
            "Find integer numbers 0, 3, 199, -60 but not 3.5, .70, 500 or +199.67", {"0", "3", "199", "-60"}),
    // user example 39
    LxExmpl("task: find all IPv4 addresses\n"
            "how:  find 4 pure numbers in the range 0..255 separated by '.', loop for more",
            "matchEnd find( pure[0,255] '.' pure[0,255] '.' pure[0,255] '.' pure[0,255] ) \n"
            "loop",
            "Hosts 192.168.0.1, 10.0.0.255, 8.8.8.8 and 172.16.254.3 but not 256.1.1.1 or 1.2.3",
            {"192.168.0.1", "10.0.0.255", "8.8.8.8", "172.16.254.3"}),
    // user example 40
    LxExmpl("task: find all IPv6 addresses\n"
            "how:  find 7 groups of 1 to 4 hex digits, each followed by ':', and one more group,\n"
            "      loop for more\n",
            "matchEnd find( repeat[7]( repeat[1,4]( hex digit ) ':' ) repeat[1,4]( hex digit ) ) \n"
            "loop",
            "IPv6 2001:0db8:85a3:0000:0000:8a2e:0370:7334, fe80:0:0:0:202:b3ff:fe1e:8329, 0:0:0:0:0:0:0:1 and "
            "2001:db8:0:0:1:0:0:1 but not 1:2:3",
            {"2001:0db8:85a3:0000:0000:8a2e:0370:7334", "fe80:0:0:0:202:b3ff:fe1e:8329", "0:0:0:0:0:0:0:1",
             "2001:db8:0:0:1:0:0:1"}),
    // user example 41
    LxExmpl("task: find all Email addresses\n"
            "how:  find letters, digits, '.', '_' or '-', then '@', the domain name\n"
            "      and at least one '.' followed by letters, loop for more",
            "matchEnd find( repeat[1,@]( any( letter digit '.' '_' '-' ) ) '@' repeat[1,@]( any( letter digit '-' ) ) "
            "repeat[1,@]( '.' repeat[1,@]( letter ) ) ) \n"
            "loop",
            "Write to john.doe@example.com, to info@my-site.org or to a_b@mail.co.uk and sales@shop.com; not to "
            "@nobody.com or bad@ or x@y",
            {"john.doe@example.com", "info@my-site.org", "a_b@mail.co.uk", "sales@shop.com"}),
    // user example 42
    LxExmpl("task: find all first names before the surname 'Smith'\n"
            "how:  find word and test (without storing) if a blank and 'Smith' follow, loop for more",
            "matchEnd find( word test( blank 'Smith' ) ) \n"
            "loop",
            "John Smith met Anna Smith, Bob Jones, Tom Smith and Mary Smith.", {"John", "Anna", "Tom", "Mary"}),
    // user example 43
    LxExmpl("task: find word 'test' + letter after word 'unit '\n"
            "how:  find 'unit ' and skip it (not stored), then match 'test' and a letter",
            "matchEnd find( skip 'unit ' 'test' letter ) \n"
            "loop",
            "testa, main testb, unit tests", {"tests"}),
    // user example 44
    LxExmpl("task: find word 'test' + letter after any other word but 'unit'\n"
            "how:  shows how to user 'unless' attribute as a lookbehind",
            "matchEnd find( all (unless('unit ') 'test' letter))\n"
            "reset\n"
            "loop",
            "testa, main testb, unit tests", {"testa", "testb"}),
    // user example 45
    LxExmpl("task: find all words that are not followed by the word 'test' excluding the word 'test' itself\n"
            "how:  match begin of word, the word must not be 'test', letters of the word,\n"
            "      and no blanks followed by 'test' after it",
            "matchEnd find( bow !isWord('test') repeat[1,@]( letter ) !(blank 'test')  ) \n"
            "loop",
            "Find words module, unit test, main  test, object, program.",
            {"Find", "words", "module", "object", "program"}),
    // user example 46
    LxExmpl("task: find all words not ending with 'ed'\n"
            "how:  match begin of word and letters, break as soon as 'ed' and the end of the word follow",
            "matchEnd find( bow repeat[1,@]( letter break( 'ed' eow ) ) ) \n"
            "loop",
            "Find words but not ended and blended.", {"Find", "words", "but", "not", "and"}),
    // user example 47
    LxExmpl("task: test long string (100 MB), find text at the end and measure time in ms\n"
            "how:  find case insensitive 't' and T'",
            "match find( ~'t' 'T' )", "TT", {"TT"}, 100000000, 'X'),
    // user example 48
    LxExmpl(
        "task: find address in the form street name, postal code city in single line, using templates\n"
        "how:  define templates for the street and the postal code, use them in the search,\n"
        "      loop for more",
        "< streetName = { repeat[1,@]( letter ) blank any( 'Street' 'Road' ) } >\n"
        "< postCode = { repeat[5]( digit ) } >\n"
        "matchEnd find( <streetName> blank repeat[1,4]( digit ) ',' blank <postCode> blank repeat[1,@]( letter ) ) \n"
        "loop",
        "Send it to Main Street 12, 10115 Berlin or to Oak Road 7, 80331 Munich, Elm Street 3, 20095 Hamburg and Bay "
        "Road 101, 50667 Cologne.",
        {"Main Street 12, 10115 Berlin", "Oak Road 7, 80331 Munich", "Elm Street 3, 20095 Hamburg",
         "Bay Road 101, 50667 Cologne"}),
    // user example 49
    LxExmpl("task: find parameters of function configGetChar()\n"
            "how:  find the function name with its bracket and skip it (not stored), match the first\n"
            "      character behind it, find the closing bracket and end the result right before it",
            "match find( skip 'configGetChar(' char ) \n"
            "match find( ')' ) \n"
            "endlast",
            "if (configGetChar(\"decimalPoint\", c)) print(c);", {"\"decimalPoint\", c"}),
    // user example 50
    LxExmpl(
        "task: match JSON element where sub element cat is '127.0.4.1', *.bites is 0, status: 0 and url is an IPv4\n"
        "how:  find the element beginning with cat, pass characters up to bites, status and url,\n"
        "      match their values and an IPv4 address of pure numbers 0..255",
        "matchEnd find( '{\"cat\": \"127.0.4.1\"' repeat[0,@]( !'\"bites\"' char ) '\"bites\": 0' repeat[0,@]( "
        "!'\"status\"' char ) '\"status\": 0' repeat[0,@]( !'\"url\"' char ) '\"url\": \"' pure[0,255] '.' pure[0,255] "
        "'.' pure[0,255] '.' pure[0,255] '\"}' )",
        "[{\"cat\": \"127.0.4.1\", \"data\": {\"bites\": 0}, \"status\": 0, \"url\": \"192.168.1.20\"}, {\"cat\": "
        "\"127.0.4.2\", \"data\": {\"bites\": 5}, \"status\": 1, \"url\": \"none\"}]",
        {"{\"cat\": \"127.0.4.1\", \"data\": {\"bites\": 0}, \"status\": 0, \"url\": \"192.168.1.20\"}"}),
    // user example 51
    jsonExample(),
};

// This list holds its own copy of the example, equal to the last row above but independent of it.
// Both lists are built during static initialisation. Within this file the order is fixed,
// userExamples first, but across source files it is not, so another file's static initialiser must
// not read either list.
std::vector<LxExmpl> singleExample = {jsonExample()};

}  // namespace Parlune
