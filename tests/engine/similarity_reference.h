// The similarity measures written out plainly, as the tests' yardstick for
// the fast kernels and the window search: the whole Levenshtein table, the
// Jaro scan over the match window, and the sliding-window walk rating every
// window in full. Code points are decoded as the searches step through a
// text (a byte that starts no sequence is one code point of its own) and
// compared after the simple upper-case mapping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/algos.h"
#include "text/caseless.h"
#include "text/utf8.h"

namespace SimilarityReference {

inline std::u32string decode(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = Parlune::INVALID_CP;
        int len = Parlune::decodeCP(text.data() + i, text.size() - i, cp);
        if (len <= 0) len = 1;
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

inline std::u32string upper(const std::u32string& s) {
    std::u32string out(s);
    for (char32_t& c : out) c = Parlune::upperCP(c);
    return out;
}

// Edit distance by the table, one row at a time.
inline std::uint64_t levenDistance(const std::u32string& a, const std::u32string& b) {
    const std::u32string ua = upper(a);
    const std::u32string ub = upper(b);
    std::vector<std::uint64_t> row(ub.size() + 1);
    for (std::size_t j = 0; j <= ub.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= ua.size(); ++i) {
        std::uint64_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= ub.size(); ++j) {
            const std::uint64_t up = row[j];
            row[j] = std::min({up + 1, row[j - 1] + 1, diag + (ua[i - 1] == ub[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[ub.size()];
}

inline double leven(const std::u32string& a, const std::u32string& b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    const std::uint64_t d = levenDistance(a, b);
    if (d == 0) return 1.0;
    return 1.0 - static_cast<double>(d) / static_cast<double>(std::max(a.size(), b.size()));
}

// Jaro's matches m and differing pairs t by the plain scan.
inline std::pair<std::size_t, std::size_t> jaroCounts(const std::u32string& a, const std::u32string& b) {
    const std::u32string ua = upper(a);
    const std::u32string ub = upper(b);
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t w = longer / 2 >= 1 ? longer / 2 - 1 : 0;
    std::vector<bool> fa(a.size()), fb(b.size());
    std::size_t m = 0;
    for (std::size_t j = 0; j < a.size(); ++j) {
        const std::size_t lo = j > w ? j - w : 0;
        const std::size_t hi = std::min(b.size(), j + w + 1);
        for (std::size_t l = lo; l < hi; ++l) {
            if (!fb[l] && ub[l] == ua[j]) {
                fa[j] = fb[l] = true;
                ++m;
                break;
            }
        }
    }
    std::size_t t = 0;
    std::size_t l = 0;
    for (std::size_t j = 0; j < a.size(); ++j) {
        if (!fa[j]) continue;
        while (!fb[l]) ++l;
        if (ua[j] != ub[l]) ++t;
        ++l;
    }
    return {m, t};
}

inline double jaro(const std::u32string& a, const std::u32string& b) {
    if (a == b) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    const auto [m, t] = jaroCounts(a, b);
    if (m == 0) return 0.0;
    const double md = static_cast<double>(m);
    return (md / static_cast<double>(a.size()) + md / static_cast<double>(b.size()) +
            (md - 0.5 * static_cast<double>(t)) / md) /
           3.0;
}

inline double jaroWinkler(const std::u32string& a, const std::u32string& b) {
    const double j = jaro(a, b);
    if (!(j > 0.7)) return j;
    const std::u32string ua = upper(a);
    const std::u32string ub = upper(b);
    std::size_t l = 0;
    while (l < std::min<std::size_t>(std::min(a.size(), b.size()), 4) && ua[l] == ub[l]) ++l;
    return j + static_cast<double>(l) * 0.1 * (1.0 - j);
}

// The measure of a patternNearest value of window mode.
inline double rate(int measure, const std::u32string& pattern, const std::u32string& window) {
    if (measure == 3) return leven(pattern, window);
    if (measure == 100) return jaro(pattern, window);
    return jaroWinkler(pattern, window);
}

struct Hit {
    std::string text;
    std::uint64_t begin;
    std::uint64_t end;
    double rating;
};

// Ratings of windows already rated, by first and last byte, for walks over
// the same pattern and text with the same measure.
using RatingCache = std::map<std::pair<std::uint64_t, std::uint64_t>, double>;

// The sliding-window walk rating every window in full.
inline std::vector<Hit> windowWalk(int measure, const std::string& pattern, const std::string& text, double threshold,
                                   RatingCache& cache) {
    std::vector<Hit> out;
    const std::u32string pat = decode(pattern);
    const std::uint64_t n = pat.size();
    const std::uint64_t size = text.size();
    if (n == 0 || size == 0) return out;
    const double t = Parlune::roundThreshold(threshold);
    auto step = [&](std::uint64_t pos) {
        char32_t cp = 0;
        const int len = Parlune::decodeCP(text.data() + pos, size - pos, cp);
        return static_cast<std::uint64_t>(len <= 0 ? 1 : len);
    };
    auto endFrom = [&](std::uint64_t s) {
        std::uint64_t pos = s;
        std::uint64_t e = s;
        for (std::uint64_t i = 0; i < n && pos < size; ++i) {
            e = pos + step(pos) - 1;
            pos = e + 1;
        }
        return std::min(e, size - 1);
    };
    std::uint64_t s = 0;
    std::uint64_t e = endFrom(0);
    double b = 0;
    bool pending = false;
    Hit best{};
    auto moveOn = [&]() {
        const std::uint64_t next = s + step(s);
        if (next >= size) return false;
        s = next;
        if (e < size - 1) e = std::min<std::uint64_t>(e + step(e + 1), size - 1);
        return true;
    };
    while (s < size) {
        const std::string window = text.substr(s, e - s + 1);
        const auto known = cache.find({s, e});
        const double r = known != cache.end() ? known->second : (cache[{s, e}] = rate(measure, pat, decode(window)));
        if (r >= b) {
            b = r;
            pending = true;
            best = {window, s, e, r};
            if (!moveOn()) break;
        } else if (b >= t) {
            out.push_back(best);
            b = 0;
            pending = false;
            if (e + 1 >= size) break;
            s = e + 1;
            e = endFrom(s);
        } else {
            b = 0;
            pending = false;
            if (!moveOn()) break;
        }
    }
    if (pending && b >= t) out.push_back(best);
    return out;
}

}  // namespace SimilarityReference
