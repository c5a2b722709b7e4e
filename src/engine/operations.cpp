// The engine's public operations on a text or a file: match, replace and
// split, in memory and on files.
//
// Replacing and cutting are driven by the result positions, never by the
// lengths of the result texts: a verbose result carries context in its text
// and would otherwise shift every later cut. Files are rewritten into a
// temporary file beside the output, which replaces the output only once it
// is complete, so an interrupted or failed run never leaves half a file and
// an input is never truncated by being its own output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/folders.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/filewriter.h"
#include "text/finders.h"
#include "text/globals.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// Which engine runs an operation may start.
enum class RunFor { Match, Replace, Split };

// A match whose results the caller takes as they are stored (finalResults:
// nothing re-encodes, maps, cuts or replaces them after the run) lets the
// run hand results to the engine's sink as it goes; no other run does.
bool runEngine(LxParlune& engine, RunFor purpose, bool finalResults = false) {
    // Results are UTF-8 until they are re-encoded for a caller.
    engine.results.encoding = ENC_UTF8;
    if (purpose != RunFor::Split && engine.mode == 2) {
        clearError();
        return findNearest(engine.source, engine.text, engine.results, engine.threshold);
    }
    if (purpose == RunFor::Match && engine.mode == 3) {
        clearError();
        return compareBlock(engine.source, engine.text, engine.results, engine.threshold);
    }
    engine.handOutRun = finalResults && purpose == RunFor::Match;
    const bool found = engine.process();
    engine.handOutRun = false;
    return found;
}

// Drops the accessor's source and its read window: the texts it referred to
// belong to the operation that is returning.
void releaseText(LxParlune& engine) { engine.text = LxAccess(); }

// A stretch of text that a result covers: its first byte and byte count. An
// empty stretch marks a place between two bytes.
struct Span {
    std::uint64_t begin;
    std::uint64_t length;
};

