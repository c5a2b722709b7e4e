// The settings, template, digits and conversion self-tests, and the
// application and test folders the file self-tests start from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "selftest/selfTests.h"
#include "selftest/selftest_fixture.h"

namespace {

using selftest::SelfTestFixture;

class BasicsSelfTest : public SelfTestFixture {};

TEST_F(BasicsSelfTest, ApplicationFolderIsTrimmedAndExpandsHome) {
    struct Case {
        std::string setting;
        std::string folder;
    };
    const std::string home = Parlune::homeDir();
    const std::vector<Case> cases = {
        {"/usr/lib/parlune", "/usr/lib/parlune"},
        {" \t/opt/app \n", "/opt/app"},
        {"~/apps/parlune", home + "/apps/parlune"},
        {"  ~/x ", home + "/x"},
        {"~/", home + "/"},
        // Both characters "~/" must be there.
        {"~", "~"},
        {" ~ ", "~"},
        {"~x/y", "~x/y"},
        {"a/~/b", "a/~/b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("appPath '" + c.setting + "'");
        Parlune::config.appPath = c.setting;
        EXPECT_EQ(Parlune::selfTestAppFolder(), c.folder);
        EXPECT_EQ(Parlune::selfTestFolder(), c.folder + "/test");
    }
}

TEST_F(BasicsSelfTest, ConfigTestPrintsTheSettingsAndPutsThemBack) {
    struct Case {
        std::string logChannel;
        bool measureTime;
        std::string digit;
    };
    const std::vector<Case> cases = {
        {"default", false, "0"},
        {"stdout", false, "0"},
        // The printed values are the settings as they were, whatever the
        // labels say.
        {"run.log", true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logChannel);
        Parlune::config.logChannel = c.logChannel;
        Parlune::config.measureTime = c.measureTime;
        Parlune::config.showCode = false;
        Parlune::config.debugRun = false;
        const std::string json = Parlune::config.toJSON({"all"});
        logToBuffer();

        const std::string out = capture(Parlune::unitTestConfig);

        EXPECT_EQ(out, "config test\n\ntest config to JSON conversion:\n\n" + json + "\n" +
                           "\nlogChannel must be 'stdout': " + c.logChannel + "\n" +
                           "measureTime must be 0: " + c.digit + "\n\n" +
                           "config set in code to show code and debug information(should be displayed)\n\n");
        // Every setting is back, the two changed ones included; the inline
        // block of the script held only for its run.
        EXPECT_EQ(Parlune::config.toJSON({"all"}), json);
        // The code dump and the trace of the run went to the log.
        const std::string log = Parlune::getLogBuffer();
        EXPECT_NE(log.find("bee"), std::string::npos) << log;
        EXPECT_GE(selftest::occurrences(log, "bee"), 2u) << log;
        Parlune::logChannel = Parlune::LOG_NONE;
    }
}

TEST_F(BasicsSelfTest, ConfigTestWithoutTheInlineBlockLogsNothing) {
    // Control for the test above: the same script without its settings
    // block traces nothing, so the trace there came from the block.
    Parlune::config.showCode = false;
    Parlune::config.debugRun = false;
    logToBuffer();
    Parlune::LxParlune engine(" match find( all ('bee'))", 2);
    engine.match("i can see a honey bee", 2);
    EXPECT_EQ(Parlune::getLogBuffer(), "");
}

// What the template test prints when every case finds what its line names.
std::string templateOutput() {
    return "test template\n\n"
           "result should show: \n1007 Maple Drive, 63527 Lake Town\n1938 Cedar Lane, 55555 Hillcrest\n\n"
           "1007 Maple Drive, 63527 Lake Town\n1938 Cedar Lane, 55555 Hillcrest\n\n"
           "result should show: \ntest\n\ntest\n\n"
           "result should show: \ntest1test2test3\n\ntest1test2test3\n\n"
           "result should show: \nlevel1level2\n\nlevel1level2\n\n"
           "result should show: \nlevel1level2level3level4\n\nlevel1level2level3level4\n\n";
}

TEST_F(BasicsSelfTest, TemplateTestEveryCaseUsesItsOwnDefinitions) {
    Parlune::templates.reset();
    EXPECT_EQ(capture(Parlune::unitTestTemplate), templateOutput());
    // The definitions stay in the store, the last one of each name.
    EXPECT_NE(Parlune::templates.get("findText").find("findSub1"), std::string::npos);
    EXPECT_FALSE(Parlune::templates.get("roadMarker").empty());
    EXPECT_FALSE(Parlune::templates.get("findSub").empty());
    EXPECT_FALSE(Parlune::templates.get("findSub2").empty());
}

TEST_F(BasicsSelfTest, TemplateTestRunsAgainInTheSameProcess) {
    Parlune::templates.reset();
    const std::string first = capture(Parlune::unitTestTemplate);
    const std::string second = capture(Parlune::unitTestTemplate);
    EXPECT_EQ(first, templateOutput());
    EXPECT_EQ(second, templateOutput());
}

TEST_F(BasicsSelfTest, TemplateTestIsNotMisledByStoredNamesOfTheSameName) {
    Parlune::templates.reset();
    // A body stored earlier under a name the test defines (by a client of
    // the library, or by an earlier case) would be kept by the store.
    ASSERT_TRUE(Parlune::templates.set("findText", "match find('nothing like it')"));
    ASSERT_TRUE(Parlune::templates.set("roadMarker", "any('nowhere')"));
    EXPECT_EQ(capture(Parlune::unitTestTemplate), templateOutput());
}

TEST_F(BasicsSelfTest, TemplateTestLeavesOtherTemplatesAlone) {
    Parlune::templates.reset();
    ASSERT_TRUE(Parlune::templates.set("mine", "match find('x')"));
    capture(Parlune::unitTestTemplate);
    EXPECT_EQ(Parlune::templates.get("mine"), "match find('x')");
}

TEST_F(BasicsSelfTest, DigitsTestMatchesTheWholeNumberAndTurnsTranslationOff) {
    const std::string number = "-\u0D67.\u0D68\u0D69\u0D6A";
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        Parlune::config.translateDigits = before;
        EXPECT_EQ(capture(Parlune::unitTestDigits),
                  "non arabic digits test: are international digits interpreted correctly?\n\n" + number +
                      " should match (equivalent to -1.234) \n" + "digits match: '" + number + "'\n\n");
        EXPECT_FALSE(Parlune::config.translateDigits);
    }
}

TEST_F(BasicsSelfTest, LibTestMatchesInEveryStringTypeAndWritesAllFormats) {
    Parlune::LxParlune reference("match find ('test'); end; loop;", 2);
    ASSERT_TRUE(reference.match("look for test in this test as a test.", 2));
    ASSERT_EQ(reference.results.texts.size(), 3u);
    const std::string want =
        "library test: does type and encoding conversion work?\n\n"
        "UTF16 match should return 'test16', output debug info \n"
        "UTF16 match: 'test16'\n\n"
        "UTF32 match should return 'test32' \n"
        "UTF32 match: 'test32'\n\n"
        "wstring match should return 'testw\u00E4\u00F6\u0194\u0193' \n"
        "wstring match: 'testw\u00E4\u00F6\u0194\u0193'\n\n"
        "find word 'test' and output in HRF, CSV, JSON  \n"
        "\nHRF: \n" +
        reference.resultsToHRF(2) + "\nCSV: \n" + reference.resultsToCSV(2) + "\nJSON: \n" + reference.resultsToJSON(2);
    for (bool debugRun : {false, true}) {
        SCOPED_TRACE(debugRun);
        Parlune::config.debugRun = debugRun;
        logToBuffer();
        EXPECT_EQ(capture(Parlune::unitTestLib), want);
        EXPECT_EQ(Parlune::config.debugRun, debugRun);
        const std::string log = Parlune::getLogBuffer();
        // The UTF-16 run is traced in any case; the later runs only when the
        // setting was on before.
        EXPECT_NE(log.find("test16"), std::string::npos) << log;
        EXPECT_EQ(log.find("test32") != std::string::npos, debugRun) << log;
        Parlune::logChannel = Parlune::LOG_NONE;
    }
}

TEST_F(BasicsSelfTest, SelfTestsWriteNothingIntoTheCurrentFolder) {
    Parlune::templates.reset();
    capture(Parlune::unitTestConfig);
    capture(Parlune::unitTestTemplate);
    capture(Parlune::unitTestDigits);
    capture(Parlune::unitTestLib);
    EXPECT_TRUE(selftest::entries(work).empty());
    EXPECT_TRUE(selftest::entries(app).empty());
}

}  // namespace
