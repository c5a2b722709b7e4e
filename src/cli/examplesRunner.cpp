// The runner of the built-in examples (-e, -m, -n): prints each example's
// description, script and text, runs the script over the text, prints the
// stored results and checks them against the expected ones; ends with the
// verdict line. A failed check makes the program end with status 1.
#include <cstdio>
#include <exception>
#include <memory>

#include "cli/examples.h"
#include "cli/options.h"
#include "cli/runner.h"
#include "engine/LxParlune.h"
#include "engine/writers.h"
#include "runtime/error.h"
#include "runtime/print.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/textutil.h"

std::vector<Parlune::LxExmpl> examples;
std::uint64_t startIndex = 0;
std::int64_t noItems = 10000;
bool showSource = true;
bool showText = true;
bool parluneRun = true;

namespace {

constexpr std::uint64_t MAX_SHOWN_TEXT = 1000;
const std::string SEPARATOR(79, '-');

// The full text of an example with a fill, alive while the engine that ran
// over it may still refer to it.
std::string filledText;

bool hasError() { return Parlune::errorMsg != Parlune::ERR_NONE; }

std::string runTimeText(long double milliseconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%Lf", milliseconds);
    return buffer;
}

// The stored result texts equal the expected ones, in number and byte for
// byte in order.
bool resultsMatch(const Parlune::LxResults& results, const std::vector<std::string>& expected) {
    return results.texts == expected;
}

// Runs one example (n its number); false when it failed to compile, failed
// to run or stored other results than expected.
bool runOne(const Parlune::LxExmpl& example, std::uint64_t n) {
    using Parlune::output;
    output(SEPARATOR + "\n");
    output("example " + std::to_string(n) + "\n\n");
    output(example.title + "\n\n");
    if (showSource) output("----- source -----\n\n" + example.source + "\n\n");

    delete obj;
    obj = nullptr;
    std::string().swap(filledText);
    Parlune::clearError();
    obj = new Parlune::LxParlune(example.source, Parlune::ENC_UTF8);
    if (hasError()) return false;  // setError has logged the message

    if (showText && example.textSize() < MAX_SHOWN_TEXT) output("----- text -----\n\n" + example.fullText() + "\n\n");
    if (!parluneRun) return true;

    Parlune::clearError();
    if (example.fillCount == 0) {
        obj->match(example.text, Parlune::ENC_UTF8);
    } else {
        // The long text lives only while its example's engine does.
        filledText = example.fullText();
        obj->match(filledText, Parlune::ENC_UTF8);
    }
    if (hasError()) {
        output("\nmatch failed\n");
        return false;
    }

    if (obj->matched) output("----- results -----\n\n");
    const Parlune::LxResults& results = obj->results;
    for (std::size_t i = 0; i < results.texts.size(); ++i) {
        std::string line = "match: '" + results.texts[i] + "', pos[" + Parlune::printPosition(results.positions[i][0]) +
                           ", " + Parlune::printPosition(results.positions[i][1]) + "]";
        if (!results.tags[i].empty()) line += "  tag: '" + results.tags[i] + "'";
        output(line + "\n");
    }
    const bool match = resultsMatch(results, example.expected);
    if (!match) output("match failed\n");
    std::string summary = "\ntotal results: " + std::to_string(results.files.size());
    if (Parlune::config.measureTime) summary += ", time(ms): " + runTimeText(obj->runTime);
    output(summary + "\n");
    return match;
}

}  // namespace

bool runExampleChecks() {
    bool failed = false;
    try {
        // Up to, not including, the smaller of the size and startIndex +
        // noItems (a negative count runs nothing).
        std::uint64_t end = examples.size();
        if (noItems < 0)
            end = 0;
        else if (static_cast<std::uint64_t>(noItems) < end && startIndex + static_cast<std::uint64_t>(noItems) < end)
            end = startIndex + static_cast<std::uint64_t>(noItems);
        for (std::uint64_t i = startIndex; i < end; ++i) {
            if (!runOne(examples[i], i + 1)) failed = true;
            Parlune::output("\n");
        }
    } catch (const std::exception& e) {
        // Out of memory and the like: report it and give up on the rest,
        // without waiting for anyone at a terminal.
        Parlune::output(std::string(e.what()) + "\n...\n");
        return false;
    }
    Parlune::output(SEPARATOR + "\n");
    Parlune::output(failed ? "\nresult match failed\n\n" : "\nall results match\n\n");
    return !failed;
}

void runExamples() {
    if (!runExampleChecks()) exitStatus = 1;
}

void runExampleList(int list) {
    switch (list) {
    case EXAMPLES_USER:
        examples = Parlune::userExamples;
        // A file that cannot be written does not stop the examples.
        Parlune::writeToFile("examples.json", Parlune::examplesToJSON(examples, Parlune::encoding));
        break;
    case EXAMPLES_TEST:
        examples = Parlune::testExamples;
        break;
    case EXAMPLES_SINGLE:
        examples = Parlune::singleExample;
        break;
    default:
        return;
    }
    runExamples();
}
