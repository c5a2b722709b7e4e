// The similarity measures (Levenshtein, Levenshtein with a prefix penalty,
// Jaro, Jaro-Winkler) and the threshold rule of nearest search.
#include "engine/algos.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/measureKernels.h"
#include "text/caseless.h"
#include "text/encoding.h"
#include "text/textutil.h"

namespace Parlune {

namespace {

void upperAll(const std::u32string& in, std::vector<char32_t>& out) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = upperCP(in[i]);
}

}  // namespace

double levenDistance(const std::string& s1, std::string s2) {
    std::vector<char32_t> raw;
    std::vector<char32_t> a;
    std::vector<char32_t> b;
    decodeCodePoints(s1.data(), s1.size(), raw, &a);
    decodeCodePoints(s2.data(), s2.size(), raw, &b);
    LxLevenKernel kernel;
    return kernel.rating(a.data(), a.size(), b.data(), b.size());
}

double levenPlusDistance(const std::string& s1, std::string s2) {
    const double r = levenDistance(s1, s2);
    const std::size_t k = static_cast<std::size_t>(static_cast<double>(s1.size()) * 0.75);
    const std::string u1 = upperText(s1);
    const std::string u2 = upperText(s2);
    const std::size_t k1 = std::min(k, u1.size());
    const std::size_t k2 = std::min(k, u2.size());
    if (k1 != k2 || u1.compare(0, k1, u2, 0, k2) != 0) return r * 0.8;
    return r;
}

double jaroDistance(const std::u32string& s1, const std::u32string& s2) {
    std::vector<char32_t> u1;
    std::vector<char32_t> u2;
    upperAll(s1, u1);
    upperAll(s2, u2);
    LxJaroKernel kernel;
    return kernel.jaro(s1.data(), u1.data(), s1.size(), s2.data(), u2.data(), s2.size());
}

double jaroWinklerDistance(const std::u32string& s1, const std::u32string& s2) {
    std::vector<char32_t> u1;
    std::vector<char32_t> u2;
    upperAll(s1, u1);
    upperAll(s2, u2);
    LxJaroKernel kernel;
    return kernel.jaroWinkler(s1.data(), u1.data(), s1.size(), s2.data(), u2.data(), s2.size());
}

double jaroDistance(const std::string& s1, const std::string& s2) {
    return jaroDistance(utf8ToUtf32(s1), utf8ToUtf32(s2));
}

double jaroWinklerDistance(const std::string& s1, const std::string& s2) {
    return jaroWinklerDistance(utf8ToUtf32(s1), utf8ToUtf32(s2));
}

// ---------------------------------------------------------------------------
// Threshold

double roundThreshold(double threshold) {
    // Beyond this size every double is a whole number of hundredths already.
    if (!std::isfinite(threshold) || std::fabs(threshold) > 1e13) return threshold;
    // The product threshold x 100 can land just above a whole number (0.55 x
    // 100 is 55.000000000000007), so its ceiling is only a first guess. The
    // answer is the smallest k / 100 whose double is not below the threshold:
    // that is the decimal the caller wrote when it has at most two decimals.
    double k = std::ceil(threshold * 100.0);
    while ((k - 1.0) / 100.0 >= threshold) k -= 1.0;
    while (k / 100.0 < threshold) k += 1.0;
    return k / 100.0;
}

}  // namespace Parlune
