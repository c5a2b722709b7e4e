/*
 * Checks that writing a file over another leaves either the whole new content or the untouched old
 * one, with no stray file beside it. Several tests run one scenario through a table of writers:
 * the piecewise writer, the one-call form and the two stores that save themselves as JSON. Each
 * scenario makes its own scratch folder, writes, then compares content, rights, file type and the
 * folder listing. The remaining tests drive the piecewise writer directly through open, append and
 * commit or abort, and look at its status after a failure. Process-wide settings such as the
 * umask, the file size limit and a signal action are changed for a few steps and put back before
 * the results are judged.
 */
#include "text/filewriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/LxConfig.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/tempPaths.h"

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

// One of the ways the system writes a file in place of another: it writes
// `path` and says whether it did; `content` is what the file must then hold.
struct Writer {
    std::string name;
    // Returns true only if the write succeeded; the error text, if there is one, is then in
    // errorMsg.
    std::function<bool(const std::string& path)> write;
    std::string content;
};

// Builds the table afresh on each call. The two JSON texts are taken here, so the settings and the
// templates must not change between this call and the writes that are compared with them.
std::vector<Writer> writers() {
    // 12 + 300000 + 11 = 300023 characters, with a distinct start and end so that a lost or
    // misplaced piece shows in the comparison.
    const std::string pieces = std::string("first piece ") + std::string(300000, 'x') + " last piece";
    LxTemplate& store = templates;
    // Set before toJSON is called below, so the expected text contains this entry too.
    store.set("greeting", "match find('hello')");
    return {
        {"writer in pieces",
         [pieces](const std::string& path) {
             FileWriter w;
             if (!w.open(path)) return false;
             // The results of append are dropped on purpose of the check: a failed piece has to
             // make commit return false. The 43rd and last piece starts at 294000, where substr
             // cuts it to the remaining 6023 characters.
             for (std::size_t i = 0; i < pieces.size(); i += 7000) w.append(std::string_view(pieces).substr(i, 7000));
             return w.commit();
         },
         pieces},
        {"whole text", [](const std::string& path) { return writeFileSafely(path, "whole") == WriteStatus::Ok; },
         "whole"},
        {"settings store", [](const std::string& path) { return config.store(path); }, config.toJSON({"all"})},
        {"template store", [&store](const std::string& path) { return store.store(path); }, store.toJSON({"all"})},
    };
}

// Nothing but the named entries is left in the folder: no temporary file.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order; sorted, they can be compared with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the whole st_mode, file type included, so callers mask it with 07777 to get the rights.
// Links are followed. If stat fails, the test is marked as failed and the zeroed struct yields 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST(FileWriter, RegularTargetIsReplacedWholeWithItsRights) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        support::ScratchFolder dir;
        const std::string target = dir.file("t.txt");
        // Longer than the five characters of "whole", so a write over the old bytes without
        // truncation would leave a visible tail.
        support::writeFile(target, "old content that is longer than some of the new ones");
        // chmod is not subject to the umask, so the rights to be kept are exactly these whatever
        // the environment.
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        clearError();
        ASSERT_TRUE(w.write(target)) << errorMsg;
        EXPECT_EQ(support::readFile(target), w.content);
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"t.txt"});
    }
}

TEST(FileWriter, NewFileIsMadeWithUmaskRights) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        support::ScratchFolder dir;
        const std::string target = dir.file("new.txt");
        // Takes write from the group and everything from others: 0666 without 027 is 0640, the
        // value expected below.
        const mode_t old = umask(027);
        const bool written = w.write(target);
        // The umask belongs to the whole process, and a failing ASSERT leaves the test at once, so
        // it is put back first.
        umask(old);
        ASSERT_TRUE(written) << errorMsg;
        EXPECT_EQ(support::readFile(target), w.content);
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"new.txt"});
    }
}

TEST(FileWriter, LinksAreFollowedAndStayLinks) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        support::ScratchFolder dir;
        fs::create_directory(dir.file("real"));
        const std::string real = dir.file("real/file.txt");
        support::writeFile(real, "old");
        // A relative link to a relative link, and a link to a missing file.
        fs::create_symlink("real/file.txt", dir.file("link1"));
        // Link texts are resolved from the folder that holds the link: link2 leads to link1, which
        // leads to real/file.txt.
        fs::create_symlink("link1", dir.file("link2"));
        fs::create_symlink("real/missing.txt", dir.file("dangling"));

        ASSERT_TRUE(w.write(dir.file("link2"))) << errorMsg;
        EXPECT_TRUE(fs::is_symlink(dir.file("link2")));
        EXPECT_TRUE(fs::is_symlink(dir.file("link1")));
        EXPECT_EQ(support::readFile(real), w.content);

        // Writing through a link without a target creates the file it names and keeps the link.
        ASSERT_TRUE(w.write(dir.file("dangling"))) << errorMsg;
        EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
        EXPECT_EQ(support::readFile(dir.file("real/missing.txt")), w.content);
        EXPECT_EQ(entries(dir.file("real")), (std::vector<std::string>{"file.txt", "missing.txt"}));
    }
}

