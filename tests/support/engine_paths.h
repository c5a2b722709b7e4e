// Every way a compiled script reaches a text, held to the same results: the
// text in memory, a UTF-8 file, a UTF-16LE file (results re-encoded for the
// caller, positions as the positionType setting asks), a UTF-16LE file that
// starts with its byte order mark, a copy of the engine, and the search of
// "find" stepping code point by code point instead of jumping.
//
// The runner never looks at the read window of a file: whatever its size,
// the file paths must store what the text in memory stores.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/encoding.h"

namespace support {

// The paths, as bits so that a table row can name those it cannot take.
enum EnginePath : unsigned {
    PATH_MEMORY = 1u << 0,      // the text as a string (the reference)
    PATH_COPY = 1u << 1,        // a copy-constructed engine, over the string
    PATH_STEPS = 1u << 2,       // "find" without jumps, over the string
    PATH_UTF8_FILE = 1u << 3,   // a UTF-8 file, read through the accessor's window
    PATH_UTF16_FILE = 1u << 4,  // a UTF-16LE file named as such, under each positionType
    PATH_UTF16_MARK = 1u << 5,  // a UTF-16LE file whose byte order mark decides
};
constexpr unsigned PATHS_ALL =
    PATH_MEMORY | PATH_COPY | PATH_STEPS | PATH_UTF8_FILE | PATH_UTF16_FILE | PATH_UTF16_MARK;

// What a run left, as a caller sees it.
struct RunResults {
    bool matched = false;
    std::string error;
    std::uint64_t position = 0;  // the engine's position after the run (a UTF-8 offset)
    int encoding = 0;
    int positionType = 0;
    std::vector<std::string> texts;
    std::vector<std::vector<std::uint64_t>> positions;
    std::vector<std::string> tags;
};

inline RunResults takeResults(const Parlune::LxParlune& engine, bool matched) {
    RunResults out;
    out.matched = matched;
    out.error = Parlune::getErrorMsg();
    out.position = engine.position;
    out.encoding = engine.results.encoding;
    out.positionType = engine.results.positionType;
    out.texts = engine.results.texts;
    out.positions = engine.results.positions;
    out.tags = engine.results.tags;
    return out;
}

// ---------------------------------------------------------------------------
// The test's own UTF-8 reading and UTF-16LE writing, so that what a UTF-16
// path must give is not worked out by the code under test.

// One character of a well-formed UTF-8 text: its code point and its bytes.
struct Utf8Char {
    char32_t cp = 0;
    std::uint64_t begin = 0;
    std::uint64_t size = 0;
};

// The character at a byte offset; false when no well-formed character
// starts there (a stray or missing continuation byte, an over-long form, a
// surrogate, a value above U+10FFFF).
inline bool charAt(const std::string& text, std::uint64_t at, Utf8Char& ch) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::uint64_t size = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        size = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        size = 2, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (text.size() - at < size) return false;
    for (std::uint64_t i = 1; i < size; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    ch = {cp, at, size};
    return true;
}

// Whether the whole text is well-formed UTF-8; no UTF-16 file holds a text
// that is not.
inline bool isUtf8(const std::string& text) {
    Utf8Char ch;
    for (std::uint64_t at = 0; at < text.size(); at += ch.size)
        if (!charAt(text, at, ch)) return false;
    return true;
}

inline std::uint64_t utf16Size(char32_t cp) { return cp >= 0x10000 ? 4 : 2; }

inline void putUnit(std::string& out, std::uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// The UTF-16LE bytes of a UTF-8 text. A result may end inside a character
// (a negation at position 0 closes the range on the first byte): a sequence
// that is not well-formed becomes the unit FFFF and takes the bytes its lead
// byte announces, one for a byte that announces none.
inline std::string utf16le(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    std::uint64_t at = 0;
    Utf8Char ch;
    while (at < text.size()) {
        if (!charAt(text, at, ch)) {
            const unsigned char lead = static_cast<unsigned char>(text[at]);
            const std::uint64_t announced = lead >= 0xF0 && lead < 0xF8   ? 4
                                            : lead >= 0xE0 && lead < 0xF0 ? 3
                                            : lead >= 0xC0 && lead < 0xE0 ? 2
                                                                          : 1;
            putUnit(out, 0xFFFF);
            at += std::min<std::uint64_t>(announced, text.size() - at);
            continue;
        }
        if (ch.cp < 0x10000) {
            putUnit(out, ch.cp);
        } else {
            const std::uint32_t v = ch.cp - 0x10000;
            putUnit(out, 0xD800 + (v >> 10));
            putUnit(out, 0xDC00 + (v & 0x3FF));
        }
        at += ch.size;
    }
    return out;
}

inline std::vector<std::string> utf16le(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& text : texts) out.push_back(utf16le(text));
    return out;
}

// Positions of results stored over the UTF-8 text, as a caller of a UTF-16
// file gets them back. Re-encoding walks both texts one character at a time
// and maps the results strictly in stored order: a result maps when its
// begin is the first byte of a character at or after the one where the
// result before it ended, and its end the last byte of a character at or
// after that. The first result that does not map keeps what it can not map
// and every result behind it keeps its UTF-8 offsets. Position type 1
// reports no positions (-2) for a set that is not empty; 2 gives byte
// offsets in the UTF-16 bytes, 3 character indexes.
inline std::vector<std::vector<std::uint64_t>> utf16Positions(const std::string& utf8,
                                                              const std::vector<std::vector<std::uint64_t>>& stored,
                                                              int positionType) {
    std::vector<std::vector<std::uint64_t>> mapped = stored;
    if (positionType == 1) {
        for (std::vector<std::uint64_t>& pair : mapped)
            for (std::uint64_t& bound : pair) bound = std::uint64_t(-2);
        return mapped;
    }
    std::size_t k = 0;
    bool open = false;
    std::uint64_t c = 0;            // index of the current character
    std::uint64_t unitsBefore = 0;  // UTF-16 bytes of the characters before it
    Utf8Char ch;
    for (std::uint64_t at = 0; at < utf8.size() && k < mapped.size() && charAt(utf8, at, ch); at += ch.size, ++c) {
        const std::uint64_t first = positionType == 2 ? unitsBefore : c;
        const std::uint64_t last = positionType == 2 ? unitsBefore + utf16Size(ch.cp) - 1 : c;
        unitsBefore += utf16Size(ch.cp);
        const std::uint64_t begin = stored[k][0];
        const std::uint64_t end = stored[k][1];
        if (!open && begin == ch.begin) {
            mapped[k][0] = first;
            open = true;
        }
        if (open && end == ch.begin + ch.size - 1) {
            mapped[k][1] = last;
            open = false;
            ++k;
        }
    }
    return mapped;
}

// ---------------------------------------------------------------------------
// Running along a path

// Holds an engine's "find" to code point steps for the life of the object.
class StepsOnly {
public:
    explicit StepsOnly(Parlune::LxParlune& engine) : engine_(engine), previous_(engine.options.findJumps) {
        engine_.options.findJumps = Parlune::FindJumps::None;
    }
    ~StepsOnly() { engine_.options.findJumps = previous_; }
    StepsOnly(const StepsOnly&) = delete;
    StepsOnly& operator=(const StepsOnly&) = delete;

private:
    Parlune::LxParlune& engine_;
    Parlune::FindJumps previous_;
};

// The positionType setting of this thread changed for the life of the object.
class ScopedPositionType {
public:
    explicit ScopedPositionType(int type) : previous_(Parlune::config.positionType) {
        Parlune::config.positionType = type;
    }
    ~ScopedPositionType() { Parlune::config.positionType = previous_; }
    ScopedPositionType(const ScopedPositionType&) = delete;
    ScopedPositionType& operator=(const ScopedPositionType&) = delete;

private:
    int previous_;
};

// The engine over a string it does not own, as the run and matching tests
// have always run it.
inline RunResults runInMemory(Parlune::LxParlune& engine, const std::string& text) {
    Parlune::clearError();
    engine.text.assignString(&text);
    const bool matched = engine.process();
    RunResults out = takeResults(engine, matched);
    engine.text.reset();
    return out;
}

// A file holding the bytes, removed when the object goes. The long example
// writes files of 100 MB and more: they are kept in memory where the system
// has a memory file system, so that the disk does not set the pace.
class PathFile {
public:
    explicit PathFile(const std::string& bytes) {
        static ScratchFolder folder("parlune-paths-", std::filesystem::is_directory("/dev/shm")
                                                          ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path());
        path_ = folder.file("text");
        writeFile(path_, bytes);
    }
    ~PathFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    PathFile(const PathFile&) = delete;
    PathFile& operator=(const PathFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The engine over a file, opened with the encoding id.
inline RunResults runOnFile(Parlune::LxParlune& engine, const std::string& path, int encoding) {
    Parlune::clearError();
    const bool matched = engine.matchFile(path, encoding);
    return takeResults(engine, matched);
}

// Position pairs as text, so that a difference shows "nPos" and "none"
// rather than twenty-digit numbers.
inline std::string describe(const std::vector<std::vector<std::uint64_t>>& positions) {
    std::string out;
    for (const std::vector<std::uint64_t>& pair : positions) {
        out += "(";
        for (std::size_t i = 0; i < pair.size(); ++i) {
            if (i > 0) out += ",";
            if (pair[i] == std::uint64_t(-1))
                out += "nPos";
            else if (pair[i] == std::uint64_t(-2))
                out += "none";
            else
                out += std::to_string(pair[i]);
        }
        out += ")";
    }
    return out;
}

// One path's results against the reference: the same texts, positions and
// tags (in the caller's terms for a UTF-16 file), the same outcome, no error.
inline void expectSame(const RunResults& got, const RunResults& want, const char* path) {
    SCOPED_TRACE(path);
    EXPECT_EQ(got.error, want.error);
    EXPECT_EQ(got.matched, want.matched);
    EXPECT_EQ(got.texts, want.texts);
    EXPECT_EQ(describe(got.positions), describe(want.positions));
    EXPECT_EQ(got.tags, want.tags);
    EXPECT_EQ(got.encoding, want.encoding);
}

// What a UTF-16LE caller must get for a run whose UTF-8 results are `want`,
// over the UTF-8 text `utf8`.
inline RunResults asUtf16(const RunResults& want, const std::string& utf8, int positionType) {
    RunResults out = want;
    out.encoding = Parlune::ENC_UTF16L;
    if (want.texts.empty()) return out;
    out.texts = utf16le(want.texts);
    out.tags = utf16le(want.tags);
    out.positions = utf16Positions(utf8, want.positions, positionType);
    return out;
}

inline const char* pathName(unsigned path) {
    switch (path) {
    case PATH_MEMORY:
        return "string";
    case PATH_COPY:
        return "copy of the engine";
    case PATH_STEPS:
        return "find without jumps";
    case PATH_UTF8_FILE:
        return "UTF-8 file";
    case PATH_UTF16_FILE:
        return "UTF-16LE file";
    case PATH_UTF16_MARK:
        return "UTF-16LE file with byte order mark";
    default:
        return "no path";
    }
}

// Runs the compiled engine over the text along one path; it must leave
// `want`, given in UTF-8 terms: the texts, positions, tags, outcome and
// error of the run over the string. The engine is reused; a copy is taken
// from it as it stands.
inline void expectPath(Parlune::LxParlune& engine, const std::string& text, const RunResults& want, unsigned path) {
    const char* name = pathName(path);
    switch (path) {
    case PATH_MEMORY: {
        const RunResults got = runInMemory(engine, text);
        expectSame(got, want, name);
        EXPECT_EQ(got.position, want.position) << name;
        break;
    }
    case PATH_COPY: {
        Parlune::LxParlune copy(engine);
        const RunResults got = runInMemory(copy, text);
        expectSame(got, want, name);
        EXPECT_EQ(got.position, want.position) << name;
        break;
    }
    case PATH_STEPS: {
        StepsOnly steps(engine);
        const RunResults got = runInMemory(engine, text);
        expectSame(got, want, name);
        EXPECT_EQ(got.position, want.position) << name;
        break;
    }
    case PATH_UTF8_FILE: {
        const PathFile file(text);
        const RunResults got = runOnFile(engine, file.path(), Parlune::ENC_UTF8);
        expectSame(got, want, name);
        EXPECT_EQ(got.position, want.position) << name;
        break;
    }
    case PATH_UTF16_FILE: {
        // The test writes no UTF-16 file for a text that is not
        // well-formed UTF-8: such rows must skip the UTF-16 paths.
        ASSERT_TRUE(isUtf8(text)) << name;
        const PathFile file(utf16le(text));
        for (int type : {1, 2, 3}) {
            ScopedPositionType setting(type);
            const std::string where = std::string(name) + ", positionType " + std::to_string(type);
            const RunResults got = runOnFile(engine, file.path(), Parlune::ENC_UTF16L);
            expectSame(got, asUtf16(want, text, type), where.c_str());
            EXPECT_EQ(got.positionType, type) << where;
            EXPECT_EQ(got.position, want.position) << where;
        }
        break;
    }
    case PATH_UTF16_MARK: {
        ASSERT_TRUE(isUtf8(text)) << name;
        // The mark is a character of the text the script runs over (it
        // matches "bomark"): the results are those of the UTF-8 text with
        // the mark in front, brought back for a UTF-16 caller.
        const std::string marked = "\xEF\xBB\xBF" + text;
        ScopedPositionType setting(2);
        const RunResults reference = runInMemory(engine, marked);
        const PathFile file("\xFF\xFE" + utf16le(text));
        const RunResults got = runOnFile(engine, file.path(), Parlune::ENC_DEFAULT);
        expectSame(got, asUtf16(reference, marked, 2), name);
        EXPECT_EQ(got.position, reference.position) << name;
        break;
    }
    default:
        ADD_FAILURE() << "unknown path " << path;
    }
}

// The paths other than the string, as parameters of a test for each, and
// their names in the tests' names.
inline auto otherPaths() {
    return ::testing::Values(PATH_COPY, PATH_STEPS, PATH_UTF8_FILE, PATH_UTF16_FILE, PATH_UTF16_MARK);
}

struct PathTestName {
    std::string operator()(const ::testing::TestParamInfo<unsigned>& info) const {
        switch (info.param) {
        case PATH_COPY:
            return "Copy";
        case PATH_STEPS:
            return "StepsOnly";
        case PATH_UTF8_FILE:
            return "Utf8File";
        case PATH_UTF16_FILE:
            return "Utf16File";
        case PATH_UTF16_MARK:
            return "Utf16FileWithMark";
        default:
            return "Path" + std::to_string(info.param);
        }
    }
};

// Every path but the string (which made `want`) and those in `skip`.
inline void expectEveryPath(Parlune::LxParlune& engine, const std::string& text, const RunResults& want,
                            unsigned skip = 0) {
    for (unsigned path : {PATH_COPY, PATH_STEPS, PATH_UTF8_FILE, PATH_UTF16_FILE, PATH_UTF16_MARK})
        if (!(skip & path)) expectPath(engine, text, want, path);
}

}  // namespace support
