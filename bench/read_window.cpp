// How the size of the file window shapes a literal search over a whole file:
// a 100 MB file of words, page-cached, searched for a needle that is absent,
// window by window as the text accessor reads it (pread into one reused
// buffer, then memchr/memcmp over the window), for window sizes from 16 KB
// to 64 MB; beside it the former way (a fresh, zero-filled string of
// 100,000,000 bytes per window, filled by a stream) and the accessor itself
// with the window size this build was made with. The counters give the
// throughput; bench/peers.sh measures the memory of whole runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "text/LxAccess.h"

using namespace Parlune;

namespace {

constexpr std::uint64_t FILE_SIZE = 100000000ULL;
const std::string NEEDLE = "TTneedle";  // never in the words (no upper case)

struct Data {
    std::string dir;
    std::string path;
    Data() {
        char name[] = "/tmp/parlune-bench-window-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        dir = name;
        path = dir + "/words.txt";
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> len(2, 10), letter('a', 'z'), eol(0, 11);
        std::string block;
        while (block.size() < (4u << 20)) {
            for (int i = len(rng); i > 0; --i) block += static_cast<char>(letter(rng));
            block += eol(rng) == 0 ? '\n' : ' ';
        }
        std::ofstream out(path, std::ios::binary);
        for (std::uint64_t left = FILE_SIZE; left > 0;) {
            const std::uint64_t n = std::min<std::uint64_t>(left, block.size());
            out.write(block.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        out.close();
        std::string warm(1 << 20, '\0');
        const int fd = open(path.c_str(), O_RDONLY);
        while (read(fd, &warm[0], warm.size()) > 0) {
        }
        close(fd);
    }
    ~Data() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Data& data() {
    static Data d;
    return d;
}

// The search of one window for the needle, as the literal search does it:
// memchr on the first byte, memcmp on the rest.
bool scan(const char* p, std::uint64_t n) {
    const char first = NEEDLE[0];
    const char* const last = p + n - NEEDLE.size();
    for (const char* s = p; s <= last;) {
        const char* hit = static_cast<const char*>(std::memchr(s, first, static_cast<std::size_t>(last - s) + 1));
        if (hit == nullptr) return false;
        if (std::memcmp(hit, NEEDLE.data(), NEEDLE.size()) == 0) return true;
        s = hit + 1;
    }
    return false;
}

// pread into one buffer reused for every window; windows overlap by 100
// bytes as the accessor's do.
void BM_ReusedWindow(benchmark::State& state) {
    const std::uint64_t window = static_cast<std::uint64_t>(state.range(0));
    const std::string& path = data().path;
    std::string buffer(window, '\0');
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        bool found = false;
        for (std::uint64_t begin = 0; begin < FILE_SIZE && !found;) {
            const ssize_t got = pread(fd, &buffer[0], window, static_cast<off_t>(begin));
            if (got <= 0) break;
            found = scan(buffer.data(), static_cast<std::uint64_t>(got));
            if (begin + static_cast<std::uint64_t>(got) >= FILE_SIZE) break;
            begin += static_cast<std::uint64_t>(got) - 100;
        }
        close(fd);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}
BENCHMARK(BM_ReusedWindow)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Arg(4 << 20)
    ->Arg(8 << 20)
    ->Arg(16 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMillisecond);

// The former way: every window a fresh string of 100,000,000 bytes, zero
// filled, read through a file stream.
void BM_FreshStringWindow(benchmark::State& state) {
    const std::string& path = data().path;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string window;
        window.resize(100000000);
        in.read(&window[0], static_cast<std::streamsize>(window.size()));
        window.resize(static_cast<std::size_t>(in.gcount()));
        benchmark::DoNotOptimize(scan(window.data(), window.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}
BENCHMARK(BM_FreshStringWindow)->Unit(benchmark::kMillisecond);

// The accessor as built (its window constant), through its window() call.
void BM_Accessor(benchmark::State& state) {
    const std::string& path = data().path;
    for (auto _ : state) {
        LxAccess access;
        access.assignFile(path);
        bool found = false;
        for (std::uint64_t pos = 0; pos < access.size() && !found;) {
            std::uint64_t avail = 0;
            const char* p = access.window(pos, NEEDLE.size(), avail);
            if (avail < NEEDLE.size()) break;
            found = scan(p, avail);
            pos += avail - NEEDLE.size() + 1;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["window_KB"] = static_cast<double>(LxAccess::WINDOW) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}
BENCHMARK(BM_Accessor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
