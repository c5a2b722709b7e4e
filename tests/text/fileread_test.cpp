// Which files are opened for reading: regular files only. A FIFO, a device
// and a socket are refused by every reader of input files (the text
// accessor, the whole-file reader, the encoding probe, document decoding)
// without being opened; an inotify watch on a FIFO shows that no open ever
// happens.
#include "text/fileread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/LxAccess.h"
#include "text/documents.h"
#include "text/textutil.h"

using namespace Parlune;

namespace {

class FileRead : public ::testing::Test {
protected:
    support::ScratchFolder scratch{"parlune-fileread-"};
    std::string fifo, socketPath, regular;
    int savedEncoding = encoding;

    void SetUp() override {
        clearError();
        ASSERT_FALSE(scratch.path().empty());
        fifo = scratch.file("pipe.txt");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        regular = scratch.file("plain.txt");
        support::writeFile(regular, "\xEF\xBB\xBFplain text");
        socketPath = scratch.file("sock.txt");
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(s);
    }
    void TearDown() override {
        encoding = savedEncoding;
        clearError();
    }
    std::vector<std::string> specials() const { return {fifo, socketPath, "/dev/null", "/dev/zero"}; }
};

// Counts the opens of a path while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool ready() const { return fd_ >= 0 && watch_ >= 0; }
    int opens() const {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return count;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace

TEST_F(FileRead, KindsOfPaths) {
    EXPECT_EQ(pathKind(regular), PathKind::regular);
    EXPECT_EQ(pathKind(scratch.path()), PathKind::folder);
    EXPECT_EQ(pathKind(scratch.file("missing")), PathKind::missing);
    for (const std::string& path : specials()) EXPECT_EQ(pathKind(path), PathKind::other) << path;
    // Links are followed.
    ASSERT_EQ(symlink(fifo.c_str(), scratch.file("link-to-pipe").c_str()), 0);
    ASSERT_EQ(symlink(regular.c_str(), scratch.file("link-to-file").c_str()), 0);
    EXPECT_EQ(pathKind(scratch.file("link-to-pipe")), PathKind::other);
    EXPECT_EQ(pathKind(scratch.file("link-to-file")), PathKind::regular);
}

TEST_F(FileRead, OpenRegularFile) {
    struct Case {
        std::string path;
        OpenFailure why;
    };
    const std::vector<Case> cases = {
        {regular, OpenFailure::none},
        {scratch.path(), OpenFailure::cannotOpen},
        {scratch.file("missing"), OpenFailure::cannotOpen},
        {"", OpenFailure::cannotOpen},
        {fifo, OpenFailure::notRegular},
        {socketPath, OpenFailure::notRegular},
        {"/dev/null", OpenFailure::notRegular},
        {"/dev/zero", OpenFailure::notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::uint64_t size = 99;
        OpenFailure why = OpenFailure::none;
        const int fd = openRegularFile(c.path, size, why);
        EXPECT_EQ(why, c.why);
        if (c.why == OpenFailure::none) {
            ASSERT_GE(fd, 0);
            EXPECT_EQ(size, 13u);
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            char bytes[8] = {};
            EXPECT_EQ(readAt(fd, bytes, 5, 3), 5u);
            EXPECT_EQ(std::string(bytes, 5), "plain");
            EXPECT_EQ(readAt(fd, bytes, 8, 10), 3u);  // fewer at the end
            EXPECT_EQ(readAt(fd, bytes, 8, 13), 0u);
            close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(size, 0u);
        }
        EXPECT_EQ(errorMsg, ERR_NONE);  // the callers word the error
    }
    // Not readable for lack of permission: a plain open failure (root reads anyway).
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(regular.c_str(), 0), 0);
        std::uint64_t size = 0;
        OpenFailure why = OpenFailure::none;
        EXPECT_EQ(openRegularFile(regular, size, why), -1);
        EXPECT_EQ(why, OpenFailure::cannotOpen);
    }
}

TEST_F(FileRead, AccessorRefusesWhatIsNoRegularFile) {
    for (const std::string& path : specials()) {
        SCOPED_TRACE(path);
        LxAccess a;
        a.assignString("before");
        a.assignFile(path);
        EXPECT_EQ(errorMsg, "file error, not a regular file '" + path + "'");
        EXPECT_EQ(a.mode, 0);
        EXPECT_EQ(a.file, -1);
        EXPECT_EQ(a.text, nullptr);
        clearError();
    }
    LxAccess a;
    a.assignFile(scratch.path());
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + scratch.path() + "'");
}

TEST_F(FileRead, NoReaderOpensAFifo) {
    OpenWatch watch(fifo);
    ASSERT_TRUE(watch.ready());
    LxAccess a;
    a.assignFile(fifo);
    EXPECT_EQ(errorMsg, notRegularMessage(fifo));
    clearError();

    std::string content = "old";
    EXPECT_FALSE(readFromFile(fifo, content));
    EXPECT_EQ(content, "");
    EXPECT_EQ(errorMsg, ERR_NONE);

    // The encoding probe takes no bytes from a FIFO: the thread's encoding,
    // no error; a prefix is read off as always.
    encoding = 30;
    std::string fileSpec = fifo;
    EXPECT_EQ(getFileEncoding(fileSpec), 30);
    EXPECT_EQ(fileSpec, fifo);
    EXPECT_EQ(errorMsg, ERR_NONE);
    fileSpec = "utf8//" + fifo;
    EXPECT_EQ(getFileEncoding(fileSpec), 2);
    EXPECT_EQ(fileSpec, fifo);

    EXPECT_EQ(decodeFile(fifo), "NULL");
    EXPECT_EQ(watch.opens(), 0);

    // The watch does see an open: a reader that opens the FIFO is noticed.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(watch.opens(), 1);
}

