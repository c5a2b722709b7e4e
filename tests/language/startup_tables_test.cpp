/*
 * Checks that constants and tables of several units have their contents, and that the syntax
 * strings stay empty until initBase fills them. The second part needs a process in which the
 * library has not started, so one test forks and runs this program again with an environment
 * variable and a filter. The other test is skipped without that variable, does its checks in the
 * child, and hands the result back through the exit status.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "interface/LxManagedMem.h"
#include "language/code.h"
#include "language/keywords.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "text/digits.h"
#include "text/encoding.h"
#include "text/globals.h"

using namespace Parlune;

TEST(StartupTables, ConstantsHaveTheirValues) {
    EXPECT_EQ(VERSION, "1.0.3");
    EXPECT_EQ(tmpFile, "/tmp/parlune.tmp");
    EXPECT_EQ(pathSep, "/");
    EXPECT_TRUE(nullString.empty());
    EXPECT_TRUE(INFINTE_VALUE > 1e308);
    EXPECT_EQ(INFINTE_VALUE, INFINTE_VALUE + 1);
    EXPECT_EQ(identifiers.size(), 83u);
    EXPECT_EQ(nullOprIdentifier.name, "null");
#if defined(__x86_64__)
    // x86-64 is little-endian; other platforms are not checked.
    EXPECT_FALSE(isBigEndian);
#endif
}

TEST(StartupTables, TablesOfOtherUnitsAreBuilt) {
    EXPECT_EQ(encNames.size(), 24u);
    EXPECT_EQ(ERR_NONE, "");
    const std::vector<const std::string*> texts = {
        &ERR_NONE,
        &ERR_FATAL,
        &ERR_SYNTAX,
        &ERR_NO_GROUP_BEGIN,
        &ERR_NO_GROUP_END,
        &ERR_NO_BLOCK_BEGIN,
        &ERR_NO_BLOCK_END,
        &ERR_NO_TEXT_END,
        &ERR_NO_NAME_END,
        &ERR_NO_NAME,
        &ERR_NO_RANGE_BEGIN,
        &ERR_NO_RANGE_END,
        &ERR_NO_OPR_BEGIN,
        &ERR_NO_OPR_END,
        &ERR_NO_OPD_END,
        &ERR_NO_TEMPLATE_END,
        &ERR_NO_TEMPLATE,
        &ERR_NESTED_TEMPLATE,
        &ERR_TEMPLATE_NAME,
        &ERR_DUPLICATE_TEMPLATE,
        &ERR_NO_CONFIG_END,
        &ERR_INVALID_CONFIG,
        &ERR_WRONG_OPERAND,
        &ERR_EMPTY_OPERAND,
        &ERR_BROKEN_RANGE,
        &ERR_NUMBER_RANGE,
        &ERR_OPD_TYPE,
        &ERR_INVALID_CODE,
        &ERR_UNKNOWN_IDENTIFIER,
        &ERR_FILE,
        &ERR_SYSTEM,
        &ERR_SOURCE,
        &ERR_PARAMETER,
    };
    ASSERT_EQ(texts.size(), 33u);
    std::set<std::string> distinct;
    // Two messages with the same text would fall into one entry and bring the size down to 32.
    for (const std::string* t : texts) distinct.insert(*t);
    EXPECT_EQ(distinct.size(), 33u);
    for (char32_t d = U'0'; d <= U'9'; ++d) {
        const auto it = digits.find(d);
        ASSERT_NE(it, digits.end()) << static_cast<int>(d);
        // ASCII digits map to themselves, 7 to 7.
        EXPECT_EQ(it->second, d);
    }
}

// Runs in a child process started by the test below, so that nothing of
// this test program has started the library yet.
TEST(StartupTablesFresh, SyntaxStringsEmptyUntilStart) {
    if (std::getenv("PARLUNE_FRESH_PROCESS") == nullptr) GTEST_SKIP() << "runs only in a fresh child process";
    ASSERT_FALSE(initialized.load());
    for (const std::string* s :
         {&ctrlInfinite, &ctrlRangeBegin, &ctrlRangeEnd, &ctrlBlockBegin, &ctrlBlockEnd, &ctrlName, &ctrlSemicolon,
          &ctrlNL, &ctrlCR, &ctrlTempBegin, &ctrlTempEnd, &ctrlConfig}) {
        EXPECT_TRUE(s->empty());
    }
    EXPECT_TRUE(ctrlEndPoints.empty());
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(oprParms[i].none()) << i;
    EXPECT_TRUE(templates.bodies.empty());
    EXPECT_TRUE(iMemory.slots.empty());
    // Has to follow the checks for emptiness, since it fills the strings they look at.
    initBase();
    EXPECT_EQ(ctrlInfinite, "@");
    EXPECT_EQ(ctrlEndPoints.size(), 3u);
}

TEST(StartupTables, FreshProcessStartsWithEmptySyntaxStrings) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("PARLUNE_FRESH_PROCESS", "1", 1);
        // fork alone would copy the parent's memory with whatever was started there; exec builds
        // the static objects anew. The filter does not match the suite of this test, so the child
        // does not fork again.
        execl("/proc/self/exe", "parlune_tests", "--gtest_filter=StartupTablesFresh.*", "--gtest_brief=1",
              static_cast<char*>(nullptr));
        // Reached only if execl fails. It skips the exit handlers and buffers copied from the
        // parent, and 127 makes the last check fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal end, not after a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
