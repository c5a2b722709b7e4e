#pragma once
// The inner loops of the literal searches: the first place where one byte,
// or two bytes a fixed distance apart, pass a test. Sixteen places at a time
// where the compiler offers SSE2, one at a time elsewhere.

#include <cstddef>

namespace Parlune {

// A test of one byte: (byte | fold) == want. An ASCII letter compared
// without case has fold 0x20 and its lower case as want; an exact byte has
// fold 0.
struct ByteTest {
    unsigned char want = 0;
    unsigned char fold = 0;
    bool passes(unsigned char byte) const { return (byte | fold) == want; }
};

// First p in [from, stop) where test passes p[0]; stop when none.
const unsigned char* scanByte(const unsigned char* from, const unsigned char* stop, ByteTest test);

// First p in [from, stop) where first passes p[0] and second passes
// p[gap]; stop when none. Reads bytes up to stop - 1 + gap.
const unsigned char* scanPair(const unsigned char* from, const unsigned char* stop, ByteTest first, std::size_t gap,
                              ByteTest second);

}  // namespace Parlune