TEST_F(FileRead, WholeFileReader) {
    std::string content = "old";
    EXPECT_TRUE(readFromFile(regular, content));
    EXPECT_EQ(content, "\xEF\xBB\xBFplain text");
    for (const std::string& path : specials()) {
        content = "old";
        EXPECT_FALSE(readFromFile(path, content)) << path;
        EXPECT_EQ(content, "");
    }
    EXPECT_FALSE(readFromFile(scratch.path(), content));
    const std::string empty = scratch.file("empty.txt");
    support::writeFile(empty, "");
    content = "old";
    EXPECT_TRUE(readFromFile(empty, content));
    EXPECT_EQ(content, "");
    // Larger than any first guess of a buffer.
    const std::string large(3 * LxAccess::WINDOW + 17, 'L');
    const std::string big = scratch.file("big.txt");
    support::writeFile(big, large);
    EXPECT_TRUE(readFromFile(big, content));
    EXPECT_EQ(content, large);
}

TEST_F(FileRead, EncodingProbe) {
    encoding = 53;
    std::string fileSpec = regular;
    EXPECT_EQ(getFileEncoding(fileSpec), 2);  // the mark decides
    const std::string unmarked = scratch.file("unmarked.txt");
    support::writeFile(unmarked, "no mark");
    fileSpec = unmarked;
    EXPECT_EQ(getFileEncoding(fileSpec), 53);
    const std::string tiny = scratch.file("tiny.txt");
    support::writeFile(tiny, "\xEF");
    fileSpec = tiny;
    EXPECT_EQ(getFileEncoding(fileSpec), 53);  // a part of a mark is none
    EXPECT_EQ(errorMsg, ERR_NONE);
    fileSpec = scratch.path();
    EXPECT_EQ(getFileEncoding(fileSpec), 1);
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + scratch.path() + "'");
}

TEST_F(FileRead, DecodingARegularFileAsksNoMore) {
    for (const char* name : {"notes.TXT", "Makefile", "archive.zip"}) {
        const std::string path = scratch.file(name);
        support::writeFile(path, "x");
        EXPECT_EQ(decodeRegularFile(path), decodeFile(path)) << name;
    }
    EXPECT_EQ(decodeRegularFile(scratch.file("notes.TXT")), scratch.file("notes.TXT"));
    EXPECT_EQ(decodeFile(scratch.path()), "NULL");
}

TEST_F(FileRead, AFileKnownToBeRegularIsStillChecked) {
    // Vouched for by a listing, the path is opened without a status query;
    // should it be a FIFO after all, the open does not wait for a writer and
    // the file is refused.
    {
        const KnownRegularFile listed(fifo);
        std::uint64_t size = 0;
        OpenFailure why = OpenFailure::none;
        EXPECT_EQ(openRegularFile(fifo, size, why), -1);
        EXPECT_EQ(why, OpenFailure::notRegular);
        const int fd = openRegularFile(regular, size, why);  // another path: as always
        EXPECT_GE(fd, 0);
        EXPECT_EQ(size, 13u);
        close(fd);
    }
    LxAccess a;
    const KnownRegularFile listed(regular);
    a.assignFile(regular);
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(a.substr(3, 5), "plain");
}

// Reading to the end takes any number of reads and stops one byte past the
// limit, so that a caller can tell a file above it; the files of /proc,
// which report size 0, are read the same way.
TEST_F(FileRead, ReadToEnd) {
    std::string large;
    for (int i = 0; large.size() < 300000; ++i) large += std::to_string(i) + ' ';
    const std::string big = scratch.file("big.txt");
    support::writeFile(big, large);
    struct Row {
        std::uint64_t limit;
        std::size_t want;
    };
    for (const Row& row : {Row{UINT64_MAX, large.size()}, Row{large.size(), large.size()},
                           Row{large.size() - 1, large.size()}, Row{1000, 1001}, Row{0, 1}}) {
        SCOPED_TRACE(row.limit);
        std::uint64_t size = 0;
        OpenFailure why = OpenFailure::none;
        const int fd = openRegularFile(big, size, why);
        ASSERT_GE(fd, 0);
        std::string got = "old";
        EXPECT_TRUE(readToEnd(fd, row.limit, got));
        ::close(fd);
        EXPECT_EQ(got, large.substr(0, row.want));
    }
    std::uint64_t size = 1;
    OpenFailure why = OpenFailure::none;
    const int fd = openRegularFile("/proc/version", size, why);
    if (fd < 0 || size != 0) GTEST_SKIP() << "no /proc/version that reports size 0";
    std::string got;
    EXPECT_TRUE(readToEnd(fd, UINT64_MAX, got));
    ::close(fd);
    EXPECT_EQ(got.compare(0, 14, "Linux version "), 0) << got;
    EXPECT_EQ(got.back(), '\n');
    const int dir = ::open(scratch.path().c_str(), O_RDONLY);  // reading a folder fails
    ASSERT_GE(dir, 0);
    got = "old";
    EXPECT_FALSE(readToEnd(dir, UINT64_MAX, got));
    EXPECT_EQ(got, "");
    ::close(dir);
}
