#include "runtime/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/fileread.h"
#include "text/filewriter.h"
#include "text/finders.h"
#include "text/utf8.h"

namespace Parlune {

std::atomic<bool> initialized{false};

std::string ctrlInfinite;
std::string ctrlRangeBegin;
std::string ctrlRangeEnd;
std::string ctrlBlockBegin;
std::string ctrlBlockEnd;
std::string ctrlName;
std::string ctrlSemicolon;
std::string ctrlNL;
std::string ctrlCR;
std::string ctrlTempBegin;
std::string ctrlTempEnd;
std::string ctrlConfig;
std::vector<char32_t> ctrlEndPoints;

std::bitset<7> oprParms[16];

namespace {

std::once_flag baseOnce;

// Operand kinds each statement accepts, by statement code.
constexpr unsigned long kStatementMasks[16] = {
    0x6E, 0x6E, 0x01, 0x01, 0x01, 0x01, 0x04, 0x04, 0x02, 0x01, 0x01, 0x01, 0x09, 0x09, 0x01, 0x01,
};

void fillBase() {
    ctrlInfinite = findIdentifier(3, 6);
    ctrlRangeBegin = findIdentifier(3, 9);
    ctrlRangeEnd = findIdentifier(3, 10);
    ctrlBlockBegin = findIdentifier(3, 4);
    ctrlBlockEnd = findIdentifier(3, 5);
    ctrlName = findIdentifier(3, 1);
    ctrlSemicolon = findIdentifier(3, 8);
    ctrlNL = findIdentifier(3, 11);
    ctrlCR = findIdentifier(3, 12);
    ctrlTempBegin = findIdentifier(3, 15);
    ctrlTempEnd = findIdentifier(3, 16);
    ctrlConfig = findIdentifier(3, 17);
    ctrlEndPoints = {getCP(ctrlNL, 0), getCP(ctrlCR, 0), getCP(ctrlSemicolon, 0)};
    for (int i = 0; i < 16; ++i) oprParms[i] |= std::bitset<7>(kStatementMasks[i]);
    initialized.store(true);
}

std::string fromUnits(const void* data, std::size_t bytes, int encoding) {
    return encSrcToDst(std::string_view(static_cast<const char*>(data), bytes), encoding, 2);
}

}  // namespace

void initBase() { std::call_once(baseOnce, fillBase); }

void finalizeBase() {}

void finalizeLibrary() {}

bool initLibrary(const std::string& path, int encodingId) {
    if (!initialized.load()) initBase();
    clearError();
    templateLevel = 0;
    initConfig(path, 2);
    if (!errorMsg.empty()) return false;
    initLog(config.logChannel);
    if (!errorMsg.empty()) return false;
    // The settings take every id from 1 to 59, also those that name no
    // encoding; every text would come out empty in such an encoding, errors
    // included, so the thread does not start with one.
    for (const auto& [key, id] : {std::pair<const char*, int>{"encoding", config.encoding},
                                  std::pair<const char*, int>{"logEncoding", config.logEncoding}}) {
        if (id != 1 && !isEncodingId(id)) {
            setError(ERR_INVALID_CONFIG + ", wrong value for " + key + ": " + std::to_string(id) +
                     " names no encoding");
            return false;
        }
    }
    int caller;
    if (config.encoding != 1) {
        caller = config.encoding;
    } else if (encodingId != 1) {
        caller = encodingId;
    } else {
        caller = getBestEncoding(1);
    }
    encoding = caller;
    logEncoding = config.logEncoding != 1 ? config.logEncoding : caller;
    return true;
}

std::string conv(const std::u16string& text) {
    return fromUnits(text.data(), text.size() * sizeof(char16_t), isBigEndian ? 4 : 3);
}

std::string conv(const std::u32string& text) {
    return fromUnits(text.data(), text.size() * sizeof(char32_t), isBigEndian ? 6 : 5);
}

std::string conv(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == 4, "wide strings hold 32-bit code points");
    return fromUnits(text.data(), text.size() * sizeof(wchar_t), isBigEndian ? 6 : 5);
}

std::string conv(const std::string& text, int encodingId) { return fromUnits(text.data(), text.size(), encodingId); }

namespace {

// Bytes of the source read and converted at a time; the buffers are reused.
constexpr std::size_t PIECE = std::size_t(4) << 20;

// The source of a conversion, open for reading; closed when it goes.
struct SourceFile {
    int fd = -1;
    ~SourceFile() {
        if (fd >= 0) close(fd);
    }
};

// The encoding a byte order mark at the start of the bytes names, else 1.
int markedEncoding(std::string_view start) {
    if (start.substr(0, 2) == "\xFE\xFF") return 4;
    if (start.substr(0, 2) == "\xFF\xFE") return 3;
    if (start.substr(0, 3) == "\xEF\xBB\xBF") return 2;
    return 1;
}

// Bytes of a leading byte order mark to leave out: the mark only names the
// source's encoding, and a target without a form for it (a code page) holds
// the text without it. Only a source with a form of its own for the mark
// has one: in ASCII the byte FF is the letter U+00FF.
std::size_t droppedMark(std::string_view start, int from, int to) {
    char room[64];
    const ConvertStep source = convertStrict("\xEF\xBB\xBF", 2, from, true, room);
    if (source.stop != ConvertStop::Done) return 0;
    const std::string_view mark(room, source.written);
    if (start.substr(0, mark.size()) != mark) return 0;
    const ConvertStep step = convertStrict("\xEF\xBB\xBF", 2, to, true, room);
    return step.stop == ConvertStop::NoForm ? mark.size() : 0;
}

}  // namespace

