#pragma once
// Byte-addressed read access to the text being searched: a UTF-8 string in
// memory, or a file read through one window of bytes, refilled in place, so
// that files of any size can be scanned without loading them whole.

#include <cstdint>
#include <string>

#include "text/globals.h"

// The size of a file window in bytes. Release builds keep the measured value
// below; a test build sets a few KB so that every file test crosses windows.
#ifndef PARLUNE_READ_WINDOW
#define PARLUNE_READ_WINDOW 262144
#endif

namespace Parlune {

// Every member reads and writes only the calling thread's error state and
// reads none of its settings. After a short refill of a file every later
// read past the window answers "end of text" and sets the refill's error
// again.
class LxAccess {
public:
    bool ownsText = false;          // `text` is a copy owned by this accessor
    std::uint8_t mode = 0;          // 0 string mode, 1 file mode
    std::string* text = nullptr;    // string mode: the text read
    int file = -1;                  // file mode: the open file's descriptor (always owned); -1 for none
    std::uint64_t dataSize = 0;     // size of the source, taken at assignment (less once a refill came back short)
    std::uint64_t cacheBegin = 0;   // file offset of the first cached byte
    std::uint64_t cacheEnd = 0;     // file offset of the last cached byte (inclusive)
    std::string cache;              // the cached window of the file, reused by every refill
    std::string path;               // file mode: the path, for the messages
    std::uint64_t failedAt = NPOS;  // the position whose refill came back short; NPOS for none

    // Standard window: WINDOW bytes, starting LOOK_BACK bytes before the
    // position that caused the refill (look-back for stepping back).
    static constexpr std::uint64_t WINDOW = PARLUNE_READ_WINDOW;
    static constexpr std::uint64_t LOOK_BACK = 100ULL;
    static_assert(WINDOW >= 4 * LOOK_BACK, "a window holds its look-back several times over");

    LxAccess() = default;
    // Copies never share an owned string or descriptor: an owned string is
    // copied, a referenced string is referenced again, a file gets a
    // descriptor of its own on the same open file (reads never move a shared
    // offset: every read names its position).
    LxAccess(const LxAccess& other);
    LxAccess& operator=(const LxAccess& other);
    LxAccess(LxAccess&& other) noexcept;
    LxAccess& operator=(LxAccess&& other) noexcept;
    ~LxAccess();

    // The caller's text, copied (char pointer) or referenced (string pointer).
    // A null pointer: "unknown identifier, cannot assign null pointer", no source.
    void assignString(const char* newText);
    void assignString(const std::string* newText);
    // Opens a regular file and reads its first window. Fails with "file
    // error, not a regular file '<path>'" for a FIFO, device or socket (never
    // opened), "file error, cannot open file '<path>'" otherwise; no source then.
    // A file that reports size 0 (the files of /proc make their content as
    // it is read) is read to its end at once, into the window, and never
    // read again; its size is what was read, at most sizeLimit + 1 bytes (so
    // that the caller sees a file above its limit). A read error there sets
    // "file error, cannot access position (<n>) in file" as a short refill does.
    void assignFile(const std::string& filePath);
    void assignFile(const std::string& filePath, std::uint64_t sizeLimit);
    // The size of the source in bytes, as taken at assignment (less once a
    // refill came back short); a referenced string that grew later keeps it.
    std::uint64_t size();
    // The byte at pos (0..255); 0 at or past the end, or when a refill fails.
    int get(std::uint64_t pos);
    // The whole text; in file mode read past the window (a file without a
    // size: the window, which holds it whole). A short read gives
    // the bytes read and sets "file error, cannot access position (<n>) in
    // file"; "" without a source.
    std::string read();
    // Up to len bytes at pos. Clears the error state first; "" when a refill fails.
    std::string substr(std::uint64_t pos, std::uint64_t len);
    // First position at or after start where the needle begins; -1 for
    // none, also when a refill comes back short. An empty needle is found at
    // start inside the text.
    std::uint64_t find(const std::string& needle, std::uint64_t start);
    // Loads the window for the bytes from pos: WINDOW bytes, or len when
    // longer, from LOOK_BACK bytes before pos. A short read (the file shrank,
    // or a read error) sets "file error, cannot access position (<pos>) in
    // file", ends the text where the reading ended and ends all further
    // refills: every later read past the window answers "end of text" and
    // sets that error again, so that a run over the file stops and fails.
    void fillCache(std::uint64_t pos, std::uint64_t len);
    // Releases the source (the window's buffer stays for the next file).
    void reset();

    // Fast paths for the scanners (no copy): make sure the bytes pos .. pos+len-1
    // (clipped to the text) are readable in one piece and return a pointer to
    // the byte at pos and, in avail, how many bytes follow it there (0 at or past
    // the end, or when a refill fails; the pointer then points at ""). The
    // pointer stays valid until the next refill or assignment.
    const char* window(std::uint64_t pos, std::uint64_t len, std::uint64_t& avail);
    // For walks backwards: makes the byte at pos (pos < size) readable and
    // returns a pointer to it; before = how many bytes of the text, the one at
    // pos included, lie readable at and before it. A refill puts pos at the end
    // of the new window, so a long walk back reads each byte once. before is 0
    // (the pointer at "") for pos at or past the end or a failed refill.
    const char* windowBack(std::uint64_t pos, std::uint64_t& before);
    // Where the current data lies without refilling: the bytes from `begin`
    // (text offset) in memory at `data`, `count` of them. Never fails.
    void view(const char*& data, std::uint64_t& begin, std::uint64_t& count) const;

private:
    // File mode: the file reported size 0 and was read whole into the window
    // at assignment; it is never read again.
    bool unsized = false;
    // File mode: the window holds the whole of a file without a size.
    bool wholeInWindow() const;
    // After a short refill: the error state holds the refill's message again
    // (unless another error is pending).
    void reportFailure() const;
};

}  // namespace Parlune
