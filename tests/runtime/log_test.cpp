#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"

using namespace Parlune;

namespace {

constexpr unsigned long noPos = static_cast<unsigned long>(-1);
constexpr unsigned long na = static_cast<unsigned long>(-2);
constexpr std::size_t limit = 100000000;

// Every test starts and ends with no log, an empty buffer, no error and the
// thread's log encoding as at thread start.
class RuntimeLog : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch.path();
        ASSERT_FALSE(dir.empty());
        reset();
    }
    void TearDown() override { reset(); }
    void reset() {
        initLog("default");
        getLogBuffer().clear();
        logEncoding = 1;
        threadState().logBufferStrip = false;
        clearError();
    }
    support::ScratchFolder scratch{"parlune-log-"};  // removed after the test
    std::string dir;
};

struct LineCase {
    unsigned long a;
    unsigned long b;
    const char* want;
};

}  // namespace

TEST_F(RuntimeLog, LineFormat) {
    ASSERT_TRUE(initLog("buffer"));
    for (const LineCase& c : std::vector<LineCase>{
             {3, na, "a at(3)\n"},
             {3, 9, "a at(3, 9)\n"},
             {noPos, na, "a at(nPos)\n"},
             {na, 9, "a\n"},
             {na, na, "a\n"},
             {noPos, noPos, "a at(nPos, nPos)\n"},
             {0, noPos, "a at(0, nPos)\n"},
         }) {
        SCOPED_TRACE(c.want);
        getLogBuffer().clear();
        log("a", c.a, c.b);
        EXPECT_EQ(getLogBuffer(), c.want);
    }
}

TEST_F(RuntimeLog, NoChannelWritesNothing) {
    ASSERT_TRUE(initLog("buffer"));
    log("kept", na, na);
    ASSERT_TRUE(initLog("default"));
    EXPECT_EQ(logChannel.load(), 0);
    log("lost", 1, 2);
    setError("also lost");
    EXPECT_EQ(getLogBuffer(), "kept\n");
}

TEST_F(RuntimeLog, BufferIsEmptiedWhenSelected) {
    ASSERT_TRUE(initLog("buffer"));
    log("one", na, na);
    log("two", na, na);
    EXPECT_EQ(getLogBuffer(), "one\ntwo\n");
    ASSERT_TRUE(initLog("buffer"));
    EXPECT_EQ(getLogBuffer(), "");
}

TEST_F(RuntimeLog, LinesBeforeTheEncodingIsSettledAreUtf8) {
    ASSERT_EQ(logEncoding, 1);
    ASSERT_TRUE(initLog("buffer"));
    log("\xC3\xA9t\xC3\xA9", 1, na);
    EXPECT_EQ(getLogBuffer(), "\xC3\xA9t\xC3\xA9 at(1)\n");
}

TEST_F(RuntimeLog, LinesInTheLogEncoding) {
    ASSERT_TRUE(initLog("buffer"));
    logEncoding = 3;  // UTF-16 little-endian, line end included
    log("\xC3\xA9", 2, na);
    EXPECT_EQ(getLogBuffer(), std::string("\xE9\0 \0a\0t\0(\0"
                                          "2\0)\0\n\0",
                                          16));
    getLogBuffer().clear();
    logEncoding = 30;  // Latin 1
    log("\xC3\xA9", na, na);
    EXPECT_EQ(getLogBuffer(), "\xE9\n");
    getLogBuffer().clear();
    logEncoding = 2;
    log("\xC3\xA9", na, na);
    EXPECT_EQ(getLogBuffer(), "\xC3\xA9\n");
}

TEST_F(RuntimeLog, ChannelNames) {
    ASSERT_TRUE(initLog("stdout"));
    EXPECT_EQ(logChannel.load(), 1);
    ASSERT_TRUE(initLog("buffer"));
    EXPECT_EQ(logChannel.load(), 2);
    ASSERT_TRUE(initLog("default"));
    EXPECT_EQ(logChannel.load(), 0);
    for (const std::string name : {"Default", "STDOUT", "Buffer", "nofile", ""}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(initLog("buffer"));
        clearError();
        EXPECT_FALSE(initLog(name));
        EXPECT_EQ(errorMsg, "file error, invalid log file name " + name + "\n");
        EXPECT_EQ(logChannel.load(), 2);  // unchanged
        // The error is logged through the channel still in force.
        EXPECT_EQ(getLogBuffer(), "error: file error, invalid log file name " + name + "\n\n");
    }
}

