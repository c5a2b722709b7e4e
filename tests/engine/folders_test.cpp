// Folder search and listing on a fixture tree: recursive and not, extension
// masks, file-name order, documents through a fake converter found on PATH,
// failing files that do not hide the others, and result sets that keep one
// encoding.
#include "engine/folders.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/folderWalk.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/documents.h"

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

using Parlune::NPOS;

// A scratch tree; TMPDIR and PATH point into it while the test runs, and the
// settings and thread encoding are put back afterwards.
struct Tree {
    // Members are built in this order and destroyed in reverse. The folder comes first because dir
    // is taken from it, and it goes last, after the two environment variables have been dealt
    // with.
    support::ScratchFolder folder{"parlune-fold-test-"};
    fs::path dir = folder.path();
    std::string root;
    std::string bin;
    std::string tmp;
    std::string record;
    // Optional, because the value to set is worked out in the constructor body, after the folders
    // exist.
    std::optional<support::ScopedEnv> pathVar;
    std::optional<support::ScopedEnv> tmpDirVar;
    // Initialised before the constructor body runs, so the copy is taken before the reader names
    // below are changed. A test must likewise create its Tree before it changes config or
    // encoding, or its own change would be what gets put back.
    LxConfig savedConfig = config;
    int savedEncoding = encoding;

    Tree() {
        root = (dir / "root").string();
        bin = (dir / "bin").string();
        tmp = (dir / "tmp").string();
        record = (dir / "args.log").string();
        fs::create_directories(root);
        fs::create_directories(bin);
        fs::create_directories(tmp);
        pathVar.emplace("PATH");
        // The fixture's folder stands in front, so its converters are found first. The old PATH
        // stays behind it, because a script may need ordinary commands such as sleep.
        pathVar->set(bin + ":" + pathVar->previous());
        tmpDirVar.emplace("TMPDIR", tmp);
        // A converter found through PATH: records its arguments and writes
        // a text with "test" at offset 10 to its last argument.
        const std::string fake = bin + "/parlune-fake-reader";
        // The brackets keep arguments apart that hold blanks. The second loop does nothing but
        // leave the last argument in "last". The stream is a temporary, closed at the end of this
        // statement, and that matters: Linux refuses to execute a file that is still open for
        // writing.
        std::ofstream(fake) << "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                                   record +
                                   "'; done\n"
                                   "for last in \"$@\"; do :; done\n"
                                   "printf 'converted test text' > \"$last\"\n";
        fs::permissions(fake, fs::perms::owner_all);
        // Both readers name the same script, so one record shows the calls for PDF files and for
        // other documents in the order they were made.
        config.pdfReader = "parlune-fake-reader";
        config.frmReader = "parlune-fake-reader";
        // The error state is shared, so a message from an earlier test would otherwise be taken
        // for one of this test.
        clearError();
    }
    ~Tree() {
        config = savedConfig;
        encoding = savedEncoding;
    }
    // Missing parent folders are created, so a name such as "sub/d.txt" is enough. The full path
    // is returned, as the engine is expected to report it.
    std::string file(const std::string& name, const std::string& bytes) const {
        const fs::path p = fs::path(root) / name;
        fs::create_directories(p.parent_path());
        support::writeFile(p, bytes);
        return p.string();
    }
    // Counts the entries directly in the TMPDIR folder; zero after a search means that no
    // converted text was left behind.
    std::size_t tempFiles() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()));
    }
};

// One result in a form that does not depend on the scratch folder's random name. The end is
// inclusive, so "test" at 2 runs to 5.
struct Found {
    std::string file;  // relative to the tree's root
    std::string text;
    std::uint64_t begin;
    std::uint64_t end;
    bool operator==(const Found& o) const {
        return std::tie(file, text, begin, end) == std::tie(o.file, o.text, o.begin, o.end);
    }
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << "{" << f.file << ", '" << f.text << "', " << f.begin << ", " << f.end << "}";
}

