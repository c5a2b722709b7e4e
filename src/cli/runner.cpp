// One request of the program, run from the command-line settings: build the
// engine, run the operation on the text, the text file or a folder (or
// convert a file), and print or write the results with the summary line.
#include "cli/runner.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/heldResults.h"
#include "cli/options.h"
#include "engine/folders.h"
#include "engine/operations.h"
#include "engine/writers.h"
#include "language/codes.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "selftest/selfTests.h"
#include "text/documents.h"
#include "text/encoding.h"
#include "text/fileread.h"
#include "text/filewriter.h"
#include "text/textutil.h"

Parlune::LxParlune* obj = nullptr;

namespace {

bool hasError() { return Parlune::errorMsg != Parlune::ERR_NONE; }

// A UTF-8 text in the thread's encoding, as the result text is kept.
std::string toThread(const std::string& utf8) {
    const int target = Parlune::encoding;
    return target == Parlune::ENC_DEFAULT || target == Parlune::ENC_UTF8 ? utf8 : Parlune::utf8ToEnc(utf8, target);
}

std::string formatResults(const Parlune::LxResults& results) {
    if (resultFormat == Parlune::FORM_JSON) return Parlune::anyResultsToJSON(results, Parlune::encoding);
    if (resultFormat == Parlune::FORM_CSV) return Parlune::anyResultsToCSV(results, Parlune::encoding);
    return Parlune::anyResultsToHRF(results, Parlune::encoding);
}

// The script of the -a file in UTF-8, converted once from the file's
// encoding. A leading byte order mark is no part of the script.
std::string scriptToUtf8(const std::string& bytes, int fileEncoding) {
    std::string script = fileEncoding == Parlune::ENC_UTF8 || fileEncoding == Parlune::ENC_DEFAULT
                             ? bytes
                             : Parlune::encToUtf8(bytes, fileEncoding);
    if (script.compare(0, 3, "\xEF\xBB\xBF") == 0) script.erase(0, 3);
    return script;
}

// "total results: n" with the run time when timing is on, in UTF-8.
std::string summaryLine(const Parlune::LxParlune& engine) {
    std::string line = "\ntotal results: " + std::to_string(engine.resultTotal());
    if (Parlune::config.measureTime) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%Lf", engine.runTime);
        line += ", time(ms): ";
        line += buffer;
    }
    line += "\n";
    return line;
}