TEST(FileWriter, PipeIsWrittenWhereItIs) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        support::ScratchFolder dir;
        const std::string fifo = dir.file("pipe");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string received;
        // Opening a pipe for writing normally waits for a reader, and the longest content exceeds
        // the default capacity of a Linux pipe, so something must drain it while the writer runs.
        std::thread reader([&] { received = support::readFile(fifo); });
        const bool written = w.write(fifo);
        // Joined before any ASSERT: leaving the test with a joinable thread would end the process.
        // Only after the join may received be read here.
        reader.join();
        ASSERT_TRUE(written) << errorMsg;
        EXPECT_EQ(received, w.content);
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pipe"});
    }
}

// A device node made for the test: one like /dev/null (1, 3) takes
// everything, one like /dev/full (1, 7) refuses every byte.
TEST(FileWriter, DeviceIsWrittenWhereItIs) {
    support::ScratchFolder dir;
    const std::string sink = dir.file("null");
    const std::string full = dir.file("full");
    if (mknod(sink.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "device nodes cannot be made here (needs root outside a restricted container)";
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        clearError();
        ASSERT_TRUE(w.write(sink)) << errorMsg;
        EXPECT_TRUE(fs::is_character_file(sink));
        EXPECT_FALSE(w.write(full));
        EXPECT_TRUE(fs::is_character_file(full));
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"full", "null"}));
    EXPECT_EQ(writeFileSafely(full, "x"), WriteStatus::CannotWrite);
}

TEST(FileWriter, DeviceFullStaysADevice) {
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    // /dev/full takes the open and refuses the write; nothing is renamed
    // over it.
    EXPECT_EQ(writeFileSafely("/dev/full", "x"), WriteStatus::CannotWrite);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(writeFileSafely("/dev/null", "x"), WriteStatus::Ok);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(FileWriter, TargetsThatCannotBeOpenedKeepTheirContent) {
    support::ScratchFolder dir;
    fs::create_directory(dir.file("folder"));
    // The two links name each other, so resolving either one fails instead of reaching a file.
    fs::create_symlink("loop2", dir.file("loop1"));
    fs::create_symlink("loop1", dir.file("loop2"));
    for (const std::string& path :
         {dir.file("folder"), dir.file("no/such/folder/f.txt"), dir.file("loop1"), std::string()}) {
        SCOPED_TRACE(path);
        FileWriter w;
        EXPECT_FALSE(w.open(path));
        EXPECT_EQ(w.status(), WriteStatus::CannotOpen);
        // A writer whose open failed refuses the later calls as well, so a caller may check commit
        // alone.
        EXPECT_FALSE(w.append("x"));
        EXPECT_FALSE(w.commit());
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

TEST(FileWriter, ReadOnlyFolderOrFileIsNotReplaced) {
    support::ScratchFolder dir;
    const std::string folder = dir.file("locked");
    fs::create_directory(folder);
    const std::string inLocked = folder + "/f.txt";
    support::writeFile(inLocked, "old");
    const std::string readOnly = dir.file("ro.txt");
    support::writeFile(readOnly, "old");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // Comes after f.txt is made, since an ordinary user can create nothing in a folder without
    // write permission.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const bool root = geteuid() == 0;
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        // The superuser may write anywhere; anyone else keeps what was there.
        const bool written = w.write(inLocked);
        EXPECT_EQ(written, root);
        EXPECT_EQ(support::readFile(inLocked), root ? w.content : "old");
        // This file lies in a writable folder, where the system would permit a rename over it. The
        // refusal for an ordinary user therefore has to come from the rights of the file itself.
        EXPECT_EQ(w.write(readOnly), root);
        EXPECT_EQ(support::readFile(readOnly), root ? w.content : "old");
        EXPECT_EQ(modeOf(readOnly) & 07777, 0444u);
    }
    // Without write permission on the folder an ordinary user could not delete f.txt from it.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"f.txt"});
}

// A full disk, made with a limit on the size of the files this process may
// write: the write fails, the old content stays and no partial file is left.
TEST(FileWriter, FullDiskKeepsTheOldContent) {
    support::ScratchFolder dir;
    const std::string target = dir.file("t.txt");
    support::writeFile(target, "old content");
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error instead.
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 200;  // bytes: below the size of the settings document
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    // Until the limit is lifted, results are only collected. An ASSERT could return with the limit
    // still in force, and failure output going to a file would be subject to it too.
    FileWriter w;
    const bool opened = w.open(target);
    bool appended = true;
    // Offers up to 64 * 8192 = 524288 bytes and stops at the first refusal. Which append fails is
    // left open; commit must report the failure in either case.
    for (int i = 0; i < 64 && appended; ++i) appended = w.append(std::string(8192, 'n'));
    const bool committed = w.commit();
    const WriteStatus status = w.status();
    const WriteStatus whole = writeFileSafely(target, std::string(200000, 'w'));
    // Clears what came before, so that the message copied below stems from the settings store.
    clearError();
    const bool stored = config.store(target);
    const std::string message = errorMsg;

    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(committed);
    EXPECT_EQ(status, WriteStatus::CannotWrite);
    EXPECT_EQ(whole, WriteStatus::CannotWrite);
    EXPECT_FALSE(stored);
    EXPECT_EQ(message, "file error, cannot write '" + target + "'");
    EXPECT_EQ(support::readFile(target), "old content");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"t.txt"});
}

