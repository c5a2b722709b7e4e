// The engine's operations on texts and files: match, replace and split in
// memory and on files, in several encodings, with byte-exact output files,
// the size limit and the check that an input never becomes its own output.
#include "engine/operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/LxAccess.h"

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

using Parlune::NPOS;

// A scratch folder of one test, removed with everything in it.
struct Scratch {
    support::ScratchFolder folder{"parlune-ops-test-"};
    fs::path dir = folder.path();
    std::string file(const std::string& name, const std::string& bytes) const {
        const fs::path p = dir / name;
        support::writeFile(p, bytes);
        return p.string();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(dir)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

// Settings changed by a test are put back when it ends.
struct SettingsGuard {
    LxConfig saved = config;
    int savedEncoding = encoding;
    ~SettingsGuard() {
        config = saved;
        encoding = savedEncoding;
    }
};

std::unique_ptr<LxParlune> compile(const std::string& script) {
    clearError();
    auto engine = std::make_unique<LxParlune>(script, 2);
    EXPECT_EQ(getErrorMsg(), "") << script;
    EXPECT_FALSE(engine->code.empty()) << script;
    return engine;
}

const char* const FIND_TEST = "match find('test'); end; loop;";
const char* const FIND_BLANKS = "match find(repeat[1,@](' ')); end; loop;";

// ---------------------------------------------------------------------------
// In memory

struct ReplaceCase {
    const char* script;
    std::string text;
    std::string replacement;
    int encoding;
    bool useEmpty;
    bool verbose;
    bool found;
    std::string want;  // the one result text (bytes in the encoding)
    int wantEncoding;
};

TEST(Operations, ReplaceInMemory) {
    const std::string spaced = "    test1 test2    test3   ";
    const std::vector<ReplaceCase> cases{
        {FIND_TEST, spaced, "replace", 2, false, false, true, "    replace1 replace2    replace3   ", 2},
        {FIND_TEST, spaced, "replace", 1, false, false, true, "    replace1 replace2    replace3   ", 2},
        // Verbose results carry context in their texts; the copy goes by the
        // positions all the same.
        {FIND_TEST, spaced, "replace", 2, false, true, true, "    replace1 replace2    replace3   ", 2},
        {FIND_TEST, "test", "", 2, false, false, true, "", 2},
        {FIND_TEST, "a test", "X", 2, false, false, true, "a X", 2},
        {FIND_TEST, "no match here", "X", 2, false, false, false, "", 2},
        // A replacement longer and shorter than the match.
        {"match find('b'); end; loop;", "abcabc", "BBB", 2, false, false, true, "aBBBcaBBBc", 2},
        {"match find('bc'); end; loop;", "abcabc", "", 2, false, false, true, "aa", 2},
        // Windows 1252: text and replacement in that encoding.
        {"match find('K\xC3\xA4se'); end; loop;", "K\xE4se und K\xE4se", "Br\xF6t", 53, false, false, true,
         "Br\xF6t und Br\xF6t", 53},
        // UTF-16 little-endian.
        {"match find('\xC3\xA4'); end; loop;", std::string("a\0\xE4\0b\0", 6), std::string("\xF6\0\xF6\0", 4), 3, false,
         false, true, std::string("a\0\xF6\0\xF6\0b\0", 8), 3},
        // Shift-JIS: two bytes per character there, three in UTF-8.
        {"match find('\xE6\x9C\xAC'); end; loop;", "\x93\xFA\x96\x7B\x96\x7B", "X", 11, false, false, true,
         "\x93\xFAXX", 11},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " on '" + c.text + "' enc " + std::to_string(c.encoding));
        SettingsGuard guard;
        auto engine = compile(c.script);
        config.useEmpty = c.useEmpty;
        config.verboseResult = c.verbose;
        const bool found = engine->replace(c.text, c.replacement, c.encoding);
        EXPECT_EQ(getErrorMsg(), "");
        ASSERT_EQ(found, c.found);
        if (!found) continue;
        ASSERT_EQ(engine->results.texts.size(), 1u);
        EXPECT_EQ(engine->results.texts[0], c.want);
        EXPECT_EQ(engine->results.encoding, c.wantEncoding);
        EXPECT_EQ(engine->results.positions[0], (std::vector<std::uint64_t>{NPOS, NPOS}));
        EXPECT_EQ(engine->results.files[0], "");
        EXPECT_EQ(engine->results.tags[0], "");
        EXPECT_EQ(engine->results.distances[0], 0.0);
    }
}

TEST(Operations, ReplaceEmptyMatchOnlyWithUseEmpty) {
    // "!'x'" matches nothing at the start: one empty result there.
    for (bool useEmpty : {false, true}) {
        SCOPED_TRACE(useEmpty);
        SettingsGuard guard;
        auto engine = compile("match !'x'\nloop");
        config.useEmpty = useEmpty;
        ASSERT_TRUE(engine->replace("abc", "<>", 2));
        ASSERT_EQ(engine->results.texts.size(), 1u);
        EXPECT_EQ(engine->results.texts[0], useEmpty ? "<>abc" : "abc");
    }
}

TEST(Operations, ReplaceByNearestEngine) {
    SettingsGuard guard;
    config.patternNearest = 1;  // plain Levenshtein
    LxParlune engine("test", 0.75, 2, 2);
    ASSERT_TRUE(engine.replace("a tast and a tent and a house", "X", 2));
    ASSERT_EQ(engine.results.texts.size(), 1u);
    EXPECT_EQ(engine.results.texts[0], "a X and a X and a house");
}

struct SplitCase {
    const char* script;
    std::string text;
    int encoding;
    bool useEmpty;
    bool verbose;
    bool found;
    std::vector<std::string> want;
};

TEST(Operations, SplitInMemory) {
    const std::string spaced = "    test1 test2    test3   ";
    const std::vector<SplitCase> cases{
        {FIND_BLANKS, spaced, 2, false, false, true, {"test1", "test2", "test3"}},
        {FIND_BLANKS, spaced, 2, true, false, true, {"", "test1", "test2", "test3", ""}},
        {FIND_BLANKS, spaced, 2, false, true, true, {"test1", "test2", "test3"}},
        {FIND_BLANKS, "a b", 2, false, false, true, {"a", "b"}},
        {FIND_BLANKS, "nothing", 2, false, false, false, {}},
        // The pieces stay UTF-8 whatever the text came in.
        {FIND_BLANKS, "K\xE4se und Brot", 53, false, false, true, {"K\xC3\xA4se", "und", "Brot"}},
        {FIND_BLANKS, std::string("\xE4\0 \0b\0", 6), 3, false, false, true, {"\xC3\xA4", "b"}},
        // A run that matched without storing a result: the whole text.
        {"match find('a')\nreset", "xay", 2, false, false, true, {"xay"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " on '" + c.text + "'");
        SettingsGuard guard;
        auto engine = compile(c.script);
        config.useEmpty = c.useEmpty;
        config.verboseResult = c.verbose;
        engine->results.encoding = 53;  // left over from an earlier run
        const bool found = engine->split(c.text, c.encoding);
        EXPECT_EQ(getErrorMsg(), "");
        ASSERT_EQ(found, c.found);
        EXPECT_EQ(engine->results.texts, c.want);
        if (!found) continue;
        EXPECT_EQ(engine->results.encoding, 2);
        for (const auto& pair : engine->results.positions) EXPECT_EQ(pair, (std::vector<std::uint64_t>{NPOS, NPOS}));
        EXPECT_EQ(engine->results.files.size(), c.want.size());
        EXPECT_EQ(engine->results.tags.size(), c.want.size());
    }
}

TEST(Operations, MatchReencodesForOtherEncodings) {
    SettingsGuard guard;
    auto engine = compile("match find('und'); end; loop;");
    config.positionType = 2;
    const std::string utf16("K\0\xE4\0s\0e\0 \0u\0n\0d\0", 16);
    ASSERT_TRUE(engine->match(utf16, 3));
    ASSERT_EQ(engine->results.texts.size(), 1u);
    EXPECT_EQ(engine->results.texts[0], std::string("u\0n\0d\0", 6));
    EXPECT_EQ(engine->results.positions[0], (std::vector<std::uint64_t>{10, 15}));
    EXPECT_EQ(engine->results.encoding, 3);
    // The next run in UTF-8 is stored as UTF-8 again.
    ASSERT_TRUE(engine->match("und", 2));
    EXPECT_EQ(engine->results.texts[0], "und");
    EXPECT_EQ(engine->results.encoding, 2);
    EXPECT_EQ(engine->results.positions[0], (std::vector<std::uint64_t>{0, 2}));
}

TEST(Operations, MatchWithUnknownEncodingRunsOverEmptyText) {
    auto engine = compile("match find('a'); end; loop;");
    EXPECT_FALSE(engine->match("aaa", 7));
    EXPECT_TRUE(engine->results.texts.empty());
}

TEST(Operations, NearestAndBlockEnginesMatch) {
    LxParlune nearest("house", 0.75, 2, 2);
    ASSERT_TRUE(nearest.match("my horse and my house", 2));
    EXPECT_EQ(nearest.results.kind, 2);
    ASSERT_FALSE(nearest.results.texts.empty());
    EXPECT_NE(std::find(nearest.results.texts.begin(), nearest.results.texts.end(), "house"),
              nearest.results.texts.end());
    LxParlune block("the same text", 0.9, 3, 2);
    EXPECT_TRUE(block.match("the same text", 2));
    EXPECT_EQ(block.results.kind, 3);
    EXPECT_FALSE(block.match("something else entirely, longer", 2));
}

// ---------------------------------------------------------------------------
// Files

TEST(Operations, MatchFileTakesTheEncodingFromTheMark) {
    SettingsGuard guard;
    Scratch s;
    auto engine = compile("match find('\xC3\xA4'); end; loop;");
    config.positionType = 2;
    // UTF-8 with its mark: the file's own offsets, the mark included.
    ASSERT_TRUE(engine->matchFile(s.file("bom8.txt", "\xEF\xBB\xBFx\xC3\xA4"), 1));
    EXPECT_EQ(engine->results.texts, (std::vector<std::string>{"\xC3\xA4"}));
    EXPECT_EQ(engine->results.positions[0], (std::vector<std::uint64_t>{4, 5}));
    EXPECT_EQ(engine->results.encoding, 2);
    // No mark: the thread's encoding decides.
    encoding = 53;
    ASSERT_TRUE(engine->matchFile(s.file("plain.txt", "xx\xE4"), 1));
    EXPECT_EQ(engine->results.texts, (std::vector<std::string>{"\xE4"}));
    EXPECT_EQ(engine->results.positions[0], (std::vector<std::uint64_t>{2, 2}));
    EXPECT_EQ(engine->results.encoding, 53);
    // UTF-16 little-endian mark.
    ASSERT_TRUE(engine->matchFile(s.file("bom16.txt", std::string("\xFF\xFEx\0\xE4\0", 6)), 1));
    EXPECT_EQ(engine->results.texts, (std::vector<std::string>{std::string("\xE4\0", 2)}));
    EXPECT_EQ(engine->results.positions[0], (std::vector<std::uint64_t>{4, 5}));
    EXPECT_EQ(engine->results.encoding, 3);
}

TEST(Operations, MatchFileErrors) {
    SettingsGuard guard;
    Scratch s;
    auto engine = compile(FIND_TEST);
    const std::string missing = s.path("missing.txt");
    EXPECT_FALSE(engine->matchFile(missing, 2));
    EXPECT_EQ(getErrorMsg(), "file error, cannot open file '" + missing + "'");
    EXPECT_FALSE(engine->matchFile(s.dir.string(), 2));
    EXPECT_EQ(getErrorMsg(), "file error, cannot open file '" + s.dir.string() + "'");

    // The limit counts millions of bytes.
    const std::string small = s.file("small.txt", std::string(1000001, 't') + "test");
    config.maxFileSize = 1;
    EXPECT_FALSE(engine->matchFile(small, 2));
    EXPECT_EQ(getErrorMsg(), "file error, file too big to scan '" + small + "'");
    config.maxFileSize = 2;
    EXPECT_TRUE(engine->matchFile(small, 2));
    EXPECT_EQ(getErrorMsg(), "");
}

TEST(Operations, FilesAboveTheDefaultLimitAreRefused) {
    SettingsGuard guard;
    Scratch s;
    auto engine = compile(FIND_TEST);
    config.maxFileSize = 1000;
    // Sparse files: nothing is written to disk.
    for (std::uint64_t size : {1000000001ULL, 4294967297ULL}) {
        SCOPED_TRACE(size);
        const std::string big = s.path("big" + std::to_string(size));
        support::writeSparseFile(big, size, {});
        ASSERT_EQ(fs::file_size(big), size);
        EXPECT_FALSE(engine->matchFile(big, 2));
        EXPECT_EQ(getErrorMsg(), "file error, file too big to scan '" + big + "'");
        const std::string out = s.path("out" + std::to_string(size));
        EXPECT_FALSE(engine->replaceFile(big, out, "x", 2));
        EXPECT_FALSE(fs::exists(out));
        fs::remove(big);
    }
}

struct FileCase {
    const char* label;
    const char* script;
    std::string input;        // bytes of the input file
    int encoding;             // id handed to the operation
    std::string replacement;  // UTF-8
    std::string wantReplace;
    std::string wantSplit;
};

std::vector<FileCase> fileCases() {
    return {
        {"utf8", FIND_TEST, "a test, test.\ntest", 2, "Tx", "a Tx, Tx.\nTx", "a \n, \n.\n\n"},
        {"utf8 by default", FIND_TEST, "test at start", 1, "X", "X at start", " at start"},
        {"utf8 mark", "match find('\xC3\xA4'); end; loop;", "\xEF\xBB\xBF\xC3\xA4x\xC3\xA4", 1, "\xC3\xB6",
         "\xEF\xBB\xBF\xC3\xB6x\xC3\xB6", "\xEF\xBB\xBF\nx\n"},
        {"win1252", "match find('K\xC3\xA4se'); end; loop;", "K\xE4se und K\xE4se!", 53, "Br\xC3\xB6t",
         "Br\xF6t und Br\xF6t!", " und \n!"},
        {"latin2", "match find('\xC5\x82'); end; loop;",
         "a\xB3"
         "b\xB3",
         31, "\xC5\x81",
         "a\xA3"
         "b\xA3",
         "a\nb\n"},
        {"utf16 mark", "match find('\xC3\xA4'); end; loop;",
         std::string("\xFF\xFE"
                     "a\0\xE4\0b\0\xE4\0",
                     10),
         1, "\xC3\xB6\xC3\xB6",
         std::string("\xFF\xFE"
                     "a\0\xF6\0\xF6\0"
                     "b\0\xF6\0\xF6\0",
                     14),
         std::string("\xFF\xFE"
                     "a\0\n\0b\0\n\0",
                     10)},
        {"utf16 big-endian", FIND_TEST, std::string("\0t\0e\0s\0t\0!", 10), 4, "ok", std::string("\0o\0k\0!", 6),
         std::string("\0!", 2)},
        // Bytes the code page cannot read stay where they are.
        {"cp932 undefined bytes", FIND_TEST,
         "\x80\x93\xFA\xA0test\x80"
         "a\xFDtest\xFF",
         11, "\xE6\x97\xA5",
         "\x80\x93\xFA\xA0\x93\xFA\x80"
         "a\xFD\x93\xFA\xFF",
         "\x80\x93\xFA\xA0\n\x80"
         "a\xFD\n\xFF"},
        {"win1252 unassigned", FIND_TEST, "\x81test\x8D\x90test", 53, "\xE2\x82\xAC", "\x81\x80\x8D\x90\x80",
         "\x81\n\x8D\x90\n"},
        // A unit beyond Unicode has no UTF-8 form; it stays, and later matches
        // are still found in the file's own bytes.
        {"utf32 unit beyond Unicode", "match find('B'); end; loop;", std::string("A\0\0\0B\0\0\0\0\0\x11\0B\0\0\0", 16),
         5, "X", std::string("A\0\0\0X\0\0\0\0\0\x11\0X\0\0\0", 16),
         std::string("A\0\0\0\n\0\0\0\0\0\x11\0\n\0\0\0", 16)},
        {"cp932", "match find('\xE6\x9C\xAC'); end; loop;",
         "\x93\xFA\x96\x7B"
         "a\x96\x7B",
         11, "X",
         "\x93\xFAX"
         "aX",
         "\x93\xFA\na\n"},
    };
}

TEST(Operations, ReplaceFileAndSplitFileAreByteExact) {
    for (int positionType : {1, 2, 3}) {
        for (bool verbose : {false, true}) {
            for (const FileCase& c : fileCases()) {
                SCOPED_TRACE(std::string(c.label) + " positionType " + std::to_string(positionType) +
                             (verbose ? " verbose" : ""));
                SettingsGuard guard;
                Scratch s;
                auto engine = compile(c.script);
                config.positionType = positionType;
                config.verboseResult = verbose;
                const std::string in = s.file("in.txt", c.input);
                ASSERT_TRUE(engine->replaceFile(in, s.path("replaced.txt"), c.replacement, c.encoding))
                    << getErrorMsg();
                EXPECT_EQ(support::readFile(s.path("replaced.txt")), c.wantReplace);
                ASSERT_TRUE(engine->splitFile(in, s.path("split.txt"), c.encoding)) << getErrorMsg();
                EXPECT_EQ(support::readFile(s.path("split.txt")), c.wantSplit);
                EXPECT_EQ(support::readFile(in), c.input);
                // Nothing but the three files: no temporary file left behind.
                EXPECT_EQ(s.names(), (std::vector<std::string>{"in.txt", "replaced.txt", "split.txt"}));
            }
        }
    }
}

TEST(Operations, ReplaceFileKeepsResultsInTheCallersTerms) {
    SettingsGuard guard;
    Scratch s;
    auto engine = compile("match find('K\xC3\xA4se'); end; loop;");
    config.positionType = 3;
    const std::string in = s.file("in.txt", "ab K\xE4se");
    ASSERT_TRUE(engine->replaceFile(in, s.path("out.txt"), "X", 53));
    EXPECT_EQ(engine->results.texts, (std::vector<std::string>{"K\xE4se"}));
    EXPECT_EQ(engine->results.positions[0], (std::vector<std::uint64_t>{3, 6}));
    EXPECT_EQ(engine->results.encoding, 53);
    EXPECT_EQ(support::readFile(s.path("out.txt")), "ab X");
}

TEST(Operations, EmptyOutputPathWritesBesideTheInput) {
    Scratch s;
    auto engine = compile(FIND_TEST);
    const std::string in = s.file("in.txt", "one test");
    ASSERT_TRUE(engine->replaceFile(in, "", "X", 2));
    EXPECT_EQ(support::readFile(in + "_"), "one X");
    fs::remove(in + "_");
    ASSERT_TRUE(engine->splitFile(in, "", 2));
    EXPECT_EQ(support::readFile(in + "_"), "one \n");
    EXPECT_EQ(support::readFile(in), "one test");
}

TEST(Operations, InputIsNeverItsOwnOutput) {
    Scratch s;
    auto engine = compile(FIND_TEST);
    const std::string content = "keep this test";
    const std::string in = s.file("In.txt", content);
    fs::create_hard_link(in, s.path("hard.txt"));
    fs::create_symlink(in, s.path("link.txt"));
    fs::create_directory(s.path("sub"));
    // in + "_" as a second name of the input itself.
    fs::create_hard_link(in, in + "_");
    const std::vector<std::string> outputs{in,
                                           " " + in + " ",
                                           s.path("in.txt"),
                                           s.path("IN.TXT"),
                                           s.path("hard.txt"),
                                           s.path("link.txt"),
                                           s.path("sub/../In.txt"),
                                           s.dir.string() + "/./In.txt",
                                           ""};
    for (const std::string& out : outputs) {
        SCOPED_TRACE("output '" + out + "'");
        EXPECT_FALSE(engine->replaceFile(in, out, "X", 2));
        EXPECT_EQ(getErrorMsg(), "file error, in- and out file must differ");
        EXPECT_FALSE(engine->splitFile(in, out, 2));
        EXPECT_EQ(getErrorMsg(), "file error, in- and out file must differ");
        EXPECT_EQ(support::readFile(in), content);
    }
}

TEST(Operations, NoMatchWritesNoOutput) {
    Scratch s;
    auto engine = compile(FIND_TEST);
    const std::string in = s.file("in.txt", "nothing here");
    const std::string out = s.path("out.txt");
    EXPECT_FALSE(engine->replaceFile(in, out, "X", 2));
    EXPECT_FALSE(engine->splitFile(in, out, 2));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(getErrorMsg(), "");
    // An existing output is left as it was.
    s.file("out.txt", "old");
    EXPECT_FALSE(engine->replaceFile(in, out, "X", 2));
    EXPECT_EQ(support::readFile(out), "old");
}

TEST(Operations, OutputReplacedWholeAndUnwritableOutputReported) {
    Scratch s;
    auto engine = compile(FIND_TEST);
    const std::string in = s.file("in.txt", "a test");
    const std::string out = s.file("out.txt", std::string(5000, 'z'));
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    ASSERT_TRUE(engine->replaceFile(in, out, "X", 2));
    EXPECT_EQ(support::readFile(out), "a X");
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    const std::string nowhere = s.path("no/such/folder/out.txt");
    EXPECT_FALSE(engine->replaceFile(in, nowhere, "X", 2));
    EXPECT_EQ(getErrorMsg(), "file error, cannot open '" + nowhere + "'");
    EXPECT_FALSE(engine->splitFile(in, s.dir.string(), 2));
    EXPECT_EQ(getErrorMsg(), "file error, cannot open '" + s.dir.string() + "'");
    EXPECT_EQ(support::readFile(in), "a test");
}

// The output of a file replace or split goes where the output path leads:
// through a link (which stays a link), into a pipe (which stays a pipe),
// and a new output is no more open to others than its input.
TEST(Operations, FileOutputThroughLinksPipesAndWithTheInputsRights) {
    Scratch s;
    auto engine = compile(FIND_TEST);
    const std::string in = s.file("in.txt", "a test and a test");
    ASSERT_EQ(chmod(in.c_str(), 0600), 0);
    const std::string real = s.file("real.txt", "old");
    fs::create_symlink("real.txt", s.path("link.txt"));
    ASSERT_TRUE(engine->replaceFile(in, s.path("link.txt"), "X", 2)) << getErrorMsg();
    EXPECT_TRUE(fs::is_symlink(s.path("link.txt")));
    EXPECT_EQ(support::readFile(real), "a X and a X");
    ASSERT_TRUE(engine->splitFile(in, s.path("link.txt"), 2)) << getErrorMsg();
    EXPECT_EQ(support::readFile(real), "a \n and a \n");

    const std::string fresh = s.path("fresh.txt");
    ASSERT_TRUE(engine->replaceFile(in, fresh, "X", 2));
    struct stat info {};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string pipe = s.path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = support::readFile(pipe); });
    const bool written = engine->replaceFile(in, pipe, "X", 2);
    reader.join();
    EXPECT_TRUE(written) << getErrorMsg();
    EXPECT_EQ(received, "a X and a X");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(s.names(), (std::vector<std::string>{"fresh.txt", "in.txt", "link.txt", "pipe", "real.txt"}));
}

