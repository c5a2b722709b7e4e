// File encoding prefixes and plain-text versions of documents: the prefix
// rule, encoding names, the choice of converter and its arguments (recorded
// by a fake converter), private temporary files, converter failures, and one
// real PDF and one real document through the installed converters.
#include "text/documents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/tempPaths.h"

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

// A scratch folder with its own temporary folder (TMPDIR points there while
// the test runs) and a fake converter that records its arguments, one per
// line in brackets, and the access rights of its output file, then writes
// "converted text" to the last argument.
struct Scratch {
    // The order of these members matters: dir is initialised from folder, and since destruction
    // runs backwards, tmpDirVar ends before the folder that TMPDIR points into.
    support::ScratchFolder folder{"parlune-doc-test-"};
    fs::path dir = folder.path();
    std::string tmp;
    std::string record;
    std::optional<support::ScopedEnv> tmpDirVar;
    // Copies taken before a test changes the thread's settings; the destructor writes them back,
    // so no test sees the readers or the encoding another one set.
    LxConfig savedConfig = config;
    int savedEncoding = encoding;

    Scratch() {
        tmp = (dir / "tmp").string();
        fs::create_directory(tmp);
        record = (dir / "args.log").string();
        tmpDirVar.emplace("TMPDIR", tmp);
        // The empty loop over "$@" leaves the last argument in the variable last. The rights are
        // read before the output is written, so the log shows the file as the converter received
        // it. The log is appended to, which means that several runs in one Scratch add up.
        program("fake",
                "#!/bin/sh\n"
                "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                    record +
                    "'; done\n"
                    "for last in \"$@\"; do :; done\n"
                    "stat -c 'mode %a' \"$last\" >> '" +
                    record +
                    "'\n"
                    "printf 'converted text' > \"$last\"\n");
        // Writes some output before it fails with status 3, so a test can tell whether a
        // half-written file is cleared away.
        program("failing", "#!/bin/sh\nfor last in \"$@\"; do :; done\nprintf 'partial' > \"$last\"\nexit 3\n");
        clearError();
    }
    ~Scratch() {
        config = savedConfig;
        encoding = savedEncoding;
    }
    std::string program(const std::string& name, const std::string& body) const {
        const std::string p = (dir / name).string();
        // The temporary stream closes at the end of this statement. That has to happen before the
        // script is started, because the system refuses to run a file that is still open for
        // writing.
        std::ofstream(p) << body;
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }
    std::string file(const std::string& name, const std::string& bytes) const {
        const fs::path p = dir / name;
        support::writeFile(p, bytes);
        return p.string();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> recorded() const { return support::lines(support::readFile(record)); }
    // Counts what lies in the folder TMPDIR names, which is how tests notice an output file that
    // was left behind or never made.
    std::size_t tempFiles() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()));
    }
};

// ---------------------------------------------------------------------------
// Encoding prefix and names

struct PrefixCase {
    std::string fileSpec;
    int want;
    std::string wantFileSpec;
};

// getFileEncoding strips a recognised prefix from the string it is given and returns the
// encoding's id. The name is matched without regard to case and after leading blanks. None of the
// relative files exist, so a call that tried to open one would leave an error message.
TEST(Documents, FileEncodingPrefix) {
    Scratch s;
    const std::vector<PrefixCase> cases{
        {"UTF8//in.txt", 2, "in.txt"},
        {"win1252//in.txt", 53, "in.txt"},
        {"utf16l//data/in.txt", 3, "data/in.txt"},
        {" utf8//in.txt", 2, "in.txt"},
        {"latin1//" + s.path("x.txt"), 30, s.path("x.txt")},
        // Named but not opened: no error even though the file is missing.
        {"default//in.txt", 1, "in.txt"},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(c.fileSpec);
        clearError();
        std::string fileSpec = c.fileSpec;
        EXPECT_EQ(getFileEncoding(fileSpec), c.want);
        EXPECT_EQ(fileSpec, c.wantFileSpec);
        EXPECT_EQ(getErrorMsg(), "");
    }
}

