#include "text/filewriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>

#include "runtime/error.h"
#include "text/tempPaths.h"

namespace Parlune {

namespace {

// Small appends are gathered up to this many bytes before they are written.
constexpr std::size_t BUFFER_SIZE = 1u << 18;
// Links followed before the path counts as a loop (as the kernel's limit).
constexpr int MAX_LINKS = 40;

// The process umask, read without changing it (umask() would race with
// other threads creating files).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            } catch (...) {
                break;
            }
        }
    }
    return 022;
}

// The folder part of a path, with its closing slash ("" for a bare name).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the symbolic links from `path` to the path of the file they end
// at, which need not exist (a dangling link names the file to create).
// False for a loop of links or a link that cannot be read.
bool finalTarget(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops <= MAX_LINKS; ++hops) {
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return false;
        link.resize(static_cast<std::size_t>(n));
        target = link.front() == '/' ? link : folderOf(target) + link;
    }
    return false;
}

}  // namespace

FileWriter::~FileWriter() { abort(); }

bool FileWriter::open(const std::string& path, int newMode) {
    abort();
    path_ = path;
    status_ = WriteStatus::Ok;
    buffer_.clear();
    if (path.empty()) {
        fail(WriteStatus::CannotOpen);
        return false;
    }
    // What the path leads to, as the system follows it (this also reads the
    // links of /proc, such as /dev/stdout, which name no path).
    struct stat reached {};
    const bool found = stat(path.c_str(), &reached) == 0;
    if (found && S_ISDIR(reached.st_mode)) {
        fail(WriteStatus::CannotOpen);
        return false;
    }
    if (found && !S_ISREG(reached.st_mode)) return openInPlace(path, 0);
    if (!finalTarget(path, target_)) {
        fail(WriteStatus::CannotOpen);
        return false;
    }
    struct stat info {};
    const bool exists = stat(target_.c_str(), &info) == 0;
    // A link whose text names no path to that file (/dev/stdout redirected
    // to a file): the file can only be written through the link.
    if (found && (!exists || info.st_dev != reached.st_dev || info.st_ino != reached.st_ino))
        return openInPlace(path, O_TRUNC);
    // A file the user may not write stays as it is, although its folder
    // would let a new file take its place.
    if (exists && access(target_.c_str(), W_OK) != 0) {
        fail(WriteStatus::CannotOpen);
        return false;
    }
    const std::string folder = folderOf(target_);
    const std::string name = target_.substr(folder.size());
    temp_ = folder + "." + name + ".XXXXXX";
    fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0 && errno == ENAMETOOLONG) {
        temp_ = folder + ".parlune.XXXXXX";
        fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    }
    if (fd_ < 0) {
        temp_.clear();
        fail(WriteStatus::CannotOpen);
        return false;
    }
    tempSlot_ = holdTempPath(temp_.c_str());
    // The new file gets the rights (and, where allowed, the owner) of the
    // file it replaces; a new file those of any file made here.
    const mode_t mode = exists         ? info.st_mode & 07777
                        : newMode >= 0 ? static_cast<mode_t>(newMode) & 07777
                                       : 0666 & ~currentUmask();
    if (fchmod(fd_, mode) != 0) {
        fail(WriteStatus::CannotOpen);
        return false;
    }
    if (exists && (info.st_uid != geteuid() || info.st_gid != getegid())) (void)!fchown(fd_, info.st_uid, info.st_gid);
    return true;
}

bool FileWriter::append(std::string_view bytes) {
    if (fd_ < 0 || status_ != WriteStatus::Ok) return false;
    if (buffer_.size() + bytes.size() <= BUFFER_SIZE) {
        if (buffer_.capacity() < BUFFER_SIZE) buffer_.reserve(BUFFER_SIZE);
        buffer_.append(bytes.data(), bytes.size());
        return true;
    }
    if (!flushBuffer()) return false;
    if (bytes.size() < BUFFER_SIZE) {
        buffer_.append(bytes.data(), bytes.size());
        return true;
    }
    return writeOut(bytes.data(), bytes.size());
}

bool FileWriter::commit() {
    if (fd_ < 0 || status_ != WriteStatus::Ok || !flushBuffer()) {
        if (status_ == WriteStatus::Ok) status_ = WriteStatus::CannotWrite;
        abort();
        return false;
    }
    // No fsync: the rename already makes the change all-or-nothing for
    // every reader and for every failure of this program, and waiting for
    // the disk would cost more than the whole conversion of a large file.
    // A file renamed over another is flushed early by the usual Linux file
    // systems (ext4's auto_da_alloc, for one).
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        fail(WriteStatus::CannotWrite);
        return false;
    }
    if (!temp_.empty()) {
        if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
            fail(WriteStatus::CannotWrite);
            return false;
        }
        // Released once renamed: a signal in between finds no file left
        // under the temporary path.
        releaseTempPath(tempSlot_);
        tempSlot_ = -1;
        temp_.clear();
    }
    return true;
}

void FileWriter::abort() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        releaseTempPath(tempSlot_);
        tempSlot_ = -1;
        temp_.clear();
    }
    buffer_.clear();
}

bool FileWriter::flushBuffer() {
    if (buffer_.empty()) return status_ == WriteStatus::Ok;
    const bool good = writeOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return good;
}

bool FileWriter::writeOut(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The rest of the file is useless: it goes at once, so that a
            // full disk gets its room back before the caller reports.
            fail(WriteStatus::CannotWrite);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileWriter::openInPlace(const std::string& path, int flags) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags);
    if (fd_ < 0) fail(WriteStatus::CannotOpen);
    return fd_ >= 0;
}

void FileWriter::fail(WriteStatus why) {
    status_ = why;
    abort();
}

WriteStatus writeFileSafely(const std::string& path, std::string_view bytes) {
    FileWriter writer;
    if (writer.open(path) && writer.append(bytes)) writer.commit();
    return writer.status();
}

void setWriteError(WriteStatus status, const std::string& path) {
    if (status == WriteStatus::CannotOpen)
        setError(ERR_FILE + ", cannot open '" + path + "'");
    else if (status == WriteStatus::CannotWrite)
        setError(ERR_FILE + ", cannot write '" + path + "'");
}

bool saveFile(const std::string& path, std::string_view bytes) {
    const WriteStatus status = writeFileSafely(path, bytes);
    setWriteError(status, path);
    return status == WriteStatus::Ok;
}

bool saveStore(const std::string& path, std::string_view bytes) {
    const WriteStatus status = writeFileSafely(path, bytes);
    if (status == WriteStatus::CannotOpen) {
        setError(ERR_FILE + ", cannot open file '" + path + "'");
        return false;
    }
    setWriteError(status, path);
    return status == WriteStatus::Ok;
}

}  // namespace Parlune