// Joins the engine's parallel lists into one row per result. Unequal lengths are reported, and the
// loop still stops at the shortest of the three lists it reads.
std::vector<Found> found(const LxParlune& engine, const std::string& root) {
    std::vector<Found> all;
    const LxResults& r = engine.results;
    EXPECT_EQ(r.texts.size(), r.files.size());
    EXPECT_EQ(r.positions.size(), r.files.size());
    EXPECT_EQ(r.distances.size(), r.files.size());
    EXPECT_EQ(r.tags.size(), r.files.size());
    for (std::size_t i = 0; i < r.files.size() && i < r.texts.size() && i < r.positions.size(); ++i) {
        std::string file = r.files[i];
        // The separator is part of the compared prefix, so a sibling folder whose name merely
        // starts like the root is not cut. A path from elsewhere gets a mark that no expected row
        // contains.
        if (file.compare(0, root.size() + 1, root + "/") == 0)
            file.erase(0, root.size() + 1);
        else
            file = "<outside> " + file;
        all.push_back({file, r.texts[i], r.positions[i][0], r.positions[i][1]});
    }
    return all;
}

// Clears the shared error first, so that the check sees what this script caused. The function
// returns a value, which rules out ASSERT: a script that fails is reported, and the engine is
// returned all the same.
std::unique_ptr<LxParlune> compile(const std::string& script) {
    clearError();
    auto engine = std::make_unique<LxParlune>(script, 2);
    EXPECT_EQ(getErrorMsg(), "") << script;
    return engine;
}

// The loop stores every occurrence: "test b1 test b2" gives 0 to 3 and 8 to 11.
const char* const FIND_TEST = "match find('test'); end; loop;";

// Made in an order unlike the names' order.
void makeFixture(const Tree& t) {
    // The names probe the mask. A folder is called dir.txt, notes.txt.c has the extension in its
    // middle, and empty.txt matches by name but has nothing to find.
    t.file("c.md", "test in c");
    t.file("sub/e.h", "test e");
    t.file("b.txt", "test b1 test b2");
    t.file("notes.txt.c", "test bak");
    t.file("Z.txt", "Z: test");
    t.file("dir.txt/f.py", "f test");
    t.file("empty.txt", "nothing to find");
    t.file("sub/d.txt", "d test");
    t.file("a.txt", "a test");
    // A link to a folder with a name that fits the mask. If it were followed, d.txt would turn up
    // a second time as link.txt/d.txt; if it were taken for a file, the walk would list it.
    fs::create_directory_symlink(fs::path(t.root) / "sub", fs::path(t.root) / "link.txt");
}

TEST(FileSearch, MasksRecursionAndOrder) {
    struct Case {
        std::string mask;
        bool recursive;
        std::vector<Found> want;
    };
    // The text of c.md starts with "test", yet 10 to 13 is expected: the search reads the
    // converter's output, "converted test text".
    const Found Z{"Z.txt", "test", 3, 6}, a{"a.txt", "test", 2, 5}, b1{"b.txt", "test", 0, 3},
        b2{"b.txt", "test", 8, 11}, c{"c.md", "test", 10, 13}, f{"dir.txt/f.py", "test", 2, 5},
        bak{"notes.txt.c", "test", 0, 3}, d{"sub/d.txt", "test", 2, 5}, e{"sub/e.h", "test", 0, 3};
    // The wanted rows are in byte order, so "Z.txt" comes before "a.txt". Mask "c" takes
    // notes.txt.c but not c.md, so the letters count only behind a dot, and "TXT" finds nothing
    // because case matters.
    const std::vector<Case> cases{
        {"txt", false, {Z, a, b1, b2, bak}},
        {"txt", true, {Z, a, b1, b2, f, bak, d}},
        {"md", false, {c}},
        {"md", true, {c}},
        {"*", false, {Z, a, b1, b2, c, bak}},
        {"", false, {Z, a, b1, b2, c, bak}},
        {"*", true, {Z, a, b1, b2, c, f, bak, d, e}},
        {"py", true, {f}},
        {"c", false, {bak}},
        {"TXT", true, {}},
    };
    Tree t;
    makeFixture(t);
    for (const Case& c : cases) {
        SCOPED_TRACE("mask '" + c.mask + "'" + (c.recursive ? " recursive" : ""));
        auto engine = compile(FIND_TEST);
        // The return value says whether anything was found, not whether the folder could be read.
        EXPECT_EQ(engine->fileSearch(t.root, c.mask, c.recursive), !c.want.empty());
        EXPECT_EQ(found(*engine, t.root), c.want);
        EXPECT_EQ(engine->results.kind, 1);
        EXPECT_EQ(engine->results.encoding, 2);
        EXPECT_EQ(getErrorMsg(), "");
    }
    // Only the Markdown file went through the converter, once per search
    // that took it.
    EXPECT_EQ(support::readFile(t.record).find(".txt"), std::string::npos);
}

