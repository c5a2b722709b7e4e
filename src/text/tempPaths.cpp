#include "text/tempPaths.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace Parlune {

namespace {

// A handful of files are in flight at a time (one output, one converted
// document per thread that searches a folder); fixed storage keeps the
// signal handler free of allocation and locks.
constexpr int SLOTS = 64;
constexpr std::size_t PATH_ROOM = 4096;

struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 held
    // Initialized, so that the table is zero from the start: made at run
    // time instead, it would touch every one of its pages in every process.
    char path[PATH_ROOM] = {};
};

Slot slots[SLOTS];

}  // namespace

int holdTempPath(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_ROOM) return -1;
    for (int i = 0; i < SLOTS; ++i) {
        int expected = 0;
        if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(2);
        return i;
    }
    return -1;
}

void releaseTempPath(int slot) {
    if (slot < 0 || slot >= SLOTS) return;
    slots[slot].state.store(0);
}

void removeHeldTempPaths() {
    for (Slot& slot : slots)
        if (slot.state.load() == 2) unlink(slot.path);
}

}  // namespace Parlune
