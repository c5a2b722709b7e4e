// The nearest and block searches built on the similarity measures.
//
// The searches rate many candidates against one pattern, so the pattern is
// decoded and upper-cased once per search, candidates are decoded into buffers
// that are kept for the whole search, and the sliding window is moved by one
// code point at a time without decoding it again. Every rating a search
// computes is the rating the public measure gives for the same two texts;
// the window search passes over windows that provably rate below its limit.
#include "engine/nearestSearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/algos.h"
#include "engine/bitParallel.h"
#include "engine/jaroMatch.h"
#include "engine/measureKernels.h"
#include "engine/patternAlphabet.h"
#include "engine/ratings.h"
#include "engine/similarityBounds.h"
#include "language/codes.h"
#include "runtime/settingValues.h"
#include "runtime/state.h"
#include "text/caseless.h"
#include "text/charclass.h"
#include "text/globals.h"
#include "text/textutil.h"
#include "text/utf8.h"
#include "text/wordWalk.h"

namespace Parlune {

namespace {

// Appends the UTF-8 form of a code point (values beyond the Unicode range are
// written as the single byte FF, as the converters write the invalid marker).
void appendUtf8(std::string& out, char32_t cp) {
    if (!appendCP(out, cp)) out.push_back(static_cast<char>(0xFF));
}

// Most words of masks the bit-parallel Levenshtein of a window search may
// keep (32 MiB).
constexpr std::size_t MAX_MASK_WORDS = std::size_t{1} << 22;

// Search state shared by both candidate walks: the pattern decoded and
// upper-cased once, the candidate buffers and the kernels kept for the whole
// search.
class NearestSearch {
public:
    NearestSearch(const std::string& pattern, LxAccess& access, LxResults& results, double limit, int measure)
        : pattern(pattern), access(access), results(results), limit(limit), measure(measure) {
        decodeCodePoints(pattern.data(), pattern.size(), patRaw, &patUpper);
    }

    bool words();
    bool window();

private:
    const std::string& pattern;
    LxAccess& access;
    LxResults& results;
    double limit;
    int measure;

    std::vector<char32_t> patRaw;
    std::vector<char32_t> patUpper;
    std::vector<char32_t> candRaw;
    std::vector<char32_t> candUpper;
    LxLevenKernel leven;
    LxJaroKernel jaroKernel;
    // Window search: the pattern's alphabet and the kernels and counts that
    // work on its numbers.
    LxPatternAlphabet alphabet;
    LxBitLeven bitLeven;
    LxJaroMatcher jaroMatcher;
    LxWindowCounts counts;
    std::string prefixBuf;

    void store(std::uint64_t begin, std::uint64_t end, double rating) {
        results.makeRoom(access.size());
        results.append(std::string(), access.substr(begin, end - begin + 1), {begin, end}, rating, std::string());
    }

    // Rates a word, its code points already decoded (raw and upper-cased),
    // by the measure of this search.
    double rate(const char32_t* raw, const char32_t* up, std::size_t n) {
        switch (measure) {
        case MEASURE_LEVENSHTEIN:
            return leven.rating(patUpper.data(), patUpper.size(), up, n);
        case MEASURE_LEVENSHTEIN_PREFIX:
            return leven.rating(patUpper.data(), patUpper.size(), up, n) * prefixFactor(up, n);
        default:
            return jaroKernel.jaroWinkler(patRaw.data(), patUpper.data(), patRaw.size(), raw, up, n);
        }
    }