TEST_F(RuntimeLog, UnopenableLogFileFallsBackToStandardOutput) {
    const std::string name = dir + "/missing/folder/run.log";
    ASSERT_TRUE(initLog("buffer"));
    const std::string out = support::captureStdout([&] { EXPECT_FALSE(initLog(name)); });
    EXPECT_EQ(logChannel.load(), 1);
    EXPECT_EQ(errorMsg, "file error, cannot open log file " + name + "\n");
    EXPECT_EQ(out, "error: file error, cannot open log file " + name + "\n\n");
}

TEST_F(RuntimeLog, StandardOutput) {
    ASSERT_TRUE(initLog("stdout"));
    const std::string out = support::captureStdout([] {
        log("hello", 4, 5);
        log("x", na, na);
    });
    EXPECT_EQ(out, "hello at(4, 5)\nx\n");
}

TEST_F(RuntimeLog, LogFile) {
    const std::string name = dir + "/run.log";
    ASSERT_TRUE(initLog(name));
    EXPECT_EQ(logChannel.load(), 3);
    log("first", 1, na);
    // Selecting the same file again keeps logging to it.
    ASSERT_TRUE(initLog(name));
    log("second", na, na);
    fileChannel.flush();
    EXPECT_EQ(support::readFile(name), "first at(1)\nsecond\n");
    // Another file takes over; the old one keeps what it had.
    const std::string other = dir + "/other.log";
    ASSERT_TRUE(initLog(other));
    log("third", na, na);
    fileChannel.flush();
    EXPECT_EQ(support::readFile(other), "third\n");
    EXPECT_EQ(support::readFile(name), "first at(1)\nsecond\n");
}

TEST_F(RuntimeLog, FileLinesOfThreadsDoNotInterleave) {
    const std::string name = dir + "/threads.log";
    ASSERT_TRUE(initLog(name));
    const int threads = 4;
    const int lines = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            const std::string text = "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t));
            for (int i = 0; i < lines; ++i) log(text, static_cast<unsigned long>(i), na);
        });
    }
    for (std::thread& w : workers) w.join();
    fileChannel.flush();
    const std::string content = support::readFile(name);
    std::set<std::string> seen;
    std::size_t count = 0;
    std::size_t begin = 0;
    while (begin < content.size()) {
        std::size_t end = content.find('\n', begin);
        ASSERT_NE(end, std::string::npos);
        const std::string line = content.substr(begin, end - begin);
        const int t = line[7] - '0';
        ASSERT_TRUE(t >= 0 && t < threads) << line;
        const std::string prefix =
            "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)) + " at(";
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        seen.insert(line);
        ++count;
        begin = end + 1;
    }
    EXPECT_EQ(count, static_cast<std::size_t>(threads * lines));
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads * lines));
}

TEST_F(RuntimeLog, BuffersBelongToTheirThreads) {
    ASSERT_TRUE(initLog("buffer"));
    log("main", na, na);
    std::string other;
    std::thread worker([&other] {
        log("worker", na, na);
        other = getLogBuffer();
    });
    worker.join();
    EXPECT_EQ(other, "worker\n");
    EXPECT_EQ(getLogBuffer(), "main\n");
}

TEST_F(RuntimeLog, FullBufferGivesUpOneLinePerNewLine) {
    ASSERT_TRUE(initLog("buffer"));
    const std::string first = "first line\n";
    const std::string second = "L2\n";
    std::string filler = first + second;
    filler += std::string(limit - filler.size() - 1, 'x') + "\n";
    ASSERT_EQ(filler.size(), limit);
    getLogBuffer() = filler;

    // Exactly at the limit: nothing is trimmed.
    log("new", na, na);
    ASSERT_EQ(getLogBuffer().size(), limit + 4);
    EXPECT_EQ(getLogBuffer().compare(0, 14, "first line\nL2\n"), 0);

    // Above it: the first line goes and the marker comes in front, once.
    log("next", na, na);
    std::string& buf = getLogBuffer();
    ASSERT_EQ(buf.size(), limit + 4 + 5 - first.size() + 4);
    EXPECT_EQ(buf.compare(0, 7, "...\nL2\n"), 0);
    EXPECT_EQ(buf.compare(buf.size() - 9, 9, "new\nnext\n"), 0);

    // The marker is the next line to go and is not put back; then L2.
    log("third", na, na);
    log("fourth", na, na);
    std::string& last = getLogBuffer();
    EXPECT_EQ(last.compare(0, 2, "xx"), 0);
    EXPECT_EQ(last.size(), limit + 4 + 5 + 6 + 7 - first.size() - second.size());
    EXPECT_EQ(last.compare(last.size() - 22, 22, "new\nnext\nthird\nfourth\n"), 0);
}

