// The program's entry: settle the thread's encoding, read the arguments as
// UTF-8, parse the options, start the thread, and run one job: the usage,
// the request of the arguments, a list of built-in examples or a self-test.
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

namespace {

constexpr int ENC_DEFAULT = 1;
constexpr int ENC_UTF8 = 2;

[[noreturn]] void endProcess(int status) {
    std::cout.flush();
    std::exit(status);
}

bool hasError() {
    return Parlune::errorMsg != Parlune::ERR_NONE;
}

// The setting of the thread that a three-state command-line flag sets when
// it was given.
void copyFlag(unsigned char flag, bool& setting) {
    if (flag != 2)
        setting = flag != 0;
}

}  // namespace

// The shared library carries and exports this function too; a client may call
// it. A program linking the library must then take its own main from an object
// or archive named before the library.
int main(int argc, char* argv[]) {
    // The encoding is settled first: the arguments are in it.
    Parlune::encoding = Parlune::getBestEncoding(ENC_DEFAULT);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (Parlune::encoding != ENC_UTF8)
            argument = Parlune::encToUtf8(argument, Parlune::encoding);
        arguments.push_back(argument);
    }

    std::string message = getOpt(arguments, opts);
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

    Parlune::initLibrary(configFile, Parlune::encoding);
    if (hasError()) {
        Parlune::output(Parlune::errorMsg + "\n");
        exitStatus = 1;
        endProcess(1);
    }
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
