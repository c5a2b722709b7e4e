#include "interface/LxManagedMem.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "runtime/error.h"
#include "runtime/state.h"

Parlune::LxManagedMem iMemory;

namespace Parlune {

namespace {

void fill(char* block, const std::string& text) {
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
}

}  // namespace

void LxManagedMem::addBuffer(const std::string& text, const char** out, int* outLength) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    const std::size_t bytes = text.size() + 1;
    if (relocateBuffer && *out != nullptr) {
        std::pair<bool, char*>* reused = nullptr;
        for (auto& slot : slots) {
            if (slot.first && slot.second == *out) {
                char* moved = static_cast<char*>(std::realloc(slot.second, bytes));
                if (moved == nullptr) throw std::bad_alloc();
                slot.second = moved;
                fill(moved, text);
                reused = &slot;
            }
        }
        if (reused != nullptr) {
            *out = reused->second;
            *outLength = static_cast<int>(text.size());
            return;
        }
    }
    std::pair<bool, char*>* slotToUse = nullptr;
    for (auto& slot : slots) {
        if (!slot.first) {
            slotToUse = &slot;
            break;
        }
    }
    if (slotToUse == nullptr) {
        slots.emplace_back(false, nullptr);
        slotToUse = &slots.back();
    }
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr) throw std::bad_alloc();
    fill(block, text);
    slotToUse->first = true;
    slotToUse->second = block;
    *out = block;
    *outLength = static_cast<int>(text.size());
}

void LxManagedMem::clearBuffer(const char* buffer) {
    {
        std::lock_guard<std::mutex> guard(slotsMutex);
        for (auto& slot : slots) {
            if (slot.second == buffer) {
                slot.first = false;
                std::free(slot.second);
                slot.second = nullptr;
                return;
            }
        }
    }
    std::ostringstream address;
    address << static_cast<const void*>(buffer);
    setError(ERR_SYSTEM + ", address(" + address.str() + ") not found in buffer");
}

}  // namespace Parlune
