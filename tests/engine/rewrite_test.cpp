// The copy of a file with stretches replaced: stretches given in batches
// give the copy that all of them given at once give, overlaps and repeated
// empty places are left out across batches, a batch that goes back is
// refused, and every failure leaves the output as it was.
#include "engine/rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "support/scratch.h"

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

// Directory iteration has no set order, so the names are sorted to let a test compare the whole
// list with one literal. Any additional file left in the folder makes that comparison fail.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(dir)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
}

struct RewriteCase {
    const char* label;
    // Each inner vector goes to one add() call, and a Span is a begin and a length in bytes: {1,
    // 2} takes "12" out of "0123456789".
    std::vector<std::vector<Span>> batches;
    // When set, a stretch at byte 0 is dropped from the copy without a replacement: {0, 1} and {4,
    // 2} give "123<>6789", not "<>123<>6789".
    bool splitting;
    std::string want;
};

// The overlap case shows the rule across batches: {1, 3} covers bytes 1 to 3, so {2, 4} is left
// out whole, {4, 1} is replaced, byte 5 is copied and {6, 1} is replaced, giving "0<><>5<>789". An
// empty stretch is dropped only when it repeats: after {3, 0} twice, {3, 1} still counts and gives
// a second "<>".
TEST(FileRewrite, BatchesGiveTheCopyOfAllStretches) {
    // "0123456789" with "<>" in place of the stretches.
    const std::vector<RewriteCase> cases{
        {"one batch", {{{1, 2}, {5, 1}}}, false, "0<>34<>6789"},
        {"one stretch a batch", {{{1, 2}}, {{5, 1}}, {{9, 1}}}, false, "0<>34<>678<>"},
        {"overlap across batches", {{{1, 3}}, {{2, 4}, {4, 1}}, {{6, 1}}}, false, "0<><>5<>789"},
        {"repeated empty place across batches", {{{3, 0}}, {{3, 0}}, {{3, 1}}}, false, "012<><>456789"},
        {"empty batches between", {{}, {{0, 1}}, {}, {{10, 0}}}, false, "<>123456789<>"},
        {"split: none at the first byte", {{{0, 1}}, {{4, 2}}}, true, "123<>6789"},
        {"stretch clipped by the caller at the end", {{{8, 2}}}, false, "01234567<>"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case means out.txt does not exist until finish() makes it.
        support::ScratchFolder folder("parlune-rewrite-test-");
        const fs::path in = fs::path(folder.path()) / "in.txt";
        const fs::path out = fs::path(folder.path()) / "out.txt";
        support::writeFile(in, "0123456789");
        FileRewrite rewrite(in.string(), out.string(), "<>", c.splitting);
        for (const std::vector<Span>& batch : c.batches) EXPECT_TRUE(rewrite.add(batch));
        clearError();
        ASSERT_TRUE(rewrite.finish()) << getErrorMsg();
        EXPECT_EQ(support::readFile(out), c.want);
        EXPECT_EQ(entries(fs::path(folder.path())), (std::vector<std::string>{"in.txt", "out.txt"}));
    }
}

TEST(FileRewrite, ABatchThatGoesBackIsRefused) {
    support::ScratchFolder folder("parlune-rewrite-test-");
    const fs::path in = fs::path(folder.path()) / "in.txt";
    const fs::path out = fs::path(folder.path()) / "out.txt";
    support::writeFile(in, "0123456789");
    // Old content makes an untouched output distinguishable from one that was emptied or replaced.
    support::writeFile(out, "old");
    FileRewrite rewrite(in.string(), out.string(), "<>", false);
    EXPECT_TRUE(rewrite.add({{4, 1}, {6, 1}}));
    // Equal begins may follow; an earlier one cannot be taken back.
    EXPECT_TRUE(rewrite.add({{6, 0}, {8, 1}}));
    // The last accepted stretch begins at 8, so one beginning at 7 goes back and add() returns
    // false.
    EXPECT_FALSE(rewrite.add({{7, 1}}));
    rewrite.abort();
    clearError();
    // After abort(), finish() fails without setting a message; the error was cleared just before,
    // so the empty string checked next comes from this call.
    EXPECT_FALSE(rewrite.finish());
    EXPECT_EQ(getErrorMsg(), "");
    EXPECT_EQ(support::readFile(out), "old");
    EXPECT_EQ(entries(fs::path(folder.path())), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST(FileRewrite, FailuresLeaveTheOutputAndNameTheirCause) {
    support::ScratchFolder folder("parlune-rewrite-test-");
    const fs::path in = fs::path(folder.path()) / "in.txt";
    const fs::path out = fs::path(folder.path()) / "out.txt";
    support::writeFile(in, "0123456789");
    support::writeFile(out, "old");
    struct Case {
        const char* label;
        std::string in;
        std::string out;
        std::vector<Span> spans;
        std::string message;
    };
    const std::string missing = (fs::path(folder.path()) / "missing.txt").string();
    const std::string noFolder = (fs::path(folder.path()) / "no/out.txt").string();
    // Only a regular file is read as input: a folder is not, and a FIFO is
    // refused without waiting for a writer.
    support::ScratchFolder others("parlune-rewrite-other-");
    // The FIFO lives in a second folder so that the listing of the first one still holds just
    // in.txt and out.txt.
    const std::string fifo = others.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Both position errors name 10, the size of the input, and not the stretch: {8, 5} would run
    // to byte 13 and {12, 1} begins past the end.
    const std::vector<Case> cases{
        {"input missing", missing, out.string(), {{1, 1}}, "file error, cannot open '" + missing + "'"},
        {"input a folder", others.path(), out.string(), {{1, 1}}, "file error, cannot open '" + others.path() + "'"},
        {"input a FIFO", fifo, out.string(), {{1, 1}}, "file error, cannot open '" + fifo + "'"},
        {"output in no folder", in.string(), noFolder, {{1, 1}}, "file error, cannot open '" + noFolder + "'"},
        {"input shorter than a stretch",
         in.string(),
         out.string(),
         {{8, 5}},
         "file error, cannot access position (10) in file"},
        {"input ends before a stretch",
         in.string(),
         out.string(),
         {{2, 1}, {12, 1}},
         "file error, cannot access position (10) in file"},
        {"output cannot be written", in.string(), "/dev/full", {{1, 1}}, "file error, cannot write '/dev/full'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Not every platform has this device, whose writes fail for lack of space, so the case is
        // skipped where it is absent.
        if (c.out == "/dev/full" && !fs::exists("/dev/full")) continue;
        FileRewrite rewrite(c.in, c.out, std::string(1 << 20, 'x'), false);
        // Even a missing input or an unusable output does not show here: add() succeeds and
        // finish() reports the failure.
        EXPECT_TRUE(rewrite.add(c.spans));
        clearError();
        EXPECT_FALSE(rewrite.finish());
        EXPECT_EQ(getErrorMsg(), c.message);
        // Where the case writes to another path, this still checks that out.txt, a bystander
        // there, keeps its content.
        EXPECT_EQ(support::readFile(out), "old");
        EXPECT_EQ(entries(fs::path(folder.path())), (std::vector<std::string>{"in.txt", "out.txt"}));
    }
}

}  // namespace
