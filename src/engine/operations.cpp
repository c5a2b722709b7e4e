// The engine's public operations on a text or a file: match, replace and
// split, in memory and on files.
//
// Replacing and cutting are driven by the result positions, never by the
// lengths of the result texts: a verbose result carries context in its text
// and would otherwise shift every later cut. Files are rewritten into a
// temporary file beside the output, which replaces the output only once it
// is complete, so an interrupted or failed run never leaves half a file and
// an input is never truncated by being its own output.
#include "engine/operations.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/fileRun.h"
#include "engine/rewrite.h"
#include "language/codes.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "runtime/tempSettings.h"
#include "text/alignedWalk.h"
#include "text/encoding.h"
#include "text/filewriter.h"
#include "text/finders.h"
#include "text/globals.h"
#include "text/textutil.h"

namespace Parlune {

namespace {

// Which engine runs an operation may start.
enum class RunFor { Match, Replace, Split };

// A match whose results the caller takes as they are stored (finalResults:
// nothing re-encodes, maps, cuts or replaces them after the run) runs with
// the engine's sink, and may hand results to it as it goes; every other run
// runs without it and keeps all its results.
bool runEngine(LxParlune& engine, RunFor purpose, bool finalResults = false) {
    // Results are UTF-8 until they are re-encoded for a caller.
    engine.results.encoding = ENC_UTF8;
    if (purpose != RunFor::Split && engine.mode == MODE_NEAREST) {
        clearError();
        return findNearest(engine.source, engine.text, engine.results, engine.threshold);
    }
    if (purpose == RunFor::Match && engine.mode == MODE_BLOCK) {
        clearError();
        return compareBlock(engine.source, engine.text, engine.results, engine.threshold);
    }
    ResultSink withheld;
    if (!finalResults || purpose != RunFor::Match) withheld.swap(engine.options.sink);
    const bool found = engine.process();
    if (withheld) engine.options.sink.swap(withheld);
    return found;
}

// Drops the accessor's source and its read window: the texts it referred to
// belong to the operation that is returning.
void releaseText(LxParlune& engine) { engine.text = LxAccess(); }

// The stretches of the first `count` results in a text of `size` bytes,
// sorted by their begins (in stored order where begins are equal). A result
// without a usable begin is skipped; one without an end, or with an end
// before its begin, is empty; an end past the text is clipped.
std::vector<Span> sortedSpans(const LxResults& results, std::size_t count, std::uint64_t size, bool keepEmpty) {
    std::vector<Span> spans;
    spans.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::uint64_t>& pair = results.positions[i];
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
    const auto byBegin = [](const Span& a, const Span& b) { return a.begin < b.begin; };
    if (!std::is_sorted(spans.begin(), spans.end(), byBegin)) std::stable_sort(spans.begin(), spans.end(), byBegin);
    return spans;
}

// The stretches of the results in text order, without overlaps (SpanFilter).
std::vector<Span> spansOf(const LxResults& results, std::uint64_t size, bool keepEmpty) {
    std::vector<Span> kept;
    SpanFilter filter;
    for (const Span& span : sortedSpans(results, results.size(), size, keepEmpty))
        if (filter.keep(span)) kept.push_back(span);
    return kept;
}

// Moves sorted stretches of the UTF-8 form of a file onto the file's own
// bytes, walking both texts side by side (LxAlignedWalk). A stretch whose
// bounds fall inside a character, or beyond what both texts hold, is
// dropped, and so is one whose file bytes do not read back as the matched
// text: a stretch is applied only where it is certain, never to the wrong
// bytes.
std::vector<Span> toFileOffsets(const std::vector<Span>& spans, const std::string& bytes, const std::string& utf8,
                                int encoding) {
    std::vector<Span> mapped;
    mapped.reserve(spans.size());
    LxAlignedWalk walk(bytes, utf8, encoding);
    // Advances the walk to the UTF-8 offset `target`; false when that offset
    // is not the first byte of a character (or lies past the text). The end
    // of both texts is a place too.
    auto reach = [&](std::uint64_t target) {
        while (walk.utf8Pos() < target && walk.atCharacter()) walk.step();
        return walk.utf8Pos() == target;
    };
    for (const Span& span : spans) {
        if (!reach(span.begin)) continue;
        // Unreadable bytes in front of the match are not part of it.
        walk.skipDropped();
        const std::uint64_t fileBegin = walk.textPos();
        if (!reach(span.begin + span.length)) continue;
        const Span onFile{fileBegin, std::min<std::uint64_t>(walk.textPos(), bytes.size()) - fileBegin};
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

// A block engine rates the whole text; its one result names no place in it,
// and "replacing" it would overwrite the first byte of the file. Like the
// in-memory operations, which run the (absent) script of such an engine,
// the file operations refuse it.
bool refuseBlockEngine(const LxParlune& engine) {
    if (engine.mode != MODE_BLOCK) return false;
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
    if (engine.text.mode != ACCESS_FILE) return false;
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

// Runs the engine over the file as runFileUtf8 does, with `sink` taking the
// results the run hands out (those of a file read as UTF-8, see runEngine).
// The one place a file operation sets the engine's sink.
bool runFileHandingOut(LxParlune& engine, const std::string& path, int encoding, LxFileText& file,
                       std::function<void(const LxResults&, std::size_t)> sink) {
    // The copy reads where the results are, never their texts.
    engine.options.sink = std::move(sink);
    engine.options.resultTexts = false;
    const bool found = runFileUtf8(engine, path, encoding, file, true);
    engine.options.sink = nullptr;
    engine.options.resultTexts = true;
    return found;
}

// The replacement in the file's encoding. A character that encoding has no
// form for refuses the replacement, before anything is written: leaving it
// out would change the text unseen. Bytes that are no UTF-8 are left out by
// the conversion, as they always were.
bool replacementIn(const std::string& utf8, int fileEncoding, std::string& insert) {
    if (fileEncoding != ENC_UTF8 && isEncodingId(fileEncoding)) {
        std::vector<char> room(strictRoom(ENC_UTF8, fileEncoding, utf8.size()));
        std::size_t at = 0;
        while (at < utf8.size()) {
            const ConvertStep step =
                convertStrict(std::string_view(utf8).substr(at), ENC_UTF8, fileEncoding, true, room.data());
            if (step.stop == ConvertStop::NoForm) {
                setError(ERR_FILE + ", cannot convert the replacement: the character at byte " +
                         std::to_string(at + step.used) + " has no form in " + encodingName(fileEncoding));
                return false;
            }
            if (step.stop != ConvertStop::Invalid) break;
            at += step.used + 1;
        }
    }
    insert = fileEncoding == ENC_UTF8 ? utf8 : utf8ToEnc(utf8, fileEncoding);
    return true;
}

// Replaces (or, when splitting, cuts at) every stretch the engine's run over
// the input finds, into the output (the input's path followed by "_" when it
// is empty). The target must differ from the input and the engine must be no
// block engine. With handOut, the results of a file read as UTF-8 are copied
// into the output as the run hands them out and are not kept; else the
// engine keeps them all, as the caller reads them. Nothing is written when
// the run finds nothing or fails; the output keeps its content then.
bool rewriteFile(LxParlune& engine, const std::string& inPath, const std::string& outPath,
                 const std::string& replacement, bool splitting, int encoding, bool handOut) {
    const std::string target = outPath.empty() ? inPath + "_" : outPath;
    if (sameFile(inPath, outPath) || sameFile(inPath, target)) {
        setError(ERR_FILE + ", in- and out file must differ");
        return false;
    }
    if (refuseBlockEngine(engine)) return false;
    // The script's inline settings hold for the whole operation, not only its
    // run: the size limit, which empty results count, the copy.
    const LxTempSettings scriptSettings(engine.inlineSettings);
    if (!scriptSettings.applied()) return false;
    const bool keepEmpty = splitting || config.useEmpty;
    // The line end of a split is written in the file's own encoding: one
    // byte 0x0A in a UTF-16 file would break every character behind it.
    const std::string lineEnd = ctrlNL.empty() ? std::string("\n") : ctrlNL;
    const std::string& utf8Insert = splitting ? lineEnd : replacement;

    // Results are handed out only over a file read as UTF-8: their offsets
    // are the file's and the insert is the one given.
    FileRewrite streamed(inPath, target, utf8Insert, splitting);
    bool outOfOrder = false;
    LxFileText file;
    bool found = false;
    if (handOut) {
        found = runFileHandingOut(engine, inPath, encoding, file, [&](const LxResults& results, std::size_t count) {
            if (!outOfOrder && !streamed.add(sortedSpans(results, count, engine.text.size(), keepEmpty))) {
                outOfOrder = true;
                streamed.abort();
            }
        });
    } else {
        found = runFileUtf8(engine, inPath, encoding, file);
    }
    std::vector<Span> rest;
    if (found && !outOfOrder) {
        rest = file.encoding == ENC_UTF8
                   ? sortedSpans(engine.results, engine.results.size(), engine.text.size(), keepEmpty)
                   : toFileOffsets(spansOf(engine.results, file.utf8.size(), keepEmpty), file.bytes, file.utf8,
                                   file.encoding);
    }
    finishFileResults(engine, file);
    releaseText(engine);
    if (!found) {
        streamed.abort();
        return false;
    }

    if (file.encoding != ENC_UTF8) {
        // Nothing was handed out: the whole copy is made here.
        std::string insert;
        if (splitting)
            insert = utf8ToEnc(lineEnd, file.encoding);
        else if (!replacementIn(replacement, file.encoding, insert))
            return false;
        FileRewrite whole(inPath, target, insert, splitting);
        whole.add(rest);
        return whole.finish();
    }
    if (!outOfOrder && !streamed.add(rest)) {
        outOfOrder = true;
        streamed.abort();
    }
    if (outOfOrder) {
        // A result came before one already copied over (a script that went
        // back in the text): the copy cannot take it back. It starts over
        // with every result of a new run kept and sorted.
        return rewriteFile(engine, inPath, outPath, replacement, splitting, encoding, false);
    }
    return streamed.finish();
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
    // The script's inline settings hold for the whole operation, not only its run.
    const LxTempSettings scriptSettings(inlineSettings);
    if (!scriptSettings.applied()) return false;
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
    // The script's inline settings hold for the whole operation, not only its run.
    const LxTempSettings scriptSettings(inlineSettings);
    if (!scriptSettings.applied()) return false;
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
    return rewriteFile(*this, inPath, outPath, replacement, false, encoding, false);
}

bool LxParlune::splitFile(const std::string& inPath, const std::string& outPath, int encoding) {
    return rewriteFile(*this, inPath, outPath, std::string(), true, encoding, false);
}

bool replaceFileHandingOut(LxParlune& engine, const std::string& inPath, const std::string& outPath,
                           const std::string& replacement, int encoding) {
    return rewriteFile(engine, inPath, outPath, replacement, false, encoding, true);
}

bool splitFileHandingOut(LxParlune& engine, const std::string& inPath, const std::string& outPath, int encoding) {
    return rewriteFile(engine, inPath, outPath, std::string(), true, encoding, true);
}

}  // namespace Parlune
