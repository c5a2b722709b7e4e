/*
 * Shrinks a buffer to the 2 MB boundaries inside it and hints that range to madvise, ignoring the
 * result; without MADV_HUGEPAGE it does nothing.
 */
#include "text/hugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace Parlune {

void adviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;
    if (data == nullptr || bytes < 4 * HUGE_PAGE) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up, end rounds down, so neighbouring memory is never advised: 9 MB starting at
    // address 3 MB gives 4 MB to 12 MB.
    const std::uintptr_t first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (begin + bytes) & ~(HUGE_PAGE - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace Parlune
