// Similarity search speed: the sliding-window and word-candidate nearest
// searches over a 10 MB text with a 12-letter pattern, the block rating, a
// window search with a phrase of 1,200 code points and the kernels that rate
// its windows, and the Levenshtein kernel on word pairs, compared in the same run with
// python3-levenshtein (/usr/bin/python3, module Levenshtein) on the same pairs.
//
// Counters: candidates/s (windows or words rated per second) and cells/s
// (cells of the Levenshtein table filled per second).
#include "engine/algos.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/bitParallel.h"
#include "engine/jaroMatch.h"
#include "engine/patternAlphabet.h"
#include "engine/ratings.h"
#include "runtime/state.h"
#include "text/LxAccess.h"
#include "text/caseless.h"
#include "text/encoding.h"
#include "text/utf8.h"

// POSIX leaves declaring environ to the program; runPython hands it on so that the child inherits
// this environment.
extern char** environ;

using namespace Parlune;

namespace {

// Pure ASCII, so PATTERN.size() is both its bytes and its code points. The literal 12s in corpus()
// and nearestSearch() stand for this length and must change with it.
const std::string PATTERN = "similarities";  // 12 letters

// Deterministic text: words of 2 to 12 letters (mostly ASCII, some accented
// letters) from a vocabulary, between blanks and some punctuation, with the
// pattern and near misses of it sprinkled in.
struct Corpus {
    std::string text;
    std::vector<std::string> vocabulary;
    std::uint64_t codePoints = 0;
    // Runs of letters, counted from the finished text; serves as the candidate count of the word
    // searches.
    std::uint64_t words = 0;
    std::uint64_t wordCells = 0;  // sum over words of 12 x word length in code points
};

// Builds the text on the first call and keeps it until the program ends, so the pointers and
// references the benchmarks take to it stay valid. The fixed seed repeats the text from run to
// run; a different standard library may draw other words, since the distributions' algorithms are
// not standardized.
const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus out;
        std::mt19937 rng(20261217);
        // The alphabet plus a second e, a, i, o, s and t, which makes these twice as likely, and
        // three accented letters of two bytes: 3 draws in 35 are not ASCII.
        const std::vector<std::string> letters = {"a", "b", "c", "d", "e", "f",        "g",        "h",       "i",
                                                  "j", "k", "l", "m", "n", "o",        "p",        "q",       "r",
                                                  "s", "t", "u", "v", "w", "x",        "y",        "z",       "e",
                                                  "a", "i", "o", "s", "t", "\xC3\xA9", "\xC3\xBC", "\xC3\xB6"};
        std::uniform_int_distribution<std::size_t> pickLetter(0, letters.size() - 1);
        std::uniform_int_distribution<int> wordLen(2, 12);
        for (int i = 0; i < 5000; ++i) {
            std::string w;
            // Counts code points, not bytes: a word of 12 letters can take up to 24 bytes.
            const int n = wordLen(rng);
            for (int k = 0; k < n; ++k) w += letters[pickLetter(rng)];
            out.vocabulary.push_back(w);
        }
        // Three entries among 5,003, so the exact pattern turns up about once in 5,003 words. Case
        // aside, "Similarites" is one edit away from it and "similarity" three.
        out.vocabulary.push_back(PATTERN);
        out.vocabulary.push_back("similarity");
        out.vocabulary.push_back("Similarites");
        std::uniform_int_distribution<std::size_t> pickWord(0, out.vocabulary.size() - 1);
        std::uniform_int_distribution<int> punct(0, 15);
        const std::size_t target = 10 * 1000 * 1000;
        // The last round starts below the target and adds at most 24 bytes of word and 2 of
        // separator, so the 64 spare bytes rule out a reallocation.
        out.text.reserve(target + 64);
        while (out.text.size() < target) {
            out.text += out.vocabulary[pickWord(rng)];
            const int p = punct(rng);
            out.text += p == 0 ? ". " : p == 1 ? ", " : " ";
        }
        out.codePoints = getCPLen(out.text);
        // Words as the word candidates see them: runs of letters between
        // blanks and punctuation (the generated text has no other kind).
        std::uint64_t len = 0;
        // Runs one step past the end and reads a blank there, so that a word touching the end of
        // the text would be closed and counted like the others.
        for (std::size_t i = 0; i <= out.text.size(); ++i) {
            const unsigned char b = i < out.text.size() ? static_cast<unsigned char>(out.text[i]) : ' ';
            if (b == ' ' || b == '.' || b == ',') {
                // In ". " or ", " the second separator finds len at 0, which keeps the pair from
                // counting as an empty word.
                if (len > 0) {
                    ++out.words;
                    // A word of 5 letters adds 12 x 5 = 60 cells.
                    out.wordCells += 12 * len;
                }
                len = 0;
            } else if ((b & 0xC0) != 0x80) {
                // Continuation bytes are skipped, so a two-byte letter counts once and len is in
                // code points.
                ++len;
            }
        }
        return out;
    }();
    return c;
}

