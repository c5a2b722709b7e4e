/*
 * Runs small helpers against tables of inputs and expected results, from operand codes and keyword
 * lookup to ranges, byte order, timing and the home directory. Many rows sit at the edge of an
 * accepted interval or at values that a narrowing conversion would confuse. The timing tests share
 * the global totalTime and therefore reset it before measuring. The fallback for the home
 * directory is tried in a child process, as it changes the user id and the environment.
 */
#include "runtime/helpers.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "language/keywords.h"
#include "support/scratch.h"

using namespace Parlune;

TEST(Helpers, OperandKindTestsAtTheirBounds) {
    struct Case {
        std::uint64_t code;
        bool logic, block, text, name, number, range;
    };
    // The rows place logic at 8 to 21 and blocks at 22 to 39, with the codes just outside matching
    // nothing. The last row would look like 9, a logic code, if it were cut to 32 bits.
    const std::vector<Case> cases = {
        {0, false, false, false, false, false, false},
        {1, false, false, true, false, false, false},
        {2, false, false, false, true, false, false},
        {3, false, false, false, false, true, false},
        {4, false, false, false, false, false, true},
        {5, false, false, false, false, false, false},
        {7, false, false, false, false, false, false},
        {8, true, false, false, false, false, false},
        {9, true, false, false, false, false, false},
        {20, true, false, false, false, false, false},
        {21, true, false, false, false, false, false},
        {22, false, true, false, false, false, false},
        {38, false, true, false, false, false, false},
        {39, false, true, false, false, false, false},
        {40, false, false, false, false, false, false},
        {UINT64_MAX, false, false, false, false, false, false},
        {(1ull << 32) + 9, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(logicOpd(c.code), c.logic);
        EXPECT_EQ(blockOpd(c.code), c.block);
        EXPECT_EQ(textOpd(c.code), c.text);
        EXPECT_EQ(nameOpd(c.code), c.name);
        EXPECT_EQ(numberOpd(c.code), c.number);
        EXPECT_EQ(rangeOpd(c.code), c.range);
    }
}

TEST(Helpers, FindIdentifierByGroupAndCode) {
    struct Case {
        std::uint16_t group, code;
        const char* want;
    };
    const std::vector<Case> cases = {
        {GROUP_SYNTAX, SYN_QUOTE, "'"},
        {GROUP_SYNTAX, SYN_CR + 1, ""},  // the syntax code without a character
        {GROUP_OPERAND, OPD_TEXT, ""},   // a literal: no keyword
        {GROUP_ATTRIBUTE, ATTR_BIN + 1, ""},
        {GROUP_STATEMENT, STMT_MATCH, "match"},
        {GROUP_STATEMENT, STMT_NULL, "null"},
        {GROUP_OPERAND, OPD_REPEAT, "repeat"},
        {GROUP_CONDITION, COND_ANYMATCH, "anymatch"},
        {GROUP_SYNTAX, SYN_NL, "\n"},
        {GROUP_SYNTAX, SYN_CONFIG, "%"},
        {GROUP_ATTRIBUTE, ATTR_UNLESS, "unless"},
        {GROUP_ATTRIBUTE + 1, 0, ""},  // no such group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.code));
        EXPECT_EQ(findIdentifier(c.group, c.code), c.want);
    }
    // A miss hands back the shared empty text itself.
    EXPECT_EQ(&findIdentifier(GROUP_SYNTAX, SYN_CR + 1), &nullString);
    // For this statement the code is also the index into identifiers, and the lookup returns a
    // reference to the entry's own name.
    EXPECT_EQ(&findIdentifier(GROUP_STATEMENT, STMT_MATCHEND), &identifiers[STMT_MATCHEND].name);
}

TEST(Helpers, FindIdentifierByGroupAndText) {
    struct Case {
        std::uint16_t group;
        std::string text;
        int want;
    };
    // The numbers run on across the groups: match is 0, move 43, at 51 and % 82. Text has to match
    // in full, in the same case and in the group asked for, so anymatch gives 60 as a condition
    // but -1 as an operand.
    const std::vector<Case> cases = {
        {GROUP_SYNTAX, "\"", 70},        {GROUP_SYNTAX, "'", 69},         {GROUP_SYNTAX, "`", 71},
        {GROUP_STATEMENT, "MATCH", -1},  {GROUP_STATEMENT, "match", 0},   {GROUP_CONDITION, "anymatch", 60},
        {GROUP_OPERAND, "anymatch", -1}, {GROUP_ATTRIBUTE, "at", 51},     {GROUP_SYNTAX, "%", 82},
        {GROUP_OPERAND, "", -1},         {GROUP_STATEMENT, "match ", -1}, {GROUP_OPERAND, "move", 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(findIdentifier(c.group, c.text), c.want);
    }
}

TEST(Helpers, PosToInt) {
    struct Case {
        std::uint64_t pos;
        int want;
    };
    // The two highest inputs map to -1 and -2. Other values above 2147483647 give -1, even
    // UINT64_MAX - 2, which does not become -3. Plain truncation would turn (1 << 52) + 5 into 5,
    // a believable but wrong position.
    const std::vector<Case> cases = {
        {UINT64_MAX, -1},
        {UINT64_MAX - 1, -2},
        {0, 0},
        {17, 17},
        {2147483647ull, 2147483647},
        {2147483648ull, -1},
        {1ull << 40, -1},
        {1ull << 52, -1},
        {(1ull << 52) + 5, -1},
        {UINT64_MAX - 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(posToInt(c.pos), c.want);
    }
}

TEST(Helpers, InRangeWithTolerance) {
    const double inf = INFINTE_VALUE;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double eps = std::numeric_limits<double>::epsilon();
    struct Case {
        double value, low, high;
        bool want;
        const char* what;
    };
    // 0.1 + 0.2 exceeds 0.3 by about 5.6e-17, less than epsilon (about 2.2e-16), so it counts as
    // equal. 1 - eps is one full epsilon low and still accepted. An infinite upper end leaves the
    // range open, but an infinite lower end matches nothing, not even infinity, and a NaN in any
    // place gives false.
    const std::vector<Case> cases = {
        {3, 3, 3, true, "equal bounds"},
        {0.1 + 0.2, 0.3, 0.3, true, "within epsilon"},
        {1 + 2 * eps, 1, 1, false, "two epsilons above"},
        {4, 3, 3, false, "above"},
        {2, 3, 3, false, "below"},
        {5, inf, 9, false, "infinite low"},
        {inf, inf, inf, false, "infinite low and value"},
        {nan, 0, 9, false, "NaN value"},
        {5, nan, 9, false, "NaN low"},
        {5, 0, nan, false, "NaN high"},
        {1899, 1900, inf, false, "below an open range"},
        {1900, 1900, inf, true, "at the low end of an open range"},
        {1e300, 1900, inf, true, "far up an open range"},
        {inf, 1900, inf, true, "infinity in an open range"},
        {-inf, 0, inf, false, "minus infinity"},
        {1 - eps, 1, 2, true, "just under the low bound"},
        {-5, -10, -1, true, "negative range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inRange(c.value, c.low, c.high), c.want);
    }
}

TEST(Helpers, ByteOrder) {
    const std::uint32_t probe = 1;
    // The first byte in memory of the value 1 is 0 when the most significant byte is stored first.
    const bool big = *reinterpret_cast<const unsigned char*>(&probe) == 0;
    EXPECT_EQ(isBigEndianTest(), big);
    EXPECT_EQ(isBigEndian, isBigEndianTest());
}

TEST(Helpers, SwapBytes) {
    struct Case {
        char32_t in, out;
    };
    const std::vector<Case> cases = {
        {0x11223344, 0x44332211}, {0x000000FF, 0xFF000000}, {0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x0000FEFF, 0xFFFE0000},
    };
    for (const Case& c : cases) {
        char32_t v = c.in;
        swapBytes(v);
        EXPECT_EQ(static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(c.out));
        swapBytes(v);
        EXPECT_EQ(v, c.in);
    }
}

TEST(Helpers, StopTimeAddsToTotal) {
    resetTime();
    EXPECT_EQ(totalTime.load(), 0);
    // Moving the start back gives a known minimum without sleeping; the time really spent comes on
    // top.
    const auto start = recTime() - std::chrono::microseconds(5000);
    const std::int64_t first = stopTime(start);
    EXPECT_GE(first, 5000);
    EXPECT_LT(first, 5000 + 10000000);  // sanity: not wildly off
    EXPECT_EQ(totalTime.load(), first);
    const std::int64_t second = stopTime(recTime());
    EXPECT_GE(second, 0);
    EXPECT_EQ(totalTime.load(), first + second);
    resetTime();
    EXPECT_EQ(totalTime.load(), 0);
}

TEST(Helpers, PrintTimeWritesItsLine) {
    resetTime();
    // 2500 nanoseconds are 2.5 microseconds and the result counts whole ones, so 2 is the least
    // possible.
    const auto start = recTime() - std::chrono::nanoseconds(2500);
    std::int64_t elapsed = 0;
    const std::string out = support::captureStdout([&] { elapsed = printTime(start); });
    EXPECT_GE(elapsed, 2);
    EXPECT_EQ(out, "time(us): " + std::to_string(elapsed) + "\n");
    EXPECT_EQ(totalTime.load(), elapsed);
    resetTime();
}

TEST(Helpers, TotalTimeLosesNoAddition) {
    resetTime();
    // Starting a millisecond back makes each addition at least 1000, so one lost among the 800
    // would show in the total.
    const auto start = recTime() - std::chrono::milliseconds(1);
    std::vector<std::thread> threads;
    // One slot per thread, sized before the first starts, so no two threads write the same
    // element. The sums are read only after the joins.
    std::vector<std::int64_t> sums(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, start, &sums] {
            for (int i = 0; i < 200; ++i) sums[t] += stopTime(start);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(totalTime.load(), sums[0] + sums[1] + sums[2] + sums[3]);
    resetTime();
}

TEST(Helpers, HomeDirFollowsTheUserDatabase) {
    // getpwuid may reuse its storage on a later call, so want takes a copy of the path before
    // homeDir runs.
    const struct passwd* pw = getpwuid(getuid());
    std::string want;
    if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] != '\0') {
        want = pw->pw_dir;
    } else if (const char* home = std::getenv("HOME")) {
        want = home;
    }
    EXPECT_EQ(homeDir(), want);
}

TEST(Helpers, HomeDirWithoutUserEntryFallsBackToHome) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to switch to a user id without an entry";
    uid_t stranger = 54321;
    while (getpwuid(stranger) != nullptr) ++stranger;
    // Once root has given up its user id the process cannot take it back, so a child does it and
    // the other tests keep their id and HOME.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit so that it neither returns into the test runner nor runs
        // exit handlers inherited from the parent. The exit code names the step that failed.
        if (setuid(stranger) != 0) _exit(10);
        setenv("HOME", "/scratch/home-of-nobody", 1);
        if (homeDir() != "/scratch/home-of-nobody") _exit(11);
        unsetenv("HOME");
        if (!homeDir().empty()) _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this must hold before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setuid failed, 11: HOME not used, 12: not empty without HOME";
}
