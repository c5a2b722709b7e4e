// Search throughput of the text accessor over a 100 MB file with the needle
// at its end, beside ripgrep ("rg -c" and "rg -c -i") on the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/LxAccess.h"
#include "text/finders.h"
#include "text/utf8.h"

// Measures how fast the text accessor finds one needle at the very end of a 100 MB text, with
// ripgrep timed on the same file. One set of bytes is generated first and kept both on disk and in
// memory, so file mode and string mode search identical data. The library searches run in process
// on an accessor set up before timing, while each ripgrep iteration starts and awaits a new
// process. The data must exist before the benchmarks run, since they read the shared path and
// string.
extern char** environ;

using namespace Parlune;

namespace {

const std::uint64_t FILE_SIZE = 100ULL * 1024 * 1024;
const std::string NEEDLE = "ParluneNeedle";
std::string folder;
std::string dataPath;
std::string dataText;  // the same bytes in memory

// Word-like filler text with lines, some digits and a few non-ASCII letters.
void makeData() {
    // mkdtemp rewrites the X's in place, so this must be a writable array. The array is local,
    // hence the copy into folder.
    char tmpl[] = "/tmp/parlune-bench-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) std::abort();
    folder = made;
    dataPath = folder + "/haystack.txt";
    // The literal for "Straße" is split before its final "e", which would otherwise be read as
    // another hex digit of \x9F.
    static const char* words[] = {"the",
                                  "quick",
                                  "brown",
                                  "fox",
                                  "jumps",
                                  "over",
                                  "lazy",
                                  "dog",
                                  "and",
                                  "searches",
                                  "a",
                                  "text",
                                  "for",
                                  "patterns",
                                  "caf\xC3\xA9",
                                  "1,234.50",
                                  "Stra\xC3\x9F"
                                  "e",
                                  "line",
                                  "of",
                                  "words",
                                  "with",
                                  "numbers",
                                  "42"};
    const std::size_t count = sizeof(words) / sizeof(words[0]);
    dataText.reserve(FILE_SIZE);
    std::uint32_t seed = 12345;
    std::size_t column = 0;
    // The limit leaves 14 bytes for the 13-byte needle and its line end. A word may overshoot it
    // by a few bytes, still within the reserved size.
    while (dataText.size() < FILE_SIZE - NEEDLE.size() - 1) {
        // A fixed seed and unsigned wrap-around give the same text on every run. The index comes
        // from the high bits, as the low bits of such a generator repeat quickly. The first step
        // gives 3554416254, whose upper half 54236 modulo 23 is 2, so the text starts with
        // "brown".
        seed = seed * 1103515245u + 12345u;
        const char* w = words[(seed >> 16) % count];
        dataText += w;
        column += std::char_traits<char>::length(w) + 1;
        if (column > 70) {
            dataText += '\n';
            column = 0;
        } else {
            dataText += ' ';
        }
    }
    // Trims the overshoot, possibly inside a word, so the needle starts exactly at byte 104857586
    // and the total is exactly FILE_SIZE.
    dataText.resize(FILE_SIZE - NEEDLE.size() - 1);
    dataText += NEEDLE;
    dataText += '\n';
    std::ofstream out(dataPath, std::ios::binary);
    out << dataText;
}

void BM_findStr_file(benchmark::State& state) {
    LxAccess a;
    a.assignFile(dataPath);
    for (auto _ : state) {
        std::uint64_t at = findStr(a, NEEDLE, 0);
        // The filler never contains the needle, so only this offset is right; an earlier hit would
        // mean less text was scanned than the throughput claims.
        if (at != FILE_SIZE - NEEDLE.size() - 1) state.SkipWithError("needle not found");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

void BM_findStrCase_file(benchmark::State& state) {
    LxAccess a;
    a.assignFile(dataPath);
    // The text holds the needle in mixed case, so this spelling matches only when case is ignored.
    const std::string lower = "parluneneedle";
    for (auto _ : state) {
        std::uint64_t at = findStrCase(a, lower, 0);
        if (at != FILE_SIZE - NEEDLE.size() - 1) state.SkipWithError("needle not found");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

void BM_findStr_string(benchmark::State& state) {
    LxAccess a;
    a.assignString(&dataText);
    for (auto _ : state) benchmark::DoNotOptimize(findStr(a, NEEDLE, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

void BM_findStrCase_string(benchmark::State& state) {
    LxAccess a;
    a.assignString(&dataText);
    for (auto _ : state) benchmark::DoNotOptimize(findStrCase(a, "parluneneedle", 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

// Code point by code point over the first 10 MB, in file mode.
void BM_stepCodePoints_file(benchmark::State& state) {
    LxAccess a;
    a.assignFile(dataPath);
    const std::uint64_t span = 10ULL * 1024 * 1024;
    for (auto _ : state) {
        std::uint64_t pos = 0, sum = 0;
        while (pos < span) {
            char32_t cp;
            // getCP's return value moves the position on, so it must be positive for the loop to
            // end. The last step may pass span, which is harmless in a file ten times longer.
            pos += static_cast<std::uint64_t>(getCP(a, pos, cp));
            sum += cp;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * span));
}

// ripgrep over the same file, started directly (no shell), output discarded.
void runRipgrep(benchmark::State& state, bool ignoreCase) {
    std::vector<std::string> args = {"rg", "-c"};
    if (ignoreCase) args.push_back("-i");
    args.push_back(ignoreCase ? "parluneneedle" : NEEDLE);
    args.push_back(dataPath);
    std::vector<char*> argv;
    // These pointers refer into args, which must not change or go away while argv is in use.
    for (std::string& s : args) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Discarding the output cannot shorten the search: the only match is at the end, so the
        // whole file must be read first.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        if (posix_spawnp(&pid, "rg", &actions, nullptr, argv.data(), environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            state.SkipWithError("rg not found");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        // ripgrep exits with 0 only when it found a match, so this also catches a run that
        // finished without one.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("rg did not find the needle");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

void BM_ripgrep(benchmark::State& state) { runRipgrep(state, false); }

void BM_ripgrep_ignoreCase(benchmark::State& state) { runRipgrep(state, true); }

}  // namespace

BENCHMARK(BM_findStr_file)->Unit(benchmark::kMillisecond)->UseRealTime();
// The work happens in a child process, so only wall time captures it; the parent's CPU time would
// leave it out.
BENCHMARK(BM_ripgrep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_findStrCase_file)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ripgrep_ignoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_findStr_string)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_findStrCase_string)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_stepCodePoints_file)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    makeData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