// Times findNearest over the corpus with the measure put into the global config. The window flag
// does not steer the search; it only picks the formula for the counters, so it has to agree with
// how the measure forms its candidates.
void nearestSearch(benchmark::State& state, int measure, bool window) {
    const Corpus& c = corpus();
    config.patternNearest = measure;
    LxAccess access;
    access.assignString(&c.text);
    LxResults results;
    std::uint64_t found = 0;
    for (auto _ : state) {
        findNearest(PATTERN, access, results, 0.8);
        found = results.texts.size();
        benchmark::DoNotOptimize(results.texts.data());
    }
    // After a stored result the walk goes on after the stored window, so
    // n - 1 windows per result are never rated.
    const double candidates =
        window ? static_cast<double>(c.codePoints - found * (PATTERN.size() - 1)) : static_cast<double>(c.words);
    // A window is as long as the pattern, hence 12 x 12 = 144 cells each; for words the sum was
    // taken while the corpus was built.
    const double cells = window ? candidates * 12.0 * 12.0 : static_cast<double>(c.wordCells);
    const double iterations = static_cast<double>(state.iterations());
    // kIsRate divides by the elapsed time of the whole run, so the value must be the total over
    // all iterations, not that of one search.
    state.counters["candidates/s"] = benchmark::Counter(candidates * iterations, benchmark::Counter::kIsRate);
    // The Jaro measures used here, 100 and 102, fill no Levenshtein table, so a cell rate would
    // mean nothing for them.
    if (measure <= 3) state.counters["cells/s"] = benchmark::Counter(cells * iterations, benchmark::Counter::kIsRate);
    state.counters["results"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(c.text.size()) * state.iterations());
}

void BM_WindowLeven(benchmark::State& state) { nearestSearch(state, 3, true); }
void BM_WindowJaro(benchmark::State& state) { nearestSearch(state, 100, true); }
void BM_WordsLeven(benchmark::State& state) { nearestSearch(state, 1, false); }
void BM_WordsLevenPlus(benchmark::State& state) { nearestSearch(state, 2, false); }
void BM_WordsJaroWinkler(benchmark::State& state) { nearestSearch(state, 102, false); }

// Rates the text block by block; this search takes its measure from config.patternBlock, not from
// patternNearest, and a limit of 0.0 is passed instead of the 0.8 of the nearest searches.
void BM_BlockJaro(benchmark::State& state) {
    const Corpus& c = corpus();
    config.patternBlock = 100;
    LxAccess access;
    access.assignString(&c.text);
    LxResults results;
    for (auto _ : state) {
        compareBlock(PATTERN, access, results, 0.0);
        benchmark::DoNotOptimize(results.distances.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(c.text.size()) * state.iterations());
}

// Each of these functions sets its config field before its loop, so a filtered or reordered run
// measures the same thing.
BENCHMARK(BM_WindowLeven)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowJaro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordsLeven)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordsLevenPlus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordsJaroWinkler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockJaro)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Kernel on word pairs

struct Pairs {
    std::vector<std::string> a;  // upper-cased UTF-8
    std::vector<std::string> b;
    // The same words as in a and b, as code points; one index names the same pair in all four
    // vectors.
    std::vector<std::u32string> a32;
    std::vector<std::u32string> b32;
    // Sum of the products of the two lengths, the full table size whatever a kernel really
    // computes.
    std::uint64_t cells = 0;
};

