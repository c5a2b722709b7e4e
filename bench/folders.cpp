// Folder search speed for a literal script ("match find('needle'); end;
// loop;"), every occurrence reported with its file and byte offsets:
//  - a tree of 10,000 small text files (100 folders of 100 files, 1 to 6 KB),
//  - one folder holding a single 1,000,000,000-byte text file,
// and, on the same data after the benchmarks, the same search by
// `rg -j1 -F -o -b` and `ugrep -J1 -F -o -b -r` (one thread each; their
// output goes to a file, never /dev/null, which lets them stop early).
// The data is made in a fresh folder under /tmp and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"

extern char** environ;

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

const std::string NEEDLE = "needle";
const std::string SCRIPT = "match find('needle'); end; loop;";
constexpr std::uint64_t BIG_SIZE = 1000000000ULL;

struct Data {
    std::string dir;
    std::string tree;
    std::string big;  // the folder holding the one big file
    std::uint64_t treeBytes = 0;
    std::uint64_t treeNeedles = 0;
    std::uint64_t bigNeedles = 0;
};

// Words of 2 to 10 lower-case letters (no "e") with a line end now and then, and the
// needle at a rate of about one in `needleEvery` words.
std::string words(std::mt19937& rng, std::size_t bytes, int needleEvery, std::uint64_t& needles) {
    std::uniform_int_distribution<int> len(2, 10);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> pick(0, needleEvery - 1);
    std::uniform_int_distribution<int> eol(0, 11);
    std::string out;
    out.reserve(bytes + 16);
    while (out.size() < bytes) {
        if (pick(rng) == 0) {
            out += NEEDLE;
            ++needles;
        } else {
            const int n = len(rng);
            for (int i = 0; i < n; ++i) {
                // No "e": the needle occurs only where it is placed.
                const char c = static_cast<char>(letter(rng));
                out += c == 'e' ? 'x' : c;
            }
        }
        out += eol(rng) == 0 ? '\n' : ' ';
    }
    return out;
}

Data& data() {
    static Data d = [] {
        Data out;
        char name[] = "/tmp/parlune-bench-folders-XXXXXX";
        out.dir = mkdtemp(name);
        out.tree = out.dir + "/tree";
        out.big = out.dir + "/big";
        std::mt19937 rng(20261217);
        std::uniform_int_distribution<int> size(1000, 6000);
        for (int f = 0; f < 100; ++f) {
            const std::string folder = out.tree + "/d" + std::to_string(f);
            fs::create_directories(folder);
            for (int i = 0; i < 100; ++i) {
                const std::string text = words(rng, static_cast<std::size_t>(size(rng)), 400, out.treeNeedles);
                out.treeBytes += text.size();
                std::ofstream(folder + "/f" + std::to_string(i) + ".txt", std::ios::binary) << text;
            }
        }
        fs::create_directories(out.big);
        // 1 GB from 16 MB blocks, each with its own needles.
        std::ofstream big(out.big + "/big.txt", std::ios::binary);
        std::uint64_t written = 0;
        while (written < BIG_SIZE) {
            std::string block = words(rng, 16u << 20, 4000, out.bigNeedles);
            if (written + block.size() > BIG_SIZE) {
                const std::size_t keep = static_cast<std::size_t>(BIG_SIZE - written);
                // Do not cut a needle: count only the ones kept.
                std::uint64_t dropped = 0;
                for (std::size_t p = block.find(NEEDLE, keep > 5 ? keep - 5 : 0); p != std::string::npos;
                     p = block.find(NEEDLE, p + 1))
                    if (p + NEEDLE.size() > keep) ++dropped;
                block.resize(keep);
                out.bigNeedles -= dropped;
            }
            big.write(block.data(), static_cast<std::streamsize>(block.size()));
            written += block.size();
        }
        return out;
    }();
    return d;
}

void startLibrary() {
    static bool started = false;
    if (started) return;
    started = true;
    char folder[] = "/tmp/parlune-bench-settings-XXXXXX";
    if (mkdtemp(folder) != nullptr) {
        initLibrary(std::string(folder) + "/settings.json", 2);
        fs::remove_all(folder);
    }
    config.maxFileSize = 2000;
}

void searchFolder(benchmark::State& state, const std::string& folder, std::uint64_t bytes, std::uint64_t needles) {
    startLibrary();
    LxParlune engine(SCRIPT, 2);
    for (auto _ : state) {
        const bool found = engine.fileSearch(folder, "txt", true);
        if (!found || engine.results.files.size() != needles)
            state.SkipWithError(("wrong count " + std::to_string(engine.results.files.size()) + " of " +
                                 std::to_string(needles) + " " + errorMsg)
                                    .c_str());
        benchmark::DoNotOptimize(engine.results.files.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["results"] = static_cast<double>(engine.results.files.size());
}

void BM_TreeOf10000Files(benchmark::State& state) {
    Data& d = data();
    searchFolder(state, d.tree, d.treeBytes, d.treeNeedles);
}

void BM_OneFileOf1GB(benchmark::State& state) {
    Data& d = data();
    searchFolder(state, d.big, BIG_SIZE, d.bigNeedles);
}

BENCHMARK(BM_TreeOf10000Files)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_OneFileOf1GB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Wall time of one run of a program, output to a file; negative on failure.
double timeProgram(const std::vector<std::string>& command, const std::string& outFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

std::uint64_t lineCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::uint64_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

double bestOf(int runs, const std::vector<std::string>& command, const std::string& outFile) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t = timeProgram(command, outFile);
        if (t < 0) return -1;
        best = std::min(best, t);
    }
    return best;
}

double ownBest(int runs, const std::string& folder) {
    LxParlune engine(SCRIPT, 2);
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.fileSearch(folder, "txt", true);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

void comparePeers() {
    Data& d = data();
    startLibrary();
    const std::string out = d.dir + "/peer.out";
    struct Row {
        const char* label;
        std::string folder;
        std::uint64_t needles;
        int runs;
    };
    const std::vector<Row> rows{{"tree of 10,000 files", d.tree, d.treeNeedles, 5},
                                {"one 1 GB file", d.big, d.bigNeedles, 3}};
    std::printf("\nSame searches, best wall time of several runs (ms):\n");
    for (const Row& row : rows) {
        const double own = ownBest(row.runs, row.folder);
        const double rg =
            bestOf(row.runs, {"rg", "-j1", "--no-config", "-F", "-o", "-b", "-g", "*.txt", NEEDLE, row.folder}, out);
        const std::uint64_t rgCount = lineCount(out);
        const double ug =
            bestOf(row.runs, {"ugrep", "-J1", "-r", "-F", "-o", "-b", "--include=*.txt", NEEDLE, row.folder}, out);
        const std::uint64_t ugCount = lineCount(out);
        const double faster = std::min(rg < 0 ? 1e300 : rg, ug < 0 ? 1e300 : ug);
        std::printf(
            "%-22s parlune %9.1f | rg -j1 %9.1f (%llu hits) | ugrep -J1 %9.1f (%llu hits) | "
            "parlune / faster peer = %.2f (needles placed: %llu)\n",
            row.label, own, rg, static_cast<unsigned long long>(rgCount), ug, static_cast<unsigned long long>(ugCount),
            own / faster, static_cast<unsigned long long>(row.needles));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    comparePeers();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(data().dir, ec);
    return 0;
}