TEST(Operations, EmptyMatchesInFiles) {
    // One empty result at the first byte: inserted only with useEmpty on;
    // a cut there writes no line end.
    for (bool useEmpty : {false, true}) {
        SCOPED_TRACE(useEmpty);
        SettingsGuard guard;
        Scratch s;
        auto engine = compile("match !'x'\nloop");
        config.useEmpty = useEmpty;
        const std::string in = s.file("in.txt", "abc");
        ASSERT_TRUE(engine->replaceFile(in, s.path("r.txt"), "<>", 2));
        EXPECT_EQ(support::readFile(s.path("r.txt")), useEmpty ? "<>abc" : "abc");
        ASSERT_TRUE(engine->splitFile(in, s.path("s.txt"), 2));
        EXPECT_EQ(support::readFile(s.path("s.txt")), "abc");
    }
}

TEST(Operations, SimilarityEnginesOnFiles) {
    SettingsGuard guard;
    Scratch s;
    config.patternNearest = 1;  // plain Levenshtein
    const std::string in = s.file("in.txt", "a tast and a tent");
    LxParlune nearest("test", 0.75, 2, 2);
    ASSERT_TRUE(nearest.replaceFile(in, s.path("r.txt"), "X", 2)) << getErrorMsg();
    EXPECT_EQ(support::readFile(s.path("r.txt")), "a X and a X");
    ASSERT_TRUE(nearest.splitFile(in, s.path("s.txt"), 2)) << getErrorMsg();
    EXPECT_EQ(support::readFile(s.path("s.txt")), "a \n and a \n");

    // A block rating names no place in the text: nothing is cut or
    // overwritten, as with the in-memory operations.
    LxParlune block("a tast and a tent", 0.5, 3, 2);
    ASSERT_TRUE(block.matchFile(in, 2));
    EXPECT_FALSE(block.replaceFile(in, s.path("b.txt"), "X", 2));
    EXPECT_EQ(getErrorMsg(), "invalid code");
    EXPECT_FALSE(block.splitFile(in, s.path("b.txt"), 2));
    EXPECT_EQ(getErrorMsg(), "invalid code");
    EXPECT_FALSE(block.replace("a tast", "X", 2));
    EXPECT_EQ(getErrorMsg(), "invalid code");
    EXPECT_FALSE(fs::exists(s.path("b.txt")));
    EXPECT_EQ(support::readFile(in), "a tast and a tent");
}

