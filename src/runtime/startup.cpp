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

#include "language/codes.h"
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

std::bitset<KIND_LOGICAL + 1> oprParms[STMT_NULL + 1];

namespace {

std::once_flag baseOnce;

// The bit of an operand kind in a statement's mask.
constexpr unsigned long kindBit(OperandKind kind) { return 1ul << kind; }

// What the statements of the match family take: a literal, a name or an operand.
constexpr unsigned long kMatchable =
    kindBit(KIND_TEXT) | kindBit(KIND_NAME) | kindBit(KIND_NUMBER) | kindBit(KIND_BLOCK) | kindBit(KIND_LOGICAL);
constexpr unsigned long kNothing = kindBit(KIND_NONE);
constexpr unsigned long kNothingOrNumber = kindBit(KIND_NONE) | kindBit(KIND_NUMBER);

// Operand kinds each statement accepts, by statement code.
constexpr unsigned long kStatementMasks[STMT_NULL + 1] = {
    kMatchable,          // STMT_MATCH
    kMatchable,          // STMT_MATCHEND
    kNothing,            // STMT_RESET
    kNothing,            // STMT_END
    kNothing,            // STMT_ENDLAST
    kNothing,            // STMT_REPLACE
    kindBit(KIND_NAME),  // STMT_NAME
    kindBit(KIND_NAME),  // STMT_NAMEADD
    kindBit(KIND_TEXT),  // STMT_TAG
    kNothing,            // STMT_SETMATCH
    kNothing,            // STMT_SETNOMATCH
    kNothing,            // STMT_LOOP
    kNothingOrNumber,    // STMT_TOTAL
    kNothingOrNumber,    // STMT_MOVEON
    kNothing,            // STMT_EXIT
    kNothing,            // STMT_NULL
};

void fillBase() {
    ctrlInfinite = findIdentifier(GROUP_SYNTAX, SYN_INFINITE);
    ctrlRangeBegin = findIdentifier(GROUP_SYNTAX, SYN_RANGE_BEGIN);
    ctrlRangeEnd = findIdentifier(GROUP_SYNTAX, SYN_RANGE_END);
    ctrlBlockBegin = findIdentifier(GROUP_SYNTAX, SYN_BLOCK_BEGIN);
    ctrlBlockEnd = findIdentifier(GROUP_SYNTAX, SYN_BLOCK_END);
    ctrlName = findIdentifier(GROUP_SYNTAX, SYN_NAME);
    ctrlSemicolon = findIdentifier(GROUP_SYNTAX, SYN_SEMICOLON);
    ctrlNL = findIdentifier(GROUP_SYNTAX, SYN_NL);
    ctrlCR = findIdentifier(GROUP_SYNTAX, SYN_CR);
    ctrlTempBegin = findIdentifier(GROUP_SYNTAX, SYN_TEMPLATE_BEGIN);
    ctrlTempEnd = findIdentifier(GROUP_SYNTAX, SYN_TEMPLATE_END);
    ctrlConfig = findIdentifier(GROUP_SYNTAX, SYN_CONFIG);
    ctrlEndPoints = {getCP(ctrlNL, 0), getCP(ctrlCR, 0), getCP(ctrlSemicolon, 0)};
    for (int i = 0; i <= STMT_NULL; ++i) oprParms[i] |= std::bitset<KIND_LOGICAL + 1>(kStatementMasks[i]);
    initialized.store(true);
}

std::string fromUnits(const void* data, std::size_t bytes, int encoding) {
    return encSrcToDst(std::string_view(static_cast<const char*>(data), bytes), encoding, ENC_UTF8);
}

}  // namespace

void initBase() { std::call_once(baseOnce, fillBase); }

void finalizeBase() {}

void finalizeLibrary() {}

bool initLibrary(const std::string& path, int encodingId) {
    if (!initialized.load()) initBase();
    clearError();
    templateLevel = 0;
    initConfig(path, ENC_UTF8);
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
    if (config.encoding != ENC_DEFAULT) {
        caller = config.encoding;
    } else if (encodingId != ENC_DEFAULT) {
        caller = encodingId;
    } else {
        caller = getBestEncoding(ENC_DEFAULT);
    }
    encoding = caller;
    logEncoding = config.logEncoding != ENC_DEFAULT ? config.logEncoding : caller;
    return true;
}

std::string conv(const std::u16string& text) {
    return fromUnits(text.data(), text.size() * sizeof(char16_t), isBigEndian ? ENC_UTF16B : ENC_UTF16L);
}

std::string conv(const std::u32string& text) {
    return fromUnits(text.data(), text.size() * sizeof(char32_t), isBigEndian ? ENC_UTF32B : ENC_UTF32L);
}

std::string conv(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == 4, "wide strings hold 32-bit code points");
    return fromUnits(text.data(), text.size() * sizeof(wchar_t), isBigEndian ? ENC_UTF32B : ENC_UTF32L);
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
    if (start.substr(0, 2) == "\xFE\xFF") return ENC_UTF16B;
    if (start.substr(0, 2) == "\xFF\xFE") return ENC_UTF16L;
    if (start.substr(0, 3) == "\xEF\xBB\xBF") return ENC_UTF8;
    return ENC_DEFAULT;
}

// Bytes of a leading byte order mark to leave out: the mark only names the
// source's encoding, and a target without a form for it (a code page) holds
// the text without it. Only a source with a form of its own for the mark
// has one: in ASCII the byte FF is the letter U+00FF.
std::size_t droppedMark(std::string_view start, int from, int to) {
    char room[64];
    const ConvertStep source = convertStrict("\xEF\xBB\xBF", ENC_UTF8, from, true, room);
    if (source.stop != ConvertStop::Done) return 0;
    const std::string_view mark(room, source.written);
    if (start.substr(0, mark.size()) != mark) return 0;
    const ConvertStep step = convertStrict("\xEF\xBB\xBF", ENC_UTF8, to, true, room);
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
    if (from == ENC_DEFAULT) from = markedEncoding(start);
    if (from == ENC_DEFAULT) from = config.encoding;
    if (from == ENC_DEFAULT) from = encoding;
    if (from == ENC_DEFAULT) from = getBestEncoding(ENC_DEFAULT);
    int to = targetEncoding;
    if (to == ENC_DEFAULT) to = encoding;
    if (to == ENC_DEFAULT) to = getBestEncoding(ENC_DEFAULT);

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
