// The program's entry: read the arguments as UTF-8, parse the options, start
// the thread (which settles its encoding), and run one job: the usage, the
// request of the arguments, a list of built-in examples or a self-test.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/runner.h"
#include "engine/writers.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/tempPaths.h"

namespace {

constexpr int ENC_DEFAULT = 1;
constexpr int ENC_UTF8 = 2;

[[noreturn]] void endProcess(int status) {
    std::cout.flush();
    std::exit(status);
}

bool hasError() { return Parlune::errorMsg != Parlune::ERR_NONE; }

// Option ids of the texts a request works with.
constexpr std::int32_t OPT_SCRIPT = 0;
constexpr std::int32_t OPT_TEXT = 1;
constexpr std::int32_t OPT_REPLACEMENT = 55;

// The arguments after the program name in UTF-8, read from an encoding.
std::vector<std::string> readArguments(int argc, char* argv[], int encoding) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (encoding != ENC_UTF8) argument = Parlune::encToUtf8(argument, encoding);
        arguments.push_back(argument);
    }
    return arguments;
}

// Whether a command line can carry texts in the encoding: a code page or
// UTF-8, not the UTF-16 and UTF-32 forms (their zero bytes would end an
// argument) and no id that names no encoding.
bool argumentsCanBeIn(int encoding) {
    return Parlune::isEncodingId(encoding) && (encoding < Parlune::ENC_UTF16L || encoding > Parlune::ENC_UTF32B);
}

// The script, the text and the replacement are taken in the encoding the
// results are written in, which the thread's start-up has settled (the
// settings' encoding wins over the locale's). The options were read in the
// locale's encoding, as they had to be before the settings were known; when
// the settled encoding differs, these three are read again from the raw
// arguments, once, in that encoding. Paths and other values stay as read.
void readTextsInSettledEncoding(int argc, char* argv[], int readIn) {
    const int settled = Parlune::encoding;
    if (settled == readIn || !argumentsCanBeIn(settled)) return;
    LxOptMap again;
    if (!getOpt(readArguments(argc, argv, settled), again).empty()) return;
    for (const auto& [row, value] : again) {
        switch (prgOptions[row].id) {
        case OPT_SCRIPT:
            source = value;
            break;
        case OPT_TEXT:
            text = value;
            break;
        case OPT_REPLACEMENT:
            replaceStr = value;
            break;
        default:
            break;
        }
    }
}

// A signal that ends the program takes the temporary files it was writing
// with it (the targets keep their old content), then ends the program as the
// signal would have.
extern "C" void endOnSignal(int signal) {
    Parlune::removeHeldTempPaths();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void handleSignals() {
    // Past a file size limit a write fails and the writer cleans up as after
    // any other failed write, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        // A signal the program was started to ignore stays ignored.
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = endOnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// The setting of the thread that a three-state command-line flag sets when
// it was given.
void copyFlag(unsigned char flag, bool& setting) {
    if (flag != 2) setting = flag != 0;
}

}  // namespace

// The shared library carries and exports this function too; a client may call
// it. A program linking the library must then take its own main from an object
// or archive named before the library.
int main(int argc, char* argv[]) {
    handleSignals();
    // Until the settings are read, the locale's encoding is the thread's:
    // the options and their messages are in it.
    const int localeEncoding = Parlune::getBestEncoding(ENC_DEFAULT);
    Parlune::encoding = localeEncoding;

    std::string message = getOpt(readArguments(argc, argv, localeEncoding), opts);
    if (!message.empty()) {
        Parlune::output(message + "\n");
        std::cout.flush();
        return 1;
    }

    if (opts.empty()) {
        showUsage = true;
    } else {
        message = setOpt(opts);
        if (exitStatus != 0) {
            // The log is not open yet; the message is shown here.
            Parlune::output(Parlune::errorMsg + "\n");
            endProcess(1);
        }
        if (!message.empty()) {
            Parlune::output(message + "\n");
            endProcess(1);
        }
    }

    // The log file must not be opened over a file of the run (opening it
    // empties it): named before the settings choose the log. A replace or
    // split without -d writes beside its text file, under the name with "_".
    const bool besideText = (runReplace || runSplit) && outFile.empty() && !textFile.empty();
    Parlune::setRunFiles({sourceFile, textFile, outFile, configFile, besideText ? textFile + "_" : ""});
    Parlune::initLibrary(configFile, Parlune::encoding);
    if (hasError()) {
        Parlune::output(Parlune::errorMsg + "\n");
        exitStatus = 1;
        endProcess(1);
    }
    readTextsInSettledEncoding(argc, argv, localeEncoding);
    const std::string channel = Parlune::config.logChannel;
    Parlune::initLog(channel == "default" ? "stdout" : channel);
    if (hasError()) {
        Parlune::output(Parlune::errorMsg + "\n");
        exitStatus = 1;
        endProcess(1);
    }

    copyFlag(measureTime, Parlune::config.measureTime);
    copyFlag(verboseResult, Parlune::config.verboseResult);
    copyFlag(debugCompile, Parlune::config.debugCompile);
    copyFlag(debugRun, Parlune::config.debugRun);
    copyFlag(showCode, Parlune::config.showCode);

    if (showUsage) {
        printUsage();
    } else if (runArgument) {
        runArguments();
    } else if (runExample || runMain || runSingle) {
        runExampleList(runExample ? 1 : runMain ? 2 : 3);
    } else if (runUnitTest) {
        runUnitTests();
    }
    endProcess(exitStatus);
}
