#include "text/LxAccess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/error.h"
#include "support/scratch.h"

using namespace Parlune;

namespace {

constexpr std::uint64_t NONE = static_cast<std::uint64_t>(-1);
constexpr std::uint64_t W = LxAccess::WINDOW;

class Access : public ::testing::Test {
protected:
    support::ScratchFolder scratch{"parlune-access-"};  // removed after the test
    std::filesystem::path dir = scratch.path();
    void SetUp() override {
        clearError();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { clearError(); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        support::writeFile(path, bytes);
        return path;
    }
    // A sparse file of the given size with the given bytes at given offsets.
    std::string sparse(const std::string& name, std::uint64_t size,
                       const std::vector<std::pair<std::uint64_t, std::string>>& marks) {
        std::string path = (dir / name).string();
        support::writeSparseFile(path, size, marks);
        return path;
    }
};

}  // namespace

TEST_F(Access, NewAccessorIsEmpty) {
    LxAccess a;
    EXPECT_FALSE(a.ownsText);
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.text, nullptr);
    EXPECT_EQ(a.file, -1);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.cacheBegin, 0u);
    EXPECT_EQ(a.cacheEnd, 0u);
    EXPECT_TRUE(a.cache.empty());
}

TEST_F(Access, AssignNullPointers) {
    LxAccess a;
    a.assignString(static_cast<const char*>(nullptr));
    EXPECT_EQ(errorMsg, "unknown identifier, cannot assign null pointer");
    EXPECT_EQ(a.text, nullptr);
    EXPECT_EQ(a.mode, 0);
    clearError();
    a.assignString("abc");
    ASSERT_NE(a.text, nullptr);
    a.assignString(static_cast<const std::string*>(nullptr));
    EXPECT_EQ(errorMsg, ERR_UNKNOWN_IDENTIFIER + ", cannot assign null pointer");
    EXPECT_EQ(a.text, nullptr);
}

TEST_F(Access, OwnedAndReferencedStrings) {
    LxAccess a;
    a.assignString("hello");
    EXPECT_TRUE(a.ownsText);
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a.get(1), 'e');
    EXPECT_EQ(a.get(5), 0);
    EXPECT_EQ(a.substr(3, 10), "lo");
    EXPECT_EQ(a.substr(5, 3), "");

    std::string caller = "abc";
    a.assignString(&caller);
    EXPECT_FALSE(a.ownsText);
    EXPECT_EQ(a.text, &caller);
    caller += "def";
    EXPECT_EQ(a.size(), 3u);             // taken at assignment
    EXPECT_EQ(a.substr(2, 10), "cdef");  // content read at each call
    EXPECT_EQ(a.find("de", 0), 3u);
    EXPECT_EQ(a.get(4), 'e');
}

TEST_F(Access, MissingFile) {
    LxAccess a;
    a.assignString("old");
    const std::string path = (dir / "no such file.txt").string();
    a.assignFile(path);
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + path + "'");
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.file, -1);
    EXPECT_EQ(a.text, nullptr);
    clearError();
    a.assignFile(dir.string());  // a folder is no file to read
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + dir.string() + "'");
    EXPECT_EQ(a.file, -1);
}

TEST_F(Access, SmallFile) {
    LxAccess a;
    a.assignFile(write("ten.txt", "0123456789"));
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(a.mode, 1);
    EXPECT_FALSE(a.ownsText);
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(a.cacheBegin, 0u);
    EXPECT_EQ(a.cacheEnd, 9u);
    EXPECT_EQ(a.cache, "0123456789");
    EXPECT_EQ(a.get(9), '9');
    EXPECT_EQ(a.get(10), 0);
    EXPECT_EQ(a.cacheBegin, 0u);
    EXPECT_EQ(a.cacheEnd, 9u);
    EXPECT_EQ(a.substr(7, 10), "789");
    EXPECT_EQ(a.substr(10, 4), "");
    EXPECT_EQ(a.read(), "0123456789");
    EXPECT_EQ(a.get(3), '3');  // read() leaves the window usable
}

TEST_F(Access, EmptyFile) {
    LxAccess a;
    a.assignFile(write("empty.txt", ""));
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.cache.empty());
    EXPECT_EQ(a.cacheEnd, NONE);
    EXPECT_EQ(a.get(0), 0);
    EXPECT_EQ(a.substr(0, 4), "");
    EXPECT_EQ(a.find("x", 0), NONE);
    EXPECT_EQ(a.find("", 0), NONE);
    EXPECT_EQ(a.read(), "");
}

