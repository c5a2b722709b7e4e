// Folder walks: the search of every file below a folder (a member of the
// engine, LxParlune::fileSearch) and the plain listing of the files such a
// search would visit.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/LxParlune.h"

namespace Parlune {

// The state of one walk over a folder, or over the whole tree below it.
class LxFileIterate {
public:
    // Exactly one of the two iterators is set, by `recursive`.
    std::unique_ptr<std::filesystem::directory_iterator> dirIterator;
    std::unique_ptr<std::filesystem::recursive_directory_iterator> recursiveIterator;
    const std::filesystem::directory_entry* entry = nullptr;  // the entry taken last; null between entries
    bool recursive = false;
    bool atEnd = true;  // true until the walk opened, and again once it is over or failed
    std::string mask;   // extension mask; "*" for an empty one

    // Opens the walk; atEnd stays true when the folder cannot be opened.
    LxFileIterate(const std::string& folder, const std::string& extensionMask, bool recursive);
    LxFileIterate(const LxFileIterate&) = delete;
    LxFileIterate& operator=(const LxFileIterate&) = delete;
    ~LxFileIterate() = default;

    // Moves to the next file whose path the mask takes (folders are never
    // taken); false once the walk is over or advancing it failed.
    bool next();
    // The path text of the current entry, as the walk formed it.
    std::string path() const;

private:
    bool started = false;
};

// Writes the path of every file a folder search with these arguments would
// visit, one per line, to standard output. A folder that cannot be opened
// prints nothing.
void printFiles(const std::string& folder, const std::string& mask, bool recursive);

// Whether a folder search with these arguments may write its results to
// `outFile`: not when that is one of the files the search reads (the same
// file, reached by any name), nor when it would be made where the search
// would read it (a later search would read the results as text): in a folder
// the walk goes through, with a path the mask takes and a kind of file the
// search reads. Sets the error "in- and out file must differ" when it may not.
bool searchOutputApart(const std::string& folder, const std::string& mask, bool recursive, const std::string& outFile);

}  // namespace Parlune
