#include "text/bytescan.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Parlune {

#ifdef __SSE2__
namespace {

// The places among the 16 bytes at p that pass the test, one bit each.
inline __m128i passing(const unsigned char* p, __m128i want, __m128i fold) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_cmpeq_epi8(_mm_or_si128(bytes, fold), want);
}

inline unsigned bitsOf(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)) & 0xFFFFu; }

}  // namespace
#endif

const unsigned char* scanByte(const unsigned char* from, const unsigned char* stop, ByteTest test) {
    if (from >= stop) return stop;
    if (test.fold == 0) {
        const void* hit = std::memchr(from, test.want, static_cast<std::size_t>(stop - from));
        return hit != nullptr ? static_cast<const unsigned char*>(hit) : stop;
    }
    const unsigned char* p = from;
#ifdef __SSE2__
    const __m128i want = _mm_set1_epi8(static_cast<char>(test.want));
    const __m128i fold = _mm_set1_epi8(static_cast<char>(test.fold));
    while (stop - p >= 32) {
        const __m128i a = passing(p, want, fold);
        const __m128i b = passing(p + 16, want, fold);
        if (bitsOf(_mm_or_si128(a, b)) != 0) {
            const unsigned low = bitsOf(a);
            return low != 0 ? p + __builtin_ctz(low) : p + 16 + __builtin_ctz(bitsOf(b));
        }
        p += 32;
    }
#endif
    for (; p < stop; ++p)
        if (test.passes(*p)) return p;
    return stop;
}

const unsigned char* scanPair(const unsigned char* from, const unsigned char* stop, ByteTest first, std::size_t gap,
                              ByteTest second) {
    const unsigned char* p = from;
#ifdef __SSE2__
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(first.want));
    const __m128i fold1 = _mm_set1_epi8(static_cast<char>(first.fold));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(second.want));
    const __m128i fold2 = _mm_set1_epi8(static_cast<char>(second.fold));
    while (stop - p >= 32) {
        const __m128i a = _mm_and_si128(passing(p, want1, fold1), passing(p + gap, want2, fold2));
        const __m128i b = _mm_and_si128(passing(p + 16, want1, fold1), passing(p + 16 + gap, want2, fold2));
        if (bitsOf(_mm_or_si128(a, b)) != 0) {
            const unsigned low = bitsOf(a);
            return low != 0 ? p + __builtin_ctz(low) : p + 16 + __builtin_ctz(bitsOf(b));
        }
        p += 32;
    }
#endif
    for (; p < stop; ++p)
        if (first.passes(p[0]) && second.passes(p[gap])) return p;
    return stop;
}

}  // namespace Parlune