// The archive holds the word too, but no result may come from it. The document's name starts with
// a dash, which must not make the converter read it as an option; the record shows that it is
// passed with its full path.
TEST(FileSearch, DocumentsThroughTheConverterOnPath) {
    Tree t;
    const std::string pdf = t.file("paper.pdf", "%PDF-1.4 not really");
    const std::string docx = t.file("-report.docx", "binary");
    t.file("a.txt", "a test");
    t.file("archive.zip", "test");
    auto engine = compile(FIND_TEST);
    ASSERT_TRUE(engine->fileSearch(t.root, "*", false));
    EXPECT_EQ(
        found(*engine, t.root),
        (std::vector<Found>{{"-report.docx", "test", 10, 13}, {"a.txt", "test", 2, 5}, {"paper.pdf", "test", 10, 13}}));
    // Each conversion wrote its own private file, and each is gone again.
    EXPECT_EQ(t.tempFiles(), 0u);
    const std::vector<std::string> args = support::lines(support::readFile(t.record));
    // Two arguments for the PDF file (source and output) and eight for the other document (source,
    // six for the formats and options, and output).
    ASSERT_EQ(args.size(), 10u);
    // The walk order decides which converter ran first.
    const std::size_t pdfAt = args[0] == "[" + pdf + "]" ? 0 : 8;
    const std::size_t docxAt = pdfAt == 0 ? 2 : 0;
    EXPECT_EQ(args[pdfAt], "[" + pdf + "]");
    // Cuts the brackets off the recorded argument; the folder that remains shows that the output
    // was placed under TMPDIR.
    EXPECT_EQ(fs::path(args[pdfAt + 1].substr(1, args[pdfAt + 1].size() - 2)).parent_path().string(), t.tmp);
    // Seven of the eight arguments are compared. The last is the output file, whose name is not
    // known in advance.
    EXPECT_EQ(std::vector<std::string>(args.begin() + docxAt, args.begin() + docxAt + 7),
              (std::vector<std::string>{"[" + docx + "]", "[-f]", "[docx]", "[-t]", "[plain]", "[-s]", "[-o]"}));
}