TEST(Operations, FileOperationsOnMissingInput) {
    Scratch s;
    auto engine = compile(FIND_TEST);
    const std::string in = s.path("missing.txt");
    EXPECT_FALSE(engine->replaceFile(in, s.path("out.txt"), "X", 2));
    EXPECT_EQ(getErrorMsg(), "file error, cannot open file '" + in + "'");
    EXPECT_FALSE(fs::exists(s.path("out.txt")));
}

// A replacement is written in the file's encoding; one with a character that
// encoding has no form for is refused before anything is written.
TEST(Operations, ReplacementTheFilesEncodingCannotHoldIsRefused) {
    struct Case {
        const char* label;
        std::string replacement;
        int encoding;
        std::string message;  // "" when the replacement is written
        std::string want;
    };
    const std::vector<Case> cases{
        {"euro in latin1", "5\xE2\x82\xAC", 30,
         "file error, cannot convert the replacement: the character at byte 1 has no form in latin1", ""},
        {"after letters latin1 has", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", 30,
         "file error, cannot convert the replacement: the character at byte 6 has no form in latin1", ""},
        {"behind bytes that are no UTF-8", "\xFF\xE2\x82\xAC", 30,
         "file error, cannot convert the replacement: the character at byte 1 has no form in latin1", ""},
        // ascii carries one byte per code point: U+00E9 is byte E9, U+0100 has no form.
        {"e acute in ascii", "\xC3\xA9", 10, "", "\xE9 und \xE9"},
        {"A macron in ascii", "\xC3\xA9\xC4\x80", 10,
         "file error, cannot convert the replacement: the character at byte 2 has no form in ascii", ""},
        {"e acute in latin1", "5\xC3\xA9", 30, "", "5\xE9 und 5\xE9"},
        {"euro in win1252", "5\xE2\x82\xAC", 53, "", "5\x80 und 5\x80"},
        // Bytes that are no UTF-8 are left out, as before.
        {"bytes that are no UTF-8",
         "\xFF"
         "5",
         30, "", "5 und 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool handOut : {false, true}) {
            Scratch s;
            auto engine = compile("matchEnd find('Brot'); loop");
            const std::string in = s.file("in.txt", "Brot und Brot");
            const std::string out = s.path("out.txt");
            const bool written = handOut ? replaceFileHandingOut(*engine, in, out, c.replacement, c.encoding)
                                         : engine->replaceFile(in, out, c.replacement, c.encoding);
            EXPECT_EQ(written, c.message.empty());
            EXPECT_EQ(getErrorMsg(), c.message);
            if (c.message.empty())
                EXPECT_EQ(support::readFile(out), c.want);
            else
                EXPECT_EQ(s.names(), (std::vector<std::string>{"in.txt"}));
            // Without an output path the file beside the input is not made either.
            if (!c.message.empty()) {
                EXPECT_FALSE(engine->replaceFile(in, "", c.replacement, c.encoding));
                EXPECT_EQ(getErrorMsg(), c.message);
                EXPECT_EQ(s.names(), (std::vector<std::string>{"in.txt"}));
            }
        }
    }
}

