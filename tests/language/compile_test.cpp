// The compiler from script text to instruction list: dumps of compiled
// scripts, positioned errors, jump targets, loop snapshots, the preparation
// (templates, inline settings) and the trace lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "language/LxCompile.h"
#include "runtime/LxTemplate.h"
#include "runtime/dump.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "text/globals.h"

using namespace Parlune;

namespace {

// The largest value of the type stands for "no position". getErrorPos() returns it when an error
// has no place in the script, and unset match and result positions hold it too.
constexpr unsigned long NONE = static_cast<unsigned long>(-1);

// Several tests change the settings or send the log to the buffer. Both outlast a single test, so
// SetUp keeps a copy of the settings and TearDown puts it back; TearDown also runs when an ASSERT
// has ended a test early.
class Compile : public ::testing::Test {
protected:
    void SetUp() override {
        initBase();
        saved = getConfig();
        clearError();
    }
    void TearDown() override {
        getConfig() = saved;
        initLog("default");
        clearError();
    }
    // Compiles the script into the engine; the result of run().
    static bool compile(const std::string& script, LxParlune& engine) {
        LxCompile compiler(script, engine);
        return compiler.run();
    }
    LxConfig saved;
};

// A script and the exact text printCode() must give for it, blanks and line feeds included.
struct DumpCase {
    const char* script;
    const char* dump;
};

// Dumps are written out statement by statement from the language's rules:
// "[i] " + statement + "; " + line feed, the program closed by "null".
TEST_F(Compile, ScriptToDump) {
    // Rules the rows pin down: keywords are read in any case and printed in lower case; a bare "("
    // becomes "all"; in "match 'a' 'b'" the second text replaces the first. A value range prints
    // as "[1 , 3]", in the base of its attribute, and repeat bounds as "[1, 3]". The number in
    // brackets behind a condition or a loop is its jump target: "ifmatch match 'a'" is statement 0
    // and its target is 1, the statement after it.
    const std::vector<DumpCase> cases = {
        {"match 'abc'", "[0] match 'abc'; \n[1] null; \n"},
        {"MaTcH 'abc'", "[0] match 'abc'; \n[1] null; \n"},
        {"matchend 'a'", "[0] matchend 'a'; \n[1] null; \n"},
        {"matchEnd('a')", "[0] matchend all ('a'); \n[1] null; \n"},
        {"match('a')", "[0] match all ('a'); \n[1] null; \n"},
        {"match any('a' 'b')", "[0] match any ('a' 'b'); \n[1] null; \n"},
        {"match any ( 'a' \"b\" `c` )", "[0] match any ('a' 'b' 'c'); \n[1] null; \n"},
        {"match 'a' 'b'", "[0] match 'b'; \n[1] null; \n"},
        {"match ~'abc'", "[0] match ~'ABC'; \n[1] null; \n"},
        {"match skip ~'a'", "[0] match ~skip 'A'; \n[1] null; \n"},
        {"match 'a' ~", "[0] match ~'a'; \n[1] null; \n"},
        {"match !'test'", "[0] match !'test'; \n[1] null; \n"},
        {"match !('a' 'b')", "[0] match !all ('a' 'b'); \n[1] null; \n"},
        {"match ( hex [1,ff00] )", "[0] match all (hex [1 , FF00]); \n[1] null; \n"},
        {"match (int[1,10000])", "[0] match all (int [1 , 10000]); \n[1] null; \n"},
        {"match digit[1,3]", "[0] match digit[1, 3]; \n[1] null; \n"},
        {"match digit", "[0] match digit; \n[1] null; \n"},
        {"match (move 5 'test')", "[0] match all (move[5, 5] 'test'); \n[1] null; \n"},
        {"match repeat('a')", "[0] match repeat[0, @] ('a'); \n[1] null; \n"},
        {"match findat ('a')", "[0] match findat[0, @] ('a'); \n[1] null; \n"},
        {"match repeat[1,3](letter)", "[0] match repeat[1, 3] (letter); \n[1] null; \n"},
        {"match repeat[2,@]( last(~'S') letter )", "[0] match repeat[2, @] (last all (~'S') letter); \n[1] null; \n"},
        {"match findat[10,25] ( 'test' )", "[0] match findat[10, 25] ('test'); \n[1] null; \n"},
        {"match find", "[0] match find (); \n[1] null; \n"},
        {"match each ( ('test' blank) ('each') )", "[0] match each (all ('test' blank) all ('each')); \n[1] null; \n"},
        {"match find( int[1,10000] blank repeat[1,3]( !('x') word ) blank 'y' )",
         "[0] match find (int [1 , 10000] blank repeat[1, 3] (!all ('x') word) blank 'y'); \n[1] null; \n"},
        {"match #code#", "[0] match #code#; \n[1] null; \n"},
        {"match ##", "[0] match ##; \n[1] null; \n"},
        {"name #code#", "[0] name #code#; \n[1] null; \n"},
        {"nameadd #c d#", "[0] nameadd #c d#; \n[1] null; \n"},
        {"tag 'x'", "[0] tag 'x'; \n[1] null; \n"},
        {"match 12", "[0] match 12; \n[1] null; \n"},
        {"match 1.5", "[0] match 1.5; \n[1] null; \n"},
        {"total", "[0] total; \n[1] null; \n"},
        {"total 3", "[0] total 3; \n[1] null; \n"},
        {"moveon 1; match bol", "[0] moveon 1; \n[1] match bol; \n[2] null; \n"},
        {"moveon", "[0] moveon; \n[1] null; \n"},
        {"reset\nend\nendlast\nreplace\nsetmatch\nsetnomatch\nexit\nnull",
         "[0] reset; \n[1] end; \n[2] endlast; \n[3] replace; \n[4] setmatch; \n[5] setnomatch; \n"
         "[6] exit; \n[7] null; \n[8] null; \n"},
        {"match 'a'\nloop", "[0] match 'a'; \n[1] loop[0] ; \n[2] null; \n"},
        {"match 'a'\r\nmatch 'b'", "[0] match 'a'; \n[1] match 'b'; \n[2] null; \n"},
        {"match 'a';\nmatch 'b';", "[0] match 'a'; \n[1] match 'b'; \n[2] null; \n"},
        {"match 'a'\rmatch 'b'", "[0] match 'a'; \n[1] match 'b'; \n[2] null; \n"},
        {"ifmatch match 'a'", "[0] ifmatch[1] match 'a'; \n[1] null; \n"},
        {"ifmatch\nmatch 'a'", "[0] ifmatch[1] match 'a'; \n[1] null; \n"},
        {"match 'x'\nifNoMatch match 'a'", "[0] match 'x'; \n[1] ifnomatch[2] match 'a'; \n[2] null; \n"},
        {"match 'x'\nifmatched end\nifnomatched end\nanymatch end\nelse end",
         "[0] match 'x'; \n[1] ifmatched[2] end; \n[2] ifnomatched[3] end; \n[3] end; \n"
         "[4] else[5] end; \n[5] null; \n"},
        {"ifmatch loop", "[0] ifmatch[1] loop[1] ; \n[1] null; \n"},
        {"match 'x'\nifmatch", "[0] match 'x'; \n[1] ifmatch[2] null; \n[2] null; \n"},
        {"match 'a'\nifmatch {\nmatch 'b'\nmatch 'c'\n}",
         "[0] match 'a'; \n[1] ifmatch[3] match 'b'; \n[2] match 'c'; \n[3] null; \n"},
        {"{ matchEnd find( all(!digit !letter char)); } total 2;",
         "[0] matchend find (all (!digit !letter char)); \n[1] total 2; \n[2] null; \n"},
        {"match 'x'\n{\nmatch 'a'\nmatch 'b'\n} loop",
         "[0] match 'x'; \n[1] match 'a'; \n[2] match 'b'; \n[3] loop[1] ; \n[4] null; \n"},
        {"match 'x'\n{\nmatch 'a'\nmatch 'b'\n}\nloop",
         "[0] match 'x'; \n[1] match 'a'; \n[2] match 'b'; \n[3] loop[0] ; \n[4] null; \n"},
        {"ifmatch { }", "[0] ifmatch[1] null; \n[1] null; \n"},
        {"match 'a' // a comment", "[0] match 'a'; \n[1] null; \n"},
        {"// a comment\nmatch 'a'", "[0] match 'a'; \n[1] null; \n"},
        {"match 'a'\n// a comment\r\nmatch 'b'", "[0] match 'a'; \n[1] match 'b'; \n[2] null; \n"},
        {"match 'a' // a comment\n 'b'", "[0] match 'b'; \n[1] null; \n"},
        {"   ", "[0] null; \n"},
        {"", "[0] null; \n"},
        {"match 'a' @ , > <", "[0] match 'a'; \n[1] null; \n"},
        {"match 'a\\\\b'", "[0] match 'a\\b'; \n[1] null; \n"},
        {"match 'a\\'b'", "[0] match 'a\\'b'; \n[1] null; \n"},
        {"match \"it's\"", "[0] match 'it's'; \n[1] null; \n"},
        {"match ''", "[0] match ''; \n[1] null; \n"},
        {"match ([0.5,2])", "[0] match all ([0.5 , 2]); \n[1] null; \n"},
        {"match ([07,9])", "[0] match all ([7 , 9]); \n[1] null; \n"},
        {"match ([0,9])", "[0] match all ([0 , 9]); \n[1] null; \n"},
        {"match ([ 1 , @ ])", "[0] match all ([1 , @]); \n[1] null; \n"},
        {"match ([@])", "[0] match all ([0 , @]); \n[1] null; \n"},
        {"match ([@,5])", "[0] match all ([0 , 5]); \n[1] null; \n"},
        {"match ([5])", "[0] match all ([5 , 5]); \n[1] null; \n"},
        {"match (['a','z'])", "[0] match all ([97 , 122]); \n[1] null; \n"},
        {"match ([\"a\",\"z\"])", "[0] match all ([97 , 122]); \n[1] null; \n"},
        {"match ([1,'z'])", "[0] match all ([1 , 122]); \n[1] null; \n"},
        {"match ( hex [a,f] )", "[0] match all (hex [A , F]); \n[1] null; \n"},
        {"match (bin [101,111])", "[0] match all (bin [101 , 111]); \n[1] null; \n"},
        {"match (char[97,97])", "[0] match all (char[97, 97]); \n[1] null; \n"},
        {"match (char['a','z'])", "[0] match all (char[97, 122]); \n[1] null; \n"},
    };
    // The two rows with a block and a loop differ only in a line feed. In "} loop" the loop takes
    // over the block start and gets target 1; on the line after the "}" it gets 0.
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.script);
        LxParlune engine;
        ASSERT_TRUE(compile(c.script, engine)) << getErrorExp();
        EXPECT_EQ(getErrorMsg(), ERR_NONE);
        EXPECT_EQ(printCode(engine.code), c.dump);
    }
}