TEST(Documents, TextBeforeSlashesThatNamesNoEncodingStaysPath) {
    Scratch s;
    // A path that holds "//" after a folder name: opened as it stands.
    fs::create_directory(s.path("data"));
    const std::string file = s.file("data/in.txt", "\xEF\xBB\xBFtext");
    std::string fileSpec = s.path("data") + "//in.txt";
    const std::string given = fileSpec;
    // Differs from the expected 2 on purpose: the result can then only come from the file's UTF-8
    // mark, not from the thread's encoding.
    encoding = 53;
    EXPECT_EQ(getFileEncoding(fileSpec), 2);
    EXPECT_EQ(fileSpec, given);

    // A relative "dat//" (first "//" at index 3) with an unknown name.
    const std::string cwd = fs::current_path().string();
    fs::current_path(s.dir);
    fs::create_directory("dat");
    // The length of 4 is needed because the text holds a zero byte, at which a plain literal would
    // end. The literal is split before the "a", which would otherwise be read as part of the hex
    // escape. The bytes FF FE are the UTF-16 little-endian mark, hence the 3 below.
    std::ofstream("dat/in.txt", std::ios::binary) << std::string(
        "\xFF\xFE"
        "a\0",
        4);
    std::string relative = "dat//in.txt";
    const int found = getFileEncoding(relative);
    // The working folder belongs to the whole process, so it is put back before the results are
    // checked.
    fs::current_path(cwd);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(relative, "dat//in.txt");

    // The loop variable is a copy that getFileEncoding may change, so kept holds the text for
    // comparison. A file that cannot be opened gives 1, the same id that "default" has; the error
    // message tells the two apart. The last entry has nothing in front of its slashes.
    for (std::string missing : {std::string("/data//in.txt"), std::string("xyz//in.txt"), std::string("//in.txt")}) {
        SCOPED_TRACE(missing);
        const std::string kept = missing;
        clearError();
        EXPECT_EQ(getFileEncoding(missing), 1);
        EXPECT_EQ(missing, kept);
        EXPECT_EQ(getErrorMsg(), "file error, cannot open file '" + kept + "'");
    }
}