// The results of a match must not take the place of the text or the script
// they came from: the output file has to be another file.
bool refuseOutputOverInput() {
    for (const std::string& input : {textFile, sourceFile}) {
        if (input.empty() || input == "stdin") continue;
        struct stat in {};
        struct stat out {};
        if (stat(input.c_str(), &in) == 0 && stat(outFile.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino) {
            Parlune::setError(Parlune::ERR_FILE + ", in- and out file must differ");
            return false;
        }
    }
    return true;
}

// Reads the script of the -a file into `source`, in UTF-8, and its encoding
// into encSrc (a file conversion only takes the encoding); false with the
// error and exitStatus set when the file cannot be read.
bool readScriptFile(int& encSrc) {
    if (sourceFile.empty()) return true;
    encSrc = Parlune::getFileEncoding(sourceFile);
    if (hasError()) {
        exitStatus = 1;
        return false;
    }
    // A file conversion copies the source file itself; only a script is
    // read here.
    if (oprType != Parlune::OPR_CONVERT) {
        std::string bytes;
        if (!Parlune::readFromFile(sourceFile, bytes)) {
            Parlune::setError(Parlune::pathKind(sourceFile) == Parlune::PathKind::other
                                  ? Parlune::notRegularMessage(sourceFile)
                                  : Parlune::ERR_FILE + ", cannot open '" + sourceFile + "'");
            exitStatus = 1;
            return false;
        }
        // Converted to UTF-8 here, once; the engine is then told the
        // script is UTF-8 so that it does not convert it again.
        source = scriptToUtf8(bytes, encSrc);
    }
    return true;
}

// The encoding of the -b file into encText; false with exitStatus set when
// it cannot be told.
bool readTextFileEncoding(int& encText) {
    if (textFile.empty() || textFile == "stdin") return true;
    encText = Parlune::getFileEncoding(textFile);
    if (hasError()) {
        exitStatus = 1;
        return false;
    }
    return true;
}

// The folder search (-p): its formatted results into out. False when the
// request ends here: the output file is one the search would read, or the
// search failed.
bool searchFolder(std::string& out) {
    if (!outFile.empty() && !Parlune::searchOutputApart(dirPath, dirExtension, dirRecursive, outFile)) {
        exitStatus = 1;
        return false;
    }
    out = runFileSearch();
    // A failed search is a failure with or without a script; one that found
    // nothing still ends with its line end.
    if (exitStatus != 0) {
        if (!hasError() && !source.empty()) Parlune::output("\n");
        return false;
    }
    return true;
}

// What a match, replace or split leaves for the output of the request.
struct TextRun {
    bool toOutFile = false;     // the results go to the output file (-d)
    bool fileWritten = false;   // a file replace or split wrote its own output file
    bool printResults = false;  // a match's results, written once the run has not failed
    // The results of a match printed to standard output in UTF-8 are taken
    // from the engine as its run goes on, rather than all held in the
    // engine's result set until it ends.
    std::unique_ptr<HeldResults> held;
};

// The match, replace or split of the text given as an argument.
void runOnText(TextRun& run, std::string& out) {
    if (runReplace) {
        if (obj->replace(text, replaceStr, Parlune::ENC_UTF8) && !obj->results.texts.empty())
            out = toThread(obj->results.texts[0]);
    } else if (runSplit) {
        obj->split(text, Parlune::ENC_UTF8);
        for (const std::string& piece : obj->results.texts) out += toThread(piece + "\n");
    } else {
        obj->match(text, Parlune::ENC_UTF8);
        run.printResults = true;
    }
}

// The match, replace or split of the -b file. Nothing reads the results of
// a file replace or split but the count: the copy takes them as the run
// makes them.
void runOnFile(int encText, TextRun& run) {
    if (runReplace) {
        Parlune::replaceFileHandingOut(*obj, textFile, outFile, replaceStr, encText);
        run.fileWritten = true;
    } else if (runSplit) {
        Parlune::splitFileHandingOut(*obj, textFile, outFile, encText);
        run.fileWritten = true;
    } else {
        obj->matchFile(textFile, encText);
        run.printResults = true;
    }
}

// Builds the engine of the script and runs the match, replace or split;
// false with exitStatus set when the script does not compile.
bool runTextOperation(int encText, TextRun& run, std::string& out) {
    Parlune::clearError();
    // Every positional text is already UTF-8 (main converted it once).
    if (matchType == Parlune::MODE_NEAREST || matchType == Parlune::MODE_BLOCK)
        obj = new Parlune::LxParlune(source, patternDist, matchType, Parlune::ENC_UTF8);
    else
        obj = new Parlune::LxParlune(source, Parlune::ENC_UTF8);
    if (hasError()) {
        exitStatus = 1;
        return false;
    }
    Parlune::clearError();
    if (!run.toOutFile && !runReplace && !runSplit && Parlune::encoding == Parlune::ENC_UTF8) {
        run.held = std::make_unique<HeldResults>();
        HeldResults* keeper = run.held.get();
        obj->options.sink = [keeper](const Parlune::LxResults& results, std::size_t count) {
            keeper->take(results, count);
        };
    }
    if (textFile.empty())
        runOnText(run, out);
    else if (textFile != "stdin")
        runOnFile(encText, run);
    obj->options.sink = nullptr;
    return true;
}

// Prints the results and the summary line, or writes them to the output
// file; sets exitStatus when the output file cannot be written.
void writeOutput(const TextRun& run, std::string& out) {
    if (run.printResults) {
        if (run.toOutFile) {
            out = formatResults(obj->results);
        } else if (run.held) {
            run.held->write(obj->results, resultFormat, std::cout);
        } else {
            // Straight to standard output as the document is made: a large
            // result set never has its document in memory whole.
            Parlune::writeResults(obj->results, resultFormat, Parlune::encoding, std::cout);
        }
    }

    if (run.toOutFile && !run.fileWritten) {
        if (!Parlune::saveFile(outFile, out)) {
            exitStatus = 1;
            return;
        }
        out.clear();
    }
    if (obj != nullptr && oprType == Parlune::OPR_MATCH) out += toThread(summaryLine(*obj));

    if (!out.empty() && (outFile.empty() || oprType == Parlune::OPR_MATCH))
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    else if (!out.empty()) {
        if (!Parlune::saveFile(outFile, out)) {
            exitStatus = 1;
            return;
        }
    }
    Parlune::output("\n");
}

}  // namespace