TEST(FileSearch, FailingFileDoesNotHideTheOthers) {
    Tree t;
    t.file("a.txt", "a test");
    t.file("b.docx", "binary");
    // 1,100,004 bytes, over the size limit set to 1 below, while the few bytes of a.txt and d.txt
    // stay under it.
    t.file("c.txt", std::string(1100000, 'x') + "test");
    t.file("d.txt", "d test");
    // Has to follow the Tree, whose constructor sets this name to the fake converter.
    config.frmReader = "parlune-no-such-converter";
    config.maxFileSize = 1;
    auto engine = compile(FIND_TEST);
    ASSERT_TRUE(engine->fileSearch(t.root, "*", false));
    EXPECT_EQ(found(*engine, t.root), (std::vector<Found>{{"a.txt", "test", 2, 5}, {"d.txt", "test", 2, 5}}));
    // Two files failed, but since others gave results the search ends without an error.
    EXPECT_EQ(getErrorMsg(), "");

    // With nothing else found, the failure stays in the error state.
    fs::remove(fs::path(t.root) / "a.txt");
    // The oversized file goes as well, so that the missing converter is the one failure left and
    // the message is certain.
    fs::remove(fs::path(t.root) / "d.txt");
    fs::remove(fs::path(t.root) / "c.txt");
    EXPECT_FALSE(engine->fileSearch(t.root, "*", false));
    EXPECT_TRUE(engine->results.files.empty());
    EXPECT_EQ(getErrorMsg(), "system error, command parlune-no-such-converter is missing, please install");
}

// Two files in different encodings are searched together. The texts must come out in the thread's
// encoding, while the positions refer to each file's own bytes or units.
TEST(FileSearch, OneEncodingForTheWholeSet) {
    struct Case {
        int threadEncoding;
        int positionType;
        std::string want;                // the text of every result
        std::vector<std::uint64_t> u16;  // positions in the UTF-16 file
        std::vector<std::uint64_t> u8;   // positions in the UTF-8 file
    };
    // In the UTF-16 file the mark takes bytes 0 and 1, "x" 2 and 3, and the letter 4 and 5. Type 3
    // counts two-byte units instead, giving 2, and type 1 gives no usable position there, shown as
    // NPOS - 1. The UTF-8 file has a mark of three bytes, so its letter is at 3 and 4 in each
    // case.
    const std::vector<Case> cases{
        {2, 2, "\xC3\xA4", {4, 5}, {3, 4}},
        {53, 2, "\xE4", {4, 5}, {3, 4}},
        {53, 3, "\xE4", {2, 2}, {3, 4}},
        {3, 1, std::string("\xE4\0", 2), {NPOS - 1, NPOS - 1}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threadEncoding) + " type " + std::to_string(c.positionType));
        Tree t;
        // The length is given because the bytes include zeros; without it the string would end at
        // the first one.
        t.file("u16.txt", std::string("\xFF\xFEx\0\xE4\0", 6));
        t.file("u8.txt", "\xEF\xBB\xBF\xC3\xA4");
        encoding = c.threadEncoding;
        config.positionType = c.positionType;
        // The script's literal is UTF-8 in every case, whatever encoding the results are stored
        // in.
        auto engine = compile("match find('\xC3\xA4'); end; loop;");
        ASSERT_TRUE(engine->fileSearch(t.root, "txt", false));
        EXPECT_EQ(found(*engine, t.root),
                  (std::vector<Found>{{"u16.txt", c.want, c.u16[0], c.u16[1]}, {"u8.txt", c.want, c.u8[0], c.u8[1]}}));
        EXPECT_EQ(engine->results.encoding, c.threadEncoding);
        EXPECT_EQ(engine->results.positionType, c.positionType);
    }
}

TEST(FileSearch, MissingAndEmptyFolders) {
    Tree t;
    t.file("a.txt", "a test");
    auto engine = compile(FIND_TEST);
    ASSERT_TRUE(engine->fileSearch(t.root, "txt", false));
    // Kept to show that a search which cannot open its folder leaves the results of the search
    // before it untouched.
    const std::vector<Found> before = found(*engine, t.root);
    // A folder that does not exist, a path that is a file, and an empty path, which leaves two
    // blanks in a row in the message.
    for (const std::string& folder : {t.root + "/missing", t.root + "/a.txt", std::string()}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(engine->fileSearch(folder, "txt", true));
        EXPECT_EQ(getErrorMsg(), "file error, path " + folder + " not found or no permission");
        EXPECT_EQ(found(*engine, t.root), before);
    }
    // An empty folder is different from a missing one: the search does run, so the earlier results
    // are dropped.
    fs::create_directory(t.root + "/empty");
    EXPECT_FALSE(engine->fileSearch(t.root + "/empty", "*", true));
    EXPECT_TRUE(engine->results.files.empty());
}

