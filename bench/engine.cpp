// Throughput of the run loop on large texts, beside ripgrep on the same data.
//
//   literal:  match find('TT')           over 100,000,000 bytes "X" and "TT"
//   caseless: match find( ~'t' 'T' )     over the same text
//   words:    match find(bow 'a'); ifMatch matchEnd find(eow); loop;
//             over 100 MB of words in lines (many results)
//   needle:   matchEnd find(~'NEEDLE'); loop;  over the first 8 MB and the
//             whole 100 MB of those words with "Needle" written in every
//             100,000 bytes (candidates of both cases of the first letter
//             everywhere, few results); beside rg -i --count-matches
//   nested:   matchEnd find(repeat(...repeat('a')...)); loop;  over "aaab ab",
//             nesting 5 and 25 (the deeper one should take at most twice as
//             long)
//   line:     matchEnd find(repeat[1,@](letter) ':'); loop;  over one line of
//             100,000 letters with a colon at its end; beside rg -c '[a-z]+:'
//
// Each runs in memory and from a file (the accessor's file mode, as a file
// match reads it). The Rg* benchmarks time `rg -c` on the same files, started
// without a shell; their rate is the one to compare with. The file runs take
// at least three seconds, so that a first run (which allocates the read
// window) weighs little in the average; every run reads the whole file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/startup.h"

extern char** environ;

using namespace Parlune;

