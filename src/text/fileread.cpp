#include "text/fileread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/error.h"

namespace Parlune {

namespace {

// The path a KnownRegularFile of this thread vouches for; null for none.
thread_local const std::string* knownRegular = nullptr;
// Where it is opened from when a folder walk holds its folder open: the
// folder's descriptor (-1 for none) and the name in it.
thread_local int knownFolder = -1;
thread_local const char* knownName = nullptr;

}  // namespace

KnownRegularFile::KnownRegularFile(const std::string& path) { knownRegular = &path; }

KnownRegularFile::KnownRegularFile(const std::string& path, int folderFd, const char* name) {
    knownRegular = &path;
    knownFolder = folderFd;
    knownName = name;
}

KnownRegularFile::~KnownRegularFile() {
    knownRegular = nullptr;
    knownFolder = -1;
    knownName = nullptr;
}

PathKind pathKind(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return PathKind::missing;
    if (S_ISREG(status.st_mode)) return PathKind::regular;
    if (S_ISDIR(status.st_mode)) return PathKind::folder;
    return PathKind::other;
}

int openRegularFile(const std::string& path, std::uint64_t& size, OpenFailure& why) {
    size = 0;
    why = OpenFailure::cannotOpen;
    if (path.empty()) return -1;
    const bool known = knownRegular != nullptr && *knownRegular == path;
    const PathKind kind = known ? PathKind::regular : pathKind(path);
    if (kind == PathKind::other) {
        why = OpenFailure::notRegular;
        return -1;
    }
    if (kind != PathKind::regular) return -1;
    // Non-blocking: should the path have become a FIFO since the status was
    // taken, the open must not wait for a writer (reading a regular file is
    // not affected by the flag).
    int fd = -1;
    do {
        constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        fd = known && knownFolder >= 0 ? ::openat(knownFolder, knownName, flags) : ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        if (!S_ISDIR(status.st_mode)) why = OpenFailure::notRegular;
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    why = OpenFailure::none;
    return fd;
}

std::uint64_t readAt(int fd, char* into, std::uint64_t count, std::uint64_t offset) {
    std::uint64_t got = 0;
    while (got < count) {
        // One call reads at most about 2 GB on Linux; ask in pieces below that.
        const std::uint64_t ask = std::min<std::uint64_t>(count - got, 1ULL << 30);
        const ssize_t n = ::pread(fd, into + got, static_cast<std::size_t>(ask), static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::uint64_t>(n);
    }
    return got;
}

bool readToEnd(int fd, std::uint64_t limit, std::string& into) {
    constexpr std::uint64_t STEP = 1 << 16;
    const std::uint64_t most = limit == UINT64_MAX ? limit : limit + 1;
    into.clear();
    std::uint64_t have = 0;
    while (have < most) {
        // Each read asks for as much as was read so far (at least one step),
        // so a long file takes few reads and little copying.
        const std::uint64_t ask = std::min({std::max(STEP, have), most - have, std::uint64_t(1) << 30});
        into.resize(static_cast<std::size_t>(have + ask));
        const ssize_t n = ::pread(fd, &into[have], static_cast<std::size_t>(ask), static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            into.resize(static_cast<std::size_t>(have));
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::uint64_t>(n);
    }
    into.resize(static_cast<std::size_t>(have));
    return true;
}

std::string notRegularMessage(const std::string& path) { return ERR_FILE + ", not a regular file '" + path + "'"; }

}  // namespace Parlune