TEST(Documents, FileEncodingFromMarkOrThread) {
    Scratch s;
    struct Case {
        std::string bytes;
        int threadEncoding;
        int want;
    };
    // A byte order mark wins over the thread's encoding, and each marked row sets a thread
    // encoding that differs from the result wanted. Without a mark, or with an empty file, the
    // thread's encoding is the answer.
    const std::vector<Case> cases{
        {"\xEF\xBB\xBFhello", 53, 2},
        {std::string("\xFF\xFEh\0", 4), 2, 3},
        {std::string("\xFE\xFF\0h", 4), 2, 4},
        {"plain", 53, 53},
        {"plain", 2, 2},
        {"", 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        encoding = c.threadEncoding;
        // Blanks around the path are added to show that they are removed from the caller's string
        // as well, not just ignored while opening.
        std::string fileSpec = "  " + s.file("f.txt", c.bytes) + " ";
        clearError();
        EXPECT_EQ(getFileEncoding(fileSpec), c.want);
        EXPECT_EQ(fileSpec, s.path("f.txt"));
        EXPECT_EQ(getErrorMsg(), "");
    }
    // A folder exists but is no readable file, so it is reported just like a missing one.
    std::string folder = s.dir.string();
    EXPECT_EQ(getFileEncoding(folder), 1);
    EXPECT_EQ(getErrorMsg(), "file error, cannot open file '" + folder + "'");
}

TEST(Documents, EncodingIds) {
    // Case is ignored, but nothing else is forgiven: a hyphen or a trailing blank makes the name
    // unknown, which gives -1. Blanks are trimmed by getFileEncoding, not here.
    const std::vector<std::pair<std::string, int>> cases{
        {"LATIN1", 30}, {"utf8", 2},   {"Win1252", 53}, {"win847", 50}, {"default", 1},
        {"cp932", 11},  {"utf-8", -1}, {"", -1},        {"utf8 ", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string name = c.first;
        EXPECT_EQ(getEncID(name), c.second);
        EXPECT_EQ(name, c.first);
    }
}

// ---------------------------------------------------------------------------
// Converters

TEST(Documents, PlainTextAndUnknownKindsRunNothing) {
    Scratch s;
    // Both readers are set to the recording converter, so the missing log at the end proves that
    // neither was started for any of these names.
    config.pdfReader = s.path("fake");
    config.frmReader = s.path("fake");
    fs::create_directory(s.path("folder.txt"));
    // A known plain-text extension, in whichever case, returns the path itself, as no second
    // version is needed. Other rows give the string "NULL" without an error message, including a
    // missing file and a folder with a .txt name. Only the last extension counts, so notes.txt.bak
    // is not text.
    const std::vector<std::pair<std::string, std::string>> cases{
        {s.file("notes.TXT", "x"), s.path("notes.TXT")},
        {s.file("main.cpp", "x"), s.path("main.cpp")},
        {s.file("data.Json", "x"), s.path("data.Json")},
        {s.file("tool.r", "x"), s.path("tool.r")},
        {s.file("Makefile", "x"), "NULL"},
        {s.file("archive.zip", "x"), "NULL"},
        {s.file(".pdf", "x"), "NULL"},  // a hidden file, not a PDF
        {s.file("notes.txt.bak", "x"), "NULL"},
        {s.path("folder.txt"), "NULL"},
        {s.path("missing.pdf"), "NULL"},
        {s.path("missing.txt"), "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        clearError();
        EXPECT_EQ(decodeFile(c.first), c.second);
        EXPECT_EQ(getErrorMsg(), "");
    }
    EXPECT_FALSE(fs::exists(s.record));
    EXPECT_EQ(s.tempFiles(), 0u);
}

TEST(Documents, ConvertersGetTheirArgumentsOneByOne) {
    struct Case {
        std::string name;
        std::vector<std::string> middle;  // arguments between the document and the output
    };
    // The extension picks the converter and the format name passed after -f, which need not be the
    // same word: .bib gives bibtex and .dbk gives docbook. PDF files get only the document and the
    // output path. The last name holds a blank, quotes, a dollar sign and a semicolon, and must
    // still arrive as one argument.
    const std::vector<Case> cases{
        {"paper.pdf", {}},
        {"PAPER.PDF", {}},
        {"report.docx", {"-f", "docx", "-t", "plain", "-s", "-o"}},
        {"data.jats", {"-f", "bits", "-t", "plain", "-s", "-o"}},
        {"refs.bib", {"-f", "bibtex", "-t", "plain", "-s", "-o"}},
        {"style.bst", {"-f", "biblatex", "-t", "plain", "-s", "-o"}},
        {"table.csv", {"-f", "csv", "-t", "plain", "-s", "-o"}},
        {"book.dbk", {"-f", "docbook", "-t", "plain", "-s", "-o"}},
        {"letter.odt", {"-f", "odt", "-t", "plain", "-s", "-o"}},
        {"my file 'q\" $HOME; x.md", {"-f", "markdown", "-t", "plain", "-s", "-o"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Scratch for each row, since the fake converter appends to its log and the
        // comparison below expects the arguments of one run.
        Scratch s;
        config.pdfReader = s.path("fake");
        config.frmReader = s.path("fake");
        const std::string document = s.file(c.name, "document");
        const std::string decoded = decodeFile(document);
        EXPECT_EQ(getErrorMsg(), "");
        ASSERT_NE(decoded, "NULL");
        EXPECT_NE(decoded, document);
        EXPECT_EQ(fs::path(decoded).parent_path().string(), s.tmp);
        EXPECT_EQ(support::readFile(decoded), "converted text");
        std::vector<std::string> want{"[" + document + "]"};
        for (const std::string& argument : c.middle) want.push_back("[" + argument + "]");
        want.push_back("[" + decoded + "]");
        // The output file is there before the converter starts, readable and writable by its owner
        // only.
        want.push_back("mode 600");
        EXPECT_EQ(s.recorded(), want);
        fs::remove(decoded);
    }
}

TEST(Documents, EveryConversionHasItsOwnFile) {
    Scratch s;
    config.pdfReader = s.path("fake");
    const std::string document = s.file("a.pdf", "x");
    const std::string first = decodeFile(document);
    // The same document again: the output name must not be derived from the document's name alone,
    // or the second run would overwrite text still being read.
    const std::string second = decodeFile(document);
    ASSERT_NE(first, "NULL");
    ASSERT_NE(second, "NULL");
    EXPECT_NE(first, second);
    EXPECT_EQ(s.tempFiles(), 2u);
}

TEST(Documents, NameStartingWithDashIsNoOption) {
    Scratch s;
    config.pdfReader = s.path("fake");
    config.frmReader = s.path("fake");
    s.file("-rf.pdf", "x");
    s.file("--output.md", "x");
    const std::string cwd = fs::current_path().string();
    // Only a relative name can begin with a dash, so the test moves into the folder. The "./"
    // expected in the log keeps a converter from taking the name for an option.
    fs::current_path(s.dir);
    const std::string pdf = decodeFile("-rf.pdf");
    const std::string md = decodeFile("--output.md");
    fs::current_path(cwd);
    ASSERT_NE(pdf, "NULL");
    ASSERT_NE(md, "NULL");
    EXPECT_EQ(s.recorded(),
              (std::vector<std::string>{"[./-rf.pdf]", "[" + pdf + "]", "mode 600", "[./--output.md]", "[-f]",
                                        "[markdown]", "[-t]", "[plain]", "[-s]", "[-o]", "[" + md + "]", "mode 600"}));
}

TEST(Documents, ConverterFailuresGiveNullAndLeaveNothing) {
    struct Case {
        std::string document;
        std::string pdfReader;  // "@" stands for the scratch folder
        std::string frmReader;
        std::string message;
    };
    // Two kinds of message appear. A program that cannot be found is named as missing, and an
    // empty reader setting counts as that, with nothing between the two blanks. A program that was
    // found but could not be run, or that ended with a status other than zero, gives "shell not
    // found".
    const std::vector<Case> cases{
        {"a.docx", "", "parlune-no-such-converter",
         "system error, command parlune-no-such-converter is missing, please install"},
        {"a.pdf", "", "", "system error, command  is missing, please install"},
        {"a.pdf", "@/failing", "", "system error, shell not found"},
        {"a.md", "", "@/failing", "system error, shell not found"},
        {"a.pdf", "@/no-such-program", "", "system error, command @/no-such-program is missing, please install"},
        // Found but not runnable.
        {"a.pdf", "@/args.txt", "", "system error, shell not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + " " + c.pdfReader + " " + c.frmReader);
        Scratch s;
        // Fills in the folder, which is known only once the row's Scratch exists. Just the first
        // "@" is replaced, enough for texts that hold at most one; the expected message goes
        // through the same step.
        auto place = [&](std::string text) {
            const std::string::size_type at = text.find('@');
            if (at != std::string::npos) text.replace(at, 1, s.dir.string());
            return text;
        };
        s.file("args.txt", "not a program");
        config.pdfReader = place(c.pdfReader);
        config.frmReader = place(c.frmReader);
        EXPECT_EQ(decodeFile(s.file(c.document, "x")), "NULL");
        EXPECT_EQ(getErrorMsg(), place(c.message));
        // Matters most for the failing converter, which had already written "partial" to its
        // output.
        EXPECT_EQ(s.tempFiles(), 0u);
    }
}

TEST(Documents, CallSystemRunsWithoutShell) {
    Scratch s;
    const std::string echo =
        s.program("echo-args", "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" + s.record +
                                   "'\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + s.record + "'; done\n");
    // Arguments a shell would split, expand or run. The first line of the log is their number, so
    // the 6 shows that the empty one was passed on too. Had a shell expanded the third, a file
    // named owned would exist.
    const std::vector<std::string> arguments{
        "two words", "quote ' and \"", "$(touch " + s.path("owned") + ")", "; rm -rf x", "", "*"};
    ASSERT_TRUE(callSystem(echo, arguments));
    EXPECT_EQ(s.recorded(),
              (std::vector<std::string>{"6", "[two words]", "[quote ' and \"]", "[$(touch " + s.path("owned") + ")]",
                                        "[; rm -rf x]", "[]", "[*]"}));
    EXPECT_FALSE(fs::exists(s.path("owned")));
    // A runnable file that is no program is not handed to a shell.
    const std::string noProgram = s.program("no-program", "touch '" + s.path("owned") + "'\n");
    EXPECT_FALSE(callSystem(noProgram, {}));
    EXPECT_EQ(getErrorMsg(), "system error, shell not found");
    EXPECT_FALSE(fs::exists(s.path("owned")));
    clearError();

    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        bool want;
        std::string message;
    };
    // A bare name such as "true" is looked up on the search path. A non-zero status and an end by
    // a signal, which sh brings upon itself here, both count as failure and share one message.
    const std::vector<Case> cases{
        {"true", {}, true, ""},
        {"false", {}, false, "system error, shell not found"},
        {"sh", {"-c", "kill -KILL $$"}, false, "system error, shell not found"},
        {"parlune-no-such-program",
         {},
         false,
         "system error, command parlune-no-such-program is missing, please install"},
        {"", {}, false, "system error, command  is missing, please install"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        clearError();
        EXPECT_EQ(callSystem(c.program, c.arguments), c.want);
        EXPECT_EQ(getErrorMsg(), c.message);
    }
}

// ---------------------------------------------------------------------------
// Time limit and temporary files

// Whether the process is gone: no such process, or one that has ended and
// waits only to be reaped by whoever adopted it.
bool processGone(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the process exists. An error other than
    // ESRCH, such as a lack of permission, means that it does.
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = support::readFile("/proc/" + std::to_string(pid) + "/stat");
    // The state letter comes two characters after the parenthesis that closes the command name.
    // The search runs from the end because the name itself may contain a parenthesis. In "42
    // (sleep) Z 1" the last one is at 9 and the Z, for a zombie, at 11.
    const std::string::size_type close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Waits a while for a process killed just now to be gone.
bool goneSoon(pid_t pid) {
    // At most 200 pauses of 10 milliseconds, so about two seconds, and no pause once the process
    // is gone.
    for (int i = 0; i < 200 && !processGone(pid); ++i) usleep(10000);
    return processGone(pid);
}

// A converter that writes part of its output, starts a child that outlives
// any sensible limit, records both process ids and waits for the child.
std::string slowConverter(const Scratch& s) {
    // Both ids are written before the wait, so they are on disk when the time limit strikes.
    // Ending the shell alone would leave the sleep running, and that is what the recorded child id
    // brings to light.
    return s.program("slow",
                     "#!/bin/sh\n"
                     "for last in \"$@\"; do :; done\n"
                     "printf 'partial' > \"$last\"\n"
                     "sleep 60 &\n"
                     "echo $! > '" +
                         s.path("child.pid") +
                         "'\n"
                         "echo $$ > '" +
                         s.path("converter.pid") +
                         "'\n"
                         "wait\n");
}

pid_t recordedPid(const Scratch& s, const std::string& name) {
    // The leading "0" makes an empty file read as 0 where stol would otherwise throw. It does not
    // change a real id, as the number is read in base ten, up to the line end.
    return static_cast<pid_t>(std::stol("0" + support::readFile(s.path(name))));
}

TEST(Documents, ConverterOverTimeIsEndedWithWhatItStarted) {
    // One round for each converter setting: the .docx goes through frmReader and the .pdf through
    // pdfReader, both pointing at the same slow script.
    for (const std::string document : {"slow.docx", "slow.pdf"}) {
        SCOPED_TRACE(document);
        Scratch s;
        config.frmReader = slowConverter(s);
        config.pdfReader = config.frmReader;
        // Leaves the script time to start its child and record the ids, yet is far shorter than
        // the child's 60 seconds. A fraction of a second also shows how the message prints one, as
        // 0.8.
        const ConversionTimeLimit limit(std::chrono::milliseconds(800));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(decodeFile(s.file(document, "x")), "NULL");
        // Ended at the limit, not when the converter would have ended.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(getErrorMsg(), "system error, command " + config.frmReader + " did not end within 0.8 seconds");
        const pid_t converter = recordedPid(s, "converter.pid");
        const pid_t child = recordedPid(s, "child.pid");
        // An id of 0 must stop the test here: kill with 0 addresses the caller's own process
        // group, so processGone would not be asking about the converter at all.
        ASSERT_GT(converter, 0);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(goneSoon(converter));
        EXPECT_TRUE(goneSoon(child)) << "the converter's child still runs";
        EXPECT_EQ(s.tempFiles(), 0u);
    }
    // Within the limit a conversion ends as before; the limit reads as whole
    // seconds when it is one.
    Scratch s;
    config.frmReader = s.path("fake");
    EXPECT_NE(decodeFile(s.file("quick.md", "x")), "NULL");
    config.frmReader = slowConverter(s);
    // Declared after the quick conversion, so it applies only to the slow one that follows.
    const ConversionTimeLimit limit(std::chrono::seconds(1));
    EXPECT_EQ(decodeFile(s.file("slow.md", "x")), "NULL");
    EXPECT_EQ(getErrorMsg(), "system error, command " + config.frmReader + " did not end within 1 seconds");
}

TEST(Documents, ConvertedFileIsHeldForASignalUntilRemoved) {
    Scratch s;
    config.frmReader = s.path("fake");
    const std::string decoded = decodeFile(s.file("a.md", "x"));
    ASSERT_NE(decoded, "NULL");
    ASSERT_TRUE(fs::exists(decoded));
    // What a signal that ends the program removes: the file being read.
    removeHeldTempPaths();
    EXPECT_FALSE(fs::exists(decoded));

    // Once its reader removed it, the path is no longer held.
    const std::string again = decodeFile(s.file("b.md", "x"));
    ASSERT_NE(again, "NULL");
    // removeDecoded both deletes the file and lets go of the path. A new file is then put at the
    // same path to prove the second half: removeHeldTempPaths would delete it if the path were
    // still on its list.
    removeDecoded(again);
    EXPECT_FALSE(fs::exists(again));
    support::writeFile(again, "someone else's");
    removeHeldTempPaths();
    EXPECT_TRUE(fs::exists(again));
    fs::remove(again);
    // A failed conversion holds nothing either.
    config.frmReader = s.path("failing");
    EXPECT_EQ(decodeFile(s.file("c.md", "x")), "NULL");
    EXPECT_EQ(s.tempFiles(), 0u);
}

// ---------------------------------------------------------------------------
// The installed converters

// A one-page PDF with one line of text in a standard font.
std::string makePdf(const std::string& line) {
    // The line goes between parentheses as a PDF string without escaping, so it must hold no
    // backslash and no unpaired parenthesis. The text starts at 72, 700 on a page of 612 by 792
    // points.
    const std::string content = "BT /F1 24 Tf 72 700 Td (" + line + ") Tj ET\n";
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the cross-reference table needs the byte at
        // which each object begins. The first one starts at 9, right after the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // One more than the number of objects, because entry 0 is the fixed head of the list of free
    // entries. Five objects give "0 6" here and a /Size of 6 in the trailer.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // Each entry must be exactly 20 bytes, as readers find an entry by its number times that
        // length. Ten digits, five digits, the letter, three blanks and the line end add up to it.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

TEST(Documents, RealPdfThroughPdftotext) {
    Scratch s;
    config.pdfReader = "pdftotext";
    const std::string document = s.file("case one.pdf", makePdf("this is case one"));
    const std::string decoded = decodeFile(document);
    ASSERT_NE(decoded, "NULL") << getErrorMsg();
    // Searches for the line instead of comparing the whole text, because the converter may add
    // line ends or a page break around it.
    EXPECT_NE(support::readFile(decoded).find("this is case one"), std::string::npos) << support::readFile(decoded);
    struct stat info {};
    ASSERT_EQ(stat(decoded.c_str(), &info), 0);
    // The mask drops the file type bits. The rights must still be the owner's alone after a real
    // converter has written to the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    fs::remove(decoded);
}

TEST(Documents, RealDocumentThroughPandoc) {
    Scratch s;
    config.frmReader = "pandoc";
    // The dash is not at the start of what pandoc receives, because file() returns the path with
    // its folder. The heading and the emphasis give the checks below something to convert.
    const std::string document = s.file("-case two.md", "# Title\n\nthis is *case* two\n");
    const std::string decoded = decodeFile(document);
    ASSERT_NE(decoded, "NULL") << getErrorMsg();
    const std::string text = support::readFile(decoded);
    EXPECT_NE(text.find("this is case two"), std::string::npos) << text;
    EXPECT_NE(text.find("Title"), std::string::npos) << text;
    // The asterisks around "case" must be gone, which shows that the text was really converted
    // from Markdown and not just copied.
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
    fs::remove(decoded);
}

}  // namespace