// A faulty script, the message it must give and the offset, counted from 0, at which the error is
// reported. The message is a pointer to the global string, so the tables hold no copies.
struct ErrorCase {
    const char* script;
    const std::string* message;
    unsigned long position;
};

TEST_F(Compile, ScriptToError) {
    // Which offset is reported depends on the fault. A wrong operand mostly points at the start of
    // its statement, the condition included: 2 for the "ifmatch" row with two leading blanks. A
    // text, name or range without end points at its opening character. A group without end points
    // at the place where the statement breaks off: in "match ('a'" that is 10, the length of the
    // script.
    const std::vector<ErrorCase> cases = {
        {"match\tx", &ERR_UNKNOWN_IDENTIFIER, 5},
        {"match 'a'\xC2\xA0", &ERR_UNKNOWN_IDENTIFIER, 9},
        {"match foo", &ERR_UNKNOWN_IDENTIFIER, 6},
        {"match atx", &ERR_UNKNOWN_IDENTIFIER, 6},
        {"matchx 'a'", &ERR_UNKNOWN_IDENTIFIER, 0},
        {"match digit5", &ERR_UNKNOWN_IDENTIFIER, 11},
        {"match", &ERR_WRONG_OPERAND, 0},
        {"match 'a'\nmatch", &ERR_WRONG_OPERAND, 10},
        {"reset 'a'", &ERR_WRONG_OPERAND, 0},
        {"tag #a#", &ERR_WRONG_OPERAND, 0},
        {"name 'a'", &ERR_WRONG_OPERAND, 0},
        {"total 'a'", &ERR_WRONG_OPERAND, 0},
        {"match [1,2]", &ERR_WRONG_OPERAND, 0},
        {"  ifmatch\n  tag 3", &ERR_WRONG_OPERAND, 2},
        {"match 'a' 'b' 'c'", &ERR_WRONG_OPERAND, 0},
        {"match 'x' any('a')", &ERR_WRONG_OPERAND, 0},
        {"match ('a')('b')", &ERR_WRONG_OPERAND, 0},
        {"match 'a'(", &ERR_WRONG_OPERAND, 9},
        {"match digit(", &ERR_WRONG_OPERAND, 11},
        {"match find 'a'", &ERR_NO_GROUP_BEGIN, 6},
        {"match repeat 3 ('a')", &ERR_NO_GROUP_BEGIN, 6},
        {"match_ 'a'", &ERR_UNKNOWN_IDENTIFIER, 5},
        {"match 'a' skip 'b'", &ERR_WRONG_OPERAND, 0},
        {"match any()", &ERR_NO_GROUP_BEGIN, 10},
        {"match any('a' ())", &ERR_NO_GROUP_BEGIN, 15},
        {"match 'a')", &ERR_NO_GROUP_BEGIN, 9},
        {")", &ERR_NO_GROUP_BEGIN, 0},
        {"match any(", &ERR_NO_GROUP_BEGIN, 10},
        {"match ('a'", &ERR_NO_GROUP_END, 10},
        {"match ('a'\nmatch 'b'", &ERR_NO_GROUP_END, 10},
        {"match 'a", &ERR_NO_TEXT_END, 6},
        {"match \"a'", &ERR_NO_TEXT_END, 6},
        {"match 'a\\'", &ERR_NO_TEXT_END, 6},
        {"match #a", &ERR_NO_NAME_END, 6},
        {"match ([1,2", &ERR_NO_RANGE_END, 7},
        {"match ]", &ERR_NO_RANGE_BEGIN, 6},
        {"]", &ERR_NO_RANGE_BEGIN, 0},
        {"{\nmatch 'a'\n", &ERR_NO_BLOCK_END, NONE},
        {"}", &ERR_NO_BLOCK_BEGIN, 0},
        {"{}", &ERR_NO_BLOCK_BEGIN, 1},
        {"match 'a'\n}", &ERR_NO_BLOCK_BEGIN, 10},
        {"'a'", &ERR_NO_OPR_BEGIN, 0},
        {"digit", &ERR_NO_OPR_BEGIN, 0},
        {"~'a'", &ERR_NO_OPR_BEGIN, 0},
        {"(", &ERR_NO_OPR_BEGIN, 0},
        {"5", &ERR_NO_OPR_BEGIN, 0},
        {"[1,2]", &ERR_NO_OPR_BEGIN, 0},
        {"match 'a' ifmatch", &ERR_NO_OPR_END, 10},
        {"match 'a' match 'b'", &ERR_NO_OPR_END, 10},
        {"match 'a' // c\nmatch 'b'", &ERR_NO_OPR_END, 15},
        {"ifmatch\nifnomatch match 'a'", &ERR_NO_OPR_END, 8},
        {"match ([,5])", &ERR_BROKEN_RANGE, 7},
        {"match ([x])", &ERR_BROKEN_RANGE, 7},
        {"match ([])", &ERR_BROKEN_RANGE, 7},
        {"match ([5,])", &ERR_NUMBER_RANGE, 7},
        {"match ([5,x])", &ERR_NUMBER_RANGE, 7},
        {"match 'ab\\", &ERR_SYNTAX, 6},
        {"match ('a' \"\\", &ERR_SYNTAX, 11},
    };
    for (const ErrorCase& c : cases) {
        // Not each line feed ends a statement. A comment takes its line feed with it, so in the
        // row with "// c" the first match is still open when the next keyword comes at 15. A
        // condition alone on its line stays open as well, so a second condition behind it fails at
        // 8.
        SCOPED_TRACE(c.script);
        LxParlune engine;
        EXPECT_FALSE(compile(c.script, engine));
        EXPECT_EQ(getErrorMsg(), *c.message);
        EXPECT_EQ(getErrorPos(), c.position);
        // A failed compilation leaves no partial program, even when statements before the fault
        // were complete.
        EXPECT_TRUE(engine.code.empty());
    }
}

