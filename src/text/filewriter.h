// The one way this system writes a file in place of what a path names, so
// that nothing a user had is lost when a write fails half-way.
//
// A regular file (reached through any symbolic links) is written as a fresh
// file beside it, flushed, given the old file's rights and renamed over it:
// the path names the old content or the complete new one, never a part. A
// path that names no file yet is created the same way. A target that is no
// regular file (a pipe, a terminal, /dev/null) is opened and written where it
// is, since renaming over it would destroy it. On any failure the temporary
// file is removed and the target keeps its content. While the temporary file
// exists its path is held in the registry of tempPaths.h, so that a signal
// that ends the program can remove it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Parlune {

enum class WriteStatus {
    Ok,
    CannotOpen,   // the target (or the file beside it) could not be opened
    CannotWrite,  // opened, but writing, flushing or putting it in place failed
};

// One file being written: open, append pieces, then commit (or abort). A
// writer that is destroyed without a commit leaves the target as it was.
class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Prepares writing to `path`; false (status CannotOpen) when that is not
    // possible: a folder, a missing folder on the way, a file without write
    // permission, a loop of links. A file made new gets the rights
    // `newMode` when it is 0 or more, else those the process's umask leaves.
    bool open(const std::string& path, int newMode = -1);
    // Adds bytes behind those appended before; false once anything failed.
    bool append(std::string_view bytes);
    // Puts the written bytes in place of the target's content.
    bool commit();
    // Gives up: the temporary file goes, the target keeps its content.
    void abort();

    WriteStatus status() const { return status_; }
    // The path as given to open.
    const std::string& path() const { return path_; }

private:
    bool openInPlace(const std::string& path, int flags);
    bool flushBuffer();
    bool writeOut(const char* data, std::size_t size);
    void fail(WriteStatus why);

    std::string path_;
    std::string temp_;   // empty when the target is written in place
    int tempSlot_ = -1;  // where temp_ is held for the signal handlers (tempPaths.h)
    std::string target_;
    std::string buffer_;
    int fd_ = -1;
    WriteStatus status_ = WriteStatus::Ok;
};

// Writes all of `bytes` in place of the content of `path` with a FileWriter.
WriteStatus writeFileSafely(const std::string& path, std::string_view bytes);

// Records the message of a failed write of `path` in the error state:
// "file error, cannot open '<path>'" or "file error, cannot write '<path>'".
void setWriteError(WriteStatus status, const std::string& path);

// writeFileSafely, and on failure setWriteError; false when the write failed.
bool saveFile(const std::string& path, std::string_view bytes);

// saveFile for the settings and template stores, whose failed open says
// "file error, cannot open file '<path>'".
bool saveStore(const std::string& path, std::string_view bytes);

}  // namespace Parlune
