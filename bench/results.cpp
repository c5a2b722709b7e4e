// Many results and their output, in process: a run over 10 MB of words that
// stores every word (over a million results), the three writers over that
// set, and nearest search for one word over the same text. The whole-process
// comparison with rg and ugrep is bench/peers_results.sh.
//
//   store:   matchEnd find(word); loop     over the text in memory
//   writers: anyResultsToCSV / JSON / HRF  over the stored set
//   nearest: findNearest("needle", 0.8)    over the text in memory
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/algos.h"
#include "engine/writers.h"
#include "runtime/state.h"
#include "text/LxAccess.h"

using namespace Parlune;

namespace {

constexpr std::size_t SIZE = 10000000;

// Lower-case words of 3 to 10 letters, every fiftieth of the vocabulary
// "needle", twelve words to a line.
const std::string& words() {
    static const std::string text = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> letter('a', 'z');
        std::uniform_int_distribution<int> length(3, 10);
        std::vector<std::string> vocabulary(5000);
        for (std::size_t i = 0; i < vocabulary.size(); ++i) {
            if (i % 50 == 0) {
                vocabulary[i] = "needle";
                continue;
            }
            const int n = length(rng);
            for (int k = 0; k < n; ++k) vocabulary[i] += static_cast<char>(letter(rng));
        }
        std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
        std::string out;
        out.reserve(SIZE + 16);
        int onLine = 0;
        while (out.size() < SIZE) {
            out += vocabulary[pick(rng)];
            out += ++onLine % 12 == 0 ? '\n' : ' ';
        }
        return out;
    }();
    return text;
}

// One stored set, made once for the writer benchmarks.
const LxResults& storedSet() {
    static const LxResults results = [] {
        LxParlune engine("matchEnd find(word); loop", 2);
        engine.text.assignString(&words());
        engine.process();
        engine.text.reset();
        return engine.results;
    }();
    return results;
}

void BM_StoreManyResults(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        // A fresh engine each time: growing its lists is part of the cost.
        LxParlune engine("matchEnd find(word); loop", 2);
        engine.text.assignString(&words());
        engine.process();
        count = engine.results.size();
        engine.text.reset();
    }
    state.counters["results"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * words().size()));
}

template <std::string (*Writer)(const LxResults&, int)>
void BM_Write(benchmark::State& state) {
    const LxResults& results = storedSet();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string doc = Writer(results, 2);
        bytes = doc.size();
        benchmark::DoNotOptimize(doc.data());
    }
    state.counters["results"] = static_cast<double>(results.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_NearestWords(benchmark::State& state) {
    config.patternNearest = 2;
    LxAccess access;
    access.assignString(&words());
    std::size_t count = 0;
    for (auto _ : state) {
        LxResults results;
        findNearest("needle", access, results, 0.8);
        count = results.size();
    }
    state.counters["results"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * words().size()));
}

}  // namespace

BENCHMARK(BM_StoreManyResults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Write, anyResultsToCSV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Write, anyResultsToJSON)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Write, anyResultsToHRF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NearestWords)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