// Operand trees are walked recursively everywhere; the compiler keeps them
// at most 1000 levels deep (the root is level 1) and refuses deeper nesting
// at the "(" that would open level 1001.
TEST_F(Compile, NestingDepthIsBounded) {
    struct DepthCase {
        size_t groups;
        bool compiles;
    };
    // With n groups the text inside sits on level n + 1: 999 groups reach level 1000 and compile,
    // while 1000 groups would need level 1001. The row with 100000 shows that the refusal comes at
    // the same bracket however much deeper the script goes.
    for (const DepthCase& c : std::vector<DepthCase>{{2, true}, {999, true}, {1000, false}, {100000, false}}) {
        SCOPED_TRACE(c.groups);
        const std::string script = "match " + std::string(c.groups, '(') + "'a'" + std::string(c.groups, ')');
        LxParlune engine;
        if (c.compiles) {
            ASSERT_TRUE(compile(script, engine)) << getErrorMsg();
            const LxOperand* operand = &engine.code.at(0).operand;
            size_t depth = 1;
            // Follows the first child in a loop and counts the levels, the root being 1.
            while (!operand->operands.empty()) {
                operand = &operand->operands.front();
                ++depth;
            }
            EXPECT_EQ(depth, c.groups + 1);
            EXPECT_EQ(operand->text, "a");
        } else {
            EXPECT_FALSE(compile(script, engine));
            EXPECT_EQ(getErrorMsg(), ERR_SYNTAX + ", operands nested deeper than 1000");
            // The six characters of "match " stand before the groups, and the thousandth "(" has
            // offset 999 among the brackets, so the error is reported at 1005.
            EXPECT_EQ(getErrorPos(), 6u + 999u);
            EXPECT_TRUE(engine.code.empty());
        }
    }
}

