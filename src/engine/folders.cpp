// Folder walks: the search of every file of a folder (or of the tree below
// it) and the plain listing of the files such a search would visit.
#include "engine/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/fileRun.h"
#include "engine/folderWalk.h"
#include "engine/writers.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "text/documents.h"
#include "text/encoding.h"
#include "text/fileread.h"

namespace Parlune {

namespace {

// Moves the results of one file's run behind those of the files before it,
// each naming the file, and empties the run's lists: their room serves the
// next file.
void keepResults(LxResults& all, LxResults& run, const std::string& path) {
    const std::size_t count = run.size();
    // Room ahead, as a run over one text makes it: growing the lists copies
    // them into fresh memory, and touching fresh memory is most of what
    // gathering many results costs. Room never used costs address space only.
    constexpr std::size_t FIRST_ROOM = std::size_t(1) << 16;
    if (all.size() + count > all.files.capacity())
        all.reserve(std::max({all.size() + count, 2 * all.files.capacity(), FIRST_ROOM}));
    for (std::size_t i = 0; i < count; ++i)
        all.append(path, std::move(run.texts[i]), std::move(run.positions[i]), run.distances[i],
                   std::move(run.tags[i]));
    run.clear();
}

// Puts the positions of a run over the UTF-8 form of a file into the file's
// own terms (as the position type asks), while the texts and tags stay UTF-8
// so that the merged set can be re-encoded in one piece.
void mapToFile(LxParlune& copy, const LxFileText& file) {
    if (file.encoding == ENC_UTF8) return;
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
    if (recursive) {
        // A subfolder without permission is passed over and the walk goes on;
        // the folder itself must open (the option would make a folder without
        // permission an empty walk).
        DIR* top = opendir(folder.c_str());
        if (top == nullptr) return;
        closedir(top);
        recursiveIterator = std::make_unique<std::filesystem::recursive_directory_iterator>(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
    } else {
        dirIterator = std::make_unique<std::filesystem::directory_iterator>(folder, ec);
    }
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
            if (std::filesystem::is_directory(status)) continue;
        }
        const std::string pathText = current.path().string();
        if (mask != "*" && pathText.find("." + mask) == std::string::npos) continue;
        entry = &current;
        return true;
    }
    return false;
}

std::string LxFileIterate::path() const { return entry ? entry->path().string() : std::string(); }

bool LxParlune::fileSearch(const std::string& folder, const std::string& mask, bool recursive) {
    FolderWalk walk(folder, mask, recursive);
    if (!walk.opened()) {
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

    std::string lastError;
    std::string lastErrorExp;
    // Remembers a file that could not be searched; the message names it, so
    // that one failing document is reported without hiding the others.
    auto fileFailed = [&](const std::string& path) {
        if (errorMsg.empty()) return;
        log("file skipped '" + path + "': " + errorMsg);
        lastError = errorMsg;
        lastErrorExp = errorExp;
    };

    LxFileText file;
    while (walk.next()) {
        // Only regular files have a text: a FIFO, device or socket is never
        // opened, a dangling link has nothing behind it. The type comes from
        // the listing (the walk asked the file system where it had to).
        if (!walk.regular()) continue;
        const std::string& path = walk.path();
        clearError();
        bool found = false;
        if (plainTextPath(path)) {
            // The listing said it is a regular file: opened relative to its
            // folder, without asking for its status first.
            const KnownRegularFile listed(path, walk.folderFd(), walk.name());
            found = runFileUtf8(copy, path, ENC_DEFAULT, file);
        } else {
            const std::string readable = decodeRegularFile(path);
            if (readable == "NULL") {
                fileFailed(path);
                continue;
            }
            found = runFileUtf8(copy, readable, ENC_DEFAULT, file);
            // A private converted copy: read, and gone again.
            removeDecoded(readable);
        }
        copy.text.reset();  // the read buffer stays for the next file
        if (!found) {
            fileFailed(path);
            continue;
        }
        mapToFile(copy, file);
        results.kind = copy.results.kind;
        // The walk goes in the byte order of the paths, so the results
        // stand in file-name order as they come; one file's stay together
        // in the order its run made them.
        keepResults(results, copy.results, path);
        copy.results.kind = mode;
        copy.results.positionType = config.positionType;
    }

    // Every file's texts are UTF-8 here; they are brought into the caller's
    // encoding together, so one set never mixes encodings.
    results.encoding = ENC_UTF8;
    const int target = encoding;
    if (target != ENC_UTF8 && isEncodingId(target)) {
        for (std::string& found : results.texts) found = utf8ToEnc(found, target);
        for (std::string& resultTag : results.tags) resultTag = utf8ToEnc(resultTag, target);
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

bool searchOutputApart(const std::string& folder, const std::string& mask, bool recursive, const std::string& outFile) {
    const auto refuse = [] {
        setError(ERR_FILE + ", in- and out file must differ");
        return false;
    };
    struct stat out {};
    if (::stat(outFile.c_str(), &out) == 0) {
        // A pipe or device is written where it is, and the walk reads none.
        if (!S_ISREG(out.st_mode)) return true;
        FolderWalk walk(folder, mask, recursive);
        while (walk.next()) {
            struct stat in {};
            if (walk.regular() && readablePath(walk.path()) && fstatat(walk.folderFd(), walk.name(), &in, 0) == 0 &&
                in.st_dev == out.st_dev && in.st_ino == out.st_ino)
                return refuse();
        }
        return true;
    }
    // Not there yet: made in the folder its path names. When the walk goes
    // through that folder, the path it would give the file decides, as for
    // any file there.
    const std::string::size_type slash = outFile.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : outFile.substr(0, slash);
    const std::string name = slash == std::string::npos ? outFile : outFile.substr(slash + 1);
    char* realParent = ::realpath(parent.c_str(), nullptr);
    char* realFolder = folder.empty() ? nullptr : ::realpath(folder.c_str(), nullptr);
    std::string below;  // the part of the path below the folder, "" for none
    bool inside = false;
    if (realParent != nullptr && realFolder != nullptr) {
        const std::string at(realParent);
        std::string top(realFolder);
        if (at == top) {
            inside = true;
        } else if (recursive) {
            if (top.back() != '/') top += '/';
            if (at.compare(0, top.size(), top) == 0) {
                inside = true;
                below = at.substr(top.size()) + "/";
            }
        }
    }
    std::free(realParent);
    std::free(realFolder);
    if (!inside || name.empty()) return true;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += below + name;
    const bool taken = mask.empty() || mask == "*" || path.find("." + mask) != std::string::npos;
    return taken && readablePath(path) ? refuse() : true;
}

void printFiles(const std::string& folder, const std::string& mask, bool recursive) {
    FolderWalk walk(folder, mask, recursive);
    while (walk.next()) output(walk.path() + "\n");
}

}  // namespace Parlune
