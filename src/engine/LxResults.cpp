// The result set's members that are not defined with the class: the one
// that is part of the library's interface, and the growth of the lists.
#include "engine/LxResults.h"

#include <algorithm>
#include <new>

#include "text/hugePages.h"

namespace Parlune {

namespace {

// Most results the first growth of the lists makes room for.
constexpr std::uint64_t FIRST_ROOM_MAX = std::uint64_t(1) << 23;

// Bytes at the front of a list left to ordinary pages: a huge page is
// cleared whole at its first touch, which a set of a few results would pay
// for in every list.
constexpr std::size_t SMALL_PAGES = std::size_t(4) << 20;

template <class List>
void adviseList(const List& list) {
    const std::size_t bytes = list.capacity() * sizeof(typename List::value_type);
    if (bytes > SMALL_PAGES)
        adviseHugePages(reinterpret_cast<const char*>(list.data()) + SMALL_PAGES, bytes - SMALL_PAGES);
}

}  // namespace

void LxResults::clear() {
    files.clear();
    texts.clear();
    positions.clear();
    distances.clear();
    tags.clear();
}

// Growing a list copies it into fresh memory, and touching fresh memory is
// most of what storing many results costs. The first growth therefore makes
// room for one result per four bytes of text (a short word and a blank);
// room that is never used costs address space only. Later growth doubles.
// When the room cannot be had, the lists grow as they would anyway.
void LxResults::grow(std::uint64_t textSize) {
    const std::size_t have = files.capacity();
    const std::uint64_t first = std::min(textSize / 4, FIRST_ROOM_MAX);
    const std::size_t want = std::max<std::size_t>({static_cast<std::size_t>(first), 2 * have, 16});
    try {
        reserve(want);
    } catch (const std::bad_alloc&) {
        return;
    }
    adviseList(files);
    adviseList(texts);
    adviseList(positions);
    adviseList(distances);
    adviseList(tags);
}

}  // namespace Parlune
