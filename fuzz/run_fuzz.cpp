// Fuzz target: compiles a script and runs it over a text, both from the
// fuzzer's bytes (script, a zero byte, text; without a zero byte the whole
// input is the script and a fixed text is searched). No script and text may
// crash or hang a run, and every run must keep the engine's promises: the
// five result lists stay parallel, a closed result is the text between its
// positions, positions lie inside the text, the inline settings end with the
// run, and a second run over the same text stores the same results, also
// when "find" steps over every code point instead of jumping.
//
// Build (after fuzz/build.sh has compiled the library objects into
// fuzz/build/obj), from the repository root:
//   clang++-14 -std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined \
//     -fno-sanitize-recover=undefined -fsanitize=fuzzer -Isrc fuzz/run_fuzz.cpp \
//     $(ls fuzz/build/obj/*.o | grep -v compile_fuzz) \
//     -lPocoJSON -lPocoEncodings -lPocoFoundation -lpthread -o fuzz/build/run_fuzz
// Run, with the compiler's dictionary and seeds:
//   fuzz/build/run_fuzz -max_total_time=600 -max_len=4096 -timeout=10 \
//     -dict=fuzz/compile.dict fuzz/build/run-corpus fuzz/seeds
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/LxConfig.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"

namespace {

constexpr std::uint64_t NPOS = std::uint64_t(-1);

const char* const SAMPLE =
    "Find the words apple, ape and award. 1924-01-31 +7.343 AA456 test all each cases\r\n"
    "i can see a honey bee. Unit tests, main testb! \xC3\xA4\xC3\xB6 \xEF\xBB\xBF end";

void broken(const char* what) {
    std::fprintf(stderr, "run_fuzz: %s\n", what);
    std::abort();
}

struct Snapshot {
    std::vector<std::string> texts;
    std::vector<std::vector<std::uint64_t>> positions;
    std::vector<std::string> tags;
    bool matched;
    std::string error;
};

Snapshot runOnce(Parlune::LxParlune& engine, const std::string& text) {
    using namespace Parlune;
    engine.text.assignString(&text);
    Snapshot s;
    s.matched = engine.process();
    s.error = getErrorMsg();
    s.texts = engine.results.texts;
    s.positions = engine.results.positions;
    s.tags = engine.results.tags;
    const LxResults& r = engine.results;
    const std::size_t n = r.files.size();
    if (r.texts.size() != n || r.positions.size() != n || r.distances.size() != n || r.tags.size() != n)
        broken("result lists of different lengths");
    for (std::size_t i = 0; i < n; ++i) {
        if (r.positions[i].size() != 2) broken("a result without two positions");
        const std::uint64_t begin = r.positions[i][0];
        const std::uint64_t end = r.positions[i][1];
        if (begin != NPOS && begin >= text.size()) broken("result begins outside the text");
        if (end != NPOS && end >= text.size()) broken("result ends outside the text");
        // The context form of verboseResult may be switched on by the
        // script's own settings; plain results are the text between the
        // positions.
        if (engine.inlineSettings.empty() && begin != NPOS && end != NPOS && end >= begin &&
            r.texts[i] != text.substr(begin, end - begin + 1))
            broken("result text differs from the text between its positions");
    }
    engine.text.reset();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Parlune::initBase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Parlune;
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, size);
    const std::size_t scriptLength = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : size;
    const std::string script(bytes, scriptLength);
    const std::string text =
        zero ? std::string(bytes + scriptLength + 1, size - scriptLength - 1) : std::string(SAMPLE);
    if (script.empty()) return 0;

    const std::string settingsBefore = getConfig().toJSON({"all"});
    {
        LxParlune engine(script, 2);
        if (!engine.code.empty()) {
            const Snapshot first = runOnce(engine, text);
            if (getConfig().toJSON({"all"}) != settingsBefore) broken("inline settings outlived the run");
            if (!first.error.empty() && first.matched) broken("a run with an error reported a match");
            const Snapshot second = runOnce(engine, text);
            if (second.texts != first.texts || second.positions != first.positions || second.tags != first.tags ||
                second.matched != first.matched || second.error != first.error)
                broken("a second run stored other results");
            // The jumps of "find" to the places where its leading operands
            // match stand for steps over every code point: both store the
            // same results.
            engine.options.findJumps = FindJumps::None;
            const Snapshot stepped = runOnce(engine, text);
            engine.options.findJumps = FindJumps::All;
            if (stepped.texts != first.texts || stepped.positions != first.positions || stepped.tags != first.tags ||
                stepped.matched != first.matched || stepped.error != first.error)
                broken("the steps stored other results than the jumps");
        }
    }
    templates.reset();
    clearError();
    return 0;
}
