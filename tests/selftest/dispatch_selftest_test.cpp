// The hidden option's dispatch: runUnitTests picks the self-test whose name
// equals the lower-cased test name, and runs nothing for any other name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/runner.h"
#include "runtime/LxTemplate.h"
#include "selftest/selftest_fixture.h"

namespace {

using selftest::SelfTestFixture;

// Runs the command line's runUnitTests with different values of the global testType and compares
// the printed text with the opening lines of each self-test. SetUp saves testType and exitStatus,
// and TearDown puts them back, because both are globals that would carry over into the next test.
// run() sets the name and clears the status before each capture, so a case sees just its own
// effect on exitStatus.
class DispatchSelfTest : public SelfTestFixture {
protected:
    void SetUp() override {
        SelfTestFixture::SetUp();
        savedType = testType;
        savedStatus = exitStatus;
        // Input for the filereplace case: testSrc becomes testDst, which gives the expected 'a
        // testDst here'.
        selftest::writeFile(app / "test" / "replace.txt", "a testSrc here");
    }
    void TearDown() override {
        testType = savedType;
        exitStatus = savedStatus;
        SelfTestFixture::TearDown();
    }

    std::string run(const std::string& name) {
        testType = name;
        exitStatus = 0;
        return capture(runUnitTests);
    }

    std::string savedType;
    unsigned char savedStatus = 0;
};

TEST_F(DispatchSelfTest, EachNameRunsItsTest) {
    struct Case {
        const char* name;
        const char* begins;
    };
    const std::vector<Case> cases = {
        {"lib", "library test: does type and encoding conversion work?\n\n"},
        {"digits", "non arabic digits test: are international digits interpreted correctly?\n\n"},
        {"split", "split functionality test\n\n"},
        {"replace", "replace functionality test\n\n"},
        {"nearest", "nearest match test\n\n"},
        {"nearestalgo", "nearest algorithms test\n\n"},
        {"block", "block match, source is 'Match block1'\n\n"},
        {"config", "config test\n\n"},
        {"template", "test template\n\n"},
        {"decodefile", "test file decoding, should show 'this is case x, this is table x'\n\n"},
        {"filesearch", "source search for word 'signature' in .txt: \n\n"},
        {"filereplace", "new file: \na testDst here\n\n"},
        // The name is compared after lower-casing.
        {"Digits", "non arabic digits test"},
        {"NEARESTALGO", "nearest algorithms test"},
        {"FileReplace", "new file: \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parlune::templates.reset();
        const std::string out = run(c.name);
        // rfind with position 0 can match only at the start, so the result is 0 if out begins with
        // the text and npos otherwise.
        EXPECT_EQ(out.rfind(c.begins, 0), 0u) << out.substr(0, 200);
        // A self-test reports nothing through the exit status.
        EXPECT_EQ(exitStatus, 0);
    }
}

TEST_F(DispatchSelfTest, OtherNamesRunNothing) {
    // The padded names show that the name is not trimmed, and 'nearestalg' and 'lib2' that a near
    // match does not count.
    for (const char* name : {"", "nope", "digits ", " digits", "lib2", "nearestalg", "unittest", "all", "pos"}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        EXPECT_EQ(run(name), "");
        EXPECT_EQ(exitStatus, 0);
    }
    // The split and replace self-tests write testin.txt, so its absence shows that neither of them
    // ran.
    EXPECT_FALSE(std::filesystem::exists(app / "testin.txt"));
}

TEST_F(DispatchSelfTest, ExitStatusIsLeftAsItWas) {
    testType = "digits";
    // Calls runUnitTests directly, because run() would set the status to 0 first.
    exitStatus = 1;
    const std::string out = capture(runUnitTests);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(exitStatus, 1);
}

}  // namespace