// A script cut inside a UTF-8 sequence must end the search for the closing
// character at the end of the script, never hang and never read past it.
TEST_F(Compile, TruncatedSequencesAtTheEnd) {
    // E2 announces a three-byte sequence and F0 a four-byte one, but the script ends before the
    // sequence is complete. An open range, text or name reports its usual missing-end error at its
    // opening character. Behind a backslash the cut character does not count as an escaped one:
    // the result is ERR_SYNTAX, as for a backslash that ends the script.
    const std::vector<ErrorCase> cases = {
        {"match ([1,2\xE2", &ERR_NO_RANGE_END, 7},  {"match ([\xF0", &ERR_NO_RANGE_END, 7},
        {"match ([\xF0\x9F", &ERR_NO_RANGE_END, 7}, {"match 'a\xE2", &ERR_NO_TEXT_END, 6},
        {"match #a\xF0\x9F", &ERR_NO_NAME_END, 6},  {"match 'a\\\xE2", &ERR_SYNTAX, 6},
        {"match 'a\\\xF0\x9F\x98", &ERR_SYNTAX, 6},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        // The script lives in a buffer of its exact size so that a read past
        // its end is caught by the address checker.
        const std::string script(c.script);
        LxParlune engine;
        EXPECT_FALSE(compile(script, engine));
        EXPECT_EQ(getErrorMsg(), *c.message);
        EXPECT_EQ(getErrorPos(), c.position);
        EXPECT_TRUE(engine.code.empty());
    }
    // A backslash followed by a whole character at the very end leaves the
    // text open: the search ends without a closing quote.
    LxParlune engine;
    // C3 A9 is a complete character, so the escape is complete too and only the quote is missing.
    // That is why the message differs from the backslash rows above.
    EXPECT_FALSE(compile("match 'a\\\xC3\xA9", engine));
    EXPECT_EQ(getErrorMsg(), ERR_NO_TEXT_END);
    EXPECT_EQ(getErrorPos(), 6u);
}

TEST_F(Compile, ErrorExcerptPointsAtTheFault) {
    LxParlune engine;
    EXPECT_FALSE(compile("match 'a' ifmatch", engine));
    // The excerpt puts "->>>" in front of the character at the reported offset, here 10.
    EXPECT_EQ(getErrorExp(), ERR_NO_OPR_END + " 'match 'a' ->>>ifmatch...'\n");
    EXPECT_FALSE(compile("{\nmatch 'a'\n", engine));
    // This error carries no offset, so the end of the script is quoted and "<<<-" closes it.
    EXPECT_EQ(getErrorExp(), ERR_NO_BLOCK_END + " '{\nmatch 'a'\n <<<-\n");
}

TEST_F(Compile, JumpTargetsOfBlocksAndConditions) {
    // The expected fields, one list entry per statement. In the rows, id 0 is match, 11 is loop
    // and 15 is the closing null; condition 2 means none, 0 is ifmatch and 5 is else.
    struct JumpCase {
        const char* script;
        std::vector<uint16_t> ids;
        std::vector<uint16_t> conditions;
        std::vector<uint64_t> jumps;
    };
    // Whether the last statement of a block jumps back depends on its still being open at the "}".
    // In the second row "match 'c' }" is open and gets 1, the first statement of the block. In the
    // first row the line feed has already closed it, so its jump stays 0, and the loop on a later
    // line gets 0 as well. The nested row gives 4 and 3 to the two block starts, and 1 and 0 to
    // the two block ends.
    const std::vector<JumpCase> cases = {
        // The block's first statement jumps behind the block, its last one
        // back to the first.
        {"match 'x'\nifmatch {\nmatch 'b'\nmatch 'c'\n}\nloop", {0, 0, 0, 11, 15}, {2, 0, 2, 2, 2}, {0, 3, 0, 0, 0}},
        {"match 'x'\nifmatch {\nmatch 'b'\nmatch 'c' }\nloop", {0, 0, 0, 11, 15}, {2, 0, 2, 2, 2}, {0, 3, 1, 0, 0}},
        // "}" with no open statement hands the block start to the statement
        // on the same line, and to the closing statement at the end.
        {"match 'x'\n{\nmatch 'a'\n} loop", {0, 0, 11, 15}, {2, 2, 2, 2}, {0, 2, 1, 0}},
        {"match 'x'\n{\nmatch 'a'\n}", {0, 0, 15}, {2, 2, 2}, {0, 2, 1}},
        {"match 'x'\n{\nmatch 'a'\n};loop", {0, 0, 11, 15}, {2, 2, 2, 2}, {0, 2, 0, 0}},
        // Nested blocks.
        {"{ match 'a'\n{ match 'b'\nmatch 'c' }\nmatch 'd' }", {0, 0, 0, 0, 15}, {2, 2, 2, 2, 2}, {4, 3, 1, 0, 0}},
        // Conditions jump to the statement after them.
        {"ifmatch\n\nmatch 'a'\nelse match 'b'", {0, 0, 15}, {0, 5, 2}, {1, 2, 0}},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.script);
        LxParlune engine;
        ASSERT_TRUE(compile(c.script, engine)) << getErrorExp();
        // The sizes must agree before the loop indexes the program with positions of the expected
        // lists.
        ASSERT_EQ(engine.code.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(engine.code[i].id, c.ids[i]);
            EXPECT_EQ(engine.code[i].condition, c.conditions[i]);
            EXPECT_EQ(engine.code[i].jump, c.jumps[i]);
            EXPECT_EQ(engine.code[i].counter, 0u);
        }
    }
}

