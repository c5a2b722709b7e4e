// Folder walks: the search of every file of a folder (or of the tree below
// it) and the plain listing of the files such a search would visit.
#include "engine/folders.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/writers.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "text/documents.h"
#include "text/encoding.h"
#include "text/fileread.h"

namespace Parlune {

namespace {

// The results of one file, kept apart until the walk is over.
struct FileBlock {
    std::string path;
    LxResults results;
};

// Appends the lists of one file's results to the merged set.
void append(LxResults& merged, FileBlock& block) {
    LxResults& from = block.results;
    for (std::size_t i = 0; i < from.size(); ++i)
        merged.append(block.path, std::move(from.texts[i]), std::move(from.positions[i]), from.distances[i],
                      std::move(from.tags[i]));
}

// Moves the results of one file's run into a block of their own size and
// empties the run's lists: their room, made for a whole file's worth of
// results, serves the next file instead of being kept (and grown afresh)
// once per file.
void keepResults(LxResults& block, LxResults& run) {
    const std::size_t count = run.size();
    block.kind = run.kind;
    block.positionType = run.positionType;
    block.encoding = run.encoding;
    block.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        block.append(std::move(run.files[i]), std::move(run.texts[i]), std::move(run.positions[i]),
                     run.distances[i], std::move(run.tags[i]));
    run.clear();
}

// Puts the positions of a run over the UTF-8 form of a file into the file's
// own terms (as the position type asks), while the texts and tags stay UTF-8
// so that the merged set can be re-encoded in one piece.
void mapToFile(LxParlune& copy, const LxFileText& file) {
    if (file.encoding == ENC_UTF8)
        return;
    std::vector<std::string> texts = copy.results.texts;
    std::vector<std::string> tags = copy.results.tags;
    encodeResults(file.bytes, file.utf8, copy, file.encoding);
    copy.results.texts = std::move(texts);
    copy.results.tags = std::move(tags);
    copy.results.encoding = ENC_UTF8;
}

}  // namespace

LxFileIterate::LxFileIterate(const std::string& folder, const std::string& extensionMask, bool recursiveWalk)
    : recursive(recursiveWalk), mask(extensionMask.empty() ? std::string("*") : extensionMask) {
    std::error_code ec;
    if (recursive)
        recursiveIterator = std::make_unique<std::filesystem::recursive_directory_iterator>(folder, ec);
    else
        dirIterator = std::make_unique<std::filesystem::directory_iterator>(folder, ec);
    atEnd = static_cast<bool>(ec);
}

bool LxFileIterate::next() {
    entry = nullptr;
    while (!atEnd) {
        std::error_code ec;
        if (started) {
            if (recursive)
                recursiveIterator->increment(ec);
            else
                dirIterator->increment(ec);
            if (ec) {
                atEnd = true;
                return false;
            }
        }
        started = true;
        const bool over = recursive ? *recursiveIterator == std::filesystem::recursive_directory_iterator()
                                    : *dirIterator == std::filesystem::directory_iterator();
        if (over) {
            atEnd = true;
            return false;
        }
        const std::filesystem::directory_entry& current = recursive ? **recursiveIterator : **dirIterator;
        // The type of what the entry leads to: a link to a folder is a folder.
        // A regular file is known from the listing itself; the file system is
        // asked only for links, for entries the listing gave no type for, and
        // for the rest (folders, FIFOs, devices).
        std::error_code typeError;
        if (!current.is_regular_file(typeError)) {
            const std::filesystem::file_status status = current.status(typeError);
            if (typeError && status.type() != std::filesystem::file_type::not_found)
                continue;  // a type nobody can read: skipped, the walk goes on
            if (std::filesystem::is_directory(status))
                continue;
        }
        const std::string pathText = current.path().string();
        if (mask != "*" && pathText.find("." + mask) == std::string::npos)
            continue;
        entry = &current;
        return true;
    }
    return false;
}

std::string LxFileIterate::path() const {
    return entry ? entry->path().string() : std::string();
}

bool LxParlune::fileSearch(const std::string& folder, const std::string& mask, bool recursive) {
    LxFileIterate walk(folder, mask, recursive);
    if (walk.atEnd) {
        setError(ERR_FILE + ", path " + folder + " not found or no permission");
        return false;
    }
    LxParlune copy(*this);
    results.kind = mode;
    results.positionType = config.positionType;
    results.clear();
    copy.results.kind = mode;
    copy.results.positionType = config.positionType;
    copy.results.clear();

    std::vector<FileBlock> blocks;
    std::string lastError;
    std::string lastErrorExp;
    // Remembers a file that could not be searched; the message names it, so
    // that one failing document is reported without hiding the others.
    auto fileFailed = [&](const std::string& path) {
        if (errorMsg.empty())
            return;
        log("file skipped '" + path + "': " + errorMsg);
        lastError = errorMsg;
        lastErrorExp = errorExp;
    };

    while (walk.next()) {
        // Only regular files have a text: a FIFO, device or socket is never
        // opened, a dangling link has nothing behind it. The type comes from
        // the listing (next() asked the file system where it had to).
        std::error_code typeError;
        if (!walk.entry->is_regular_file(typeError))
            continue;
        const std::string path = walk.path();
        clearError();
        const std::string readable = decodeRegularFile(path);
        if (readable == "NULL") {
            fileFailed(path);
            continue;
        }
        LxFileText file;
        bool found = false;
        {
            // The listing said it is a regular file: opened without asking again.
            const KnownRegularFile listed(readable);
            found = runFileUtf8(copy, readable, ENC_DEFAULT, file);
        }
        copy.text.reset();  // the read buffer stays for the next file
        if (readable != path) {
            // A private converted copy: read, and gone again.
            std::error_code ec;
            std::filesystem::remove(readable, ec);
        }
        if (!found) {
            fileFailed(path);
            continue;
        }
        mapToFile(copy, file);
        results.kind = copy.results.kind;
        blocks.push_back(FileBlock{path, LxResults()});
        keepResults(blocks.back().results, copy.results);
        copy.results.kind = mode;
        copy.results.positionType = config.positionType;
    }

    // File-name order (byte order); one file's results stay together in the
    // order its run made them. The blocks stay where they are (only their
    // numbers are sorted) and the merged lists are made to size once.
    std::vector<std::size_t> order(blocks.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        order[i] = i;
        total += blocks[i].results.texts.size();
    }
    std::stable_sort(order.begin(), order.end(),
                     [&blocks](std::size_t a, std::size_t b) { return blocks[a].path < blocks[b].path; });
    results.files.reserve(total);
    results.texts.reserve(total);
    results.positions.reserve(total);
    results.distances.reserve(total);
    results.tags.reserve(total);
    for (std::size_t i : order)
        append(results, blocks[i]);

    // Every file's texts are UTF-8 here; they are brought into the caller's
    // encoding together, so one set never mixes encodings.
    results.encoding = ENC_UTF8;
    const int target = encoding;
    if (target != ENC_UTF8 && isEncodingId(target)) {
        for (std::string& found : results.texts)
            found = utf8ToEnc(found, target);
        for (std::string& resultTag : results.tags)
            resultTag = utf8ToEnc(resultTag, target);
        results.encoding = target;
    }

    const bool any = !results.files.empty();
    if (any) {
        clearError();
    } else if (!lastError.empty()) {
        errorMsg = lastError;
        errorExp = lastErrorExp;
    }
    return any;
}

void printFiles(const std::string& folder, const std::string& mask, bool recursive) {
    LxFileIterate walk(folder, mask, recursive);
    while (walk.next())
        output(walk.path() + "\n");
}

}  // namespace Parlune
