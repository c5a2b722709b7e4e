// The buffer table of the library, as a client uses it: hand out N texts
// (getVersion), then release them (deletePtr), for N = 10,000 and 100,000.
// Both steps should grow with N alone; the ratio of the two rows' times is
// the figure to watch (10 for a table whose cost per buffer stays flat).
//
//   handOut: N getVersion calls, every block kept
//   release: deletePtr of the N blocks, in the order handed out
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#define PARLUNE_C_LINKAGE 1
#include "interface/interface.h"

namespace {

// Hands out n blocks and releases them; only the step named is timed.
void handOutAndRelease(benchmark::State& state, bool timeRelease) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<const char*> blocks(n, nullptr);
    for (auto _ : state) {
        if (timeRelease) state.PauseTiming();
        for (std::size_t i = 0; i < n; ++i) {
            int length = 0;
            blocks[i] = nullptr;
            getVersion(&blocks[i], &length);
        }
        if (timeRelease)
            state.ResumeTiming();
        else
            state.PauseTiming();
        for (const char* block : blocks) deletePtr(block);
        if (!timeRelease) state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_HandOut(benchmark::State& state) { handOutAndRelease(state, false); }
void BM_Release(benchmark::State& state) { handOutAndRelease(state, true); }

}  // namespace

BENCHMARK(BM_HandOut)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Release)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