void runArguments() {
    std::string out;
    Parlune::clearError();
    int encSrc = Parlune::ENC_DEFAULT;
    int encText = Parlune::ENC_DEFAULT;
    if (!readScriptFile(encSrc)) return;

    // Standard input is never read: a run over nothing would look like a
    // run that found nothing.
    if (textFile == "stdin" && oprType == Parlune::OPR_MATCH) {
        Parlune::setError(Parlune::ERR_FILE + ", standard input is not read, give the text as an argument or a file");
        exitStatus = 1;
        return;
    }
    if (!readTextFileEncoding(encText)) return;

    if (oprType == Parlune::OPR_CONVERT) {
        if (!Parlune::fileConvert(sourceFile, textFile, encSrc, encText)) exitStatus = 1;
        return;
    }
    if (oprType == Parlune::OPR_FOLDER && !searchFolder(out)) return;

    if (source.empty()) {
        exitStatus = 0;
        return;
    }

    // A match, replace or split of a text with an output file writes its
    // results there, and nothing else: the summary goes to standard output,
    // as after a file replace or split, which writes its own output file.
    TextRun run;
    run.toOutFile = !outFile.empty() && oprType == Parlune::OPR_MATCH;
    if (run.toOutFile && !refuseOutputOverInput()) {
        exitStatus = 1;
        return;
    }
    if (oprType == Parlune::OPR_MATCH && !runTextOperation(encText, run, out)) return;

    if (hasError()) {
        exitStatus = 1;
        return;
    }
    writeOutput(run, out);
}

std::string runFileSearch() {
    Parlune::clearError();
    std::unique_ptr<Parlune::LxParlune> engine;
    if (matchType == Parlune::MODE_NEAREST || matchType == Parlune::MODE_BLOCK)
        engine = std::make_unique<Parlune::LxParlune>(source, patternDist, matchType, Parlune::ENC_UTF8);
    else
        engine = std::make_unique<Parlune::LxParlune>(source, Parlune::ENC_UTF8);
    if (hasError() || !engine->fileSearch(dirPath, dirExtension, dirRecursive)) {
        exitStatus = 1;
        return "";
    }
    if (!engine->isResult()) return "";
    if (resultFormat == Parlune::FORM_JSON) return engine->resultsToJSON(Parlune::encoding);
    if (resultFormat == Parlune::FORM_CSV) return engine->resultsToCSV(Parlune::encoding);
    return engine->resultsToHRF(Parlune::encoding);
}

void runUnitTests() {
    struct Test {
        const char* name;
        void (*run)();
    };
    const Test tests[] = {
        {"lib", Parlune::unitTestLib},
        {"digits", Parlune::unitTestDigits},
        {"split", Parlune::unitTestSplit},
        {"replace", Parlune::unitTestReplace},
        {"nearest", Parlune::unitTestNearest},
        {"nearestalgo", Parlune::unitTestNearestAlgo},
        {"block", Parlune::unitTestBlock},
        {"config", Parlune::unitTestConfig},
        {"template", Parlune::unitTestTemplate},
        {"interface", Parlune::unitTestInterface},
        {"decodefile", Parlune::unitTestDecodeFile},
        {"filesearch", Parlune::unitTestFileSearch},
        {"filereplace", Parlune::unitTestFileReplace},
    };
    const std::string name = Parlune::lowerText(testType);
    for (const Test& test : tests) {
        if (name == test.name) {
            test.run();
            return;
        }
    }
}