TEST_F(Compile, TotalKeepsItsLoopStartSnapshot) {
    // totalIndex is the place of the total statement, loopStart the statement its jump leads to
    // and count the number it must hold. kind is 0 when no number was written and 3 when there was
    // one.
    struct TotalCase {
        const char* script;
        uint64_t totalIndex;
        uint64_t loopStart;
        double count;
        uint16_t kind;
    };
    // Without a number a total holds 1. In the last row the block contains only statement 1 and
    // total stands on the line of the "}", so total is statement 2 and its jump is 1. Statement 1
    // then holds the snapshot under key 2.
    const std::vector<TotalCase> cases = {
        {"total", 0, 0, 1.0, 0},
        {"total 3", 0, 0, 3.0, 3},
        {"match 'a'\ntotal", 1, 0, 1.0, 0},
        {"{ matchEnd find( all(!digit !letter char)); } total 2;", 1, 0, 2.0, 3},
        {"match 'x'\n{\nmatch 'a'\n} total 4", 2, 1, 4.0, 3},
    };
    for (const TotalCase& c : cases) {
        SCOPED_TRACE(c.script);
        LxParlune engine;
        ASSERT_TRUE(compile(c.script, engine)) << getErrorExp();
        const LxOperator& total = engine.code.at(c.totalIndex);
        EXPECT_EQ(total.id, 12);
        EXPECT_EQ(total.jump, c.loopStart);
        EXPECT_EQ(total.operand.kind, c.kind);
        EXPECT_EQ(total.operand.valueLow, c.count);
        EXPECT_EQ(total.operand.valueHigh, c.count);
        // Walks all statements and not just the loop start, so that a snapshot stored at the wrong
        // place fails the test as well.
        for (size_t i = 0; i < engine.code.size(); ++i) {
            SCOPED_TRACE(i);
            if (i == c.loopStart) {
                ASSERT_EQ(engine.code[i].states.size(), 1u);
                const auto entry = engine.code[i].states.find(c.totalIndex);
                // The iterator is dereferenced below, so a missing entry has to end the test here.
                ASSERT_NE(entry, engine.code[i].states.end());
                EXPECT_EQ(entry->second.opdBegin, NONE);
                EXPECT_EQ(entry->second.opdEnd, NONE);
                EXPECT_EQ(entry->second.resultBegin, NONE);
                EXPECT_EQ(entry->second.resultEnd, NONE);
                EXPECT_EQ(entry->second.resultCount, 0u);
            } else {
                EXPECT_TRUE(engine.code[i].states.empty());
            }
        }
    }
    // A "total" that takes the place of a condition's statement jumps behind
    // itself; there is no statement to hold the snapshot yet, and none gets it.
    LxParlune engine;
    ASSERT_TRUE(compile("ifmatch total", engine)) << getErrorExp();
    ASSERT_EQ(engine.code.size(), 2u);
    EXPECT_EQ(engine.code[0].id, 12);
    EXPECT_EQ(engine.code[0].jump, 1u);
    EXPECT_TRUE(engine.code[0].states.empty());
    EXPECT_TRUE(engine.code[1].states.empty());
}

TEST_F(Compile, OperandFields) {
    LxParlune engine;
    ASSERT_TRUE(compile("match find( bow ~'Ab' repeat[2,@]( last(~'S') letter ) skip move 3 hex 'x' )", engine))
        << getErrorExp();
    // One script mixes the operand forms to show that attributes and numbers stay with their own
    // operand. An attribute belongs to the operand after it: "skip" goes to move and "hex" to 'x'.
    // The number 3 becomes the repeat bounds of move, which leaves five children for find.
    const LxOperand& root = engine.code.at(0).operand;
    EXPECT_EQ(root.id, 13);
    EXPECT_EQ(root.kind, 6);
    ASSERT_EQ(root.operands.size(), 5u);
    EXPECT_EQ(root.operands[0].id, 35);
    EXPECT_EQ(root.operands[0].kind, 5);
    EXPECT_TRUE(std::isnan(root.operands[0].repeatLow));
    EXPECT_TRUE(std::isnan(root.operands[0].repeatHigh));
    const LxOperand& text = root.operands[1];
    EXPECT_EQ(text.id, 1);
    EXPECT_EQ(text.kind, 1);
    // The text was written as 'Ab' and is stored in upper case because of "~"; attr[0] records the
    // attribute itself.
    EXPECT_EQ(text.text, "AB");
    EXPECT_TRUE(text.attr[0]);
    EXPECT_TRUE(std::isnan(text.valueLow));
    const LxOperand& repeat = root.operands[2];
    EXPECT_EQ(repeat.id, 16);
    EXPECT_EQ(repeat.repeatLow, 2.0);
    // An upper bound of "@" is stored as this fixed number and not as NaN, which stands for no
    // bounds at all.
    EXPECT_EQ(repeat.repeatHigh, INFINTE_VALUE);
    ASSERT_EQ(repeat.operands.size(), 2u);
    // The bare "(" behind last made an "all" operand, id 9, and it is this group that carries the
    // attribute.
    EXPECT_EQ(repeat.operands[0].id, 9);
    EXPECT_EQ(repeat.operands[0].kind, 6);
    EXPECT_TRUE(repeat.operands[0].attr[12]);
    EXPECT_TRUE(repeat.operands[0].attr[15]);
    ASSERT_EQ(repeat.operands[0].operands.size(), 1u);
    EXPECT_EQ(repeat.operands[0].operands[0].text, "S");
    EXPECT_EQ(repeat.operands[1].id, 26);
    const LxOperand& move = root.operands[3];
    EXPECT_EQ(move.id, 38);
    // skip sets its own flag 9 and also 15, which comes with each of the attributes that have a
    // flag from 8 to 14.
    EXPECT_TRUE(move.attr[9]);
    EXPECT_TRUE(move.attr[15]);
    EXPECT_EQ(move.repeatLow, 3.0);
    EXPECT_EQ(move.repeatHigh, 3.0);
    const LxOperand& hexText = root.operands[4];
    EXPECT_TRUE(hexText.attr[4]);
    // No other flag may be set; 9 or 15 here would mean that skip had leaked from the operand
    // before.
    for (int k = 0; k < 16; ++k) {
        if (k != 4) {
            EXPECT_FALSE(hexText.attr[k]) << k;
        }
    }
    EXPECT_EQ(hexText.text, "x");
    // The run-time fields keep their defaults in compiled code.
    EXPECT_EQ(root.matchBegin, NONE);
    EXPECT_EQ(root.findatStart, NONE);
    EXPECT_TRUE(root.lastWanted);
    EXPECT_EQ(root.matchCount, 0u);
}