// The same folder search with engines built from a text and a least rating instead of a script.
// Their third argument comes back as the kind of the results.
TEST(FileSearch, NearestAndBlockEngines) {
    Tree t;
    t.file("a.txt", "a tent and a test");
    t.file("b.txt", "nothing like it");
    t.file("block1.txt", "test text");
    LxParlune nearest("test", 0.9, 2, 2);
    ASSERT_TRUE(nearest.fileSearch(t.root, "txt", false));
    EXPECT_EQ(nearest.results.kind, 2);
    // In a.txt the word "tent" at 2 differs in one letter of four and does not reach 0.9; the
    // exact word at 13 does.
    EXPECT_EQ(found(nearest, t.root), (std::vector<Found>{{"a.txt", "test", 13, 16}, {"block1.txt", "test", 0, 3}}));
    for (double rating : nearest.results.distances) EXPECT_EQ(rating, 1.0);

    LxParlune block("test text", 0.8, 3, 2);
    ASSERT_TRUE(block.fileSearch(t.root, "txt", false));
    EXPECT_EQ(block.results.kind, 3);
    EXPECT_EQ(block.results.files, (std::vector<std::string>{t.root + "/block1.txt"}));
    // A block engine gives one result for the file and stores the word "match" in place of the
    // text found.
    EXPECT_EQ(block.results.texts, (std::vector<std::string>{"match"}));
    EXPECT_EQ(block.results.distances, (std::vector<double>{1.0}));
}

TEST(FileSearch, WalkSkipsFoldersAndLinksToFolders) {
    Tree t;
    makeFixture(t);
    std::vector<std::string> visited;
    // An empty mask is turned into "*", as the check on walk.mask shows.
    LxFileIterate walk(t.root, "", true);
    EXPECT_FALSE(walk.atEnd);
    EXPECT_EQ(walk.mask, "*");
    while (walk.next()) visited.push_back(walk.path().substr(t.root.size() + 1));
    EXPECT_TRUE(walk.atEnd);
    EXPECT_EQ(walk.entry, nullptr);
    // Calling next() again after the end is allowed and keeps returning false.
    EXPECT_FALSE(walk.next());
    // Sorted before comparing, because this walk promises no order, unlike FolderWalk further
    // down.
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<std::string>{"Z.txt", "a.txt", "b.txt", "c.md", "dir.txt/f.py", "empty.txt",
                                                 "notes.txt.c", "sub/d.txt", "sub/e.h"}));
    // The mask is looked for anywhere in the path, folder part included.
    struct MaskCase {
        std::string mask;
        bool recursive;
        std::vector<std::string> want;
    };
    // The scratch folder's own name contains a "t", so a bare search for that letter would take
    // every file. With mask "t" c.md stays out, which again shows that the dot belongs to what is
    // looked for.
    const std::vector<MaskCase> masks{
        {"txt", false, {"Z.txt", "a.txt", "b.txt", "empty.txt", "notes.txt.c"}},
        {"txt", true, {"Z.txt", "a.txt", "b.txt", "dir.txt/f.py", "empty.txt", "notes.txt.c", "sub/d.txt"}},
        {"md", true, {"c.md"}},
        {"t", false, {"Z.txt", "a.txt", "b.txt", "empty.txt", "notes.txt.c"}},
        {"Txt", true, {}},
    };
    for (const MaskCase& m : masks) {
        SCOPED_TRACE(m.mask);
        LxFileIterate masked(t.root, m.mask, m.recursive);
        std::vector<std::string> taken;
        while (masked.next()) taken.push_back(masked.path().substr(t.root.size() + 1));
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, m.want);
    }
    // A missing folder gives a walk that is at its end from the start.
    LxFileIterate missing(t.root + "/none", "*", false);
    EXPECT_TRUE(missing.atEnd);
    EXPECT_FALSE(missing.next());
}

