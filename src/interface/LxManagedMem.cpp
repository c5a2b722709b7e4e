#include "interface/LxManagedMem.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>

#include "runtime/error.h"
#include "runtime/state.h"

Parlune::LxManagedMem iMemory;

namespace Parlune {

namespace {

void fill(char* block, const std::string& text) {
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
}

// Lengths go out as int: a longer text would reach the caller as a wrong,
// even negative, length.
void checkLength(const std::string& text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("text too long for the interface: " + std::to_string(text.size()) + " bytes, at most " +
                                std::to_string(INT_MAX));
}

}  // namespace

void LxManagedMem::addBuffer(const std::string& text, const char** out, int* outLength) {
    checkLength(text);
    const std::size_t bytes = text.size() + 1;
    std::lock_guard<std::mutex> guard(slotsMutex);
    if (relocateBuffer && *out != nullptr) {
        const auto held = slotOf.find(*out);
        if (held != slotOf.end()) {
            const std::size_t index = held->second;
            char* moved = static_cast<char*>(std::realloc(slots[index].second, bytes));
            if (moved == nullptr) throw std::bad_alloc();
            if (moved != slots[index].second) {
                // The node keeps its place in memory; only its key changes.
                auto node = slotOf.extract(held);
                node.key() = moved;
                slotOf.insert(std::move(node));
                slots[index].second = moved;
            }
            fill(moved, text);
            *out = moved;
            *outLength = static_cast<int>(text.size());
            return;
        }
    }
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr) throw std::bad_alloc();
    // Every step that can fail comes before a slot is taken.
    const bool append = freeSlots.empty();
    try {
        if (append) slots.emplace_back(false, nullptr);
    } catch (...) {
        std::free(block);
        throw;
    }
    const std::size_t index = append ? slots.size() - 1 : freeSlots.top();
    try {
        slotOf.emplace(block, index);
    } catch (...) {
        if (append) slots.pop_back();
        std::free(block);
        throw;
    }
    if (!append) freeSlots.pop();
    slots[index] = {true, block};
    fill(block, text);
    *out = block;
    *outLength = static_cast<int>(text.size());
}

void LxManagedMem::clearBuffer(const char* buffer) {
    {
        std::lock_guard<std::mutex> guard(slotsMutex);
        // A released slot holds a null address: null names the first of them,
        // whose release changes nothing.
        if (buffer == nullptr && !freeSlots.empty()) return;
        const auto held = slotOf.find(buffer);
        if (held != slotOf.end()) {
            const std::size_t index = held->second;
            freeSlots.push(index);
            std::free(slots[index].second);
            slots[index] = {false, nullptr};
            slotOf.erase(held);
            return;
        }
    }
    std::ostringstream address;
    address << static_cast<const void*>(buffer);
    setError(ERR_SYSTEM + ", address(" + address.str() + ") not found in buffer");
}

}  // namespace Parlune
