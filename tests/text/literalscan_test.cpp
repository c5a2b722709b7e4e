// The search for literals matched back to back against the plain rule it
// stands for: compare the literals one after another at every position.
// Random texts over an alphabet of letters whose case forms differ in
// length or lie outside ASCII, ill-formed bytes among them, in memory and
// in files longer than a read window, searched from every kind of start.
#include "text/literalscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "text/bytescan.h"
#include "text/caseless.h"

using namespace Parlune;

namespace {

struct Literal {
    std::string text;  // as written
    bool caseless;
};

// The rule: each literal in turn at the place where the one before ended.
std::uint64_t matchByRule(const std::string& text, std::uint64_t pos, const std::vector<Literal>& literals) {
    std::uint64_t at = pos;
    for (const Literal& literal : literals) {
        if (at >= text.size()) return NPOS;
        const auto* t = reinterpret_cast<const unsigned char*>(text.data()) + at;
        const std::uint64_t left = text.size() - at;
        if (literal.caseless) {
            const std::uint64_t used = compareUpper(t, left, upperCodePoints(literal.text));
            if (used == NPOS) return NPOS;
            at += used;
        } else {
            if (left < literal.text.size() || std::memcmp(t, literal.text.data(), literal.text.size()) != 0)
                return NPOS;
            at += literal.text.size();
        }
    }
    return at;
}

LiteralScan scanOf(const std::vector<Literal>& literals) {
    LiteralScan scan;
    for (const Literal& literal : literals)
        scan.add(literal.caseless ? upperCodePoints(literal.text) : literal.text, literal.caseless);
    return scan;
}

const std::vector<std::string> PIECES = {
    "s",        "S",
    "t",        "T",
    "x",        " ",
    "\n",       "st",
    "\xC5\xBF",                  // ſ, upper-cases to S
    "\xC3\x9F", "\xE1\xBA\x9E",  // ß ẞ
    "k",        "\xE2\x84\xAA",  // k, Kelvin sign
    "\xCF\x83", "\xCF\x82",
    "\xCE\xA3",              // σ ς Σ
    "\xC3\xA4", "\xC3\x84",  // ä Ä
    "\xE0",     "\xC3",
    "\xFF",  // ill-formed bytes
};

std::string randomText(std::mt19937& rng, std::size_t pieces) {
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, PIECES.size() - 1);
    for (std::size_t i = 0; i < pieces; ++i) text += PIECES[pick(rng)];
    return text;
}

// Literal runs that exercise every way the filter is built: exact bytes,
// ASCII letters without case, a first letter with forms outside ASCII (s,
// σ), one without ASCII forms (ä), letters whose forms differ in length
// later on, ill-formed bytes, and runs longer than the filter looks.
const std::vector<std::vector<Literal>> RUNS = {
    {{"st", false}},
    {{"s", true}},
    {{"t", true}, {"T", false}},
    {{"s", true}, {"t", true}},
    {{"st", true}, {"\xC3\x9F", true}},
    {{"\xC3\x9F", true}, {"s", false}},
    {{"\xC3\xA4", true}, {" ", false}},
    {{"\xCF\x83", true}},
    {{"k", true}, {"x", false}},
    {{"x", false}, {"\xC5\xBF", true}, {"t", true}},
    {{"x", false}, {"s", true}},
    {{"\xE0", true}, {"s", true}},
    {{"\xFF", false}},
    {{"tststststststststststststststststststs", true}, {"x", false}},
    {{" ", false}, {"s", true}, {"\n", false}},
};

std::vector<std::uint64_t> allByRule(const std::string& text, const std::vector<Literal>& literals) {
    std::vector<std::uint64_t> places;
    for (std::uint64_t pos = 0; pos < text.size(); ++pos)
        if (matchByRule(text, pos, literals) != NPOS) places.push_back(pos);
    return places;
}