TEST(FileSearch, PrintFilesListsWhatASearchVisits) {
    Tree t;
    t.file("a.txt", "x");
    t.file("b.md", "x");
    t.file("sub/c.md", "x");
    struct Case {
        std::string mask;
        bool recursive;
        std::string want;
    };
    const std::vector<Case> cases{
        {"md", false, t.root + "/b.md\n"},
        {"txt", false, t.root + "/a.txt\n"},
        {"md", true, ""},  // two lines in walk order: checked below
        {"zip", true, ""},
    };
    // For the recursive "md" case both orders of the two lines are accepted, and the empty want of
    // that row is not used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const std::string printed = support::captureStdout([&] { printFiles(t.root, c.mask, c.recursive); });
        if (c.mask == "md" && c.recursive) {
            EXPECT_TRUE(printed == t.root + "/b.md\n" + t.root + "/sub/c.md\n" ||
                        printed == t.root + "/sub/c.md\n" + t.root + "/b.md\n")
                << printed;
        } else {
            EXPECT_EQ(printed, c.want);
        }
    }
    // The state is cleared first so that the last check speaks for printFiles alone: for a missing
    // folder it prints nothing and sets no error, where fileSearch would report one.
    clearError();
    EXPECT_EQ(support::captureStdout([&] { printFiles(t.root + "/missing", "*", true); }), "");
    EXPECT_EQ(getErrorMsg(), "");
}

}  // namespace

TEST(FileSearch, SpecialEntriesAreListedButNeverOpened) {
    // A FIFO, a link to it, a dangling link and a link to a regular file
    // beside two plain files: the walk lists what is no folder (as always),
    // the search reads the regular files (the link too) and opens nothing else.
    Tree t;
    t.file("a.txt", "one test\n");
    t.file("c.txt", "test two\n");
    const std::string fifo = t.root + "/b.txt";
    // Opening a FIFO for reading normally blocks until a writer appears, so a search that opened
    // it could hang here and not just fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link targets are relative and are resolved from the folder of the link. That of d.txt
    // does not exist.
    ASSERT_EQ(symlink("b.txt", (t.root + "/b2.txt").c_str()), 0);
    ASSERT_EQ(symlink("gone.txt", (t.root + "/d.txt").c_str()), 0);
    ASSERT_EQ(symlink("c.txt", (t.root + "/e.txt").c_str()), 0);
    // Non-blocking, so that the read at the end returns at once when no event is waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch belongs to the FIFO itself and not to its name, so an open through the link b2.txt
    // is noticed too. It is set before the walk and the search, so both are covered.
    ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    std::vector<std::string> listed;
    LxFileIterate walk(t.root, "txt", false);
    while (walk.next()) listed.push_back(walk.path().substr(t.root.size() + 1));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "b.txt", "b2.txt", "c.txt", "d.txt", "e.txt"}));

    LxParlune engine("matchEnd find('test'); loop;", 2);
    ASSERT_EQ(errorMsg, ERR_NONE);
    ASSERT_TRUE(engine.fileSearch(t.root, "txt", false));
    EXPECT_EQ(errorMsg, ERR_NONE);
    // A link to a regular file is reported under its own path, so the text of c.txt gives two
    // results.
    EXPECT_EQ(engine.results.files,
              (std::vector<std::string>{t.root + "/a.txt", t.root + "/c.txt", t.root + "/e.txt"}));
    EXPECT_EQ(engine.results.positions, (std::vector<std::vector<std::uint64_t>>{{4, 7}, {0, 3}, {0, 3}}));
    char events[4096];
    // With no event the read returns -1; a positive count means that something opened the FIFO.
    EXPECT_LE(read(watch, events, sizeof events), 0) << "the FIFO was opened";
    close(watch);
}

