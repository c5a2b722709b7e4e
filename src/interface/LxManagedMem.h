// The table of text buffers that the library hands to its callers.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Parlune {

class LxManagedMem {
public:
    // In-use flag and heap block (null once released). Slots are never removed.
    std::vector<std::pair<bool, char*>> slots;
    // Guards slots: blocks are handed out and released from any thread.
    std::mutex slotsMutex;

    LxManagedMem() = default;
    LxManagedMem(const LxManagedMem&) = delete;
    LxManagedMem& operator=(const LxManagedMem&) = delete;
    // Releases the list only; blocks still handed out stay valid.
    ~LxManagedMem() = default;

    // Copies text into a NUL-terminated heap block and hands it out; in the
    // thread's reuse mode a block of this table given in *out is refilled.
    void addBuffer(const std::string& text, const char** out, int* outLength);
    // Releases one block; an address not in the table sets the error state.
    void clearBuffer(const char* buffer);
};

}  // namespace Parlune

// The process-wide buffer table.
extern Parlune::LxManagedMem iMemory;