// The program's replace and split copy the results into the output as the
// run hands them out; the output, the messages and the count of results are
// those of replaceFile and splitFile, which keep every result. Hand-outs of
// one or two results at a time put a seam between every two results, and
// the needles sit at every offset around the edges of the read window.
TEST(Operations, HandedOutRewriteIsTheKeptOne) {
    const std::uint64_t window = LxAccess::WINDOW;
    std::vector<std::pair<std::string, std::string>> texts;  // label, bytes
    for (std::uint64_t back = 0; back <= 8; ++back) {
        // Short words with blanks around the window's edge (results on both
        // sides of the seam), a few further off, dots elsewhere, and one
        // needle that starts `back` bytes before the edge.
        std::string text(window + 128, '.');
        for (std::uint64_t at = 0; at + 4 <= text.size(); at += 997) text.replace(at, 4, "ab  ");
        for (std::uint64_t at = window - 64; at < window + 64; at += 4)
            text.replace(at, 4, at % 3 == 0 ? "ab  " : "c d ");
        text.replace(window - back, 6, "needle");
        texts.emplace_back("needle " + std::to_string(back) + " before the edge", text);
    }
    texts.emplace_back("word at the start and the end", "start of it all, and the end");
    texts.emplace_back("blank at the start", " ab  cd ");
    texts.emplace_back("no result", "......");
    texts.emplace_back("empty", "");
    texts.emplace_back("utf8 mark",
                       "\xEF\xBB\xBF\xC3\xA4"
                       "b c\xC3\xA4");
    // The script and whether it runs over the long texts too (one empty
    // result a byte would make those slow). A long text is run with the
    // settings as they are and with the hand-out of one result and of many.
    const std::vector<std::pair<const char*, bool>> scripts{
        {"matchEnd find(word); loop", true},
        {"matchEnd find(' '); loop", true},
        {"matchEnd find('needle'); loop", false},
        {"matchEnd find(any(' ' 'needle')); loop", true},
        {"match find(!'x'); end; loop", false},           // empty results
        {"match find(word); end; total 1; loop", false},  // takes results back: nothing is handed out
    };
    for (const auto& [script, longTexts] : scripts) {
        for (bool useEmpty : {false, true}) {
            for (const auto& [label, text] : texts) {
                const bool isLong = text.size() > 100;
                if (isLong && (!longTexts || useEmpty)) continue;
                for (std::size_t batch : {1, 2, 1024}) {
                    if (isLong && batch == 2) continue;
                    SCOPED_TRACE(std::string(script) + ", " + label + (useEmpty ? ", useEmpty" : "") + ", batch " +
                                 std::to_string(batch));
                    SettingsGuard guard;
                    config.useEmpty = useEmpty;
                    Scratch s;
                    const std::string in = s.file("in.txt", text);
                    auto kept = compile(script);
                    auto handed = compile(script);
                    handed->options.batch = batch;
                    for (bool splitting : {false, true}) {
                        const std::string want = s.path("want.txt");
                        const std::string got = s.path("got.txt");
                        const bool keptFound =
                            splitting ? kept->splitFile(in, want, 1) : kept->replaceFile(in, want, "<\xC3\xA9>", 1);
                        const std::string keptError = getErrorMsg();
                        const bool handedFound = splitting ? splitFileHandingOut(*handed, in, got, 1)
                                                           : replaceFileHandingOut(*handed, in, got, "<\xC3\xA9>", 1);
                        EXPECT_EQ(handedFound, keptFound);
                        EXPECT_EQ(getErrorMsg(), keptError);
                        EXPECT_EQ(handed->resultTotal(), kept->results.size());
                        EXPECT_EQ(fs::exists(got), fs::exists(want));
                        if (fs::exists(want)) {
                            const std::string wanted = support::readFile(want);
                            const std::string gotten = support::readFile(got);
                            EXPECT_EQ(gotten.size(), wanted.size());
                            EXPECT_TRUE(gotten == wanted) << (splitting ? "split" : "replace");
                        }
                        fs::remove(want);
                        fs::remove(got);
                    }
                    EXPECT_EQ(s.names(), (std::vector<std::string>{"in.txt"}));
                }
            }
        }
    }
}

// A handed-out run that fails leaves the output as it was, though its copy
// had begun, and leaves no temporary file.
TEST(Operations, HandedOutRewriteOfAFailedRunWritesNothing) {
    Scratch s;
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "ab ";
    const std::string in = s.file("in.txt", text + "zz");
    const std::string out = s.file("out.txt", "old");
    // The name is never captured: the run fails at the end of the text, long
    // after thousands of results were handed out.
    auto engine = compile("matchEnd find('ab'); ifNoMatch matchEnd find(#w#); loop");
    engine->options.batch = 16;
    EXPECT_FALSE(replaceFileHandingOut(*engine, in, out, "X", 2));
    EXPECT_EQ(getErrorMsg(), "name not found, 'w'");
    EXPECT_GT(engine->resultsHandedOut, 4000u);
    EXPECT_FALSE(splitFileHandingOut(*engine, in, out, 2));
    EXPECT_EQ(getErrorMsg(), "name not found, 'w'");
    EXPECT_EQ(support::readFile(out), "old");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

}  // namespace