    // True when no candidate of n code points can reach the limit, by the
    // most the measure can give for the two lengths alone: a Levenshtein
    // distance is at least the difference of the lengths (the prefix factor
    // only lowers the rating), Jaro counts at most the shorter length as
    // matching, and Jaro-Winkler adds at most four tenths of what Jaro leaves
    // to 1. The bounds are computed as the measures compute their ratings,
    // and a margin far above rounding keeps every candidate that could pass.
    bool ruledOut(std::size_t n) const {
        const std::size_t np = patRaw.size();
        if (np == 0 || n == 0) return false;
        const double longer = static_cast<double>(std::max(np, n));
        const double shorter = static_cast<double>(std::min(np, n));
        double bound = 1.0;
        switch (measure) {
        case MEASURE_LEVENSHTEIN:
        case MEASURE_LEVENSHTEIN_PREFIX:
        case MEASURE_LEVENSHTEIN_WINDOW:
            bound = 1.0 - (longer - shorter) / longer;
            break;
        default: {
            const double jaro = (shorter / static_cast<double>(np) + shorter / static_cast<double>(n) + 1.0) / 3.0;
            bound = measure == MEASURE_JARO ? jaro : jaro + 0.4 * (1.0 - jaro);
            break;
        }
        }
        return bound + 1e-9 < limit;
    }

    // The prefix test of the Levenshtein-plus measure: compares the first k
    // bytes of the upper-cased forms, where k is three quarters of the
    // pattern's byte length. The candidate's upper-case form is built only as
    // far as k bytes, in a buffer kept for the search.
    double prefixFactor(const char32_t* up, std::size_t n) {
        if (!prefixReady) {
            const std::string u = upperText(pattern);
            prefixLen = static_cast<std::size_t>(static_cast<double>(pattern.size()) * 0.75);
            patPrefix = u.substr(0, std::min(prefixLen, u.size()));
            prefixReady = true;
        }
        prefixBuf.clear();
        for (std::size_t i = 0; i < n && prefixBuf.size() < prefixLen; ++i) appendUtf8(prefixBuf, up[i]);
        if (prefixBuf.size() > prefixLen) prefixBuf.resize(prefixLen);
        return prefixBuf == patPrefix ? 1.0 : 0.8;
    }
    bool prefixReady = false;
    std::size_t prefixLen = 0;
    std::string patPrefix;