// Every search the engine makes: from each match on, from a place the scans
// have already passed, and the last place.
void checkSearches(LxAccess& access, const std::string& text, const std::vector<Literal>& literals) {
    const std::vector<std::uint64_t> want = allByRule(text, literals);
    LiteralScan scan = scanOf(literals);
    std::vector<std::uint64_t> got;
    for (std::uint64_t at = scan.find(access, 0); at != NPOS; at = scan.find(access, at + 1)) got.push_back(at);
    EXPECT_EQ(got, want);
    for (std::uint64_t pos : {std::uint64_t(0), std::uint64_t(1), text.size() / 2, text.size() - 1}) {
        if (pos >= text.size()) continue;
        std::uint64_t first = NPOS, last = NPOS;
        for (std::uint64_t place : want) {
            if (place < pos) continue;
            if (first == NPOS) first = place;
            last = place;
        }
        EXPECT_EQ(scan.find(access, pos), first) << "from " << pos;
        EXPECT_EQ(scan.findLast(access, pos, NPOS), last) << "last from " << pos;
        EXPECT_EQ(scan.matchAt(access, pos), matchByRule(text, pos, literals)) << "at " << pos;
    }
    EXPECT_EQ(scan.find(access, text.size()), NPOS);
    // Searches that start again before what the scan remembers, in any
    // order, and the last place below a limit: a search that restarts reads
    // only up to what it knows, and still finds what the rule finds.
    std::mt19937 order(static_cast<unsigned>(text.size()));
    for (int i = 0; i < 60 && !text.empty(); ++i) {
        const std::uint64_t pos = order() % text.size();
        const std::uint64_t limit = i % 3 == 0 ? NPOS : pos + order() % (text.size() - pos + 1);
        std::uint64_t first = NPOS, last = NPOS;
        for (std::uint64_t place : want) {
            if (place < pos) continue;
            if (first == NPOS) first = place;
            if (place < limit) last = place;
        }
        EXPECT_EQ(scan.find(access, pos), first) << "from " << pos;
        EXPECT_EQ(scan.findLast(access, pos, limit), last) << "last from " << pos << " below " << limit;
    }
}

}  // namespace

TEST(LiteralScan, FindsWhatTheLiteralsMatchBackToBack) {
    std::mt19937 rng(1217);
    for (std::size_t run = 0; run < RUNS.size(); ++run) {
        for (std::size_t pieces : {0, 1, 3, 40, 400, 4000}) {
            const std::string text = randomText(rng, pieces);
            SCOPED_TRACE("run " + std::to_string(run) + " over " + std::to_string(text.size()) + " bytes");
            LxAccess access;
            access.assignString(&text);
            checkSearches(access, text, RUNS[run]);
        }
    }
}

TEST(LiteralScan, FindsAcrossTheWindowsOfAFile) {
    support::ScratchFolder scratch("parlune-literalscan-");
    ASSERT_FALSE(scratch.path().empty());
    std::mt19937 rng(77);
    // Longer than a window of the test build and of the release build.
    const std::string text = randomText(rng, LxAccess::WINDOW + 3000);
    const std::string path = scratch.path() + "/text.txt";
    support::writeFile(path, text);
    for (std::size_t run = 0; run < RUNS.size(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        LxAccess access;
        access.assignFile(path);
        ASSERT_EQ(access.size(), text.size());
        checkSearches(access, text, RUNS[run]);
    }
}

TEST(LiteralScan, ForgetsWhatItReadForAnotherText) {
    std::string first = "aaaa st";
    std::string second = "st aaaa";
    LiteralScan scan = scanOf({{"st", false}});
    LxAccess access;
    access.assignString(&first);
    EXPECT_EQ(scan.find(access, 0), 5u);
    access.assignString(&second);
    scan.forget();
    EXPECT_EQ(scan.find(access, 0), 0u);
    EXPECT_EQ(scan.findLast(access, 0, NPOS), 0u);
}

TEST(ByteScan, PairsAndBytesAtEveryAlignment) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 7);
    const unsigned char alphabet[] = {'a', 'A', 'b', 'B', 0x80, 0xE1, ' ', 'c'};
    const ByteTest tests[] = {{'a', 0x20}, {'b', 0}, {0xE1, 0}, {'B', 0}};
    for (int round = 0; round < 400; ++round) {
        std::vector<unsigned char> buffer(static_cast<std::size_t>(rng() % 300) + 8);
        for (auto& b : buffer) b = alphabet[byte(rng)];
        const std::size_t gap = rng() % 5;
        const std::size_t begin = rng() % 4;
        const std::size_t stop = buffer.size() - gap;
        const ByteTest first = tests[rng() % 4];
        const ByteTest second = tests[rng() % 4];
        const unsigned char* base = buffer.data();
        std::size_t pairAt = stop, byteAt = stop;
        for (std::size_t i = stop; i-- > begin;) {
            if (first.passes(base[i])) byteAt = i;
            if (first.passes(base[i]) && second.passes(base[i + gap])) pairAt = i;
        }
        EXPECT_EQ(scanByte(base + begin, base + stop, first) - base, static_cast<std::ptrdiff_t>(byteAt));
        EXPECT_EQ(scanPair(base + begin, base + stop, first, gap, second) - base, static_cast<std::ptrdiff_t>(pairAt));
    }
}
