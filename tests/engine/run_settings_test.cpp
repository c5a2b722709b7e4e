// A script's inline settings hold for its compile and its run only: on every
// way out, failures included, the thread's settings are as they were before.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"
#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

using namespace enginecases;

// The thread's settings with a few values of the caller's own, which every
// compile and run must leave in place; put back after the test.
class RunSettings : public ::testing::Test {
protected:
    void SetUp() override {
        saved = config;
        config.patternNearest = 7;
        config.thousandsSep = U'\'';
        config.separators = {" ", "-"};
        before = config.toJSON({"all"});
        clearError();
    }
    void TearDown() override {
        config = saved;
        clearError();
    }
    std::string settingsNow() { return config.toJSON({"all"}); }

    LxConfig saved;
    std::string before;
};

}  // namespace

TEST_F(RunSettings, ARefusedBlockAtRunTimeIsUndone) {
    std::unique_ptr<LxParlune> engine(compile("match 'a'"));
    // Members before the refused value are applied by the time it is refused.
    engine->inlineSettings = "{\"debugRun\": true, \"useEmpty\": true, \"positionType\": 7}";
    std::string text = "a";
    engine->text.assignString(&text);
    EXPECT_FALSE(engine->process());
    EXPECT_EQ(getErrorMsg(), "invalid config setting, wrong value for positionType");
    engine->text.reset();
    EXPECT_FALSE(config.debugRun);
    EXPECT_FALSE(config.useEmpty);
    EXPECT_EQ(settingsNow(), before);
}

TEST_F(RunSettings, EveryWayOutOfARunRestoresTheSettings) {
    struct Case {
        const char* script;
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             // The run fails inside the loop: a name that was never captured.
             Case{"% {\"useEmpty\": true, \"positionType\": 2, \"separators\": [\"x\"]}\nmatch find(#x#)", "abc",
                  "name not found, 'x'"},
             // The run succeeds.
             Case{"% {\"useEmpty\": true, \"positionType\": 3}\nmatch find('b')", "abc", ""},
             // The run ends early through exit.
             Case{"% {\"verboseResult\": true}\nmatch 'a'\nexit\nmatch 'b'", "abc", ""},
         }) {
        SCOPED_TRACE(c.script);
        std::unique_ptr<LxParlune> engine(compile(c.script));
        EXPECT_EQ(settingsNow(), before) << "after the compile";
        const Outcome out = run(*engine, c.text);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(settingsNow(), before) << "after the run";
        clearError();
    }
}

TEST_F(RunSettings, EveryWayOutOfACompileRestoresTheSettings) {
    struct Case {
        const char* script;
        const char* error;
    };
    for (const Case& c : {
             // The block is applied, then the script fails to compile.
             Case{"% {\"debugCompile\": true, \"positionType\": 2}\nmatch find(", "begin of group missing"},
             // The block is refused after its first members were applied.
             Case{"% {\"showCode\": true, \"patternBlock\": 0}\nmatch 'a'", "wrong value for patternBlock"},
             // Not JSON at all.
             Case{"% {\"showCode\" true}\nmatch 'a'", "check JSON format"},
         }) {
        SCOPED_TRACE(c.script);
        clearError();
        LxParlune engine(c.script, 2);
        EXPECT_NE(getErrorMsg().find(c.error), std::string::npos) << getErrorMsg();
        EXPECT_TRUE(engine.code.empty());
        EXPECT_EQ(settingsNow(), before);
    }
    clearError();
}
