#pragma once
// The search of "find" over plain literals: the literals matched back to
// back, each compared exactly or, under "~", as an upper-cased comparison
// text (caseless.h). One or two bytes that every match holds at fixed
// distances from its start pick the candidates (bytescan.h); each candidate
// is then compared whole. Where the first letter under "~" has forms outside
// ASCII (the long s of "s"), their first bytes are candidates as well.

#include <cstdint>
#include <string>
#include <vector>

#include "text/LxAccess.h"
#include "text/bytescan.h"

namespace Parlune {

class LiteralScan {
public:
    // Appends a literal: its comparison text, not empty (upper-cased when
    // caseless). Only before the first search.
    void add(const std::string& text, bool caseless);
    // One past the last byte of the literals matched back to back at pos;
    // -1 when they do not match there.
    std::uint64_t matchAt(LxAccess& text, std::uint64_t pos);
    // First position at or after from where matchAt matches; -1 for none,
    // also when a refill comes back short. The scans remember how far they
    // got, so that a search from candidate to candidate reads the text once:
    // the text must not change between two calls (see forget).
    std::uint64_t find(LxAccess& text, std::uint64_t from);
    // The last position in [from, limit) where matchAt matches; -1 for none.
    std::uint64_t findLast(LxAccess& text, std::uint64_t from, std::uint64_t limit);
    // Forgets what the scans remember (for another text).
    void forget();

private:
    struct Part {
        std::string text;
        bool caseless = false;
    };
    // A source of candidates: what its last scan found. No candidate stands
    // in [from, next); when found, one stands at next.
    struct Cursor {
        std::uint64_t from = UINT64_MAX;
        std::uint64_t next = 0;
        bool found = false;
    };

    void prepare();
    // The first match in [from, limit); -1 for none. complete is false when
    // a refill came back short (nothing may be remembered then).
    std::uint64_t scan(LxAccess& text, std::uint64_t from, std::uint64_t limit, bool& complete);
    // Bytes of t (tn readable) that the literals match back to back; -1 for none.
    std::uint64_t compareAt(const unsigned char* t, std::uint64_t tn) const;
    // The next candidate of a source at or after at, below regionEnd (else
    // regionEnd or beyond): the window's bytes from base lie at data, avail
    // of them. Source -1 is the byte filter, source i >= 0 the lead byte i.
    std::uint64_t nextCandidate(int source, std::uint64_t at, std::uint64_t regionEnd, const unsigned char* data,
                                std::uint64_t base, std::uint64_t avail);

    std::vector<Part> parts;
    bool prepared = false;
    // The byte of a literal that is one plain byte (a blank, a comma), else
    // -1: its search is one memchr per window, without candidates.
    int singleByte = -1;
    std::uint64_t span = 0;  // the most bytes a match can cover
    // The byte filter: one or two tests at fixed offsets from a match's
    // start (tests 0 when a match may begin with a form outside ASCII only).
    int tests = 0;
    ByteTest low, high;
    std::uint64_t lowAt = 0, highAt = 0;
    Cursor filter;
    // First bytes of the forms outside ASCII of the first letter under "~".
    std::vector<unsigned char> leads;
    std::vector<Cursor> leadCursors;
    // What findLast found last: the last match in [lastFrom, lastLimit), in
    // a text of lastSize bytes.
    std::uint64_t lastFrom = UINT64_MAX;
    std::uint64_t lastLimit = UINT64_MAX;
    std::uint64_t lastAt = UINT64_MAX;
    std::uint64_t lastSize = 0;
    // What find found last: the first match at or after foundFrom (-1 for
    // none), in a text of foundSize bytes. A find that starts again before
    // it reads only the stretch up to foundFrom, so that restarts of a
    // search over dense false candidates do not read to the end each time.
    std::uint64_t foundFrom = UINT64_MAX;
    std::uint64_t foundAt = UINT64_MAX;
    std::uint64_t foundSize = 0;
};

// First position at or after start where matchUpperAt matches the
// upper-cased comparison text; -1 for none (start itself for an empty one
// inside the text).
std::uint64_t findUpper(LxAccess& text, const std::string& upper, std::uint64_t start);

}  // namespace Parlune