namespace {

// The paths a walk yields, in its order.
std::vector<std::string> walked(const std::string& root, const std::string& mask, bool recursive) {
    std::vector<std::string> paths;
    FolderWalk walk(root, mask, recursive);
    EXPECT_TRUE(walk.opened());
    while (walk.next()) paths.push_back(walk.path());
    return paths;
}

}  // namespace

TEST(FileSearch, WalkGoesInPathOrder) {
    // Names whose bytes sort around "/" (blank, "-", ".", "0", "~", a byte
    // above ASCII) beside folders of the same stem: going into each folder
    // where its name stands must give the byte order of the whole paths.
    Tree t;
    // The byte order is "." then "/" then "0", so a.txt must come first, then the content of
    // folder a, then a0.txt. Sorting the bare names and entering folder "a" at its place would put
    // a/x.txt ahead of a.txt.
    for (const char* name : {"a", "a b", "a-", "a.", "a0", "a~", "a\xC3\xA9", "b"}) {
        t.file(std::string(name) + ".txt", "test");
        t.file(std::string(name) + "/x.txt", "test");
        t.file(std::string(name) + "/y/z.txt", "test");
    }
    t.file("a/y.txt", "test");
    t.file("a/y/.hidden.txt", "test");
    for (bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        std::vector<std::string> paths = walked(t.root, "txt", recursive);
        std::vector<std::string> sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(paths, sorted);
        // Eight names with three files each, plus the two added above, make 26. Without recursion
        // the eight files at the top remain. The file whose name starts with a dot is counted.
        EXPECT_EQ(paths.size(), recursive ? 26u : 8u);
        // The listing of the folder search agrees, and so do the results.
        std::string listed;
        for (const std::string& p : paths) listed += p + "\n";
        EXPECT_EQ(support::captureStdout([&] { printFiles(t.root, "txt", recursive); }), listed);
        auto engine = compile(FIND_TEST);
        ASSERT_TRUE(engine->fileSearch(t.root, "txt", recursive));
        // Every file holds the word once, so the list of results has one entry per path and can be
        // compared directly.
        EXPECT_EQ(engine->results.files, paths);
    }
    // A folder text that ends with a separator gets no second one.
    EXPECT_EQ(walked(t.root + "/b/", "*", false), (std::vector<std::string>{t.root + "/b/x.txt"}));
}