TEST_F(Compile, AttributeFlags) {
    struct FlagCase {
        const char* attribute;
        std::vector<int> flags;
    };
    // Flags 8 to 14 come together with 15, flags 0 to 6 stand alone. The last row joins two
    // attributes and writes one in capitals: the flags add up and case plays no part.
    const std::vector<FlagCase> cases = {
        {"~", {0}},        {"!", {1}},         {"int", {2}},          {"pure", {3}},        {"hex", {4}},
        {"oct", {5}},      {"bin", {6}},       {"at", {8, 15}},       {"skip", {9, 15}},    {"test", {10, 15}},
        {"try", {11, 15}}, {"last", {12, 15}}, {"notlast", {13, 15}}, {"unless", {14, 15}}, {"SKIP ~", {0, 9, 15}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.attribute);
        LxParlune engine;
        ASSERT_TRUE(compile(std::string("match ") + c.attribute + " 'a'", engine)) << getErrorExp();
        const LxOperand& operand = engine.code.at(0).operand;
        EXPECT_EQ(operand.kind, 1);
        for (int k = 0; k < 16; ++k) {
            // Compares all sixteen flags in both directions, so an extra flag fails as surely as a
            // missing one.
            const bool want = std::find(c.flags.begin(), c.flags.end(), k) != c.flags.end();
            EXPECT_EQ(operand.attr[k], want) << k;
        }
    }
}

TEST_F(Compile, LiteralNumbersReadWithFixedSeparators) {
    struct NumberCase {
        const char* script;
        double value;  // NaN: not a number under the fixed separators
    };
    const double nan = std::nan("");
    // The base attributes apply to the digits: hex ff is 255, bin 101 is 5 and oct 17 is 15.
    // "1,234" still compiles as one number operand, but its value is NaN.
    const std::vector<NumberCase> cases = {
        {"match 12", 12.0},
        {"match -3.25", -3.25},
        {"match +7", 7.0},
        // The default thousands separator "," finds the number's extent, but
        // literals are read with the blank as separator.
        {"match 1,234", nan},
        {"match hex ff", 255.0},
        {"match bin 101", 5.0},
        {"match oct 17", 15.0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.script);
        LxParlune engine;
        ASSERT_TRUE(compile(c.script, engine)) << getErrorExp();
        const LxOperand& operand = engine.code.at(0).operand;
        EXPECT_EQ(operand.id, 3);
        EXPECT_EQ(operand.kind, 3);
        // NaN never equals NaN, so this case needs its own check.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(operand.valueLow));
            EXPECT_TRUE(std::isnan(operand.valueHigh));
        } else {
            // A single number is held as a range of one value, low and high being equal.
            EXPECT_EQ(operand.valueLow, c.value);
            EXPECT_EQ(operand.valueHigh, c.value);
        }
    }
}

TEST_F(Compile, PreparedSourceAndInlineSettings) {
    LxParlune engine;
    const std::string script = "% = { \"showCode\" : false, \"debugRun\" : true } \n  match find( all ('bee'))";
    ASSERT_TRUE(compile(script, engine)) << getErrorExp();
    // The block is taken out of the script: inlineSettings keeps the braces with their content,
    // the "% =" goes, and source starts with the blank right behind the closing brace.
    EXPECT_EQ(engine.inlineSettings, "{ \"showCode\" : false, \"debugRun\" : true }");
    EXPECT_EQ(engine.source, " \n  match find( all ('bee'))");
    EXPECT_EQ(printCode(engine.code), "[0] match find (all ('bee')); \n[1] null; \n");
    // The block was in force only while compiling.
    EXPECT_FALSE(getConfig().debugRun);
}