TEST_F(Access, SubstrClearsEarlierError) {
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode);
        LxAccess a;
        if (mode == 0)
            a.assignString("abcdef");
        else
            a.assignFile(write("s.txt", "abcdef"));
        setError(ERR_SYNTAX);
        EXPECT_EQ(a.substr(1, 2), "bc");
        EXPECT_EQ(errorMsg, ERR_NONE);
    }
}

TEST_F(Access, FindInBothModes) {
    const std::string text = "one two one three";
    std::string path = write("find.txt", text);
    LxAccess mem, file;
    mem.assignString(&text);
    file.assignFile(path);
    struct Case {
        std::string needle;
        std::uint64_t start;
        std::uint64_t want;
    };
    const std::vector<Case> cases = {
        {"one", 0, 0},       {"one", 1, 8}, {"one", 9, NONE}, {"three", 0, 12}, {"e", 16, 16},
        {"threes", 0, NONE}, {"", 3, 3},    {"", 16, 16},     {"x", 0, NONE},   {"one", 17, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle + "@" + std::to_string(c.start));
        EXPECT_EQ(mem.find(c.needle, c.start), c.want);
        EXPECT_EQ(file.find(c.needle, c.start), c.want);
    }
}

TEST_F(Access, WindowsOfALargeFile) {
    // Two and a half windows; marks in the middle of the second window, near
    // the end and a quarter window in.
    const std::uint64_t size = 2 * W + W / 2;
    const std::uint64_t middle = W + W / 2, nearEnd = size - 50, quarter = W / 4;
    std::string path = sparse("big.bin", size, {{middle, "M"}, {nearEnd, "E"}, {quarter, "S"}});
    LxAccess a;
    a.assignFile(path);
    ASSERT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(a.size(), size);
    EXPECT_EQ(a.cacheBegin, 0u);
    EXPECT_EQ(a.cacheEnd, W - 1);
    EXPECT_EQ(a.cache.size(), W);
    EXPECT_EQ(a.get(middle), 'M');
    EXPECT_EQ(a.cacheBegin, middle - 100);
    EXPECT_EQ(a.cacheEnd, middle - 100 + W - 1);
    EXPECT_EQ(a.get(nearEnd), 'E');
    EXPECT_EQ(a.cacheBegin, nearEnd - 100);
    EXPECT_EQ(a.cacheEnd, size - 1);
    EXPECT_EQ(a.cache.size(), 150u);
    EXPECT_EQ(a.get(size), 0);
    // A request longer than the standard window is held whole.
    std::string part = a.substr(quarter, 2 * W);
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(a.cacheBegin, quarter - 100);
    EXPECT_EQ(a.cacheEnd, quarter + 2 * W - 1);
    ASSERT_EQ(part.size(), 2 * W);
    EXPECT_EQ(part[0], 'S');
    EXPECT_EQ(part[middle - quarter], 'M');
    part.clear();
    part.shrink_to_fit();
    // Back to the start: the window starts at 0 below position 100.
    EXPECT_EQ(a.get(50), 0);
    EXPECT_EQ(a.cacheBegin, 0u);
    EXPECT_EQ(a.cacheEnd, W - 1);
    EXPECT_EQ(a.cache.size(), W);
}

TEST_F(Access, FindAcrossWindowBoundary) {
    // A needle of 10 bytes whose first byte is 3 bytes before the end of the
    // first window, and one found only in a later window.
    const std::uint64_t size = 2 * W + W / 3;
    const std::uint64_t tail = 2 * W + W / 5;
    const std::string needle = "0123456789";
    std::string path = sparse("cross.bin", size, {{W - 4, needle}, {tail, "tail-needle"}});
    LxAccess a;
    a.assignFile(path);
    EXPECT_EQ(a.find(needle, 0), W - 4);
    EXPECT_EQ(a.find(needle, W - 3), NONE);
    EXPECT_EQ(a.find("tail-needle", 5), tail);
    EXPECT_EQ(a.find("tail-needle", tail + 1), NONE);
    EXPECT_EQ(a.find("needle", 0), tail + 5);
    EXPECT_LE(a.cache.size(), W);
}

