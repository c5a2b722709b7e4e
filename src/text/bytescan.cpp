#include "text/bytescan.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Where the compiler can build AVX2 code for x86-64, the pair scan takes 32
// places at a time on processors that have it (asked once at run time).
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PARLUNE_AVX2 1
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
    // A letter without case: the pair scan with the same test twice.
    return scanPair(from, stop, test, 0, test);
}

#ifdef PARLUNE_AVX2
namespace {

__attribute__((target("avx2"))) inline __m256i passing32(const unsigned char* p, __m256i want, __m256i fold) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_cmpeq_epi8(_mm256_or_si256(bytes, fold), want);
}

// The pair scan over the whole 64-byte blocks from p on; gives the first
// hit, or where the blocks end.
__attribute__((target("avx2"))) const unsigned char* scanPairAvx2(const unsigned char* p, const unsigned char* stop,
                                                                  ByteTest first, std::size_t gap, ByteTest second) {
    const __m256i want1 = _mm256_set1_epi8(static_cast<char>(first.want));
    const __m256i fold1 = _mm256_set1_epi8(static_cast<char>(first.fold));
    const __m256i want2 = _mm256_set1_epi8(static_cast<char>(second.want));
    const __m256i fold2 = _mm256_set1_epi8(static_cast<char>(second.fold));
    while (stop - p >= 64) {
        const __m256i a = _mm256_and_si256(passing32(p, want1, fold1), passing32(p + gap, want2, fold2));
        const __m256i b = _mm256_and_si256(passing32(p + 32, want1, fold1), passing32(p + 32 + gap, want2, fold2));
        if (!_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) {
            const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
            return low != 0 ? p + __builtin_ctz(low)
                            : p + 32 + __builtin_ctz(static_cast<std::uint32_t>(_mm256_movemask_epi8(b)));
        }
        p += 64;
    }
    return p;
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");

}  // namespace
#endif

const unsigned char* scanPair(const unsigned char* from, const unsigned char* stop, ByteTest first, std::size_t gap,
                              ByteTest second) {
    const unsigned char* p = from;
#ifdef PARLUNE_AVX2
    if (haveAvx2 && stop - p >= 64) {
        p = scanPairAvx2(p, stop, first, gap, second);
        // A hit, or fewer than 64 places left for the loops below (which
        // find a hit in the last block again at once).
        if (stop - p >= 64) return p;
    }
#endif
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