TEST_F(Compile, InlineSettingsSwitchTracingOnForOneCompilation) {
    // Only the log target is set here; it is the block in the script that turns tracing on. The
    // target has to be switched before compiling, or the lines would not reach the buffer read
    // below.
    initLog("buffer");
    LxParlune engine;
    ASSERT_TRUE(compile("% {\"debugCompile\": true} %\nmatch any('a')", engine)) << getErrorExp();
    const std::string logged = getLogBuffer();
    EXPECT_NE(logged.find("----- compilation -----"), std::string::npos);
    EXPECT_NE(logged.find("set operator 'match' at(0)"), std::string::npos);
    EXPECT_NE(logged.find("set operand 'any'"), std::string::npos);
    EXPECT_NE(logged.find("start group"), std::string::npos);
    EXPECT_NE(logged.find("set text operand \"a\""), std::string::npos);
    EXPECT_NE(logged.find("end group"), std::string::npos);
    EXPECT_NE(logged.find("operator done: 'match any ('a')' at(0)"), std::string::npos);
    EXPECT_NE(logged.find("close operator"), std::string::npos);
    // showCode is a separate setting and the block does not name it, so the finished program is
    // not listed.
    EXPECT_EQ(logged.find("----- compiled code -----"), std::string::npos);
    EXPECT_FALSE(getConfig().debugCompile);

    // Without the block nothing is traced.
    getLogBuffer().clear();
    ASSERT_TRUE(compile("match any('a')", engine));
    EXPECT_EQ(getLogBuffer(), "");
}

TEST_F(Compile, ShowCodeLogsTheProgramOnlyOnSuccess) {
    initLog("buffer");
    getLogBuffer().clear();
    // Set directly in the current settings and not by a block, so it holds for both compilations
    // below; TearDown() puts the old value back.
    getConfig().showCode = true;
    LxParlune engine;
    ASSERT_TRUE(compile("match 'a'\nloop", engine));
    EXPECT_NE(getLogBuffer().find("\n----- compiled code -----\n\n" + printCode(engine.code)), std::string::npos);
    // Without this the listing of the first compilation would still be found below.
    getLogBuffer().clear();
    EXPECT_FALSE(compile("match 'a' 'b' 'c'", engine));
    EXPECT_EQ(getLogBuffer().find("compiled code"), std::string::npos);
}

TEST_F(Compile, RefusedInlineSettingsLeaveTheThreadsSettingsAlone) {
    // The settings as one text, so that a change to any setting written there shows in a single
    // comparison.
    const std::string before = getConfig().toJSON({"all"});
    LxParlune engine;
    // showCode is valid and stands first, while maxFileSize gets a text that is no number. The
    // refusal covers the block as a whole: the valid part must not stay in force either.
    EXPECT_FALSE(compile("% {\"showCode\" : true, \"maxFileSize\" : \"many\"} match 'a'", engine));
    // Only the start is compared, so a detail may follow the message.
    EXPECT_EQ(getErrorMsg().compare(0, ERR_INVALID_CONFIG.size(), ERR_INVALID_CONFIG), 0) << getErrorMsg();
    EXPECT_TRUE(engine.code.empty());
    EXPECT_EQ(getConfig().toJSON({"all"}), before);
}

TEST_F(Compile, PreparationErrorsEndTheCompilation) {
    LxParlune engine;
    {
        // The constructor already prepares the script, so the error is there before run() is
        // called. run() then returns false and keeps the message instead of clearing it. Each
        // compiler lives in its own block and is gone before the next one uses the engine.
        LxCompile compiler("match <noSuchTemplateAnywhere>", engine);
        EXPECT_EQ(getErrorMsg(), ERR_NO_TEMPLATE);
        EXPECT_FALSE(compiler.run());
        EXPECT_EQ(getErrorMsg(), ERR_NO_TEMPLATE);
        EXPECT_EQ(getErrorPos(), 0u);
        EXPECT_TRUE(engine.code.empty());
    }
    {
        LxCompile compiler("match 'a' %", engine);
        EXPECT_FALSE(compiler.run());
        EXPECT_EQ(getErrorMsg(), ERR_NO_CONFIG_END);
        // The offset of the "%" that opens a block which never ends.
        EXPECT_EQ(getErrorPos(), 10u);
        EXPECT_TRUE(engine.code.empty());
        // No block could be taken out, so the source stays as it was given.
        EXPECT_EQ(engine.source, "match 'a' %");
    }
    // A failed compilation empties a program compiled before.
    ASSERT_TRUE(compile("match 'a'", engine));
    ASSERT_FALSE(engine.code.empty());
    EXPECT_FALSE(compile("match 'a' 'b' 'c'", engine));
    EXPECT_TRUE(engine.code.empty());
}

TEST_F(Compile, TemplatesAreExpandedBeforeScanning) {
    // The template store outlives engines and tests, so a definition left under this name could
    // make the one below a duplicate. The name is cleared again at the end to leave nothing for
    // other tests.
    templates.clear("cmpMarker");
    LxParlune engine;
    ASSERT_TRUE(compile("< cmpMarker = { 'test' } >  \n  match find( blank <cmpMarker> )", engine)) << getErrorExp();
    EXPECT_EQ(printCode(engine.code), "[0] match find (blank 'test'); \n[1] null; \n");
    // The definition stays in the store: a later script may use it alone.
    ASSERT_TRUE(compile("match <CMPMARKER>", engine)) << getErrorExp();
    // The script wrote the name in capitals and still got the body: templates are looked up
    // without regard to case.
    EXPECT_EQ(printCode(engine.code), "[0] match 'test'; \n[1] null; \n");
    // Another body under the stored name is refused as a duplicate, and the
    // compilation does not start.
    EXPECT_FALSE(compile("< cmpMarker = { 'other' } >  \n  match find( blank <cmpMarker> )", engine));
    EXPECT_EQ(getErrorMsg(), ERR_DUPLICATE_TEMPLATE + ", 'cmpMarker'");
    EXPECT_TRUE(engine.code.empty());
    templates.clear("cmpMarker");
}

