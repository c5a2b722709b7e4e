#pragma once
// Byte-addressed read access to the text being searched: a UTF-8 string in
// memory, or a file read through one cached window so that files of any size
// can be scanned without loading them whole.

#include <cstdint>
#include <fstream>
#include <string>

namespace Parlune {

class LxAccess {
public:
    bool ownsText = false;            // `text` is a copy owned by this accessor
    std::uint8_t mode = 0;            // 0 string mode, 1 file mode
    std::string* text = nullptr;      // string mode: the text read
    std::fstream* file = nullptr;     // file mode: the open stream (always owned)
    std::uint64_t dataSize = 0;       // size of the source, taken at assignment
    std::uint64_t cacheBegin = 0;     // file offset of the first cached byte
    std::uint64_t cacheEnd = 0;       // file offset of the last cached byte (inclusive)
    std::string cache;                // the cached window of the file
    std::string path;                 // file mode: the path, so that a copy can reopen it

    // Standard window: 100,000,000 bytes, starting 100 bytes before the
    // position that caused the refill (look-back for stepping back).
    static constexpr std::uint64_t WINDOW = 100000000ULL;
    static constexpr std::uint64_t LOOK_BACK = 100ULL;

    LxAccess() = default;
    // Copies never share an owned stream or string: an owned string is copied,
    // a referenced string is referenced again, a file is opened again.
    LxAccess(const LxAccess& other);
    LxAccess& operator=(const LxAccess& other);
    LxAccess(LxAccess&& other) noexcept;
    LxAccess& operator=(LxAccess&& other) noexcept;
    ~LxAccess();

    void assignString(const char* newText);
    void assignString(const std::string* newText);
    void assignFile(const std::string& filePath);
    std::uint64_t size();
    int get(std::uint64_t pos);
    std::string read();
    std::string substr(std::uint64_t pos, std::uint64_t len);
    std::uint64_t find(const std::string& needle, std::uint64_t start);
    void fillCache(std::uint64_t pos, std::uint64_t len);
    void reset();

    // Fast paths for the scanners (no copy): make sure the bytes pos .. pos+len-1
    // (clipped to the text) are readable in one piece and return a pointer to
    // the byte at pos and, in avail, how many bytes follow it there (0 at or past
    // the end). The pointer stays valid until the next refill or assignment.
    const char* window(std::uint64_t pos, std::uint64_t len, std::uint64_t& avail);
    // For walks backwards: makes the byte at pos (pos < size) readable and
    // returns a pointer to it; before = how many bytes of the text, the one at
    // pos included, lie readable at and before it. A refill puts pos at the end
    // of the new window, so a long walk back reads each byte once.
    const char* windowBack(std::uint64_t pos, std::uint64_t& before);
    // Where the current data lies without refilling: the bytes from `begin`
    // (text offset) in memory at `data`, `count` of them.
    void view(const char*& data, std::uint64_t& begin, std::uint64_t& count) const;
};

} // namespace Parlune
