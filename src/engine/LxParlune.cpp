// The engine object: constructors, compiling a script into it, the per-run
// reset and the mode and result queries.
#include "engine/LxParlune.h"

#include "language/LxCompile.h"
#include "language/codes.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/startup.h"
#include "text/encoding.h"
#include "text/globals.h"

namespace Parlune {

namespace {

// A thread that builds an engine before anything started the library gets it
// started with the default settings file.
void startLibrary() {
    if (!initialized) initLibrary("", ENC_DEFAULT);
}

// Texts handed to the engine are UTF-8 for the ids 1 and 2, else converted.
std::string toUtf8(const std::string& text, int encoding) {
    return encoding == ENC_DEFAULT || encoding == ENC_UTF8 ? text : encToUtf8(text, encoding);
}

}  // namespace

LxParlune nullParlune;

LxParlune::LxParlune() = default;

LxParlune::LxParlune(const std::string& script, int encoding) {
    initialize(script, encoding);
    mode = MODE_SCRIPT;
}

LxParlune::LxParlune(const std::string& pattern, double minimum, int searchMode, int encoding) {
    startLibrary();
    source = toUtf8(pattern, encoding);
    mode = searchMode;
    threshold = minimum;
}

// A copy takes the original's program and inline settings as they are. The
// source of a compiled engine is already prepared (templates expanded, the
// settings block cut out); preparing it a second time would lose the settings
// and can fail on what is left of the block.
LxParlune::LxParlune(const LxParlune& other) {
    startLibrary();
    mode = other.mode;
    threshold = other.threshold;
    source = other.source;
    if (mode == MODE_SCRIPT && source.empty()) {
        setError(ERR_SOURCE + ", empty source");
        return;
    }
    inlineSettings = other.inlineSettings;
    code = other.code;
}

void LxParlune::initialize(const std::string& script, int encoding) {
    startLibrary();
    if (script.empty()) {
        setError(ERR_SOURCE + ", empty source");
        return;
    }
    mode = MODE_SCRIPT;
    inlineSettings.clear();
    plan.clear();
    source = toUtf8(script, encoding);
    // A failed preparation (a template or settings problem) does not stop the
    // compile: templates defined by an earlier compile of the same script are
    // reported as duplicates, and that must not make the script unusable.
    const std::string prepared = source;
    LxCompile compiler(prepared, *this);
    compiler.run();
}

void LxParlune::reset() {
    matched = false;
    runTime = 0;
    resetTime();
    results.clear();
    // Results of an earlier run may have been re-encoded for a caller; every
    // run stores UTF-8 again.
    results.encoding = ENC_UTF8;
    names.clear();
    matchFlag = false;
    elseFlag = false;
    namePending = false;
    nameAdd = false;
    position = 0;
    resultBegin = NPOS;
    resultEnd = NPOS;
    pendingName.clear();
    tag.clear();
    negDepth = 0;
    lastMatched = nullptr;
    ip = 0;
    prevIp = NPOS;
}

bool LxParlune::isResult() const { return !results.files.empty(); }

bool LxParlune::isSource() const { return mode == MODE_SCRIPT; }

bool LxParlune::isNearest() const { return mode == MODE_NEAREST; }

bool LxParlune::isBlock() const { return mode == MODE_BLOCK; }

}  // namespace Parlune