namespace {

constexpr std::size_t BIG = 100000000;

struct Data {
    std::string folder;
    std::string needleText;  // "X" * BIG + "TT"
    std::string wordsText;   // about BIG bytes of words in lines
    std::string needleFile;
    std::string wordsFile;
    std::size_t wordsWithA = 0;  // words beginning with 'a' in wordsText
};

std::string makeWords() {
    static const char* vocabulary[] = {"apple", "the",    "and",  "award",  "bee",    "river", "ape",
                                       "stone", "a",      "tree", "anchor", "house",  "blue",  "ant",
                                       "over",  "window", "axe",  "garden", "little", "quick", "brown",
                                       "fox",   "jumps",  "lazy", "dog"};
    const std::size_t count = sizeof(vocabulary) / sizeof(vocabulary[0]);
    std::mt19937 random(4711);
    std::string text;
    text.reserve(BIG + 100);
    std::size_t lineLength = 0;
    while (text.size() < BIG) {
        const char* word = vocabulary[random() % count];
        text += word;
        lineLength += std::char_traits<char>::length(word);
        const unsigned pick = random() % 16;
        if (pick == 0)
            text += ", ";
        else if (pick == 1)
            text += ". ";
        else
            text += ' ';
        if (lineLength > 70) {
            text += '\n';
            lineLength = 0;
        }
    }
    return text;
}

Data& data() {
    static Data* made = [] {
        Data* d = new Data;
        char folder[] = "/tmp/parlune-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        d->folder = folder;
        d->needleText = std::string(BIG, 'X') + "TT";
        d->wordsText = makeWords();
        d->needleFile = d->folder + "/needle.txt";
        d->wordsFile = d->folder + "/words.txt";
        std::ofstream(d->needleFile, std::ios::binary) << d->needleText;
        std::ofstream(d->wordsFile, std::ios::binary) << d->wordsText;
        bool boundary = true;
        for (char c : d->wordsText) {
            const bool letter = (c >= 'a' && c <= 'z');
            if (letter && boundary && c == 'a') ++d->wordsWithA;
            boundary = !letter;
        }
        char settings[] = "/tmp/parlune-bench-settings-XXXXXX";
        if (mkdtemp(settings) != nullptr) initLibrary(std::string(settings) + "/settings.json", 2);
        return d;
    }();
    return *made;
}

// The words with "Needle" written over them every 100,000 bytes, whole and
// cut to 8 MB, in memory and in files; and the long line.
struct MoreData {
    std::string needles;
    std::string needles8;
    std::string needlesFile;
    std::string needles8File;
    std::size_t needleCount = 0;
    std::size_t needle8Count = 0;
    std::string line;
    std::string lineFile;
};

constexpr std::size_t NEEDLE_EVERY = 100000;
constexpr std::size_t SMALL = 8000000;
constexpr std::size_t LINE = 100000;

MoreData& moreData() {
    static MoreData* made = [] {
        Data& d = data();
        auto* m = new MoreData;
        m->needles = d.wordsText;
        for (std::size_t at = NEEDLE_EVERY; at + 6 < m->needles.size(); at += NEEDLE_EVERY) {
            m->needles.replace(at, 6, "Needle");
            ++m->needleCount;
            if (at + 6 <= SMALL) ++m->needle8Count;
        }
        m->needles8 = m->needles.substr(0, SMALL);
        std::mt19937 random(99);
        m->line.reserve(LINE + 2);
        for (std::size_t i = 0; i < LINE; ++i) m->line += static_cast<char>('a' + random() % 26);
        m->line += ":\n";
        m->needlesFile = d.folder + "/needles.txt";
        m->needles8File = d.folder + "/needles8.txt";
        m->lineFile = d.folder + "/line.txt";
        std::ofstream(m->needlesFile, std::ios::binary) << m->needles;
        std::ofstream(m->needles8File, std::ios::binary) << m->needles8;
        std::ofstream(m->lineFile, std::ios::binary) << m->line;
        return m;
    }();
    return *made;
}

void cleanUp() {
    Data& d = data();
    std::remove(d.needleFile.c_str());
    std::remove(d.wordsFile.c_str());
    MoreData& m = moreData();
    std::remove(m.needlesFile.c_str());
    std::remove(m.needles8File.c_str());
    std::remove(m.lineFile.c_str());
    rmdir(d.folder.c_str());
}

// Runs the script, its text assigned by `assign` before each run; checks
// the result count once.
template <class Assign>
void runEngine(benchmark::State& state, const std::string& script, std::size_t bytes, std::size_t expected,
               Assign assign) {
    LxParlune engine(script, 2);
    if (!getErrorMsg().empty() || engine.code.empty()) {
        state.SkipWithError("script does not compile");
        return;
    }
    std::size_t results = 0;
    for (auto _ : state) {
        assign(engine.text);
        engine.process();
        results = engine.results.texts.size();
        benchmark::DoNotOptimize(results);
    }
    if (results != expected) state.SkipWithError(("wrong number of results: " + std::to_string(results)).c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["results"] = static_cast<double>(results);
    engine.text.reset();
}

// Runs the script over a text in memory.
void runText(benchmark::State& state, const std::string& script, const std::string& text, std::size_t expected) {
    runEngine(state, script, text.size(), expected, [&text](LxAccess& access) { access.assignString(&text); });
}

// Times a peer program started directly (no shell), its output to /dev/null.
void runPeer(benchmark::State& state, std::vector<std::string> args, std::size_t bytes) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("the peer program cannot be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

std::string nested(int depth) {
    std::string operand = "'a'";
    for (int i = 0; i < depth; ++i) operand = "repeat(" + operand + ")";
    return "matchEnd find(" + operand + "); loop;";
}

// Runs the script over a string or a file.
void runScript(benchmark::State& state, const char* script, bool fromFile, bool words, std::size_t expected) {
    Data& d = data();
    const std::string& text = words ? d.wordsText : d.needleText;
    if (!fromFile) {
        runText(state, script, text, expected);
        return;
    }
    const std::string& file = words ? d.wordsFile : d.needleFile;
    runEngine(state, script, text.size(), expected, [&file](LxAccess& access) { access.assignFile(file); });
}

// Times `rg -c pattern file`, started directly (no shell), output discarded.
void runRipgrep(benchmark::State& state, const char* pattern, bool words) {
    Data& d = data();
    runPeer(state, {"rg", "-c", pattern, words ? d.wordsFile : d.needleFile},
            words ? d.wordsText.size() : d.needleText.size());
}

const char* const LITERAL = "match find('TT')";
const char* const CASELESS = "match find( ~'t' 'T' )";
const char* const WORDS = "match find(bow 'a'); ifMatch matchEnd find(eow); loop;";

void BM_LiteralMemory(benchmark::State& s) { runScript(s, LITERAL, false, false, 1); }
void BM_LiteralFile(benchmark::State& s) { runScript(s, LITERAL, true, false, 1); }
void BM_CaselessMemory(benchmark::State& s) { runScript(s, CASELESS, false, false, 1); }
void BM_CaselessFile(benchmark::State& s) { runScript(s, CASELESS, true, false, 1); }
void BM_WordsMemory(benchmark::State& s) { runScript(s, WORDS, false, true, data().wordsWithA); }
void BM_WordsFile(benchmark::State& s) { runScript(s, WORDS, true, true, data().wordsWithA); }
void BM_RgLiteral(benchmark::State& s) { runRipgrep(s, "TT", false); }
void BM_RgCaseless(benchmark::State& s) { runRipgrep(s, "[tT]T", false); }
void BM_RgWords(benchmark::State& s) { runRipgrep(s, "\\ba[a-z]*", true); }

const char* const NEEDLE = "matchEnd find(~'NEEDLE'); loop;";
const char* const LONG_LINE = "matchEnd find(repeat[1,@](letter) ':'); loop;";

void BM_Needle8Memory(benchmark::State& s) { runText(s, NEEDLE, moreData().needles8, moreData().needle8Count); }
void BM_RgNeedle8(benchmark::State& s) {
    runPeer(s, {"rg", "-i", "--count-matches", "NEEDLE", moreData().needles8File}, SMALL);
}
void BM_NeedleMemory(benchmark::State& s) { runText(s, NEEDLE, moreData().needles, moreData().needleCount); }
void BM_RgNeedle(benchmark::State& s) {
    runPeer(s, {"rg", "-i", "--count-matches", "NEEDLE", moreData().needlesFile}, moreData().needles.size());
}
void BM_NestedRepeat(benchmark::State& s) { runText(s, nested(static_cast<int>(s.range(0))), "aaab ab", 1); }
void BM_LongLineMemory(benchmark::State& s) { runText(s, LONG_LINE, moreData().line, 1); }
void BM_RgLongLine(benchmark::State& s) {
    runPeer(s, {"rg", "-c", "[a-z]+:", moreData().lineFile}, moreData().line.size());
}

}  // namespace

BENCHMARK(BM_LiteralMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiteralFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_RgLiteral)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaselessMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaselessFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_RgCaseless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WordsMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WordsFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgWords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Needle8Memory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgNeedle8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedleMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgNeedle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NestedRepeat)->Arg(5)->Arg(25)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LongLineMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgLongLine)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    data();
    moreData();
    benchmark::RunSpecifiedBenchmarks();
    cleanUp();
    return 0;
}
