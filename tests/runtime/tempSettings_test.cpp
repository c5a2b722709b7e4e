// The guard of a script's temporary settings: applied while it lives, the
// thread's settings exactly as before once it is gone.
#include "runtime/tempSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

class TempSettings : public ::testing::Test {
protected:
    void SetUp() override {
        saved = config;
        clearError();
    }
    void TearDown() override {
        config = saved;
        clearError();
    }
    LxConfig saved;
};

}  // namespace

TEST_F(TempSettings, AppliedWhileTheGuardLives) {
    config.patternNearest = 7;
    const std::string before = config.toJSON({"all"});
    {
        const LxTempSettings guard("{\"useEmpty\": true, \"patternNearest\": 9, \"sentenceEnd\": []}");
        EXPECT_TRUE(guard.applied());
        EXPECT_TRUE(config.useEmpty);
        EXPECT_EQ(config.patternNearest, 9);
        EXPECT_TRUE(config.sentenceEnd.empty());
    }
    EXPECT_EQ(config.toJSON({"all"}), before);
    // The backup holds the settings from before, as setTemp makes it.
    EXPECT_EQ(config.backup, before);
}

TEST_F(TempSettings, ARefusedTextIsUndoneToo) {
    const std::string before = config.toJSON({"all"});
    {
        const LxTempSettings guard("{\"debugRun\": true, \"encoding\": 0}");
        EXPECT_FALSE(guard.applied());
        EXPECT_EQ(errorMsg, "invalid config setting, wrong value for encoding");
        EXPECT_TRUE(config.debugRun);  // applied before the refusal
    }
    EXPECT_FALSE(config.debugRun);
    EXPECT_EQ(config.toJSON({"all"}), before);
}

TEST_F(TempSettings, AnEmptyTextChangesNothing) {
    config.backup = "untouched";
    {
        const LxTempSettings guard("");
        EXPECT_TRUE(guard.applied());
        config.useEmpty = true;  // a change of the caller's own stays
    }
    EXPECT_TRUE(config.useEmpty);
    EXPECT_EQ(config.backup, "untouched");
}

TEST_F(TempSettings, LeavingByAnExceptionRestores) {
    const std::string before = config.toJSON({"all"});
    try {
        const LxTempSettings guard("{\"measureTime\": true}");
        ASSERT_TRUE(config.measureTime);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(config.toJSON({"all"}), before);
}

TEST_F(TempSettings, ValuesTheJsonFormCannotCarryComeBackExactly) {
    // No code point: its text form is not read back as the same value.
    config.decimalPoint = char32_t(0x110000);
    config.negSign = char32_t(0xFFFFFFFF);
    {
        const LxTempSettings guard("{\"decimalPoint\": \",\"}");
        EXPECT_EQ(config.decimalPoint, U',');
    }
    EXPECT_EQ(config.decimalPoint, char32_t(0x110000));
    EXPECT_EQ(config.negSign, char32_t(0xFFFFFFFF));
}

TEST_F(TempSettings, NestedGuardsRestoreInTurn) {
    config.patternBlock = 10;
    {
        const LxTempSettings outer("{\"patternBlock\": 20}");
        {
            const LxTempSettings inner("{\"patternBlock\": 30}");
            EXPECT_EQ(config.patternBlock, 30);
        }
        EXPECT_EQ(config.patternBlock, 20);
    }
    EXPECT_EQ(config.patternBlock, 10);
}
