#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

class InlineSettings : public ::testing::Test {
protected:
    void SetUp() override {
        initBase();
        clearError();
    }
};

// A script, the settings block read from it and the script left behind.
struct BlockCase {
    std::string script;
    std::string block;
    std::string after;
};

// Each script gives its block and keeps the rest, without an error.
void expectCutOut(const std::vector<BlockCase>& cases) {
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.script);
        clearError();
        std::string script = c.script;
        EXPECT_EQ(config.read(script), c.block);
        EXPECT_EQ(script, c.after);
        EXPECT_EQ(errorMsg, "");
    }
}

}  // namespace

TEST_F(InlineSettings, BlocksAreCutOut) {
    const std::vector<BlockCase> cases = {
        {"match find('x')", "", "match find('x')"},
        {"% = { \"showCode\" : true, \"debugRun\" : true } \n  match find( all ('bee'))",
         "{ \"showCode\" : true, \"debugRun\" : true }", " \n  match find( all ('bee'))"},
        {"% {\"translateDigits\" : true } % match isNumber(repeat[1,@](char));", "{\"translateDigits\" : true }",
         " % match isNumber(repeat[1,@](char));"},
        {"%{\"a\":1}%{\"b\":2}", "{\"a\":1}", "%{\"b\":2}"},
        {"x %{\"o\":{\"p\":1}} y", "{\"o\":{\"p\":1}}", "x  y"},
        {"%{\"k\":\"}{\"} z", "{\"k\":\"}{\"}", " z"},
        {"%{\"k\":\"a\\\"}\"} z", "{\"k\":\"a\\\"}", "\"} z"},
        {"match 'a'\n%{\"x\":\"\xc3\xa4\"}\n", "{\"x\":\"\xc3\xa4\"}", "match 'a'\n\n"},
        {"%{ open %{\"b\":1} tail", "{\"b\":1}", "%{ open  tail"},
        // A later complete block wins over an earlier one that never closes.
        {"% { \"positionType\": 3  %{\"useEmpty\":true} matchEnd find(word); loop", "{\"useEmpty\":true}",
         "% { \"positionType\": 3   matchEnd find(word); loop"},
        {"% { \"positionType\": 3 } matchEnd find(word); loop", "{ \"positionType\": 3 }",
         " matchEnd find(word); loop"},
        {"% { \"decimalPoint\": \"\\u0022\" } matchEnd find(word)", "{ \"decimalPoint\": \"\\u0022\" }",
         " matchEnd find(word)"},
    };
    expectCutOut(cases);
}

TEST_F(InlineSettings, MarkerWithoutBlockIsAPositionedError) {
    struct Case {
        std::string script;
        unsigned long pos;
    };
    const std::vector<Case> cases = {
        {"match 'a' %", 10},
        {"%", 0},
        {"match x % here", 8},
        {"%{\"a\":1 % no brace", 8},
        // A block that never closes, with no complete block behind it, is
        // refused at its marker rather than taking the rest of the script.
        {"%{", 0},
        {"ab %{ \"open\" : 1", 3},
        {"% { \"positionType\": 3  matchEnd find(word); loop", 0},
        // The backslash does not escape: the quote behind it stays open.
        {"% { \"decimalPoint\": \"\\\"\" } matchEnd find(word); loop", 0},
        {"match 'a' %{\"o\":{\"p\":1} match 'b'", 10},
        // Of two unclosed blocks, the later marker is named.
        {"%{ a %{ b", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        clearError();
        std::string script = c.script;
        EXPECT_EQ(config.read(script), "");
        EXPECT_EQ(script, c.script);
        EXPECT_EQ(errorMsg, "end of config setting missing");
        EXPECT_EQ(errorPos, c.pos);
        // The message with its excerpt is there for the program to print.
        EXPECT_EQ(errorExp.rfind("end of config setting missing '", 0), 0u) << errorExp;
        EXPECT_NE(errorExp.find("->>>%"), std::string::npos) << errorExp;
    }
}

TEST_F(InlineSettings, PercentInTextsAndCommentsIsNoMarker) {
    const std::vector<BlockCase> cases = {
        {"match find('%')", "", "match find('%')"},
        {"match find(\"50%\")", "", "match find(\"50%\")"},
        {"match find(`%{\"a\":1}`)", "", "match find(`%{\"a\":1}`)"},
        {"match 'it\\'s %' // 10% off\nmatch 'b'", "", "match 'it\\'s %' // 10% off\nmatch 'b'"},
        {"match '%' %{\"showCode\":true}", "{\"showCode\":true}", "match '%' "},
        {"// %{\"x\":1}\r%{\"y\":2}", "{\"y\":2}", "// %{\"x\":1}\r"},
        {"match 'unclosed %{\"a\":1}", "", "match 'unclosed %{\"a\":1}"},
        {"name #it's# %{\"a\":1}", "{\"a\":1}", "name #it's# "},
        {"name #50%# match 'x'", "", "name #50%# match 'x'"},
    };
    expectCutOut(cases);
}
