// Where words begin and end, with the answers of the block finder for a run
// of letters ended by a separator (findWord: findBlock with CLASS_LETTER and
// CLASS_NOT_SEPARATOR), for walks that test place after place. ASCII code
// points are looked up in tables taken once, when the walk is made, from the
// thread's settings, instead of building each one's UTF-8 text and comparing
// it with every separator; any other code point goes the general way.
#pragma once

#include <cstdint>

#include "text/LxAccess.h"

namespace Parlune {

class WordWalk {
public:
    // Reads the thread's `separators` now: a walk holds for settings that
    // do not change while it is used.
    explicit WordWalk(LxAccess& access);

    // The last byte of the word that begins at p, or NPOS when none does;
    // ascii tells whether the word is ASCII only.
    std::uint64_t wordAt(std::uint64_t p, bool& ascii);

    // The first position from p on that the ASCII tables alone do not rule
    // out as the beginning of a word: positions whose ASCII code point
    // follows an ASCII letter or an ASCII code point that is no separator
    // are passed over, as a walk would step over them one by one.
    std::uint64_t nextCandidate(std::uint64_t p);

    // Bytes from p to the next code point (at least one).
    std::uint64_t stepAt(std::uint64_t p);

    // The first place from p on, stepping code point by code point, where a
    // word begins; NPOS when none does before the end of the text.
    std::uint64_t firstWord(std::uint64_t p);

    // Drops the window kept: anything else that reads the text may move it.
    // Whoever reads the text between two calls of the walk calls this first.
    void forget() { count = 0; }

private:
    LxAccess& access;
    bool letter[128];
    bool stop[128];
    bool rejects[128];           // a code point no word can follow
    const char* data = nullptr;  // bytes from `begin` on, `count` of them
    std::uint64_t begin = 0;
    std::uint64_t count = 0;

    // The byte at q, or -1 when it cannot be read.
    int byteAt(std::uint64_t q) {
        if (q - begin >= count || q < begin) return refill(q);
        return static_cast<unsigned char>(data[q - begin]);
    }
    // byteAt for a q outside the window kept: moves the window to q.
    int refill(std::uint64_t q);
    static constexpr std::uint64_t WALK_WINDOW = 1 << 16;
};

}  // namespace Parlune
