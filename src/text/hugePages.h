// Asking the system to back large, freshly reserved buffers with huge pages.
#pragma once

#include <cstddef>

namespace Parlune {

// Advises huge pages for the whole 2 MB pages inside [data, data + bytes).
// Filling fresh memory page by page costs a fault per 4 KB, which on large
// result lists and documents outweighs the work itself. Only a hint: the
// content is untouched, and buffers below a few MB are left alone.
void adviseHugePages(const void* data, std::size_t bytes);

}  // namespace Parlune