// Draws the pairs from the corpus vocabulary, once. Callers fetch them before their timed loops,
// so neither this work nor the building of the corpus is measured.
const Pairs& pairs() {
    static const Pairs p = [] {
        Pairs out;
        const Corpus& c = corpus();
        std::mt19937 rng(99);
        std::uniform_int_distribution<std::size_t> pick(0, c.vocabulary.size() - 1);
        for (int i = 0; i < 200000; ++i) {
            // Upper-cased once here, so both sides compare the same code
            // points without any case mapping in the timed loop.
            std::u32string x = utf8ToUtf32(c.vocabulary[pick(rng)]);
            std::u32string y = utf8ToUtf32(c.vocabulary[pick(rng)]);
            // Maps ASCII letters only, 'a' (97) to 'A' (65). Accented letters stay lower-case,
            // which does no harm because both kernels and Python receive the same mapped words.
            for (char32_t& ch : x) ch = ch < 0x80 && ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
            for (char32_t& ch : y) ch = ch < 0x80 && ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
            // Words of 5 and 7 letters add 35 cells.
            out.cells += x.size() * y.size();
            out.a32.push_back(x);
            out.b32.push_back(y);
            // The UTF-8 form is made from the mapped code points, not from the vocabulary, so that
            // both forms give the same distances.
            std::string xs;
            std::string ys;
            for (char32_t ch : x) xs += toString(ch);
            for (char32_t ch : y) ys += toString(ch);
            out.a.push_back(xs);
            out.b.push_back(ys);
        }
        return out;
    }();
    return p;
}

void BM_LevenKernel(benchmark::State& state) {
    const Pairs& p = pairs();
    LxLevenKernel kernel;
    // Runs on over all iterations, so it is no checksum of one pass; it exists to keep the calls
    // from being optimized away.
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.a32.size(); ++i)
            sum += kernel.distance(p.a32[i].data(), p.a32[i].size(), p.b32[i].data(), p.b32[i].size());
        benchmark::DoNotOptimize(sum);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(p.a32.size()) * n, benchmark::Counter::kIsRate);
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(p.cells) * n, benchmark::Counter::kIsRate);
}

// The pairs of BM_LevenKernel again, through the function that takes UTF-8 strings; the gap
// between the two rows is the price of that entry point.
void BM_LevenDistance(benchmark::State& state) {
    const Pairs& p = pairs();
    double sum = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.a.size(); ++i) sum += levenDistance(p.a[i], p.b[i]);
        benchmark::DoNotOptimize(sum);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(p.a.size()) * n, benchmark::Counter::kIsRate);
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(p.cells) * n, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LevenKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevenDistance)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Long phrases: a window search of 1,200 code points over the corpus's first
// 100 KB, and the kernels that rate such windows, on one pair of 1,200 code
// points each (a piece of the corpus against the one after it).

struct LongPhrase {
    std::string text;
    std::string phrase;
    std::u32string a;  // upper-cased code points of the pair
    std::u32string b;
};

// Cuts the text and two neighbouring pieces from the corpus. The phrase starts near byte 50,000 of
// a text of about 100,000 bytes, so the window search has at least one exact occurrence to find.
const LongPhrase& longPhrase() {
    static const LongPhrase l = [] {
        LongPhrase out;
        const Corpus& c = corpus();
        // A two-byte letter may lie across byte 100,000, so the cut is taken from getNextCP
        // instead of the plain number.
        out.text = c.text.substr(0, getNextCP(c.text, 100000));
        std::uint64_t begin = getNextCP(c.text, 50000);
        std::uint64_t end = begin;
        // Steps by code point while begin and end are byte offsets: the phrase has 1,200 code
        // points but may have up to 2,400 bytes.
        for (int i = 0; i < 1200; ++i) end = getNextCP(c.text, end);
        out.phrase = c.text.substr(begin, end - begin);
        out.a = utf8ToUtf32(out.phrase);
        std::uint64_t after = end;
        for (int i = 0; i < 1200; ++i) after = getNextCP(c.text, after);
        out.b = utf8ToUtf32(c.text.substr(end, after - end));
        // Works code point by code point, so both stay 1,200 long, as the cell counters below
        // assume. The phrase itself keeps its case.
        for (char32_t& ch : out.a) ch = upperCP(ch);
        for (char32_t& ch : out.b) ch = upperCP(ch);
        return out;
    }();
    return l;
}

void BM_LongPhraseWindow(benchmark::State& state) {
    const LongPhrase& l = longPhrase();
    // The measure comes from the Arg values at the registration: 3, 100 or 101.
    config.patternNearest = static_cast<int>(state.range(0));
    LxAccess access;
    access.assignString(&l.text);
    LxResults results;
    for (auto _ : state) {
        findNearest(l.phrase, access, results, 0.8);
        benchmark::DoNotOptimize(results.texts.data());
    }
    state.counters["results"] = static_cast<double>(results.texts.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(l.text.size()) * state.iterations());
}