TEST_F(Compile, CompilingResetsTheEnginesRunState) {
    LxParlune engine;
    // Fakes what an earlier run could leave behind. The five lists in results get one entry each,
    // so that they stay equally long.
    engine.matched = true;
    engine.position = 7;
    engine.tag = "t";
    engine.results.texts.push_back("x");
    engine.results.files.push_back("");
    engine.results.positions.push_back({0, 0});
    engine.results.distances.push_back(0);
    engine.results.tags.push_back("");
    ASSERT_TRUE(compile("match 'a'", engine));
    EXPECT_FALSE(engine.matched);
    EXPECT_EQ(engine.position, 0u);
    EXPECT_EQ(engine.tag, "");
    EXPECT_TRUE(engine.results.texts.empty());
    EXPECT_EQ(engine.resultBegin, NONE);
}

// Every script of the example rows compiles.
TEST_F(Compile, ExampleRowScriptsCompile) {
    // Only compiling is checked here; no script is run against a text. Neighbouring string
    // literals are joined by C++, which lets the longer scripts spread over several lines, but
    // also means that a forgotten comma would silently merge two scripts.
    const std::vector<const char*> scripts = {
        "match ( 'aËಭݣԓԖ汉ᎧᎾ' )",
        "match skip find( eos space ) \nifMatch matchEnd( letter )",
        "match find( word ) \nmatch test( blank 'more' )  \nifMatch end\nreset\nloop",
        "match find(bow 'a');\nifMatch matchEnd find(eow); loop;",
        "match ( hex [1,ff00] )",
        "match ( '678' )\nifMatch { match ( isNumber[900,999]( digit digit digit ) '-' digit );}",
        "matchEnd find( pure [1900,@] '.' pure [1,12] '.' pure [1,31] )\nloop",
        "match at find( int[1900,1999] '-' digit digit '-' digit digit ) \nifMatch { \n  reset \n"
        "  match ( repeat[4]( digit ) '-') \n  match ( 1  '-' [1,31] ) \n  ifNoMatch match ( 2  '-' [1,29] ) \n"
        "  ifNoMatch match ( 3  '-' [1,31] ) \n  ifNoMatch match ( 4  '-' [1,30] ) \n"
        "  ifNoMatch match ( 5  '-' [1,31] ) \n  ifNoMatch match ( 6  '-' [1,30] ) \n"
        "  ifNoMatch match ( 7  '-' [1,31] ) \n  ifNoMatch match ( 8  '-' [1,31] ) \n"
        "  ifNoMatch match ( 9  '-' [1,30] ) \n  ifNoMatch match ( 10 '-' [1,31] ) \n"
        "  ifNoMatch match ( 11 '-' [1,30] ) \n  ifNoMatch match ( 12 '-' [1,31] ) \n  ifMatch end \n} \nreset\nloop",
        "{ matchEnd find( all(!digit !letter char)); } total 2;",
        "match find (word); ifMatch replace; loop;",
        "matchEnd find( bow ~'A' repeat[2,@]( last(~'S') letter )  )\nloop",
        "matchEnd find( bow repeat[1,@]( letter notlast 'ed')  )\nloop",
        "match all( any( '+' '-' digit ) repeat[0,@]( digit ) '.' repeat[1,@]( digit ))  \nifMatch { end \n} else { \n"
        "  match all( '.' repeat[1,@]( digit )) \n  ifMatch end \n}\nmoveon \nloop",
        "match find( 'AA' repeat[3]( digit )) \nname #code# \nifMatch { \n  end \n  match find ( #code# ) \n} loop",
        "matchEnd find( isWord( any( 'h' 'c' 's' 'b' ) 'at' )) \nloop ",
        "matchEnd find ( [1,200] ) \nloop",
        "matchEnd find( int[-200,200] ) \nloop",
        "matchEnd find( all (unless('unit ') 'test' letter))\nreset\nloop",
        "match find( ~'t' 'T' )",
        "match each ( ('test' blank) ('all' blank) ('each') )",
        "match every ( 'each' 'test' blank 'all' )",
        "match findat[10,25] ( 'test' )",
        "match find ( break('before ' 'all ') 'test' )",
        "match isNumber(repeat[1,@](char))",
        "match isUpper( repeat[1,@](char) )",
        "match (char[97,97])",
        "moveon 1; match bos",
        "moveon 1; match bol",
        "moveon 25; match eol",
        "match bot",
        "moveon 19; match eot",
        "match bomark",
        "match (move 5 'test')",
        "match !'test'",
        "match bin isNumber(repeat[1,@](char))",
        "match (find (at 'test') char)",
        "match (find (skip 'test') char)",
        "match try 'test'",
        "% = { \"showCode\" : true, \"debugRun\" : true } \n  match find( all ('bee'))",
        "< roadMarker = { 'test' } >  \n  match <roadMarker>",
    };
    // Catches such a merge as well as a dropped row.
    ASSERT_EQ(scripts.size(), 40u);
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        // The template example defines its template in the process-wide
        // store; a definition left by an earlier run would be a duplicate.
        templates.clear("roadMarker");
        LxParlune engine;
        EXPECT_TRUE(compile(script, engine)) << getErrorExp();
        EXPECT_EQ(getErrorMsg(), ERR_NONE);
        ASSERT_FALSE(engine.code.empty());
        // 15 is the null that closes a program, so each program is known to be complete to its
        // end.
        EXPECT_EQ(engine.code.back().id, 15);
    }
    templates.clear("roadMarker");
}

// Through the engine's own constructor the same compiler runs.
TEST_F(Compile, EngineConstructorCompiles) {
    LxParlune engine("match find(bow 'a');\nifMatch matchEnd find(eow); loop;", 2);
    // A constructor returns no result, so success is read from the error state.
    EXPECT_EQ(getErrorMsg(), ERR_NONE);
    // The ";" and the line feed behind it end one statement together: no empty one appears between
    // 0 and 1. The condition gets target 2, the loop, and the loop gets 0, the start of the
    // program.
    EXPECT_EQ(printCode(engine.code),
              "[0] match find (bow 'a'); \n[1] ifmatch[2] matchend find (eow); \n[2] loop[0] ; \n[3] null; \n");
}

}  // namespace
