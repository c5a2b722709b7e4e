// The text and file operation self-tests: split, replace, file replace,
// folder search and document decoding, with the files they read and write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/state.h"
#include "selftest/selfTests.h"
#include "selftest/selftest_fixture.h"
#include "support/scratch.h"

namespace {

using selftest::SelfTestFixture;
namespace fs = std::filesystem;

// Runs the self-tests that work on files and compares both their printed output and the files they
// leave with expected texts. Input goes into the application folder or its test subfolder, the
// self-test runs inside capture(), and the checks then read those folders back. The file search
// test builds its expected JSON by running the same searches with engines of its own, while the
// decoding tests set a small shell script as the document converter. operationText is what the
// split and replace self-tests must write to testin.txt, outer spaces included.
const std::string operationText = "    test1 test2    test3   ";

class FilesSelfTest : public SelfTestFixture {
protected:
    fs::path testFolder() const { return app / "test"; }
};

TEST_F(FilesSelfTest, SplitTestWritesItsInputAndShowsBothOperations) {
    const std::string out = capture(Parlune::unitTestSplit);
    // The input is written byte for byte into the application folder, and
    // the output file beside it is what the file step printed.
    EXPECT_EQ(selftest::readFile(app / "testin.txt"), operationText);
    ASSERT_TRUE(fs::exists(app / "testout.txt"));
    // The exact layout of testout.txt is left open: it must contain the three words, and whatever
    // text it holds is then put into the expected output below.
    const std::string written = selftest::readFile(app / "testout.txt");
    for (const char* word : {"test1", "test2", "test3"}) EXPECT_NE(written.find(word), std::string::npos) << written;
    EXPECT_EQ(out,
              "split functionality test\n\nresult should show: \ntest1\ntest2\ntest3\n\n"
              "string operation\ntest1\ntest2\ntest3\n\nfile operation\n" +
                  written + "\n");
    EXPECT_TRUE(selftest::entries(work).empty());
}

TEST_F(FilesSelfTest, ReplaceTestWritesItsInputAndShowsBothOperations) {
    // The spacing of operationText must survive both operations: 4 spaces in front, then 1 and 4
    // between the words, and 3 at the end.
    const std::string replaced = "    replace1 replace2    replace3   ";
    const std::string out = capture(Parlune::unitTestReplace);
    EXPECT_EQ(selftest::readFile(app / "testin.txt"), operationText);
    EXPECT_EQ(selftest::readFile(app / "testout.txt"), replaced);
    EXPECT_EQ(out, "replace functionality test\n\nresult should show:\n" + replaced + "\n\nstring operation\n" +
                       replaced + "\n\nfile operation\n" + replaced + "\n\n");
    EXPECT_TRUE(selftest::entries(work).empty());
}

TEST_F(FilesSelfTest, SplitAndReplaceTruncateAnOldInputFile) {
    // The old file has 1007 characters and operationText 27, so a write that did not truncate
    // would leave a long tail of old text behind it.
    selftest::writeFile(app / "testin.txt", std::string(500, 'x') + " test9 " + std::string(500, 'y'));
    capture(Parlune::unitTestReplace);
    EXPECT_EQ(selftest::readFile(app / "testin.txt"), operationText);
    // Filled again, because the replace run has already shortened the file and split has to be
    // seen truncating on its own.
    selftest::writeFile(app / "testin.txt", std::string(500, 'x'));
    capture(Parlune::unitTestSplit);
    EXPECT_EQ(selftest::readFile(app / "testin.txt"), operationText);
}

TEST_F(FilesSelfTest, UnwritableApplicationFolderShowsOnlyTheStringOperation) {
    // A folder that does not exist cannot be written, whoever runs the test.
    Parlune::config.appPath = (scratch / "missing" / "app").string();
    struct Case {
        void (*test)();
        std::string want;
    };
    // Both texts stop right after the 'file operation' title: the string operation needs no file,
    // and the file step has nothing to show.
    const std::vector<Case> cases = {
        {Parlune::unitTestSplit,
         "split functionality test\n\nresult should show: \ntest1\ntest2\ntest3\n\n"
         "string operation\ntest1\ntest2\ntest3\n\nfile operation\n"},
        {Parlune::unitTestReplace,
         "replace functionality test\n\nresult should show:\n    replace1 replace2    replace3   \n\n"
         "string operation\n    replace1 replace2    replace3   \n\nfile operation\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture(c.test), c.want);
        // The self-test must not create the missing folders either.
        EXPECT_FALSE(fs::exists(scratch / "missing"));
    }
    EXPECT_TRUE(selftest::entries(work).empty());
}

TEST_F(FilesSelfTest, FileReplaceRewritesTheCopy) {
    // Two occurrences on one line check that replacing does not stop at the first, and the second
    // line, without a final newline, must come through unchanged.
    selftest::writeFile(testFolder() / "replace.txt", "first testSrc, then testSrc again.\nno more");
    const std::string out = capture(Parlune::unitTestFileReplace);
    const std::string want = "first testDst, then testDst again.\nno more";
    EXPECT_EQ(selftest::readFile(testFolder() / "replace.txt_"), want);
    EXPECT_EQ(out, "new file: \n" + want + "\n\n");
    // The input stays as it was.
    EXPECT_EQ(selftest::readFile(testFolder() / "replace.txt"), "first testSrc, then testSrc again.\nno more");
}

TEST_F(FilesSelfTest, FileReplaceWithoutTheWordLeavesTheCopy) {
    struct Case {
        std::string name;
        bool oldCopy;    // a copy exists before the test
        bool copyNewer;  // and is newer than the input
        std::string copyAfter;
    };
    const std::string input = "nothing to change here";
    const std::vector<Case> cases = {
        {"no copy yet: the copy is made", false, false, input},
        {"older copy: replaced by the input", true, false, input},
        {"newer copy: kept", true, true, "my own newer copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy left by the previous case, which would otherwise decide whether the
        // input is copied again.
        fs::remove_all(testFolder());
        selftest::writeFile(testFolder() / "replace.txt", input);
        if (c.oldCopy) {
            selftest::writeFile(testFolder() / "replace.txt_", "my own newer copy");
            // The copy's time is set from the input's time, one hour before or after it. Two files
            // written one right after the other could have times too close to tell which is newer.
            const auto inputTime = fs::last_write_time(testFolder() / "replace.txt");
            fs::last_write_time(testFolder() / "replace.txt_",
                                inputTime + (c.copyNewer ? std::chrono::hours(1) : -std::chrono::hours(1)));
        }
        // The output is the same in all three cases, so the content of the copy is what tells them
        // apart.
        EXPECT_EQ(capture(Parlune::unitTestFileReplace), "no match\n\n");
        EXPECT_EQ(selftest::readFile(testFolder() / "replace.txt_"), c.copyAfter);
    }
}

TEST_F(FilesSelfTest, FileReplaceWithoutInputSaysSoAndGoesOn) {
    const std::string out = capture(Parlune::unitTestFileReplace);
    // Checks just the start of the output. Whatever follows the second path in the message is left
    // open.
    EXPECT_EQ(out.rfind("cannot copy '" + (testFolder() / "replace.txt").string() + "' to '" +
                            (testFolder() / "replace.txt_").string() + "'",
                        0),
              0u)
        << out;
    // Compares the last 10 characters: after the failed copy the self-test still goes on to the
    // replace step and reports its result.
    EXPECT_EQ(out.substr(out.size() - std::string("no match\n\n").size()), "no match\n\n");
    EXPECT_FALSE(fs::exists(testFolder() / "replace.txt_"));
}

// The JSON text of a search the way the test runs it, for comparison.
std::string searchJSON(const std::string& folder, Parlune::LxParlune& engine, const std::string& mask) {
    // The search leaves its matches in the engine and resultsToJSON then turns them into text, so
    // the calls must come in this order.
    engine.fileSearch(folder, mask, true);
    return engine.resultsToJSON(2);
}

TEST_F(FilesSelfTest, FileSearchRunsFourSearchesOverTheTestFolderTree) {
    selftest::writeFile(testFolder() / "a.txt", "the signature here.");
    selftest::writeFile(testFolder() / "sub" / "b.txt", "with signature. done");
    // Two folders down and not a .txt file, so the search with the mask 'txt' must miss it and the
    // one with '*' must find it.
    selftest::writeFile(testFolder() / "sub" / "deep" / "c.json", "one signature more");
    selftest::writeFile(testFolder() / "block1.txt", "test");
    selftest::writeFile(testFolder() / "words.ini", "a test and tests\n");
    // Does not match the script: no space stands before 'signatures', and an 's' follows
    // 'signature' where the script wants a space or a dot.
    selftest::writeFile(testFolder() / "none.txt", "signatures missing");

    const std::string out = capture(Parlune::unitTestFileSearch);

    const std::string folder = testFolder().string();
    const std::string script = "match find(' signature' any(' ' '.' )); end; loop;";
    // The engines below must be built and run like those of the self-test, because their JSON is
    // compared with its output as a whole.
    Parlune::LxParlune s1(script, 2);
    Parlune::LxParlune s2(script, 2);
    Parlune::LxParlune nearest("test", 0.9, 2, 2);
    Parlune::LxParlune block("test", 0.8, 3, 2);
    const std::string json1 = searchJSON(folder, s1, "txt");
    const std::string json2 = searchJSON(folder, s2, "*");
    const std::string json3 = searchJSON(folder, nearest, "*");
    const std::string json4 = searchJSON(folder, block, "*");

    EXPECT_EQ(out, "source search for word 'signature' in .txt: \n\n" + json1 + "\n" +
                       "\nsource search for 'signature' in .*: \n\n" + json2 + "\n" +
                       "\nnearest search: look for words similar to 'test'\n\n" + json3 + "\n" +
                       "\nblock match: block*.txt should match\n\n" + json4 + "\n");
    // Masks and recursion: ".txt" files only, then every file, at any depth.
    EXPECT_NE(json1.find("a.txt"), std::string::npos);
    // Equal texts alone would also pass if both sides had found nothing, so these checks look for
    // the file names themselves.
    EXPECT_NE(json1.find("b.txt"), std::string::npos);
    EXPECT_EQ(json1.find("c.json"), std::string::npos);
    EXPECT_EQ(json1.find("none.txt"), std::string::npos);
    EXPECT_NE(json2.find("c.json"), std::string::npos);
    EXPECT_NE(json3.find("block1.txt"), std::string::npos);
    EXPECT_NE(json4.find("block1.txt"), std::string::npos);
}

TEST_F(FilesSelfTest, FileSearchOutputIsConvertedOnceIntoTheThreadEncoding) {
    // The last letter of 'café' is the two bytes C3 A9 in UTF-8 and the single byte E9 in Latin 1,
    // so the file name shows which conversion was done.
    selftest::writeFile(testFolder() / "caf\u00E9.txt", "a signature here");
    Parlune::encoding = 30;  // Latin 1
    const std::string out = capture(Parlune::unitTestFileSearch);
    EXPECT_NE(out.find("caf\xE9.txt"), std::string::npos);
    // Neither left in UTF-8 nor converted twice.
    EXPECT_EQ(out.find("caf\xC3\xA9"), std::string::npos);
    // C3 83 is what the byte C3 becomes when UTF-8 text is taken for Latin 1 and encoded again: C3
    // A9 would turn into C3 83 C2 A9.
    EXPECT_EQ(out.find("\xC3\x83"), std::string::npos);
}

TEST_F(FilesSelfTest, FileSearchOfAMissingFolderPrintsEmptyResults) {
    // No test folder is made here, so all four searches start from a path that does not exist.
    const std::string out = capture(Parlune::unitTestFileSearch);
    Parlune::LxParlune empty("test", 0.9, 2, 2);
    // An engine that has searched nothing supplies the JSON of an empty result, which the output
    // must contain once for each of the four searches.
    const std::string none = empty.resultsToJSON(2);
    EXPECT_EQ(selftest::occurrences(out, none + "\n"), 4u) << out;
}

// Adds what the decoding self-test needs: a temporary folder of its own, so that leftover files
// can be seen, and a script in place of both converters, so that the decoded text is known in
// advance.
class DecodeSelfTest : public FilesSelfTest {
protected:
    void SetUp() override {
        FilesSelfTest::SetUp();
        tmp = scratch / "tmp";
        fs::create_directories(tmp);
        tmpDirVar.emplace("TMPDIR", tmp.string());
        // A stand-in converter: writes a fixed text, naming the document, to
        // its last argument (the output file) and notes which file that was.
        converter = scratch / "convert.sh";
        // The empty loop leaves the last argument in $last, and $1 has to be the document, since
        // its base name goes into the text. The list of written files lies outside tmp, so it does
        // not upset the checks that tmp is empty.
        selftest::writeFile(converter,
                            "#!/bin/sh\n"
                            "for last in \"$@\"; do :; done\n"
                            "printf 'this is case x, this is table x (%s)' \"$(basename \"$1\")\" > \"$last\"\n"
                            "echo \"$last\" >> '" +
                                (scratch / "written.list").string() + "'\n");
        // The script is started as a program, so it needs the execute permission, which a newly
        // written file normally lacks.
        fs::permissions(converter, fs::perms::owner_all);
        Parlune::config.pdfReader = converter.string();
        Parlune::config.frmReader = converter.string();
    }
    void TearDown() override {
        // Ends the TMPDIR override before the base fixture is torn down, in the reverse order of
        // SetUp.
        tmpDirVar.reset();
        FilesSelfTest::TearDown();
    }

    // Builds the expected output for one document: its full path, a blank line, the script's text
    // with the file name in brackets, and a newline, which the script itself does not write.
    std::string section(const std::string& name) const {
        const std::string path = (testFolder() / name).string();
        return path + ": \n\nthis is case x, this is table x (" + name + ")\n";
    }

    fs::path tmp;
    fs::path converter;
    // Optional, because the folder it names is not known until SetUp, and so that TearDown can end
    // the override at a chosen moment.
    std::optional<support::ScopedEnv> tmpDirVar;
};

const std::string decodeTitle = "test file decoding, should show 'this is case x, this is table x'\n\n";

TEST_F(DecodeSelfTest, EveryDocumentIsDecodedAndPrintedInOrder) {
    // The content of the documents does not matter, because the script uses just their names.
    for (const char* name : {"test1.docx", "test2.docx", "test1.pdf", "test2.pdf"})
        selftest::writeFile(testFolder() / name, "binary stand-in");
    const std::string out = capture(Parlune::unitTestDecodeFile);
    EXPECT_EQ(
        out, decodeTitle + section("test1.docx") + section("test2.docx") + section("test1.pdf") + section("test2.pdf"));
    // Four temporary files were written, and none is left behind.
    EXPECT_EQ(selftest::occurrences(selftest::readFile(scratch / "written.list"), "\n"), 4u);
    // An empty folder proves something here because the list above shows that the converter did
    // write its four files.
    EXPECT_TRUE(selftest::entries(tmp).empty());
}

TEST_F(DecodeSelfTest, TheFirstMissingDocumentEndsTheTest) {
    struct Case {
        std::vector<std::string> present;
        std::vector<std::string> shown;
    };
    // The order is test1.docx, test2.docx, test1.pdf, test2.pdf. In the third case test2.docx is
    // missing, so the output ends after test1.docx although both PDF files are there.
    const std::vector<Case> cases = {
        {{}, {}},
        {{"test2.docx", "test1.pdf"}, {}},
        {{"test1.docx", "test1.pdf", "test2.pdf"}, {"test1.docx"}},
        {{"test1.docx", "test2.docx", "test2.pdf"}, {"test1.docx", "test2.docx"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(testFolder());
        // The first case writes no document, so the folder has to be made explicitly for it to be
        // there but empty.
        fs::create_directories(testFolder());
        std::string want = decodeTitle;
        for (const std::string& name : c.present) selftest::writeFile(testFolder() / name, "binary stand-in");
        for (const std::string& name : c.shown) want += section(name);
        EXPECT_EQ(capture(Parlune::unitTestDecodeFile), want);
    }
    EXPECT_TRUE(selftest::entries(tmp).empty());
}

TEST_F(DecodeSelfTest, AFailingConverterEndsTheTest) {
    for (const char* name : {"test1.docx", "test2.docx"}) selftest::writeFile(testFolder() / name, "binary stand-in");
    // Both .docx files exist, so the missing output comes from the converter that cannot be
    // started and not from a missing document.
    Parlune::config.frmReader = (scratch / "no-such-converter").string();
    EXPECT_EQ(capture(Parlune::unitTestDecodeFile), decodeTitle);
    EXPECT_TRUE(selftest::entries(tmp).empty());
}

}  // namespace