TEST_F(Access, NeedleLongerThanTheWindow) {
    // A needle longer than a window is still found, at the start of the
    // file, across the first window's end and near the end of the file.
    const std::uint64_t size = 6 * W;
    std::string needle(W + W / 2, 'n');
    needle.front() = '<';
    needle.back() = '>';
    const std::uint64_t second = 2 * W + W / 3;
    const std::uint64_t third = size - needle.size() - 7;
    std::string path = sparse("long.bin", size, {{3, needle}, {second, needle}, {third, needle}});
    LxAccess a;
    a.assignFile(path);
    EXPECT_EQ(a.find(needle, 0), 3u);
    EXPECT_EQ(a.find(needle, 4), second);
    EXPECT_EQ(a.find(needle, second + 1), third);
    EXPECT_EQ(a.find(needle, third + 1), NONE);
    EXPECT_EQ(errorMsg, ERR_NONE);
}

TEST_F(Access, ShortReadEndsTheWindow) {
    // The file shrinks after it was opened: the bytes the refill could not
    // read must not be served from the previous window, the text ends where
    // the reading ended, and the failure stays the thread's error.
    const std::uint64_t size = W + W / 2;
    const std::uint64_t stale = W / 50 + 100, kept = W + W / 25, newSize = W + W / 20;
    std::string path = sparse("shrink.bin", size, {{stale, "S"}, {kept, "k"}});
    LxAccess a;
    a.assignFile(path);
    ASSERT_EQ(a.get(stale), 'S');
    std::filesystem::resize_file(path, newSize);
    EXPECT_EQ(a.get(kept), 'k');
    const std::string failure = "file error, cannot access position (" + std::to_string(kept) + ") in file";
    EXPECT_EQ(errorMsg, failure);
    EXPECT_EQ(a.cacheEnd, newSize - 1);
    EXPECT_EQ(a.cache.size(), a.cacheEnd - a.cacheBegin + 1);
    EXPECT_EQ(a.size(), newSize);  // the text ends where the reading ended
    // Past the new end. The refill at `kept` started 100 bytes before it, so
    // a stale byte of the first window would show its 'S' at this position.
    const std::uint64_t ghost = kept - 100 + stale;
    ASSERT_GE(ghost, newSize);
    EXPECT_EQ(a.get(ghost), 0);
    // No later call reads again or lets the failure go: a substr clears the
    // error state, yet the failure is back at once.
    EXPECT_EQ(a.substr(kept, 1), "k");
    EXPECT_EQ(errorMsg, failure);
    clearError();
    EXPECT_EQ(a.substr(ghost, 4), "");
    EXPECT_EQ(errorMsg, failure);
    clearError();
    EXPECT_EQ(a.find("S", kept), NONE);
    EXPECT_EQ(errorMsg, failure);
    clearError();
    EXPECT_EQ(a.get(0), 0);  // before the window: no refill any more
    EXPECT_EQ(errorMsg, failure);
    clearError();
    std::uint64_t avail = 1;
    a.window(newSize, 4, avail);
    EXPECT_EQ(avail, 0u);
    EXPECT_EQ(errorMsg, failure);
    clearError();
    std::string whole = a.read();
    EXPECT_EQ(whole.size(), newSize);  // never padded beyond what was read
    // A copy keeps the failure; a new assignment starts afresh.
    LxAccess copy(a);
    EXPECT_EQ(copy.size(), newSize);
    EXPECT_EQ(copy.get(0), 0);
    EXPECT_EQ(errorMsg, failure);
    clearError();
    a.assignFile(path);
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(a.get(kept), 'k');
    EXPECT_EQ(a.get(0), 0);
    EXPECT_EQ(a.get(stale), 'S');
    EXPECT_EQ(errorMsg, ERR_NONE);
}

TEST_F(Access, ReadOfAShrunkFileSaysSo) {
    std::string path = write("whole.txt", std::string(1000, 'w'));
    LxAccess a;
    a.assignFile(path);
    std::filesystem::resize_file(path, 600);
    EXPECT_EQ(a.read(), std::string(600, 'w'));
    EXPECT_EQ(errorMsg, "file error, cannot access position (600) in file");
}