    // Decodes the bytes [begin, end] of the text into the candidate buffers,
    // as the measures decode the same bytes taken out as a text.
    void decodeRange(std::uint64_t begin, std::uint64_t end) {
        const std::uint64_t len = end - begin + 1;
        std::uint64_t avail = 0;
        const char* data = access.window(begin, len, avail);
        if (data == nullptr) avail = 0;
        decodeCodePoints(data, static_cast<std::size_t>(std::min(avail, len)), candRaw, &candUpper);
    }
};

bool NearestSearch::words() {
    const std::uint64_t size = access.size();
    WordWalk walk(access);
    std::uint64_t p = 0;
    while ((p = walk.nextCandidate(p)) < size) {
        bool ascii = false;
        const std::uint64_t e = walk.wordAt(p, ascii);
        if (e == NPOS) {
            p += walk.stepAt(p);
            continue;
        }
        // An ASCII word has one code point per byte: a length that rules the
        // candidate out is known without decoding it.
        if (!(ascii && ruledOut(static_cast<std::size_t>(e - p + 1)))) {
            decodeRange(p, e);
            walk.forget();
            if (!ruledOut(candRaw.size())) {
                const double r = rate(candRaw.data(), candUpper.data(), candRaw.size());
                if (r >= limit) {
                    store(p, e, r);
                    walk.forget();
                }
            }
        }
        p = e + 1;
    }
    return !results.texts.empty();
}

// Sliding window: a ring of the window's code points with their byte
// lengths, moved by one code point per step, so each code point of the text
// is decoded and upper-cased once however many windows hold it.
//
// Most windows of a long pattern rate far below the limit, and such a rating
// never changes where the walk goes: with nothing pending at or above the
// limit, a window below it moves the walk on by one code point whether it
// rises above the best so far or not (and a best below the limit is never
// stored); with a best at or above the limit pending, a window below the
// limit is below that best, so the best is stored. So a window whose ceiling
// is below the limit is taken as "below the limit" without being rated, and
// every rating the walk compares or stores is computed in full. The ceilings:
// the code points the window and the pattern have in common (all measures),
// and for Levenshtein also the last distance computed, since moving the
// window by one code point drops one and adds one, which changes the
// distance by at most two.
bool NearestSearch::window() {
    const std::size_t n = patRaw.size();
    const std::uint64_t size = access.size();
    if (n == 0 || size == 0) return false;

    alphabet.assign(patUpper.data(), n);
    const std::uint32_t* patIds = alphabet.ids().data();
    // A pattern of very many distinct code points, beyond what the masks of
    // the bit-parallel table can hold in reasonable memory, is rated with
    // the row of counters instead.
    const bool bitParallel =
        measure == MEASURE_LEVENSHTEIN_WINDOW && bitLeven.assign(patIds, n, alphabet.size(), MAX_MASK_WORDS);
    if (measure != MEASURE_LEVENSHTEIN_WINDOW) {
        jaroMatcher.assign(patIds, n, alphabet.size());
    }
    counts.assign(patIds, n, alphabet.size());

    // Window code points live in [head, tail) of these buffers; when the tail
    // reaches the end the window is moved back to the front.
    const std::size_t cap = 4 * n + 16;
    std::vector<char32_t> raw(cap);
    std::vector<char32_t> up(cap);
    std::vector<std::uint32_t> ids(cap);
    std::vector<std::uint8_t> lens(cap);
    std::size_t head = 0;
    std::size_t tail = 0;

    auto push = [&](std::uint64_t pos) -> std::uint64_t {
        // Decodes the code point at pos, appends it, returns its length.
        std::uint64_t avail = 0;
        const char* data = access.window(pos, 4, avail);
        char32_t cp = INVALID_CP;
        std::size_t len = 1;
        if (data != nullptr && avail > 0) {
            len = static_cast<std::size_t>(decodeCP(data, std::min<std::uint64_t>(avail, 4), cp));
            if (len == 0) len = 1;
        }
        if (tail == cap) {
            const std::size_t count = tail - head;
            std::memmove(raw.data(), raw.data() + head, count * sizeof(char32_t));
            std::memmove(up.data(), up.data() + head, count * sizeof(char32_t));
            std::memmove(ids.data(), ids.data() + head, count * sizeof(std::uint32_t));
            std::memmove(lens.data(), lens.data() + head, count);
            head = 0;
            tail = count;
        }
        raw[tail] = cp;
        up[tail] = upperCP(cp);
        ids[tail] = alphabet.idOf(up[tail]);
        lens[tail] = static_cast<std::uint8_t>(len);
        counts.add(ids[tail]);
        ++tail;
        return len;
    };

    // The last distance computed, and how many code points the window has
    // moved since (Levenshtein only).
    bool haveDistance = false;
    std::uint64_t lastDistance = 0;
    std::uint64_t moves = 0;

    std::uint64_t s = 0;
    std::uint64_t e = 0;
    // Builds the window of up to n code points that starts at s.
    auto build = [&]() {
        head = tail = 0;
        counts.clear();
        haveDistance = false;
        std::uint64_t pos = s;
        for (std::size_t i = 0; i < n && pos < size; ++i) {
            const std::uint64_t len = push(pos);
            e = pos + len - 1;
            pos += len;
        }
        if (e >= size) e = size - 1;
    };
    // Moves the window on by one code point; false when s is the last code
    // point of the text.
    auto advance = [&]() -> bool {
        const std::uint64_t next = s + lens[head];
        if (next >= size) return false;
        s = next;
        counts.remove(ids[head]);
        ++head;
        ++moves;
        if (e < size - 1) {
            const std::uint64_t len = push(e + 1);
            e = std::min(e + len, size - 1);
        }
        return true;
    };
    // The most the window can rate.
    auto ceiling = [&]() -> double {
        const std::size_t nb = tail - head;
        switch (measure) {
        case MEASURE_LEVENSHTEIN_WINDOW: {
            std::uint64_t floor = levenDistanceFloor(n, nb, counts.common());
            if (haveDistance && lastDistance > 2 * moves) floor = std::max(floor, lastDistance - 2 * moves);
            return levenCeiling(floor, n, nb);
        }
        case MEASURE_JARO:
            return jaroCeiling(counts.common(), n, nb);
        default:
            return winklerCeiling(jaroCeiling(counts.common(), n, nb),
                                  commonPrefix(patUpper.data(), n, up.data() + head, nb));
        }
    };
    // The window's rating, as the measure gives it for the window's bytes.
    auto rating = [&]() -> double {
        const std::size_t nb = tail - head;
        if (measure == MEASURE_LEVENSHTEIN_WINDOW) {
            lastDistance = bitParallel ? bitLeven.distance(ids.data() + head, nb)
                                       : leven.rowDistance(patUpper.data(), n, up.data() + head, nb);
            haveDistance = true;
            moves = 0;
            return levenRatingOf(lastDistance, n, nb);
        }
        double j = 1.0;
        // Equal texts rate 1 before any matching, compared without upper-casing.
        if (!(n == nb && std::memcmp(patRaw.data(), raw.data() + head, n * sizeof(char32_t)) == 0)) {
            std::size_t m = 0;
            std::size_t t = 0;
            jaroMatcher.count(ids.data() + head, nb, m, t);
            j = jaroRatingOf(m, t, n, nb);
        }
        if (measure == MEASURE_JARO) return j;
        return winklerRatingOf(j, commonPrefix(patUpper.data(), n, up.data() + head, nb));
    };

    build();
    double best = 0.0;
    bool pending = false;
    std::uint64_t bestBegin = 0;
    std::uint64_t bestEnd = 0;
    while (s < size) {
        const bool rated = !(ceiling() < limit);
        const double r = rated ? rating() : 0.0;
        if (rated && r >= best) {
            best = r;
            pending = true;
            bestBegin = s;
            bestEnd = e;
            if (!advance()) break;
        } else if (best >= limit) {
            store(bestBegin, bestEnd, best);
            best = 0.0;
            pending = false;
            if (e + 1 >= size) break;
            s = e + 1;
            build();
        } else {
            best = 0.0;
            pending = false;
            if (!advance()) break;
        }
    }
    if (pending && best >= limit) store(bestBegin, bestEnd, best);
    return !results.texts.empty();
}

void prepareResults(LxResults& results, int kind) {
    results.clear();
    results.kind = kind;
    results.positionType = config.positionType;
}

}  // namespace

bool findNearest(const std::string& pattern, LxAccess& access, LxResults& results, double threshold) {
    prepareResults(results, MODE_NEAREST);
    const double limit = roundThreshold(threshold);
    const int measure = config.patternNearest;
    switch (measure) {
    case MEASURE_LEVENSHTEIN:
    case MEASURE_LEVENSHTEIN_PREFIX:
    case MEASURE_JARO_WINKLER_WORDS: {
        NearestSearch search(pattern, access, results, limit, measure);
        return search.words();
    }
    case MEASURE_LEVENSHTEIN_WINDOW:
    case MEASURE_JARO:
    case MEASURE_JARO_WINKLER: {
        NearestSearch search(pattern, access, results, limit, measure);
        return search.window();
    }
    default:
        return false;
    }
}

bool compareBlock(const std::string& pattern, LxAccess& access, LxResults& results, double threshold) {
    prepareResults(results, MODE_BLOCK);
    const int measure = config.patternBlock;
    double rating = 0.0;
    if (measure == MEASURE_JARO || measure == MEASURE_JARO_WINKLER || measure == MEASURE_JARO_WINKLER_WORDS) {
        const std::string whole = access.substr(0, access.size());
        rating = measure == MEASURE_JARO ? jaroDistance(pattern, whole) : jaroWinklerDistance(pattern, whole);
    }
    if (!(rating >= threshold)) return false;
    results.append(std::string(), "match", {0, 0}, rating, std::string());
    return true;
}

}  // namespace Parlune
