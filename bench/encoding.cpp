// Transcoding throughput on 100 MB texts, beside glibc's iconv on the same
// data: Latin-1 -> UTF-8, UTF-8 -> UTF-16LE and CP932 -> UTF-8; and the
// cost of converting one short text.
// After the Google Benchmark table a summary prints MB/s of both and the
// ratio (ours / iconv), each the best of three runs. Note the two do not do
// quite the same work: encSrcToDst returns a new string (fresh memory every
// call), while iconv writes into one buffer allocated before the runs.

#include "text/encoding.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t TEXT_SIZE = 100u * 1000u * 1000u;

// Small deterministic generator, so every run converts the same bytes.
struct Lcg {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(s >> 33);
    }
};

// Western text: mostly ASCII words, about one letter in eight accented.
const std::string& latin1Text() {
    static const std::string text = [] {
        std::string t;
        t.reserve(TEXT_SIZE);
        Lcg r;
        while (t.size() < TEXT_SIZE) {
            const std::uint32_t v = r.next();
            if (v % 7 == 0) {
                t += ' ';
            } else if (v % 8 == 1) {
                t += static_cast<char>(0xC0 + (v >> 8) % 64);  // accented letters
            } else {
                t += static_cast<char>('a' + (v >> 8) % 26);
            }
        }
        return t;
    }();
    return text;
}

// The same text in UTF-8, cut to 100 MB at a character boundary.
const std::string& utf8Text() {
    static const std::string text = [] {
        std::string t = Parlune::encToUtf8(latin1Text(), Parlune::ENC_LATIN1);
        std::size_t n = TEXT_SIZE;
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
        t.resize(n);
        return t;
    }();
    return text;
}

// Japanese text in CP932: kana, common ideographs, ASCII and punctuation.
const std::string& cp932Text() {
    static const std::string text = [] {
        std::string utf8;
        utf8.reserve(TEXT_SIZE * 2);
        Lcg r;
        std::string one;
        while (utf8.size() < TEXT_SIZE * 3 / 2) {
            const std::uint32_t v = r.next();
            char32_t cp;
            switch (v % 10) {
            case 0:
            case 1:
                cp = U'a' + (v >> 8) % 26;
                break;
            case 2:
                cp = U' ';
                break;
            case 3:
            case 4:
            case 5:
                cp = 0x3041 + (v >> 8) % 83;
                break;  // hiragana
            case 6:
                cp = 0x30A1 + (v >> 8) % 86;
                break;  // katakana
            case 7:
                cp = 0x3001;
                break;  // ideographic comma
            default:
                cp = 0x4E00 + (v >> 8) % 0x5000;
                break;  // ideographs
            }
            utf8 += Parlune::toStringUTF8(cp);
        }
        std::string t = Parlune::utf8ToEnc(utf8, Parlune::ENC_CP932);
        std::size_t n = 0;  // cut at a character boundary near 100 MB
        while (n < t.size() && n < TEXT_SIZE) n += Parlune::getCPSizeCP932(t, n) == 2 ? 2 : 1;
        t.resize(n);
        return t;
    }();
    return text;
}

// One iconv conversion of the whole input into a buffer large enough for it.
std::size_t iconvConvert(iconv_t cd, const std::string& in, std::vector<char>& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        throw std::runtime_error("iconv failed");
    return out.size() - dstLeft;
}

struct Pair {
    const char* name;
    const std::string& (*input)();
    int src;
    int dst;
    const char* iconvFrom;
    const char* iconvTo;
};

const Pair pairs[] = {
    {"Latin1ToUtf8", latin1Text, Parlune::ENC_LATIN1, Parlune::ENC_UTF8, "LATIN1", "UTF-8"},
    {"Utf8ToUtf16le", utf8Text, Parlune::ENC_UTF8, Parlune::ENC_UTF16L, "UTF-8", "UTF-16LE"},
    {"Cp932ToUtf8", cp932Text, Parlune::ENC_CP932, Parlune::ENC_UTF8, "CP932", "UTF-8"},
};

void BM_Parlune(benchmark::State& state, const Pair& p) {
    const std::string& in = p.input();
    for (auto _ : state) {
        std::string out = Parlune::encSrcToDst(in, p.src, p.dst);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_Iconv(benchmark::State& state, const Pair& p) {
    const std::string& in = p.input();
    iconv_t cd = iconv_open(p.iconvTo, p.iconvFrom);
    std::vector<char> out(in.size() * 4 + 16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(iconvConvert(cd, in, out));
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// Short texts, as the log and the result writers convert them: the cost of
// a call rather than the throughput of the loop.
const std::string shortUtf8 =
    "Gr\xC3\xB6\xC3\x9F"
    "e, caf\xC3\xA9 and na\xC3\xAFve: 42 results";

void BM_ShortParlune(benchmark::State& state) {
    for (auto _ : state) {
        std::string out = Parlune::utf8ToEnc(shortUtf8, Parlune::ENC_LATIN1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shortUtf8.size()));
}

void BM_ShortIconv(benchmark::State& state) {
    iconv_t cd = iconv_open("LATIN1", "UTF-8");
    for (auto _ : state) {
        // a fresh result each time, as the caller of utf8ToEnc gets
        std::string out(shortUtf8.size(), '\0');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(shortUtf8.data());
        std::size_t srcLeft = shortUtf8.size();
        char* dst = &out[0];
        std::size_t dstLeft = out.size();
        iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.resize(out.size() - dstLeft);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shortUtf8.size()));
}

template <class F>
double bestSeconds(F&& f) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

void summary() {
    std::printf("\n%-16s %12s %12s %8s %s\n", "conversion", "parlune MB/s", "iconv MB/s", "ratio", "same bytes");
    for (const Pair& p : pairs) {
        const std::string& in = p.input();
        std::string ours;
        const double tOurs = bestSeconds([&] { ours = Parlune::encSrcToDst(in, p.src, p.dst); });
        iconv_t cd = iconv_open(p.iconvTo, p.iconvFrom);
        std::vector<char> out(in.size() * 4 + 16);
        std::size_t n = 0;
        const double tIconv = bestSeconds([&] { n = iconvConvert(cd, in, out); });
        iconv_close(cd);
        const bool same = n == ours.size() && std::equal(ours.begin(), ours.end(), out.begin());
        const double mb = static_cast<double>(in.size()) / 1e6;
        std::printf("%-16s %12.1f %12.1f %8.2f %s\n", p.name, mb / tOurs, mb / tIconv, tIconv / tOurs,
                    same ? "yes" : "no");
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const Pair& p : pairs) {
        benchmark::RegisterBenchmark((std::string("parlune/") + p.name).c_str(), BM_Parlune, p)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.5)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark((std::string("iconv/") + p.name).c_str(), BM_Iconv, p)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.5)
            ->MinTime(2.0);
    }
    benchmark::RegisterBenchmark("parlune/ShortUtf8ToLatin1", BM_ShortParlune);
    benchmark::RegisterBenchmark("iconv/ShortUtf8ToLatin1", BM_ShortIconv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