TEST_F(Access, CopiesOwnTheirSources) {
    std::string path = write("copy.txt", "file text");
    LxAccess* owned = new LxAccess;
    owned->assignString("owned text");
    LxAccess copy(*owned);
    EXPECT_NE(copy.text, owned->text);
    delete owned;  // the copy's string lives on
    EXPECT_EQ(copy.substr(0, 5), "owned");

    std::string caller = "referenced";
    LxAccess ref;
    ref.assignString(&caller);
    LxAccess refCopy = ref;
    EXPECT_EQ(refCopy.text, &caller);
    EXPECT_FALSE(refCopy.ownsText);

    LxAccess* file = new LxAccess;
    file->assignFile(path);
    LxAccess fileCopy;
    fileCopy = *file;
    EXPECT_EQ(fileCopy.mode, 1);
    EXPECT_NE(fileCopy.file, file->file);
    delete file;
    EXPECT_EQ(fileCopy.size(), 9u);
    EXPECT_EQ(fileCopy.substr(5, 4), "text");
    EXPECT_EQ(fileCopy.get(0), 'f');

    LxAccess& self = fileCopy;
    fileCopy = self;  // self-assignment keeps the source
    EXPECT_EQ(fileCopy.get(1), 'i');

    LxAccess moved(std::move(fileCopy));
    EXPECT_EQ(fileCopy.file, -1);
    EXPECT_EQ(moved.get(2), 'l');
    std::vector<LxAccess> many(3, moved);  // copies inside containers
    many.push_back(copy);
    EXPECT_EQ(many[1].substr(0, 4), "file");
    EXPECT_EQ(many[3].substr(6, 4), "text");
}

TEST_F(Access, ReassigningReleasesThePreviousSource) {
    LxAccess a;
    a.assignString("first");
    a.assignFile(write("r.txt", "second"));
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.text, nullptr);
    a.assignString("third");
    EXPECT_EQ(a.file, -1);
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.substr(0, 10), "third");
    a.reset();
    EXPECT_EQ(a.text, nullptr);
    EXPECT_EQ(a.size(), 5u);  // size stays until the next assignment
    a.assignString(a.text);   // null: an error, no crash
    EXPECT_NE(errorMsg, ERR_NONE);
}

// A file that reports size 0 (the files of /proc make their content as they
// are read) is read to its end once: its text is what that reading gave, in
// the window, for every reader and for copies, and no later read can see
// other bytes. The size limit stops the reading one byte past it.
TEST_F(Access, FileWithoutASizeIsReadWhole) {
    std::uint64_t reported = 1;
    {
        std::error_code ec;
        reported = std::filesystem::file_size("/proc/version", ec);
        if (ec || reported != 0) GTEST_SKIP() << "no /proc/version that reports size 0";
    }
    const std::string content = support::readFile("/proc/version");
    ASSERT_GT(content.size(), 14u);
    LxAccess a;
    a.assignFile("/proc/version");
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.size(), content.size());
    EXPECT_EQ(a.read(), content);
    EXPECT_EQ(a.find("version", 0), 6u);
    EXPECT_EQ(a.get(content.size() - 1), '\n');
    EXPECT_EQ(a.get(content.size()), 0);
    EXPECT_EQ(a.substr(0, 5), "Linux");
    std::uint64_t before = 0;
    EXPECT_EQ(*a.windowBack(content.size() - 1, before), '\n');
    EXPECT_EQ(before, content.size());
    // The window is the text: bytes put there stand for the file's from now on.
    a.cache[0] = 'X';
    EXPECT_EQ(a.read().substr(0, 5), "Xinux");
    LxAccess copy(a);
    EXPECT_EQ(copy.size(), content.size());
    EXPECT_EQ(copy.substr(0, 5), "Xinux");
    EXPECT_EQ(copy.read().substr(0, 5), "Xinux");
    LxAccess moved(std::move(copy));
    EXPECT_EQ(moved.get(0), 'X');
    EXPECT_EQ(errorMsg, ERR_NONE);

    LxAccess limited;
    limited.assignFile("/proc/version", 5);
    EXPECT_EQ(limited.size(), 6u);
    EXPECT_EQ(limited.read(), "Linux ");
    // A file with a size is read as before: the empty file is still empty,
    // and a later assignment of it forgets the file without a size.
    limited.assignFile(write("empty.txt", ""));
    EXPECT_EQ(limited.size(), 0u);
    EXPECT_EQ(limited.read(), "");
    limited.assignFile(write("sized.txt", "sized"), 2);
    EXPECT_EQ(limited.size(), 5u);
    std::filesystem::resize_file(dir / "sized.txt", 3);
    EXPECT_EQ(limited.read(), "siz");
    EXPECT_EQ(errorMsg, "file error, cannot access position (3) in file");
}
