// The table of text buffers that the library hands to its callers.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Parlune {

class LxManagedMem {
public:
    // In-use flag and heap block (null once released). Slots are never removed.
    std::vector<std::pair<bool, char*>> slots;
    // The slot of each block handed out, by address: handing out and releasing
    // look a block up here instead of walking every slot under the lock.
    std::unordered_map<const char*, std::size_t> slotOf;
    // The released slots, lowest first: the next block takes the first free slot.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<std::size_t>> freeSlots;
    // Guards the three fields above: blocks are handed out and released from any thread.
    std::mutex slotsMutex;

    LxManagedMem() = default;
    LxManagedMem(const LxManagedMem&) = delete;
    LxManagedMem& operator=(const LxManagedMem&) = delete;
    // Releases the list only; blocks still handed out stay valid.
    ~LxManagedMem() = default;

    // Copies text into a NUL-terminated heap block and hands it out; in the
    // thread's reuse mode a block of this table given in *out is refilled.
    // A text whose length does not fit *outLength throws std::length_error
    // and hands nothing out.
    void addBuffer(const std::string& text, const char** out, int* outLength);
    // Releases one block; an address not in the table sets the error state.
    void clearBuffer(const char* buffer);
};

}  // namespace Parlune

// The process-wide buffer table.
extern Parlune::LxManagedMem iMemory;