TEST_F(RuntimeLog, LongRunKeepsTheNewestLines) {
    // One hundred old lines of a million bytes fill the buffer exactly; each
    // new line of the same size then pushes one old line out (the marker
    // counts as one), also across many calls without reading the buffer.
    ASSERT_TRUE(initLog("buffer"));
    auto bigLine = [](const std::string& name) {
        std::string line = name + std::string(1000000 - name.size() - 1, '.') + "\n";
        return line;
    };
    std::string filler;
    filler.reserve(limit);
    for (int i = 0; i < 100; ++i) filler += bigLine("old" + std::to_string(i));
    ASSERT_EQ(filler.size(), limit);
    getLogBuffer() = filler;
    const int added = 21;
    for (int k = 0; k < added; ++k) {
        const std::string line = bigLine("new" + std::to_string(k));
        log(line.substr(0, line.size() - 1), na, na);
    }
    // new0 fit; new1 dropped old0 and put the marker in; new2 dropped the
    // marker; every later one dropped the next old line.
    std::string want = filler.substr(static_cast<std::size_t>(added - 2) * 1000000);
    for (int k = 0; k < added; ++k) want += bigLine("new" + std::to_string(k));
    const std::string& buf = getLogBuffer();
    ASSERT_EQ(buf.size(), want.size());
    EXPECT_TRUE(buf == want);
    EXPECT_EQ(buf.compare(0, 5, "old19"), 0);
}

TEST_F(RuntimeLog, BufferWithoutLineEndIsEmptied) {
    ASSERT_TRUE(initLog("buffer"));
    getLogBuffer() = std::string(limit + 1, 'y');
    log("line", na, na);
    EXPECT_EQ(getLogBuffer(), "...\nline\n");
}

TEST_F(RuntimeLog, TrimFindsLineEndsOnWholeUtf16Units) {
    ASSERT_TRUE(initLog("buffer"));
    logEncoding = 3;
    // U+0A41 U+0100 and a line end: the bytes 0A 00 stand at offset 1, inside
    // two characters; the real line end is at offset 4.
    const std::string firstLine("\x41\x0A\x00\x01\x0A\x00", 6);
    std::string filler = firstLine + std::string(limit - firstLine.size() + 2, 'x');
    filler[filler.size() - 2] = '\n';
    filler[filler.size() - 1] = '\0';
    getLogBuffer() = filler;
    log("n", na, na);
    const std::string& buf = getLogBuffer();
    const std::string marker(
        "."
        "\0"
        "."
        "\0"
        "."
        "\0"
        "\n"
        "\0",
        8);
    ASSERT_EQ(buf.size(), marker.size() + filler.size() - firstLine.size() + 4);
    EXPECT_EQ(buf.compare(0, 8, marker), 0);
    EXPECT_EQ(buf.compare(8, 4, "xxxx"), 0);
    EXPECT_EQ(buf.compare(buf.size() - 4, 4, std::string("n\0\n\0", 4)), 0);
}

// A log file that is one of the run's files (the same file under any name,
// through a link, with an encoding prefix, or a file still to be made at the
// same place) is refused before anything is opened: the file keeps its
// content and the channel stays as it was.
TEST_F(RuntimeLog, LogFileIsNoFileOfTheRun) {
    const std::string data = dir + "/data.txt";
    support::writeFile(data, "keep me\n");
    const std::string linked = dir + "/linked.txt";
    ASSERT_EQ(::link(data.c_str(), linked.c_str()), 0);
    const std::string later = dir + "/later.txt";  // an output not made yet
    struct Row {
        std::vector<std::string> runFiles;
        std::string log;
        bool refused;
    };
    const std::vector<Row> rows = {
        {{data}, data, true},
        {{"", "utf8//" + data}, data, true},
        {{"LATIN1//" + data}, dir + "/./data.txt", true},
        {{data}, linked, true},
        {{"x.txt", later}, dir + "/sub/../later.txt", true},
        {{dir + "/other.txt", later}, dir + "/run.log", false},
        {{"nosuchenc//" + data}, data, false},  // no encoding: a path of its own
        {{}, data, false},
    };
    std::filesystem::create_directory(dir + "/sub");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.log);
        support::writeFile(data, "keep me\n");
        ASSERT_TRUE(initLog("buffer"));
        getLogBuffer().clear();
        clearError();
        setRunFiles(row.runFiles);
        EXPECT_EQ(initLog(row.log), !row.refused);
        if (row.refused) {
            EXPECT_EQ(errorMsg, "file error, the log file cannot be '" + row.log + "'");
            EXPECT_EQ(logChannel.load(), 2);
            EXPECT_EQ(getLogBuffer(), "error: " + errorMsg + "\n");
            EXPECT_FALSE(std::filesystem::exists(later));
            EXPECT_EQ(support::readFile(data), "keep me\n");
        } else {
            EXPECT_EQ(errorMsg, "");
            EXPECT_EQ(logChannel.load(), 3);
        }
        initLog("default");
    }
    setRunFiles({});
}