bool fileConvert(const std::string& source, const std::string& target, int sourceEncoding, int targetEncoding) {
    clearError();
    SourceFile input;
    std::uint64_t size = 0;
    OpenFailure why = OpenFailure::none;
    // A pipe or a device has no end to convert up to; it is never opened.
    input.fd = openRegularFile(source, size, why);
    if (input.fd < 0) {
        setError(why == OpenFailure::notRegular ? notRegularMessage(source)
                                                : ERR_FILE + ", cannot open '" + source + "'");
        return false;
    }
    struct stat info {};
    if (fstat(input.fd, &info) != 0) {
        setError(ERR_FILE + ", cannot open '" + source + "'");
        return false;
    }

    // A target that names the source (under any spelling, or through a link)
    // would lose the source.
    struct stat out {};
    if (stat(target.c_str(), &out) == 0 && out.st_dev == info.st_dev && out.st_ino == info.st_ino) {
        setError(ERR_FILE + ", in- and out file must differ");
        return false;
    }

    const std::uint64_t limit =
        static_cast<std::uint64_t>(config.maxFileSize > 0 ? config.maxFileSize : 0) * 1000000ULL;
    // A file that reports size 0 (the files of /proc) makes its content as
    // it is read: it is read once, to its end, and converted from memory.
    std::string made;
    const bool sized = size > 0;
    if (!sized) {
        if (!readToEnd(input.fd, limit, made)) {
            setError(ERR_FILE + ", cannot read '" + source + "'");
            return false;
        }
        size = made.size();
    }
    auto readPiece = [&](char* into, std::size_t count, std::uint64_t at) -> std::uint64_t {
        if (sized) return readAt(input.fd, into, count, at);
        const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(at, made.size()));
        const std::size_t n = std::min(count, made.size() - from);
        std::memcpy(into, made.data() + from, n);
        return n;
    };

    char head[4] = {0, 0, 0, 0};
    const std::uint64_t headSize =
        readPiece(head, static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head)), 0);
    const std::string_view start(head, static_cast<std::size_t>(headSize));
    int from = sourceEncoding;
    if (from == 1) from = markedEncoding(start);
    if (from == 1) from = config.encoding;
    if (from == 1) from = encoding;
    if (from == 1) from = getBestEncoding(1);
    int to = targetEncoding;
    if (to == 1) to = encoding;
    if (to == 1) to = getBestEncoding(1);

    if (size > limit) {
        setError(ERR_FILE + ", file too big to scan '" + source + "'");
        return false;
    }
    if (!isEncodingId(from) || !isEncodingId(to)) {
        setError(ERR_FILE + ", cannot convert '" + source + "'");
        return false;
    }

    FileWriter writer;
    if (!writer.open(target)) {
        setWriteError(writer.status(), target);
        return false;
    }
    // Equal encodings copy the bytes: nothing is read into another form.
    const bool copy = from == to;
    std::uint64_t offset = copy ? 0 : droppedMark(start, from, to);
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, size - std::min(size, offset)));
    std::unique_ptr<char[]> in(new char[piece + 8]);
    std::unique_ptr<char[]> converted(copy ? nullptr : new char[strictRoom(from, to, piece + 8)]);
    std::size_t carried = 0;  // bytes of a character cut by the end of the last piece
    while (offset + carried < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece, size - offset - carried));
        if (readPiece(in.get() + carried, want, offset + carried) != want) {
            writer.abort();
            setError(ERR_FILE + ", cannot read '" + source + "'");
            return false;
        }
        const std::size_t have = carried + want;
        if (copy) {
            if (!writer.append(std::string_view(in.get(), have))) break;
            offset += have;
            continue;
        }
        const bool last = offset + have == size;
        const ConvertStep step = convertStrict(std::string_view(in.get(), have), from, to, last, converted.get());
        if (!writer.append(std::string_view(converted.get(), step.written))) break;
        if (step.stop == ConvertStop::Invalid || step.stop == ConvertStop::NoForm) {
            writer.abort();
            const std::string where = std::to_string(offset + step.used);
            if (step.stop == ConvertStop::Invalid)
                setError(ERR_FILE + ", cannot convert '" + source + "': the character at byte " + where +
                         " is not valid " + encodingName(from));
            else
                setError(ERR_FILE + ", cannot convert '" + source + "': the character at byte " + where +
                         " has no form in " + encodingName(to));
            return false;
        }
        carried = have - step.used;
        if (carried > 0) std::memmove(in.get(), in.get() + step.used, carried);
        offset += step.used;
    }
    if (!writer.commit()) {
        setWriteError(writer.status(), target);
        return false;
    }
    return true;
}

}  // namespace Parlune