// Times only distance(): numbering the code points of a and preparing the kernel happen before the
// loop, as in a search that rates many windows against one phrase.
void BM_LongLevenBitParallel(benchmark::State& state) {
    const LongPhrase& l = longPhrase();
    LxPatternAlphabet alphabet;
    alphabet.assign(l.a.data(), l.a.size());
    LxBitLeven kernel;
    kernel.assign(alphabet.ids().data(), l.a.size(), alphabet.size(), std::size_t{1} << 22);
    std::vector<std::uint32_t> b;
    // b has to be translated with the alphabet built from a, since the kernel compares ids and not
    // code points.
    for (char32_t ch : l.b) b.push_back(alphabet.idOf(ch));
    for (auto _ : state) benchmark::DoNotOptimize(kernel.distance(b.data(), b.size()));
    // 1200 is the length set by the loops in longPhrase(); change them together.
    state.counters["cells/s"] =
        benchmark::Counter(1200.0 * 1200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same pair and cell count as BM_LongLevenBitParallel, so the two cells/s figures compare
// directly. It takes raw code points and needs no alphabet.
void BM_LongLevenRow(benchmark::State& state) {
    const LongPhrase& l = longPhrase();
    LxLevenKernel kernel;
    for (auto _ : state) benchmark::DoNotOptimize(kernel.rowDistance(l.a.data(), l.a.size(), l.b.data(), l.b.size()));
    state.counters["cells/s"] =
        benchmark::Counter(1200.0 * 1200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LongJaroPositionLists(benchmark::State& state) {
    const LongPhrase& l = longPhrase();
    LxPatternAlphabet alphabet;
    alphabet.assign(l.a.data(), l.a.size());
    LxJaroMatcher matcher;
    matcher.assign(alphabet.ids().data(), l.a.size(), alphabet.size());
    std::vector<std::uint32_t> b;
    for (char32_t ch : l.b) b.push_back(alphabet.idOf(ch));
    std::size_t m = 0;
    std::size_t t = 0;
    for (auto _ : state) {
        // count() hands back m and t by reference; jaroRatingOf then needs both lengths to turn
        // them into a rating, and that step is timed too.
        matcher.count(b.data(), b.size(), m, t);
        benchmark::DoNotOptimize(jaroRatingOf(m, t, l.a.size(), b.size()));
    }
}

// The pair of BM_LongJaroPositionLists without any preparation outside the loop, so whatever the
// call sets up is part of its time.
void BM_LongJaroScan(benchmark::State& state) {
    const LongPhrase& l = longPhrase();
    for (auto _ : state) benchmark::DoNotOptimize(jaroDistance(l.a, l.b));
}

BENCHMARK(BM_LongPhraseWindow)->Arg(3)->Arg(100)->Arg(101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLevenBitParallel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLevenRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongJaroPositionLists)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongJaroScan)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// python3-levenshtein on the same pairs

const char* PY_SCRIPT = R"(import sys, time
import Levenshtein
with open(sys.argv[1], encoding='utf-8') as f:
    rows = [line.rstrip('\n').split('\t') for line in f]
pairs = [(r[0], r[1]) for r in rows]
d = Levenshtein.distance
best = None
total = 0
for rep in range(5):
    t0 = time.perf_counter()
    s = 0
    for a, b in pairs:
        s += d(a, b)
    t1 = time.perf_counter()
    # The bare loop, to tell the call from the interpreter's own cost.
    for a, b in pairs:
        pass
    t2 = time.perf_counter()
    if best is None or t1 - t0 < best[0]:
        best = (t1 - t0, t2 - t1)
    total = s
print(len(pairs), total, best[0], best[1])
)";

// Runs /usr/bin/python3 with argv (no shell), standard output into a file.
bool runPython(const std::string& script, const std::string& data, const std::string& outFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the file as descriptor 1 in the child only; error output still goes where this
    // program's does.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {"/usr/bin/python3", script, data};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until the spawn.
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/usr/bin/python3", &actions, nullptr, argv.data(), environ);
    // Released before rc is looked at, so that the failure path frees it too.
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    // A failed exec may surface only here, as exit status 127; a missing Levenshtein module also
    // ends the script with a non-zero status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Times the kernel in this process, writes the pairs to a temporary folder, lets the script time
// its own side, and prints both. Process start and file reading stay outside the Python figure,
// because the script takes its times around the loops.
void comparePython() {
    const Pairs& p = pairs();
    // Own kernel on the same pairs, best of five.
    LxLevenKernel kernel;
    std::uint64_t ownSum = 0;
    double ownBest = 1e300;
    for (int rep = 0; rep < 5; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        // Starts anew in each round, so ownSum covers one pass and can be held against the
        // script's total, also of one pass.
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < p.a32.size(); ++i)
            sum += kernel.distance(p.a32[i].data(), p.a32[i].size(), p.b32[i].data(), p.b32[i].size());
        const auto t1 = std::chrono::steady_clock::now();
        ownBest = std::min(ownBest, std::chrono::duration<double>(t1 - t0).count());
        ownSum = sum;
    }

    // Must be a writable array: mkdtemp replaces the X's in place, and dir points into it.
    char dirTemplate[] = "/tmp/parlune_bench_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr) {
        std::cout << "python3-levenshtein: cannot make a temporary folder\n";
        return;
    }
    const std::string script = std::string(dir) + "/leven.py";
    const std::string data = std::string(dir) + "/pairs.tsv";
    const std::string out = std::string(dir) + "/out.txt";
    {
        std::ofstream s(script, std::ios::binary);
        s << PY_SCRIPT;
        std::ofstream d(data, std::ios::binary);
        // The generated words hold only letters, so a tab or line break cannot occur inside a
        // field. Both streams close at the end of this block, which flushes them before Python
        // reads.
        for (std::size_t i = 0; i < p.a.size(); ++i) d << p.a[i] << '\t' << p.b[i] << '\n';
    }
    const bool ok = runPython(script, data, out);
    std::string line;
    {
        std::ifstream in(out);
        std::getline(in, line);
    }
    // Done before the result is judged, so the early return below leaves no folder behind.
    std::filesystem::remove_all(dir);
    std::istringstream fields(line);
    double count = 0;
    double pySum = 0;
    double pyTime = 0;
    double pyLoop = 0;
    // The four fields follow the script's print: pairs, sum, best time, bare loop. A missing or
    // empty output file leaves the line empty and fails here; a time of 0 is refused because it is
    // divided by.
    if (!ok || !(fields >> count >> pySum >> pyTime >> pyLoop) || pyTime <= 0) {
        std::cout << "python3-levenshtein: not available (apt-get install python3-levenshtein)\n";
        return;
    }
    const double n = static_cast<double>(p.a32.size());
    const double ownRate = n / ownBest;
    const double pyRate = n / pyTime;
    // With 0.020 s in total and 0.004 s for the bare loop, 200,000 pairs give 12.5 million calls/s
    // instead of 10 million. If the loop was not the shorter one, the plain rate stands.
    const double pyCallRate = pyTime > pyLoop ? n / (pyTime - pyLoop) : pyRate;
    std::printf("\nLevenshtein kernel on the same %.0f word pairs (upper-cased, 2 to 12 letters):\n", n);
    std::printf("  parlune LxLevenKernel     : %12.0f pairs/s  %8.1f M cells/s  (sum of distances %llu)\n", ownRate,
                static_cast<double>(p.cells) / ownBest / 1e6, static_cast<unsigned long long>(ownSum));
    std::printf("  python3-levenshtein       : %12.0f pairs/s  %8.1f M cells/s  (sum of distances %.0f)\n", pyRate,
                static_cast<double>(p.cells) / pyTime / 1e6, pySum);
    std::printf("  python3-levenshtein, without the interpreter's bare loop: %12.0f pairs/s\n", pyCallRate);
    std::printf("  ratio parlune / python    : %.2f (%.2f against the calls alone)\n", ownRate / pyRate,
                ownRate / pyCallRate);
    // Comparing doubles is exact here: 200,000 pairs of at most 12 edits stay below 2.4 million or
    // equal to it, far inside the integers a double holds.
    if (static_cast<double>(ownSum) != pySum) std::printf("  WARNING: the distance sums differ\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the registered benchmarks whatever filter was given, and builds the pairs itself
    // if no benchmark has done so.
    comparePython();
    return 0;
}
