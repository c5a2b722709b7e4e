// The walk of a folder search: every entry that is no folder, below a folder
// (or in it only), whose path carries the extension mask, in the byte order
// of the paths. Each folder is read whole through its own descriptor, its
// entries are sorted, and its files are named relative to it, so the kernel
// never resolves a file's whole path again; the path text is kept in one
// buffer that every entry reuses, and so is the storage of each level.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Parlune {

class FolderWalk {
public:
    // Opens the folder (links followed, as the user named it); opened()
    // tells whether that worked. An empty mask takes every entry, as "*".
    FolderWalk(const std::string& folder, const std::string& mask, bool recursive);
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    bool opened() const { return wasOpened; }

    // Moves to the next entry that is no folder (a link to a folder counts as
    // a folder) and whose path text holds "." and the mask; false once the
    // walk is over. A subfolder that cannot be opened is passed over, and so
    // is an entry whose type cannot be read.
    bool next();

    // The current entry: its path text (the folder as given joined with the
    // names below it), the descriptor of its folder and its name there, and
    // whether it is a regular file (links followed).
    const std::string& path() const { return pathText; }
    int folderFd() const { return entryFolder; }
    const char* name() const { return entryName; }
    bool regular() const { return entryRegular; }

private:
    struct Entry {
        std::size_t offset;  // of the name in the level's names
        std::size_t length;
        unsigned char type;  // DT_DIR, DT_REG, DT_LNK, or DT_UNKNOWN for what nothing stands behind
    };
    struct Level {
        DIR* dir = nullptr;
        std::size_t pathLength = 0;  // length of the folder's path text, separator included
        std::string names;           // every name, each ended by a zero byte
        std::vector<Entry> entries;  // in the byte order of their paths
        std::size_t at = 0;          // the next entry to visit
    };
    void enter(DIR* dir);
    void leave();

    std::vector<Level> levels;  // levels[0, depth) are open; deeper ones keep their storage
    std::size_t depth = 0;
    std::string pathText;
    std::string dotMask;  // "." + mask; empty for every entry
    int entryFolder = -1;
    const char* entryName = nullptr;
    bool entryRegular = false;
    bool recursive;
    bool wasOpened = false;
};

}  // namespace Parlune
