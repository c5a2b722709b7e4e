// Self-tests of the engine's operations on texts, files and folders, and of
// the decoding of documents through the outside converters.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "engine/LxParlune.h"
#include "engine/writers.h"
#include "language/codes.h"
#include "runtime/error.h"
#include "selftest/selfTests.h"
#include "text/documents.h"
#include "text/encoding.h"
#include "text/globals.h"
#include "text/textutil.h"

namespace Parlune {

namespace {

// The text the split and replace tests work on: blanks around and between
// three words.
const char* const operationText = "    test1 test2    test3   ";

// Writes the text byte for byte, truncating an existing file; a file that
// cannot be opened stays unwritten, and the file step then shows nothing.
void writeInput(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::unique_ptr<LxParlune> compileChecked(const std::string& script) {
    auto engine = std::make_unique<LxParlune>(script, ENC_UTF8);
    if (errorMsg != ERR_NONE) return nullptr;
    return engine;
}

struct FolderSearch {
    const char* label;
    int mode;  // an EngineMode
    const char* source;
    double threshold;
    const char* mask;
};

}  // namespace

void unitTestSplit() {
    output("split functionality test\n\n");
    output("result should show: \ntest1\ntest2\ntest3\n\n");
    const std::string folder = selfTestAppFolder();
    const std::string input = folder + pathSep + "testin.txt";
    const std::string outputPath = folder + pathSep + "testout.txt";
    writeInput(input, operationText);

    output("string operation\n");
    clearError();
    std::unique_ptr<LxParlune> engine = compileChecked("match find( blank ); ifMatch end; loop;");
    if (!engine) return;
    engine->split(operationText, ENC_UTF8);
    for (const std::string& piece : engine->results.texts) output(piece + "\n");

    output("\nfile operation\n");
    engine->splitFile(input, outputPath, ENC_UTF8);
    std::string content;
    if (readFromFile(outputPath, content)) output(content + "\n");
}

void unitTestReplace() {
    output("replace functionality test\n\n");
    output("result should show:\n    replace1 replace2    replace3   \n\n");
    const std::string folder = selfTestAppFolder();
    const std::string input = folder + pathSep + "testin.txt";
    const std::string outputPath = folder + pathSep + "testout.txt";
    writeInput(input, operationText);

    clearError();
    output("string operation\n");
    std::unique_ptr<LxParlune> engine = compileChecked("match find('test'); ifMatch end; loop;");
    if (!engine) return;
    engine->replace(operationText, "replace", ENC_UTF8);
    if (engine->isResult()) output(engine->results.texts.front() + "\n");

    output("\nfile operation\n");
    engine->replaceFile(input, outputPath, "replace", ENC_DEFAULT);
    std::string content;
    if (readFromFile(outputPath, content)) output(content + "\n\n");
}

void unitTestFileReplace() {
    const std::string folder = selfTestFolder();
    const std::string input = folder + pathSep + "replace.txt";
    const std::string outputPath = folder + pathSep + "replace.txt_";

    // A failed copy is shown and the test goes on: the replace step writes
    // the output anew when it matches, and says "no match" when it cannot.
    std::error_code failure;
    std::filesystem::copy_file(input, outputPath, std::filesystem::copy_options::update_existing, failure);
    if (failure) output("cannot copy '" + input + "' to '" + outputPath + "': " + failure.message() + "\n\n");

    LxParlune engine("match find('testSrc'); end; loop;", ENC_UTF8);
    engine.replaceFile(input, outputPath, "testDst", ENC_DEFAULT);
    if (engine.matched) {
        output("new file: \n");
        std::string content;
        readFromFile(outputPath, content);
        output(content + "\n\n");
    } else {
        output("no match\n\n");
    }
}

void unitTestFileSearch() {
    static const FolderSearch searches[] = {
        {"source search for word 'signature' in .txt: \n\n", MODE_SCRIPT,
         "match find(' signature' any(' ' '.' )); end; loop;", 0.0, "txt"},
        {"\nsource search for 'signature' in .*: \n\n", MODE_SCRIPT,
         "match find(' signature' any(' ' '.' )); end; loop;", 0.0, "*"},
        {"\nnearest search: look for words similar to 'test'\n\n", MODE_NEAREST, "test", 0.9, "*"},
        {"\nblock match: block*.txt should match\n\n", MODE_BLOCK, "test", 0.8, "*"},
    };
    const std::string folder = selfTestFolder();
    for (const FolderSearch& search : searches) {
        output(search.label);
        std::unique_ptr<LxParlune> engine =
            search.mode == MODE_SCRIPT
                ? std::make_unique<LxParlune>(search.source, ENC_UTF8)
                : std::make_unique<LxParlune>(search.source, search.threshold, search.mode, ENC_UTF8);
        engine->fileSearch(folder, search.mask, true);
        // Written in UTF-8: output brings it into the thread's encoding once.
        output(engine->resultsToJSON(ENC_UTF8) + "\n");
    }
}

void unitTestDecodeFile() {
    output("test file decoding, should show 'this is case x, this is table x'\n\n");
    const std::string folder = selfTestFolder();
    for (const char* name : {"test1.docx", "test2.docx", "test1.pdf", "test2.pdf"}) {
        const std::string path = folder + pathSep + name;
        const std::string decoded = decodeFile(path);
        if (decoded == "NULL") return;
        output(path + ": \n\n");
        std::string content;
        if (readFromFile(decoded, content)) output(content + "\n");
        // A converted document lives in a private temporary file that is
        // ours to remove once read.
        if (decoded != path) {
            std::error_code ignored;
            std::filesystem::remove(decoded, ignored);
        }
    }
}

}  // namespace Parlune
