// Opening and reading the files that are searched, converted or read whole.
// Only regular files are opened: a FIFO given as input would block the
// program until someone writes to it, a device such as /dev/zero never ends,
// and opening either has effects on others (a waiting writer is let through).
#pragma once

#include <cstdint>
#include <string>

namespace Parlune {

// Why a file could not be opened for reading.
enum class OpenFailure {
    none,        // opened
    cannotOpen,  // missing, a folder, no permission, or the open itself failed
    notRegular   // a FIFO, device or socket: refused without opening it
};

// The kind of thing a path leads to (symbolic links followed), found without
// opening it.
enum class PathKind {
    missing,  // nothing there, or its status cannot be read
    regular,
    folder,
    other  // FIFO, device, socket
};
PathKind pathKind(const std::string& path);

// Opens a regular file for reading: the status of the path first (nothing
// else is ever opened), then the file, then the status of what was opened, so
// that a path replaced in between is still refused. Returns the descriptor
// (close-on-exec) and the file's size, or -1 with the reason in `why`. Sets
// no error state.
int openRegularFile(const std::string& path, std::uint64_t& size, OpenFailure& why);

// While one lives, its path is known to name a regular file (a folder
// listing said so), and openRegularFile opens that path without asking for
// its status first; what was opened is still checked. One per thread at a time.
class KnownRegularFile {
public:
    explicit KnownRegularFile(const std::string& path);
    // The same, and the file is opened as `name` in the open folder
    // `folderFd`, so that its whole path is not resolved again.
    KnownRegularFile(const std::string& path, int folderFd, const char* name);
    ~KnownRegularFile();
    KnownRegularFile(const KnownRegularFile&) = delete;
    KnownRegularFile& operator=(const KnownRegularFile&) = delete;
};

// Reads count bytes at the offset into the buffer; fewer only at the end of
// the file or on a read error. Returns the number of bytes read.
std::uint64_t readAt(int fd, char* into, std::uint64_t count, std::uint64_t offset);

// Reads a file from its start to its end into `into`, for the regular files
// that report size 0 and make their content as they are read (the files of
// /proc): no more than limit + 1 bytes, so that a caller can tell a file
// above its limit. False on a read error (`into` holds what was read).
bool readToEnd(int fd, std::uint64_t limit, std::string& into);

// The error text for a refused file, "file error, not a regular file 'path'".
std::string notRegularMessage(const std::string& path);

}  // namespace Parlune