// The stretches of the results in a text of `size` bytes, in text order,
// without overlaps. A result without a usable begin is skipped; one without
// an end, or with an end before its begin, is empty; an end past the text is
// clipped. A result that starts inside the stretch of one before it is
// skipped, so every byte is replaced or cut at most once.
std::vector<Span> spansOf(const LxResults& results, std::uint64_t size, bool keepEmpty) {
    std::vector<Span> spans;
    for (const std::vector<std::uint64_t>& pair : results.positions) {
        if (pair.size() < 2) continue;
        const std::uint64_t begin = pair[0];
        const std::uint64_t end = pair[1];
        if (begin == NPOS || begin == NOT_REPORTED || begin > size) continue;
        std::uint64_t length = 0;
        if (end != NPOS && end != NOT_REPORTED && end >= begin && begin < size)
            length = std::min(end, size - 1) - begin + 1;
        if (length == 0 && !keepEmpty) continue;
        spans.push_back({begin, length});
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> kept;
    kept.reserve(spans.size());
    for (const Span& span : spans) {
        if (!kept.empty()) {
            const Span& last = kept.back();
            if (span.begin < last.begin + last.length) continue;
            if (span.length == 0 && last.length == 0 && span.begin == last.begin) continue;
        }
        kept.push_back(span);
    }
    return kept;
}

// A code unit whose value lies beyond Unicode (and is not the decoder's mark
// of an invalid sequence): the conversion to UTF-8 leaves it out.
bool droppedUnit(char32_t cp) { return static_cast<std::int32_t>(cp) >= 0 && cp > 0x10FFFF; }

// Moves sorted stretches of the UTF-8 form of a file onto the file's own
// bytes, walking both texts one character at a time. A byte the file's code
// page cannot read, and a unit beyond Unicode, has no counterpart in the
// UTF-8 form (the conversion leaves it out), so it moves only the file's side. A stretch whose bounds
// fall inside a character, or beyond what both texts hold, is dropped, and
// so is one whose file bytes do not read back as the matched text: a
// stretch is applied only where it is certain, never to the wrong bytes.
std::vector<Span> toFileOffsets(const std::vector<Span>& spans, const std::string& bytes, const std::string& utf8,
                                int encoding) {
    std::vector<Span> mapped;
    mapped.reserve(spans.size());
    std::uint64_t b = 0;  // offset in the UTF-8 text
    std::uint64_t s = 0;  // offset in the file's bytes
    char32_t cp = 0;
    // Advances the walk to the UTF-8 offset `target`; false when that offset
    // is not the first byte of a character (or lies past the text).
    auto reach = [&](std::uint64_t target) {
        while (b < target && b < utf8.size() && s < bytes.size()) {
            std::uint64_t n = static_cast<std::uint64_t>(getCPSize(utf8, b));
            if (n == 0) n = 1;
            const std::uint64_t m = static_cast<std::uint64_t>(getCP(bytes, s, cp, encoding));
            if (m == 0) {
                ++s;
                continue;
            }
            if (droppedUnit(cp)) {
                s += m;
                continue;
            }
            b += n;
            s += m;
        }
        if (b == target) return true;
        // The end of both texts is a place too.
        return false;
    };
    for (const Span& span : spans) {
        if (!reach(span.begin)) continue;
        // Unreadable bytes in front of the match are not part of it.
        while (s < bytes.size()) {
            const std::uint64_t m = static_cast<std::uint64_t>(getCP(bytes, s, cp, encoding));
            if (m != 0 && !droppedUnit(cp)) break;
            s += m == 0 ? 1 : m;
        }
        const std::uint64_t fileBegin = s;
        if (!reach(span.begin + span.length)) continue;
        const Span onFile{fileBegin, std::min<std::uint64_t>(s, bytes.size()) - fileBegin};
        if (encToUtf8(std::string_view(bytes).substr(onFile.begin, onFile.length), encoding) !=
            std::string_view(utf8).substr(span.begin, span.length))
            continue;
        mapped.push_back(onFile);
    }
    return mapped;
}

// Brings the results of a file run into the caller's terms, as
// LxParlune::matchFile leaves them: re-encoded for a file not in UTF-8.
void finishFileResults(LxParlune& engine, const LxFileText& file) {
    if (file.ran && file.encoding != ENC_UTF8) encodeResults(file.bytes, file.utf8, engine, file.encoding);
}

bool sameFile(const std::string& inPath, const std::string& outPath) {
    if (lowerText(trimText(inPath)) == lowerText(trimText(outPath))) return true;
    // Two names of one file (a link, "./", a folder on the way): writing the
    // output would destroy the input.
    std::error_code ec;
    const bool same = std::filesystem::equivalent(inPath, outPath, ec);
    return !ec && same;
}

// Writes the input with every stretch replaced by `insert` (or, for a
// split, by `insert` except at the first byte) in place of the output.
bool rewriteFile(const std::string& inPath, const std::string& outPath, const std::vector<Span>& spans,
                 const std::string& insert, bool splitting) {
    std::ifstream input(inPath, std::ios::in | std::ios::binary);
    if (!input.is_open()) {
        setError(ERR_FILE + ", cannot open '" + inPath + "'");
        return false;
    }
    // A new output gets the rights of the input, never more: the replaced
    // text of a private file stays private.
    struct stat info {};
    const int newMode = stat(inPath.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    FileWriter output;
    if (!output.open(outPath, newMode)) {
        setWriteError(output.status(), outPath);
        return false;
    }

    std::vector<char> buffer(1 << 20);
    std::uint64_t at = 0;  // input bytes read so far
    bool shrunk = false;   // the input ended before a stretch the run found
    auto copy = [&](std::uint64_t count, bool toEnd) {
        while (count > 0 && output.status() == WriteStatus::Ok) {
            const std::streamsize want = static_cast<std::streamsize>(std::min<std::uint64_t>(count, buffer.size()));
            input.read(buffer.data(), want);
            const std::streamsize got = input.gcount();
            if (got <= 0) {
                shrunk = !toEnd;
                return;
            }
            output.append(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            count -= static_cast<std::uint64_t>(got);
            at += static_cast<std::uint64_t>(got);
        }
    };
    for (const Span& span : spans) {
        copy(span.begin - at, false);
        if (shrunk) break;
        if (!(splitting && span.begin == 0)) output.append(insert);
        input.ignore(static_cast<std::streamsize>(span.length));
        at += static_cast<std::uint64_t>(input.gcount());
        if (at != span.begin + span.length) {
            shrunk = true;
            break;
        }
    }
    if (!shrunk) {
        input.clear();
        copy(NPOS, true);
    }
    if (shrunk || input.bad()) {
        output.abort();
        setError(ERR_FILE + ", cannot access position (" + std::to_string(at) + ") in file");
        return false;
    }
    if (!output.commit()) {
        setWriteError(output.status(), outPath);
        return false;
    }
    return true;
}

// The stretches of a file run in the file's own byte offsets.
std::vector<Span> fileSpans(LxParlune& engine, const LxFileText& file, std::uint64_t fileSize, bool keepEmpty) {
    if (file.encoding == ENC_UTF8) return spansOf(engine.results, fileSize, keepEmpty);
    return toFileOffsets(spansOf(engine.results, file.utf8.size(), keepEmpty), file.bytes, file.utf8, file.encoding);
}

// A block engine rates the whole text; its one result names no place in it,
// and "replacing" it would overwrite the first byte of the file. Like the
// in-memory operations, which run the (absent) script of such an engine,
// the file operations refuse it.
bool refuseBlockEngine(const LxParlune& engine) {
    if (engine.mode != 3) return false;
    clearError();
    setError(ERR_INVALID_CODE);
    return true;
}

}  // namespace

bool runFileUtf8(LxParlune& engine, const std::string& path, int encoding, LxFileText& file, bool finalResults) {
    clearError();
    file = LxFileText();
    const std::uint64_t limit =
        config.maxFileSize < 0 ? 0 : static_cast<std::uint64_t>(config.maxFileSize) * 1000000ULL;
    engine.text.assignFile(path, limit);
    if (engine.text.mode != 1) return false;
    int chosen = encoding;
    if (encoding == ENC_DEFAULT) {
        chosen = getBOMEncoding(engine.text, 0);
        if (chosen == ENC_DEFAULT) chosen = Parlune::encoding;
        if (chosen == ENC_DEFAULT) chosen = ENC_UTF8;
    }
    if (engine.text.size() > limit) {
        setError(ERR_FILE + ", file too big to scan '" + path + "'");
        releaseText(engine);
        return false;
    }
    file.encoding = chosen;
    if (chosen != ENC_UTF8) {
        file.bytes = engine.text.read();
        // A file that shrank since it was opened comes back short with the
        // read error set: the run ends there, it never goes on over a part
        // of the file as though it were the whole.
        if (errorMsg != ERR_NONE) {
            file = LxFileText();
            file.encoding = chosen;
            releaseText(engine);
            return false;
        }
        file.utf8 = encToUtf8(file.bytes, chosen);
        engine.text.assignString(&file.utf8);
    }
    file.ran = true;
    // Results over a file in another encoding are re-encoded after the run.
    return runEngine(engine, RunFor::Match, finalResults && chosen == ENC_UTF8);
}

namespace {

// The run a file rewrite starts with: the target must differ from the input
// and the engine must be no block engine; then the engine runs over the file.
// Hands back the spans of its results and the file's encoding; false when
// nothing is to be written. Empty results count when keepEmpty, or when the
// useEmpty setting is on as the run leaves it (a script may set it).
bool runForRewrite(LxParlune& engine, const std::string& inPath, const std::string& outPath, const std::string& target,
                   int encoding, bool keepEmpty, std::vector<Span>& spans, int& fileEncoding) {
    if (sameFile(inPath, outPath) || sameFile(inPath, target)) {
        setError(ERR_FILE + ", in- and out file must differ");
        return false;
    }
    if (refuseBlockEngine(engine)) return false;
    LxFileText file;
    const bool found = runFileUtf8(engine, inPath, encoding, file);
    if (found) spans = fileSpans(engine, file, engine.text.size(), keepEmpty || config.useEmpty);
    finishFileResults(engine, file);
    releaseText(engine);
    fileEncoding = file.encoding;
    return found;
}

}  // namespace

bool LxParlune::match(const std::string& input, int encoding) {
    const bool inPlace = encoding == ENC_DEFAULT || encoding == ENC_UTF8;
    std::string converted;
    if (!inPlace) converted = encToUtf8(input, encoding);
    text.assignString(inPlace ? &input : &converted);
    const bool found = runEngine(*this, RunFor::Match, inPlace);
    if (!inPlace) encodeResults(input, converted, *this, encoding);
    releaseText(*this);
    return found;
}

bool LxParlune::matchFile(const std::string& path, int encoding) {
    LxFileText file;
    const bool found = runFileUtf8(*this, path, encoding, file, true);
    finishFileResults(*this, file);
    releaseText(*this);
    return found;
}

bool LxParlune::replace(const std::string& input, const std::string& replacement, int encoding) {
    const bool inPlace = encoding == ENC_DEFAULT || encoding == ENC_UTF8;
    std::string converted;
    if (!inPlace) converted = encToUtf8(input, encoding);
    const std::string& utf8 = inPlace ? input : converted;
    const std::string insert = inPlace ? replacement : encToUtf8(replacement, encoding);
    text.assignString(&utf8);
    const bool found = runEngine(*this, RunFor::Replace);
    releaseText(*this);
    if (!found) return false;

    std::string changed;
    changed.reserve(utf8.size());
    std::uint64_t p = 0;
    for (const Span& span : spansOf(results, utf8.size(), config.useEmpty)) {
        changed.append(utf8, p, span.begin - p);
        changed += insert;
        p = span.begin + span.length;
    }
    if (p < utf8.size()) changed.append(utf8, p, std::string::npos);

    results.clear();
    results.encoding = ENC_UTF8;
    if (!inPlace) {
        changed = utf8ToEnc(changed, encoding);
        results.encoding = encoding;
    }
    storeResult(NPOS, NPOS, changed, std::string());
    return true;
}

bool LxParlune::split(const std::string& input, int encoding) {
    const bool inPlace = encoding == ENC_DEFAULT || encoding == ENC_UTF8;
    std::string converted;
    if (!inPlace) converted = encToUtf8(input, encoding);
    const std::string& utf8 = inPlace ? input : converted;
    text.assignString(&utf8);
    const bool found = runEngine(*this, RunFor::Split);
    releaseText(*this);
    if (!found) {
        results.clear();
        return false;
    }

    const bool useEmpty = config.useEmpty;
    std::vector<std::string> pieces;
    std::uint64_t p = 0;
    for (const Span& span : spansOf(results, utf8.size(), true)) {
        std::string piece = utf8.substr(p, span.begin - p);
        if (!piece.empty() || useEmpty) pieces.push_back(std::move(piece));
        p = span.begin + span.length;
    }
    if (p < utf8.size())
        pieces.push_back(utf8.substr(p));
    else if (useEmpty)
        pieces.emplace_back();

    results.clear();
    results.encoding = ENC_UTF8;
    for (std::string& piece : pieces) {
        results.append(std::string(), std::move(piece), {NPOS, NPOS}, 0.0, std::string());
    }
    return true;
}

bool LxParlune::replaceFile(const std::string& inPath, const std::string& outPath, const std::string& replacement,
                            int encoding) {
    const std::string target = outPath.empty() ? inPath + "_" : outPath;
    std::vector<Span> spans;
    int fileEncoding = ENC_UTF8;
    if (!runForRewrite(*this, inPath, outPath, target, encoding, false, spans, fileEncoding)) return false;
    const std::string insert = fileEncoding == ENC_UTF8 ? replacement : utf8ToEnc(replacement, fileEncoding);
    return rewriteFile(inPath, target, spans, insert, false);
}

bool LxParlune::splitFile(const std::string& inPath, const std::string& outPath, int encoding) {
    const std::string target = outPath.empty() ? inPath + "_" : outPath;
    std::vector<Span> spans;
    int fileEncoding = ENC_UTF8;
    if (!runForRewrite(*this, inPath, outPath, target, encoding, true, spans, fileEncoding)) return false;
    // The line end is written in the file's own encoding: one byte 0x0A in
    // a UTF-16 file would break every character behind it.
    const std::string lineEnd = ctrlNL.empty() ? std::string("\n") : ctrlNL;
    const std::string insert = fileEncoding == ENC_UTF8 ? lineEnd : utf8ToEnc(lineEnd, fileEncoding);
    return rewriteFile(inPath, target, spans, insert, true);
}

}  // namespace Parlune
