// A script's inline settings hold for the whole of a replace or a split, in
// memory and on files: for the pieces and the replacement made after the
// run as much as for the run itself; the thread's settings are as before
// once the operation returns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"

using namespace Parlune;

namespace {

enum class Op { Replace, Split, ReplaceFile, SplitFile };

struct Case {
    Op op;
    const char* script;
    std::string text;
    bool found;
    // Replace: the new text; split: the pieces joined by "|"; file
    // operations: the content of the output file.
    std::string want;
    // The start of the error message; empty for none.
    std::string error;
};

class InlineOperations : public ::testing::Test {
protected:
    void SetUp() override {
        saved = config;
        config.useEmpty = false;
        before = config.toJSON({"all"});
        clearError();
    }
    void TearDown() override {
        config = saved;
        clearError();
    }
    LxConfig saved;
    std::string before;
};

std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (std::size_t i = 0; i < pieces.size(); ++i) all += (i ? "|" : "") + pieces[i];
    return all;
}

}  // namespace

TEST_F(InlineOperations, HoldForTheWholeOperation) {
    const char* const commas = "matchEnd find(\",\"); loop";
    const char* const commasKeep = "% { \"useEmpty\": true } matchEnd find(\",\"); loop";
    // One empty match at the first byte: replaced only with useEmpty on.
    const char* const empty = "match !'x'\nloop";
    const char* const emptyKeep = "% {\"useEmpty\": true}\nmatch !'x'\nloop";
    const char* const tooBig = "% {\"maxFileSize\": 0}\nmatchEnd find(\",\"); loop";
    const std::vector<Case> cases{
        {Op::Split, commas, "a,,b,", true, "a|b", ""},
        {Op::Split, commasKeep, "a,,b,", true, "a||b|", ""},
        {Op::Replace, empty, "abc", true, "abc", ""},
        {Op::Replace, emptyKeep, "abc", true, "<>abc", ""},
        {Op::ReplaceFile, empty, "abc", true, "abc", ""},
        {Op::ReplaceFile, emptyKeep, "abc", true, "<>abc", ""},
        // The file split keeps empty pieces whatever the setting says.
        {Op::SplitFile, commas, "a,,b,", true, "a\n\nb\n", ""},
        {Op::SplitFile, commasKeep, "a,,b,", true, "a\n\nb\n", ""},
        // The size limit of a file is read before the run starts.
        {Op::SplitFile, tooBig, "a,b", false, "", "file error, file too big to scan '"},
        {Op::ReplaceFile, tooBig, "a,b", false, "", "file error, file too big to scan '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " over '" + c.text + "', operation " +
                     std::to_string(static_cast<int>(c.op)));
        clearError();
        auto engine = std::make_unique<LxParlune>(c.script, 2);
        ASSERT_EQ(getErrorMsg(), "");
        EXPECT_EQ(config.toJSON({"all"}), before) << "after the compile";
        support::ScratchFolder folder("parlune-inline-ops-");
        const std::string in = folder.file("in.txt");
        const std::string out = folder.file("out.txt");
        support::writeFile(in, c.text);
        bool found = false;
        std::string got;
        switch (c.op) {
        case Op::Replace:
            found = engine->replace(c.text, "<>", 2);
            if (found && engine->results.texts.size() == 1) got = engine->results.texts[0];
            break;
        case Op::Split:
            found = engine->split(c.text, 2);
            got = joined(engine->results.texts);
            break;
        case Op::ReplaceFile:
            found = engine->replaceFile(in, out, "<>", 2);
            if (found) got = support::readFile(out);
            break;
        case Op::SplitFile:
            found = engine->splitFile(in, out, 2);
            if (found) got = support::readFile(out);
            break;
        }
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(got, c.want);
        if (c.error.empty())
            EXPECT_EQ(getErrorMsg(), "");
        else
            EXPECT_EQ(getErrorMsg().rfind(c.error, 0), 0u) << getErrorMsg();
        EXPECT_FALSE(config.useEmpty);
        EXPECT_EQ(config.toJSON({"all"}), before) << "after the operation";
    }
}

// The same setting given by the caller instead of the script gives the same
// pieces: the script's block stands for the caller's setting.
TEST_F(InlineOperations, TheScriptsBlockActsAsTheCallersSetting) {
    LxParlune byScript("% {\"useEmpty\": true} matchEnd find(\",\"); loop", 2);
    ASSERT_TRUE(byScript.split("a,,b,", 2));
    LxParlune plain("matchEnd find(\",\"); loop", 2);
    config.useEmpty = true;
    ASSERT_TRUE(plain.split("a,,b,", 2));
    EXPECT_EQ(byScript.results.texts, plain.results.texts);
    EXPECT_EQ(byScript.results.texts.size(), 4u);
}
