// The walk of a folder search, one open folder per level of the tree.
#include "engine/folderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Parlune {

FolderWalk::FolderWalk(const std::string& folder, const std::string& mask, bool recursiveWalk)
    : recursive(recursiveWalk) {
    if (!mask.empty() && mask != "*") dotMask = "." + mask;
    if (folder.empty()) return;
    DIR* top = opendir(folder.c_str());
    if (top == nullptr) return;
    wasOpened = true;
    pathText = folder;
    // Joined as the path library joins: no second separator behind one the
    // folder text already ends with.
    if (pathText.back() != '/') pathText += '/';
    pathText.reserve(pathText.size() + 256);
    enter(top);
}

FolderWalk::~FolderWalk() {
    while (depth > 0) leave();
}

// Reads the whole folder and sorts its entries by the byte order of the
// paths they lead to: a folder's name stands for the name and a "/" (the
// files below it follow it that way), so that a walk that goes into each
// folder where it stands visits the files in the order of their paths.
void FolderWalk::enter(DIR* dir) {
    if (depth == levels.size()) levels.emplace_back();
    Level& level = levels[depth++];
    level.dir = dir;
    level.pathLength = pathText.size();
    level.names.clear();
    level.entries.clear();
    level.at = 0;
    const int fd = dirfd(dir);
    // A failure to read the folder ends its listing; the walk goes on.
    while (const dirent* item = readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            // No type in the listing: the entry itself decides whether it is
            // a folder to go into (a link to one is not gone into).
            struct stat status {};
            if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                // Gone meanwhile: listed as no regular file, as a dangling
                // link is; another failure skips the entry.
                if (errno != ENOENT && errno != ENOTDIR) continue;
            } else if (S_ISDIR(status.st_mode)) {
                type = DT_DIR;
            } else if (S_ISLNK(status.st_mode)) {
                type = DT_LNK;
            } else if (S_ISREG(status.st_mode)) {
                type = DT_REG;
            }
        } else if (type != DT_DIR && type != DT_REG && type != DT_LNK) {
            type = DT_UNKNOWN;  // FIFO, device, socket: no regular file
        }
        if (type == DT_DIR && !recursive) continue;
        const std::size_t length = std::strlen(name);
        level.entries.push_back(Entry{level.names.size(), length, type});
        level.names.append(name, length + 1);
    }
    const char* names = level.names.data();
    std::sort(level.entries.begin(), level.entries.end(), [names](const Entry& a, const Entry& b) {
        const std::size_t common = std::min(a.length, b.length);
        const int order = std::memcmp(names + a.offset, names + b.offset, common);
        if (order != 0) return order < 0;
        if (a.length == b.length) return false;
        // One name begins the other (two entries never share a name): the
        // shorter one's next byte is its "/" when it is a folder, else none.
        if (a.length < b.length) return a.type != DT_DIR || static_cast<unsigned char>(names[b.offset + common]) > '/';
        return b.type == DT_DIR && static_cast<unsigned char>(names[a.offset + common]) < '/';
    });
}

void FolderWalk::leave() {
    closedir(levels[--depth].dir);
    levels[depth].dir = nullptr;
}

bool FolderWalk::next() {
    entryName = nullptr;
    entryRegular = false;
    entryFolder = -1;
    while (depth > 0) {
        Level& level = levels[depth - 1];
        if (level.at == level.entries.size()) {
            leave();
            continue;
        }
        const Entry entry = level.entries[level.at++];
        const char* itemName = level.names.data() + entry.offset;
        const int fd = dirfd(level.dir);
        pathText.resize(level.pathLength);
        pathText.append(itemName, entry.length);
        if (entry.type == DT_DIR) {
            // A folder that cannot be opened (no permission, gone meanwhile,
            // replaced by a link) is passed over; the rest of the walk goes on.
            const int sub = openat(fd, itemName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            DIR* dir = fdopendir(sub);
            if (dir == nullptr) {
                close(sub);
                continue;
            }
            pathText += '/';
            enter(dir);
            continue;
        }
        if (!dotMask.empty() && pathText.find(dotMask) == std::string::npos) continue;
        bool regular = entry.type == DT_REG;
        if (entry.type == DT_LNK) {
            // What the link leads to: a folder is skipped, a dangling link is
            // listed (nothing stands behind it, so nothing is read), a target
            // whose type cannot be read is skipped.
            struct stat status {};
            if (fstatat(fd, itemName, &status, 0) != 0) {
                if (errno != ENOENT && errno != ENOTDIR) continue;
            } else if (S_ISDIR(status.st_mode)) {
                continue;
            } else {
                regular = S_ISREG(status.st_mode);
            }
        }
        entryFolder = fd;
        entryName = itemName;
        entryRegular = regular;
        return true;
    }
    return false;
}

}  // namespace Parlune
