#include "text/LxAccess.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "runtime/error.h"
#include "text/fileread.h"
#include "text/globals.h"

namespace Parlune {

LxAccess::LxAccess(const LxAccess& other) { *this = other; }

LxAccess& LxAccess::operator=(const LxAccess& other) {
    if (this == &other) return *this;
    reset();
    ownsText = other.ownsText;
    dataSize = other.dataSize;
    path = other.path;
    failedAt = other.failedAt;
    cache.clear();
    cacheBegin = 0;
    cacheEnd = NPOS;
    if (other.mode == 0) {
        if (other.ownsText && other.text)
            text = new std::string(*other.text);
        else
            text = other.text;
        return *this;
    }
    // File mode: a descriptor of our own on the same open file. The window
    // is loaded on first use, so copying an accessor over a large file stays
    // cheap; the window of a file without a size is copied with it (such a
    // file is never read a second time).
    ownsText = false;
    mode = 1;
    if (other.wholeInWindow()) {
        cache = other.cache;
        cacheEnd = other.cacheEnd;
        unsized = true;
    }
    if (other.file >= 0) file = ::fcntl(other.file, F_DUPFD_CLOEXEC, 0);
    if (file < 0) setError(ERR_FILE + ", cannot open file '" + other.path + "'");
    return *this;
}

LxAccess::LxAccess(LxAccess&& other) noexcept { *this = std::move(other); }

LxAccess& LxAccess::operator=(LxAccess&& other) noexcept {
    if (this == &other) return *this;
    reset();
    ownsText = other.ownsText;
    mode = other.mode;
    text = other.text;
    file = other.file;
    dataSize = other.dataSize;
    cacheBegin = other.cacheBegin;
    cacheEnd = other.cacheEnd;
    failedAt = other.failedAt;
    unsized = other.unsized;
    cache.swap(other.cache);
    path.swap(other.path);
    other.ownsText = false;
    other.mode = 0;
    other.text = nullptr;
    other.file = -1;
    other.failedAt = NPOS;
    other.unsized = false;
    return *this;
}

LxAccess::~LxAccess() { reset(); }

void LxAccess::reset() {
    if (file >= 0) ::close(file);
    if (ownsText && text) delete text;
    mode = 0;
    text = nullptr;
    file = -1;
    failedAt = NPOS;
    unsized = false;
}

void LxAccess::assignString(const char* newText) {
    reset();
    if (!newText) {
        setError(ERR_UNKNOWN_IDENTIFIER + ", cannot assign null pointer");
        return;
    }
    text = new std::string(newText);
    ownsText = true;
    mode = 0;
    dataSize = text->size();
}

void LxAccess::assignString(const std::string* newText) {
    if (newText && newText == text) {
        // Assigning our own string again: keep it (releasing first would
        // free the very string we are asked to read).
        dataSize = text->size();
        return;
    }
    reset();
    if (!newText) {
        setError(ERR_UNKNOWN_IDENTIFIER + ", cannot assign null pointer");
        return;
    }
    text = const_cast<std::string*>(newText);
    ownsText = false;
    mode = 0;
    dataSize = text->size();
}

void LxAccess::assignFile(const std::string& filePath) { assignFile(filePath, NPOS); }

void LxAccess::assignFile(const std::string& filePath, std::uint64_t sizeLimit) {
    reset();
    std::uint64_t bytes = 0;
    OpenFailure why = OpenFailure::none;
    const int fd = openRegularFile(filePath, bytes, why);
    if (fd < 0) {
        if (why == OpenFailure::notRegular)
            setError(notRegularMessage(filePath));
        else
            setError(ERR_FILE + ", cannot open file '" + filePath + "'");
        return;
    }
    file = fd;
    mode = 1;
    path = filePath;
    ownsText = false;
    if (bytes > 0) {
        dataSize = bytes;
        fillCache(0, WINDOW);
        return;
    }
    // No size to go by: the content is made as it is read, and a second
    // reading may differ, so the one reading is the text. An empty regular
    // file costs one read that finds its end.
    unsized = true;
    const bool ok = readToEnd(file, sizeLimit, cache);
    cacheBegin = 0;
    dataSize = cache.size();
    cacheEnd = dataSize - 1;
    if (!ok) {
        failedAt = dataSize;
        setError(ERR_FILE + ", cannot access position (" + std::to_string(dataSize) + ") in file");
    }
}

bool LxAccess::wholeInWindow() const {
    return mode == 1 && unsized && failedAt == NPOS && cacheBegin == 0 && cache.size() == dataSize;
}

std::uint64_t LxAccess::size() { return dataSize; }

void LxAccess::reportFailure() const {
    if (!errorMsg.empty()) return;
    // Set directly: the message was logged when the refill failed.
    errorMsg = ERR_FILE + ", cannot access position (" + std::to_string(failedAt) + ") in file";
    errorExp = errorMsg;
    errorPos = static_cast<unsigned long>(-1);
}

void LxAccess::fillCache(std::uint64_t pos, std::uint64_t len) {
    if (failedAt != NPOS) {
        // The file is no longer what it was when it was opened: nothing more
        // is read from it, and the window stays as the failed refill left it.
        reportFailure();
        return;
    }
    cacheBegin = std::max(pos, LOOK_BACK) - LOOK_BACK;
    const std::uint64_t span = len <= WINDOW ? WINDOW : len;
    std::uint64_t want = 0;
    if (cacheBegin < dataSize) want = std::min(span, dataSize - cacheBegin);
    cacheEnd = cacheBegin + want - 1;
    // The buffer is reused from refill to refill and file to file; only
    // growth is zero-filled (bytes that the read overwrites at once). A
    // buffer grown far beyond the standard window for one long request is
    // given back once standard windows follow, and growth never copies the
    // old window.
    if (want <= WINDOW && cache.capacity() > 4 * WINDOW) std::string().swap(cache);
    if (want > cache.capacity()) cache.clear();
    cache.resize(want);
    const std::uint64_t got = file >= 0 && want > 0 ? readAt(file, &cache[0], want, cacheBegin) : 0;
    if (file < 0 || got < want) {
        // The file shrank or cannot be read: the window and the text end
        // where the reading ended, so no bytes of an earlier window pass for
        // content and no caller keeps asking for bytes that are gone.
        cache.resize(got);
        cacheEnd = cacheBegin + got - 1;
        dataSize = std::min(dataSize, cacheBegin + got);
        failedAt = pos;
        setError(ERR_FILE + ", cannot access position (" + std::to_string(pos) + ") in file");
    }
}

int LxAccess::get(std::uint64_t pos) {
    if (mode == 0) {
        if (!text || pos >= text->size()) return 0;
        return static_cast<unsigned char>((*text)[pos]);
    }
    if (pos < cacheBegin || pos - cacheBegin >= cache.size()) {
        // At the end of the text with the window already reaching it there is
        // nothing to load: the answer is the terminating zero.
        if (pos >= dataSize && cacheBegin + cache.size() >= dataSize && pos >= cacheBegin) {
            if (failedAt != NPOS) reportFailure();
            return 0;
        }
        fillCache(pos, WINDOW);
        if (pos < cacheBegin || pos - cacheBegin >= cache.size()) return 0;
    }
    return static_cast<unsigned char>(cache[pos - cacheBegin]);
}

std::string LxAccess::read() {
    if (mode == 0) return text ? *text : std::string();
    if (file < 0) return std::string();
    if (wholeInWindow()) return cache;
    std::string whole(dataSize, '\0');
    const std::uint64_t got = dataSize > 0 ? readAt(file, &whole[0], dataSize, 0) : 0;
    if (got < dataSize) {
        whole.resize(static_cast<std::size_t>(got));  // never pad with zeros
        setError(ERR_FILE + ", cannot access position (" + std::to_string(got) + ") in file");
    }
    return whole;
}

std::string LxAccess::substr(std::uint64_t pos, std::uint64_t len) {
    clearError();
    if (failedAt != NPOS) reportFailure();  // a failed read stays the run's error
    if (mode == 0) {
        if (!text || pos >= text->size()) return std::string();
        return text->substr(pos, len);
    }
    if (len == 0 || pos >= dataSize) return std::string();
    std::uint64_t need = std::min(len, dataSize - pos);  // bytes that exist
    if (pos < cacheBegin || pos - cacheBegin + need > cache.size()) {
        fillCache(pos, len > NPOS - LOOK_BACK ? NPOS : len + LOOK_BACK);
        if (failedAt != NPOS) return std::string();
    }
    if (pos < cacheBegin || pos - cacheBegin >= cache.size()) return std::string();
    return cache.substr(pos - cacheBegin, len);
}

std::uint64_t LxAccess::find(const std::string& needle, std::uint64_t start) {
    if (mode == 0) {
        if (!text) return NPOS;
        if (needle.empty()) return start <= text->size() ? start : NPOS;
        if (start >= text->size() || needle.size() > text->size() - start) return NPOS;
        const void* hit = memmem(text->data() + start, text->size() - start, needle.data(), needle.size());
        return hit ? static_cast<std::uint64_t>(static_cast<const char*>(hit) - text->data()) : NPOS;
    }
    if (failedAt != NPOS) reportFailure();
    const std::uint64_t n = dataSize;
    const std::uint64_t m = needle.size();
    if (start >= n) return NPOS;
    if (m == 0) return start;
    bool refilled = false;
    for (;;) {
        if (start >= cacheBegin && start - cacheBegin + m <= cache.size()) {
            const char* base = cache.data();
            std::uint64_t from = start - cacheBegin;
            const void* hit = memmem(base + from, cache.size() - from, needle.data(), m);
            if (hit) return cacheBegin + static_cast<std::uint64_t>(static_cast<const char*>(hit) - base);
            std::uint64_t windowEnd = cacheBegin + cache.size();  // one past the window
            if (windowEnd >= n) return NPOS;
            // The next untested start: a needle straddling the window's end
            // is found in the next window, which repeats its last bytes.
            start = windowEnd - m + 1;
            refilled = false;
            continue;
        }
        if (m > n - start) return NPOS;
        if (refilled) return NPOS;  // the refill could not bring the range in (short read)
        // A needle longer than the standard window gets a window of twice its
        // length, so that each refill still moves the search on by a needle.
        fillCache(start, m <= WINDOW - LOOK_BACK ? WINDOW : 2 * m + LOOK_BACK);
        refilled = true;
    }
}

const char* LxAccess::window(std::uint64_t pos, std::uint64_t len, std::uint64_t& avail) {
    if (mode == 0) {
        if (!text || pos >= text->size()) {
            avail = 0;
            return "";
        }
        avail = text->size() - pos;
        return text->data() + pos;
    }
    if (pos >= dataSize) {
        if (failedAt != NPOS) reportFailure();
        avail = 0;
        return "";
    }
    std::uint64_t need = std::min(len, dataSize - pos);
    if (pos < cacheBegin || pos - cacheBegin + need > cache.size()) {
        fillCache(pos, len > NPOS - LOOK_BACK ? NPOS : len + LOOK_BACK);
        if (pos < cacheBegin || pos - cacheBegin >= cache.size()) {
            avail = 0;
            return "";
        }
    }
    avail = cache.size() - (pos - cacheBegin);
    return cache.data() + (pos - cacheBegin);
}

const char* LxAccess::windowBack(std::uint64_t pos, std::uint64_t& before) {
    if (mode == 0) {
        if (!text || pos >= text->size()) {
            before = 0;
            return "";
        }
        before = pos + 1;
        return text->data() + pos;
    }
    if (pos >= dataSize) {
        if (failedAt != NPOS) reportFailure();
        before = 0;
        return "";
    }
    if (pos < cacheBegin || pos - cacheBegin >= cache.size()) {
        // A window that ends at pos (fillCache starts it LOOK_BACK bytes
        // before the position it is given).
        std::uint64_t begin = pos + 1 > WINDOW ? pos + 1 - WINDOW : 0;
        fillCache(begin + LOOK_BACK, WINDOW);
        if (pos < cacheBegin || pos - cacheBegin >= cache.size()) {
            before = 0;
            return "";
        }
    }
    before = pos - cacheBegin + 1;
    return cache.data() + (pos - cacheBegin);
}

void LxAccess::view(const char*& data, std::uint64_t& begin, std::uint64_t& count) const {
    if (mode == 0) {
        data = text ? text->data() : "";
        begin = 0;
        count = text ? text->size() : 0;
        return;
    }
    data = cache.data();
    begin = cacheBegin;
    count = cache.size();
}

}  // namespace Parlune