TEST(FileWriter, AbortAndDestructionKeepTheOldContent) {
    support::ScratchFolder dir;
    const std::string target = dir.file("t.txt");
    support::writeFile(target, "old");
    {
        FileWriter w;
        ASSERT_TRUE(w.open(target));
        ASSERT_TRUE(w.append(std::string(1 << 20, 'n')));
        w.abort();
        // After abort there is nothing left to put in place, so commit must fail.
        EXPECT_FALSE(w.commit());
    }
    {
        // Neither commit nor abort is called here: the destructor alone has to discard the new
        // content.
        FileWriter w;
        ASSERT_TRUE(w.open(target));
        ASSERT_TRUE(w.append("never committed"));
    }
    EXPECT_EQ(support::readFile(target), "old");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"t.txt"});
}

TEST(FileWriter, Messages) {
    clearError();
    setWriteError(WriteStatus::CannotOpen, "a.txt");
    EXPECT_EQ(errorMsg, "file error, cannot open 'a.txt'");
    clearError();
    setWriteError(WriteStatus::CannotWrite, "a.txt");
    EXPECT_EQ(errorMsg, "file error, cannot write 'a.txt'");
    clearError();
    // Ok is no error and leaves the cleared message empty.
    setWriteError(WriteStatus::Ok, "a.txt");
    EXPECT_EQ(errorMsg, "");
}

// While a temporary file exists its path is held for the signal handlers,
// which remove it; it is let go when the file is renamed into place or
// removed, so that the fixed number of places never runs out.
TEST(FileWriter, TemporaryFileIsHeldWhileItExists) {
    support::ScratchFolder dir;
    const std::string target = dir.file("t.txt");
    support::writeFile(target, "old");
    // The rounds rotate through the three ways a writer can end: 67 commits, 67 aborts and 66
    // plain destructions. A place kept after any of them would add up over the rounds.
    for (int i = 0; i < 200; ++i) {
        FileWriter w;
        ASSERT_TRUE(w.open(target));
        ASSERT_TRUE(w.append("new"));
        if (i % 3 == 0) {
            EXPECT_TRUE(w.commit());
        } else if (i % 3 == 1) {
            w.abort();
        }
    }
    EXPECT_EQ(support::readFile(target), "new");
    support::writeFile(target, "old");
    FileWriter w;
    ASSERT_TRUE(w.open(target));
    ASSERT_TRUE(w.append("never in place"));
    // The target and the temporary file next to it, which shows that there is something for the
    // next step to remove.
    ASSERT_EQ(entries(dir.path()).size(), 2u);
    // What a handler for SIGTERM does: the temporary file goes, the target
    // stays as it was, and the writer then fails.
    removeHeldTempPaths();
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"t.txt"});
    EXPECT_FALSE(w.commit());
    EXPECT_EQ(w.status(), WriteStatus::CannotWrite);
    EXPECT_EQ(support::readFile(target), "old");
}

}  // namespace