TEST(FileSearch, SubfolderWithoutPermissionIsPassedOver) {
    // Run as an unprivileged user in a child process (root may open any
    // folder): every other subfolder is still walked, wherever the locked
    // one stands among them.
    support::ScratchFolder open("parlune-fold-perm-");
    ASSERT_FALSE(open.path().empty());
    // The scratch folder must be open to others, or the unprivileged child could not even reach
    // the tree.
    fs::permissions(open.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    // The first, a middle and the last of the ten, so that a walk which stops at the locked folder
    // would miss others.
    for (const std::string locked : {"s00", "s05", "s09"}) {
        SCOPED_TRACE(locked);
        const std::string root = open.path() + "/t";
        // Starts from a new tree, because the folder locked in the round before has to be readable
        // again.
        fs::remove_all(root);
        for (int i = 0; i < 10; ++i) {
            const std::string sub = root + "/s0" + std::to_string(i);
            fs::create_directories(sub);
            support::writeFile(sub + "/f.txt", "test");
        }
        fs::permissions(root + "/" + locked, fs::perms::owner_all);
        // Giving up the user's rights cannot be undone, so it happens in a child and the test
        // process keeps its own.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The groups are given up before the user, since changing them needs the rights that
            // go with the user. Status 77 tells the parent that the change failed.
            if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                                  setresuid(65534, 65534, 65534) != 0))
                _exit(77);
            // The exit status tells what was found: files of the standard
            // walk, of the search's walk, and of the search (nine each).
            std::size_t iterated = 0;
            LxFileIterate walk(root, "txt", true);
            while (walk.next()) ++iterated;
            const std::size_t searched = walked(root, "txt", true).size();
            LxParlune engine(FIND_TEST, 2);
            engine.fileSearch(root, "txt", true);
            // Failed checks in the child are not seen by the parent, so the three counts travel in
            // the exit status. _exit ends the child without running the exit handlers or flushing
            // the buffers it shares by copy with the test process.
            _exit(iterated == 9 && searched == 9 && engine.results.files.size() == 9 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Skips the whole test, including the rounds that are left.
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot run as an unprivileged user";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(FileSearch, ConverterOverTimeSkipsItsDocument) {
    // The document whose converter runs past the limit is skipped with a log
    // line naming it; the files beside it are searched, and neither the
    // converter, nor its child, nor its temporary file is left.
    Tree t;
    const std::string pids = (t.dir / "pids").string();
    const std::string slow = t.bin + "/parlune-slow-reader";
    // The script starts a child of its own, writes both process numbers down and waits. Ending the
    // script alone would leave the sleep running, which the last part of the test would notice.
    std::ofstream(slow) << "#!/bin/sh\nsleep 60 &\necho $$ $! > '" + pids + "'\nwait\n";
    fs::permissions(slow, fs::perms::owner_all);
    config.frmReader = "parlune-slow-reader";
    t.file("a.txt", "a test");
    const std::string document = t.file("b.docx", "binary");
    t.file("c.txt", "c test");
    // In force while this object lives; the 800 milliseconds appear as 0.8 seconds in the message.
    const ConversionTimeLimit limit(std::chrono::milliseconds(800));
    ASSERT_TRUE(initLog("buffer"));
    // Drops what earlier tests may have logged, so that the line looked for comes from this
    // search.
    getLogBuffer().clear();
    auto engine = compile(FIND_TEST);
    const bool searched = engine->fileSearch(t.root, "*", false);
    // Copied before the log is switched back, and the switch comes before the first ASSERT on the
    // search, so that a failure cannot leave the log in the buffer for later tests.
    const std::string logged = getLogBuffer();
    initLog("default");
    ASSERT_TRUE(searched);
    EXPECT_EQ(found(*engine, t.root), (std::vector<Found>{{"a.txt", "test", 2, 5}, {"c.txt", "test", 2, 5}}));
    EXPECT_NE(logged.find("file skipped '" + document +
                          "': system error, command parlune-slow-reader did not end within 0.8 seconds"),
              std::string::npos)
        << logged;
    EXPECT_EQ(t.tempFiles(), 0u);
    std::istringstream recorded(support::readFile(pids));
    // Zero stays in place if the record is missing or incomplete, and the two checks below then
    // fail before any process is looked up.
    pid_t converter = 0;
    pid_t child = 0;
    recorded >> converter >> child;
    ASSERT_GT(converter, 0);
    ASSERT_GT(child, 0);
    for (pid_t pid : {converter, child}) {
        bool gone = false;
        // A process may take a moment to disappear: up to 200 tries, 10 milliseconds apart, make
        // about two seconds.
        for (int i = 0; i < 200 && !gone; ++i) {
            const std::string stat = support::readFile("/proc/" + std::to_string(pid) + "/stat");
            // The process name stands in parentheses and may itself contain one, so the last
            // closing one is searched for.
            const std::string::size_type close = stat.rfind(')');
            // The state letter stands two places after the parenthesis: in "1234 (sleep) Z" that
            // is index 13 after index 11. Z means the process has ended and just waits to be
            // collected by its parent, which counts as gone, as does a stat file that reads as
            // empty.
            gone = stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
            if (!gone) usleep(10000);
        }
        EXPECT_TRUE(gone) << "process " << pid << " still runs";
    }
}
