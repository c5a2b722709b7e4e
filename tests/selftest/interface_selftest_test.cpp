// The interface walk-through self-test. It starts the library with the
// default settings file, which lives in the home folder of the user the
// process runs as; so it runs in a child process under a user id without an
// entry in the user database, whose home folder is then the scratch HOME.
// That needs the right to change the user id; elsewhere the test is skipped.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "selftest/selfTests.h"
#include "selftest/selftest_fixture.h"
#include "text/globals.h"

namespace {

using selftest::SelfTestFixture;
namespace fs = std::filesystem;

const std::string testText = "a test file with apple and award, tests and best.\n";

class InterfaceSelfTest : public SelfTestFixture {
protected:
    struct Walk {
        int status = -1;
        std::string out;
    };

    void SetUp() override {
        SelfTestFixture::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "needs the right to run a child under another user id";
        uid = 50000;
        while (getpwuid(uid) != nullptr) ++uid;
        home = scratch / "home";
        tmp = scratch / "tmp";
        fs::create_directories(home);
        fs::create_directories(tmp);
        for (const fs::path& folder : {scratch, work, home, tmp}) fs::permissions(folder, fs::perms::all);
    }

    // Runs the walk in a child under the unknown user id, with the scratch
    // HOME and temporary folder; the current folder is `work`.
    Walk runWalk() {
        Walk walk;
        const fs::path outPath = scratch / "walk.out";
        std::cout.flush();
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0 || setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
                _exit(90);
            setenv("HOME", home.c_str(), 1);
            setenv("TMPDIR", tmp.c_str(), 1);
            if (chdir(work.c_str()) != 0) _exit(91);
            Parlune::unitTestInterface();
            std::cout.flush();
            std::fflush(nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        walk.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        walk.out = selftest::readFile(outPath);
        return walk;
    }

    uid_t uid = 0;
    fs::path home;
    fs::path tmp;
};

// Byte range of a word in a text, as the walk prints it.
std::string at(const std::string& text, const std::string& word, std::size_t from = 0) {
    const std::size_t begin = text.find(word, from);
    return "[" + std::to_string(begin) + ", " + std::to_string(begin + word.size() - 1) + "]";
}

TEST_F(InterfaceSelfTest, WalkPrintsWhatEveryCallGives) {
    selftest::writeFile(work / "test.txt", testText);
    const Walk walk = runWalk();
    ASSERT_EQ(walk.status, 0) << walk.out;
    const std::string& out = walk.out;

    // Start-up and errors: the refused release, twice, and no position.
    const std::string refused = Parlune::ERR_SYSTEM + ", address(0x1) not found in buffer";
    EXPECT_EQ(out.rfind("getErr: " + refused + "\ngetErrExp: " + refused + "\ngetErrPos: -1\n\n" +
                            "Version: " + Parlune::VERSION + "\n\n",
                        0),
              0u)
        << out;

    // Multi-byte phrase found with its byte positions; the result line has
    // no line end of its own.
    const std::string phrase = "testw\u00E4\u00F6,\u0194,\u0193,\uD55C,\uAE00,\u4E30,\u4E31";
    const std::string phraseText = "Find the phrase " + phrase + ".";
    EXPECT_NE(out.find("source match result: true, no. of results: 1\n'" + phrase + "', " + at(phraseText, phrase) +
                       "\n\nlog buffer:\n"),
              std::string::npos)
        << out;

    // The traced run: its trace, then the words beginning with "a".
    const std::string words = "Find the words apple, ape and award.";
    std::string results = "source match result: true, no. of results: 4\n";
    for (const char* word : {"apple", "ape", "and", "award"})
        results += std::string("'") + word + "', " + at(words, word, words.find("apple")) + "\n";
    const std::size_t trace = out.find("log buffer:\n");
    const std::size_t listed = out.find(results + "\nresults as CSV:\n");
    ASSERT_NE(trace, std::string::npos);
    ASSERT_NE(listed, std::string::npos) << out;
    EXPECT_NE(out.substr(trace, listed - trace).find("award"), std::string::npos) << "no trace of the run";
    // The three formats follow in order, each naming the four words.
    const std::size_t csv = out.find("results as CSV:\n");
    const std::size_t json = out.find("results as JSON:\n", csv);
    const std::size_t hrf = out.find("results as HRF:\n", json);
    ASSERT_NE(hrf, std::string::npos);
    for (const auto& part : {out.substr(csv, json - csv), out.substr(json, hrf - json),
                             out.substr(hrf, out.find("nearest match result") - hrf)})
        for (const char* word : {"apple", "ape", "and", "award"}) EXPECT_NE(part.find(word), std::string::npos) << part;

    EXPECT_NE(out.find("nearest match result: true, no. of results: 3\n'test'\n'tests'\n'TEST'\n\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("match file result: true, no. of results: "), std::string::npos) << out;

    const std::regex blockLines(
        "block match result: true 'resting'\n[01]\\.[0-9]{6}\n"
        "block match result: true 'testings'\n[01]\\.[0-9]{6}\n"
        "block match result: (true|false) 'nesting'\n[01]\\.[0-9]{6}\n\n");
    EXPECT_TRUE(std::regex_search(out, blockLines)) << out;

    EXPECT_NE(out.find("source replace result: true 'Find the words ___, ___ plus ___.'\n\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("split result: true, no. of results: 7\n'Find'\n'the'\n'words'\n'apple'\n'ape'\n'plus'\n"
                       "'award'\n\nsplit file result: \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("file search result: 1, no. of results: "), std::string::npos) << out;
    EXPECT_NE(out.find("'./test.txt', 'test', " + at(testText, "test") + ", 1.000000\n"), std::string::npos) << out;

    // Settings before and after the change of negSign, store and restore.
    EXPECT_NE(out.find("config settings 'negSign' after changing to '+':\n"), std::string::npos);
    EXPECT_NE(out.find("\"negSign\": \"+\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"debugRun\": true"), std::string::npos) << out;
    EXPECT_NE(out.find("store config in conf.c, result:true\n\nrestore config from conf.c, result: true\n\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("store templates in templates.c, result: true\n\n"
                       "template findtest: match find('test')\n\n"
                       "restore templates from templates.c, result: true\n\n"
                       "templates to JSON: \n"),
              std::string::npos)
        << out;
    const std::size_t val = out.find("template findtest to JSONVal: ");
    ASSERT_NE(val, std::string::npos);
    EXPECT_NE(out.find("match find('test')", val), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

TEST_F(InterfaceSelfTest, WalkLeavesTheCurrentFolderAsItWas) {
    // Files of the same names as the walk's outputs belong to the user.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"test.txt", testText},
        {"conf.c", "int main(void) { return 0; }\n"},
        {"templates.c", "/* mine */\n"},
        {"testout.txt", "my notes\n"},
    };
    for (const auto& file : files) selftest::writeFile(work / file.first, file.second);
    const Walk walk = runWalk();
    ASSERT_EQ(walk.status, 0) << walk.out;
    EXPECT_EQ(selftest::entries(work), (std::vector<std::string>{"conf.c", "templates.c", "test.txt", "testout.txt"}));
    for (const auto& file : files) EXPECT_EQ(selftest::readFile(work / file.first), file.second) << file.first;
    // The walk's own folder for its outputs is gone again.
    EXPECT_TRUE(selftest::entries(tmp).empty());
    // And the outputs were written: store, restore and the file split worked.
    EXPECT_NE(walk.out.find("store config in conf.c, result:true"), std::string::npos) << walk.out;
    EXPECT_NE(walk.out.find("split file result: \n"), std::string::npos) << walk.out;
}

TEST_F(InterfaceSelfTest, WalkWithoutTestFileSkipsTheFileSteps) {
    const Walk walk = runWalk();
    ASSERT_EQ(walk.status, 0) << walk.out;
    EXPECT_EQ(walk.out.find("match file result:"), std::string::npos) << walk.out;
    EXPECT_EQ(walk.out.find("split file result:"), std::string::npos) << walk.out;
    EXPECT_NE(walk.out.find("source replace result: true"), std::string::npos) << walk.out;
    EXPECT_TRUE(selftest::entries(work).empty());
    EXPECT_TRUE(selftest::entries(tmp).empty());
}

TEST_F(InterfaceSelfTest, WalkUsesTheDefaultSettingsFileOfTheHomeFolder) {
    const Walk walk = runWalk();
    ASSERT_EQ(walk.status, 0) << walk.out;
    EXPECT_TRUE(fs::exists(home / ".config" / "parlune" / "parlune.cnf"));
}

}  // namespace
