// The library's exported functions. Each one turns its pointer-and-length
// texts into strings, forwards to the runtime, the template store or an
// engine, and hands texts out through the buffer table. No exception leaves
// a function: a client may be a C program, and an exception crossing into it
// would end the process.
#include "interface/interface.h"

#include <climits>
#include <clocale>
#include <cstdint>
#include <exception>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/LxResults.h"
#include "engine/writers.h"
#include "interface/LxManagedMem.h"
#include "language/codes.h"
#include "runtime/LxConfig.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/globals.h"
#include "text/textutil.h"

// The names clients see. The library itself goes through engineTable(): a
// thread-local name is looked up among the client's symbols too, so a client
// global called objects or curId would otherwise stand in for the table.
thread_local std::map<int, std::unique_ptr<Parlune::LxManagedObj>>& objects = Parlune::engineTable().objects;
thread_local int& curId = Parlune::engineTable().curId;

namespace {

using Parlune::ERR_NONE;
using Parlune::ERR_PARAMETER;
using Parlune::ERR_SOURCE;
using Parlune::ERR_SYSTEM;
using Parlune::LxManagedObj;
using Parlune::LxParlune;
using Parlune::LxResults;

// An argument the client got wrong: a null pointer with a length, a negative
// length, a null place for an output.
class Refused : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Sets the error state without letting a failure of the log escape.
void report(const std::string& message) noexcept {
    try {
        Parlune::setError(message);
    } catch (...) {
    }
}

// Runs the body of a function without an engine id; failures become the
// error state and the given failure result.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const Refused& e) {
        report(ERR_PARAMETER + ", " + e.what());
    } catch (const std::exception& e) {
        report(ERR_SYSTEM + ", error: " + e.what());
    } catch (...) {
        report(ERR_SYSTEM + ", error: unknown failure");
    }
    return failure;
}

template <typename Body>
void guardedVoid(Body&& body) noexcept {
    guarded(0, [&] {
        body();
        return 0;
    });
}

// Runs the body of a function that addresses an engine: every failure,
// the unknown id among them, becomes "system error, object ID <id>, error:
// <reason>".
template <typename Result, typename Body>
Result withId(int id, Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        report(ERR_SYSTEM + ", object ID " + std::to_string(id) + ", error: " + e.what());
    } catch (...) {
        report(ERR_SYSTEM + ", object ID " + std::to_string(id) + ", error: unknown failure");
    }
    return failure;
}

// The engine of an id of the calling thread; an unknown id throws
// std::out_of_range ("map::at").
LxParlune& engineOf(int id) { return *Parlune::engineTable().objects.at(id)->engine; }

// A text argument as given, without conversion.
std::string textArg(const char* text, int length) {
    if (length < 0) throw Refused("negative text length " + std::to_string(length));
    if (text == nullptr) {
        if (length > 0) throw Refused("null text with length " + std::to_string(length));
        return std::string();
    }
    return std::string(text, static_cast<std::size_t>(length));
}

template <typename T>
void requireOut(T* place) {
    if (place == nullptr) throw Refused("null output argument");
}

// An encoding id for a conversion: "default" names no code page, so texts
// in it are taken as UTF-8, as the engine takes them, rather than converted
// to nothing.
int orUtf8(int id) { return id == Parlune::ENC_DEFAULT ? Parlune::ENC_UTF8 : id; }

// The caller encoding for conversions; before the thread is started it is
// still the default.
int callerEncoding() { return orUtf8(Parlune::encoding); }

std::string fromCaller(const char* text, int length) {
    return Parlune::encToUtf8(textArg(text, length), callerEncoding());
}

std::string toCaller(const std::string& utf8) { return Parlune::utf8ToEnc(utf8, callerEncoding()); }

void handOut(const std::string& text, const char** out, int* outLength) {
    requireOut(out);
    requireOut(outLength);
    iMemory.addBuffer(text, out, outLength);
}

std::vector<std::string> listArg(const char* text, int length) {
    std::vector<std::string> list;
    Parlune::tokenize(fromCaller(text, length), ",", list);
    return list;
}

// Keeps a new engine when building it left no error; the holder (and its
// engine) is destroyed otherwise.
int registerEngine(std::unique_ptr<LxManagedObj> holder) {
    if (Parlune::errorMsg != ERR_NONE) return -1;
    getNewID();
    Parlune::LxEngineTable& table = Parlune::engineTable();
    table.objects.emplace(table.curId, std::move(holder));
    return table.curId;
}

// The common steps of the three new... functions: a null text is no source,
// a negative length is refused, the error state is cleared before building.
template <typename Build>
int newEngine(const char* text, int length, Build&& build) noexcept {
    return guarded(-1, [&] {
        if (text == nullptr) {
            report(ERR_SOURCE + ", no source given");
            return -1;
        }
        const std::string source = textArg(text, length);
        Parlune::clearError();
        return registerEngine(build(source));
    });
}

const LxResults& resultsOf(int id) { return engineOf(id).results; }

// Index check of the accessors that read one result.
bool validIndex(const LxResults& results, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < results.files.size();
}

char32_t widen(char c) { return static_cast<char32_t>(static_cast<std::int32_t>(c)); }

}  // namespace

// ----- buffers and engine ids -----

void deletePtr(const char* buffer) {
    guardedVoid([&] { iMemory.clearBuffer(buffer); });
}

void getNewID() {
    Parlune::LxEngineTable& table = Parlune::engineTable();
    while (table.objects.count(table.curId) != 0) table.curId = table.curId == INT_MAX ? 0 : table.curId + 1;
}

void deleteObj(int id) {
    guardedVoid([&] { Parlune::engineTable().objects.erase(id); });
}

// ----- start-up, errors, log, encoding, version -----

void baseInit() {
    guardedVoid([] { Parlune::initBase(); });
}

void baseFinalize() {
    guardedVoid([] { Parlune::finalizeBase(); });
}

void libInit(const char* path, int length, int encoding) {
    guardedVoid([&] { Parlune::initLibrary(textArg(path, length), encoding); });
}

void libInitC(const char* path, int length, int encoding) {
    guardedVoid([&] {
        const std::string settings = textArg(path, length);
        Parlune::initLibrary(settings, encoding);
        Parlune::relocateBuffer = true;
    });
}

void libFinalize() {
    guardedVoid([] { Parlune::finalizeLibrary(); });
}

void logInit(const char* name, int length) {
    guardedVoid([&] { Parlune::initLog(textArg(name, length)); });
}

void clearLogBuf() {
    guardedVoid([] { Parlune::getLogBuffer().clear(); });
}

void printText(const char* text, int length, int encoding) {
    try {
        const std::string source = textArg(text, length);
        const std::string utf8 = Parlune::encToUtf8(source, orUtf8(encoding));
        Parlune::output("'" + utf8 + "': '" + Parlune::printBytesHex(utf8) + "'\n");
        return;
    } catch (const Refused& e) {
        report(ERR_PARAMETER + ", " + e.what());
    } catch (...) {
    }
    try {
        Parlune::output("error\n");
    } catch (...) {
    }
}

int getErrPos() {
    return guarded(-1, [] { return Parlune::posToInt(Parlune::getErrorPos()); });
}

void clearErr() {
    guardedVoid([] { Parlune::clearError(); });
}

void setEncoding(int encoding) {
    guardedVoid([&] { Parlune::encoding = Parlune::getBestEncoding(encoding); });
}

void getErrExp(const char** out, int* outLength) {
    guardedVoid([&] { handOut(toCaller(Parlune::getErrorExp()), out, outLength); });
}

void getErrMsg(const char** out, int* outLength) {
    guardedVoid([&] { handOut(toCaller(Parlune::getErrorMsg()), out, outLength); });
}

// The log buffer holds its lines in the log encoding already; they are
// brought from there to the caller encoding (nothing changes when the two
// are the same), not converted a second time as if they were UTF-8.
void getLogBuf(const char** out, int* outLength) {
    guardedVoid([&] {
        handOut(Parlune::encSrcToDst(Parlune::getLogBuffer(), orUtf8(Parlune::logEncoding), callerEncoding()), out,
                outLength);
    });
}

void getVersion(const char** out, int* outLength) {
    guardedVoid([&] { handOut(toCaller(Parlune::VERSION), out, outLength); });
}

// ----- settings -----

bool configSetLocale(const char* name, int length) {
    return guarded(false, [&] {
        const std::string locale = fromCaller(name, length) + ".UTF-8";
        std::setlocale(LC_ALL, locale.c_str());
        // Standard output keeps the classic locale, so its punctuation is what
        // the settings take.
        const auto& punctuation = std::use_facet<std::numpunct<char>>(std::cout.getloc());
        Parlune::config.set("decimalPoint", widen(punctuation.decimal_point()));
        Parlune::config.set("thousandsSep", widen(punctuation.thousands_sep()));
        return true;
    });
}

bool configGetBool(const char* key, int length, bool* value) {
    return guarded(false, [&] {
        requireOut(value);
        return Parlune::config.get(fromCaller(key, length), *value);
    });
}

bool configSetBool(const char* key, int length, bool value) {
    return guarded(false, [&] { return Parlune::config.set(fromCaller(key, length), value); });
}

bool configGetChar(const char* key, int length, char32_t* value) {
    return guarded(false, [&] {
        requireOut(value);
        return Parlune::config.get(fromCaller(key, length), *value);
    });
}

bool configSetChar(const char* key, int length, char32_t value) {
    return guarded(false, [&] { return Parlune::config.set(fromCaller(key, length), value); });
}

bool configGetInt(const char* key, int length, int* value) {
    return guarded(false, [&] {
        requireOut(value);
        return Parlune::config.get(fromCaller(key, length), *value);
    });
}

bool configSetInt(const char* key, int length, int value) {
    return guarded(false, [&] { return Parlune::config.set(fromCaller(key, length), value); });
}

bool configSetStr(const char* key, int keyLength, const char* value, int valueLength) {
    return guarded(false, [&] {
        const std::string name = fromCaller(key, keyLength);
        const std::string text = fromCaller(value, valueLength);
        return Parlune::config.set(name, text);
    });
}

bool configAddPart(const char* key, int keyLength, const char* value, int valueLength) {
    return guarded(false, [&] {
        const std::string name = fromCaller(key, keyLength);
        const std::string text = fromCaller(value, valueLength);
        return Parlune::config.add(name, text);
    });
}

bool configClear(const char* key, int length) {
    return guarded(false, [&] { return Parlune::config.clear(fromCaller(key, length)); });
}

bool configFromJSON(const char* json, int length) {
    return guarded(false, [&] { return Parlune::config.fromJSON(fromCaller(json, length)); });
}

bool configStore(const char* path, int length) {
    return guarded(false, [&] { return Parlune::config.store(fromCaller(path, length)); });
}

bool configRestore(const char* path, int length) {
    return guarded(false, [&] { return Parlune::config.restore(fromCaller(path, length)); });
}

bool configToJSON(const char** out, int* outLength) {
    return guarded(false, [&] {
        handOut(toCaller(Parlune::config.toJSON({"all"})), out, outLength);
        return true;
    });
}

bool configToJSONVal(const char** out, int* outLength, const char* keys, int length) {
    return guarded(false, [&] {
        requireOut(out);
        requireOut(outLength);
        handOut(toCaller(Parlune::config.toJSON(listArg(keys, length))), out, outLength);
        return true;
    });
}

bool configGetPart(const char* key, int keyLength, int index, const char** out, int* outLength) {
    return guarded(false, [&] {
        requireOut(out);
        requireOut(outLength);
        const std::string name = fromCaller(key, keyLength);
        std::vector<std::string> list;
        if (!Parlune::config.get(name, list)) return false;
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
        std::string element;
        if (!Parlune::config.get(name, index, element)) return false;
        handOut(toCaller(element), out, outLength);
        return true;
    });
}

bool configGetStr(const char* key, int keyLength, const char** out, int* outLength) {
    return guarded(false, [&] {
        requireOut(out);
        requireOut(outLength);
        std::string value;
        if (!Parlune::config.get(fromCaller(key, keyLength), value)) return false;
        handOut(toCaller(value), out, outLength);
        return true;
    });
}

// ----- templates -----

bool templateStore(const char* path, int length) {
    return guarded(false, [&] { return Parlune::templates.store(fromCaller(path, length)); });
}

bool templateRestore(const char* path, int length) {
    return guarded(false, [&] { return Parlune::templates.restore(fromCaller(path, length)); });
}

bool templateSet(const char* name, int nameLength, const char* body, int bodyLength) {
    return guarded(false, [&] {
        const std::string key = fromCaller(name, nameLength);
        const std::string text = fromCaller(body, bodyLength);
        return Parlune::templates.set(key, text);
    });
}

bool templateClear(const char* name, int length) {
    return guarded(false, [&] { return Parlune::templates.clear(fromCaller(name, length)); });
}

void templateReset() {
    guardedVoid([] { Parlune::templates.reset(); });
}

bool templatesFromJSON(const char* json, int length) {
    return guarded(false, [&] { return Parlune::templates.fromJSON(fromCaller(json, length)); });
}

bool templatesToJSON(const char** out, int* outLength) {
    return guarded(false, [&] {
        handOut(toCaller(Parlune::templates.toJSON({"all"})), out, outLength);
        return true;
    });
}

bool templatesToJSONVal(const char** out, int* outLength, const char* names, int length) {
    return guarded(false, [&] {
        requireOut(out);
        requireOut(outLength);
        handOut(toCaller(Parlune::templates.toJSON(listArg(names, length))), out, outLength);
        return true;
    });
}

bool templateGet(const char* name, int length, const char** out, int* outLength) {
    return guarded(false, [&] {
        requireOut(out);
        requireOut(outLength);
        const std::string body = Parlune::templates.get(fromCaller(name, length));
        if (body.empty()) {
            *out = nullptr;
            return false;
        }
        handOut(toCaller(body), out, outLength);
        return true;
    });
}

// ----- engines and operations -----

int newCodeObj(const char* script, int length) {
    return newEngine(script, length, [](const std::string& source) {
        return std::make_unique<LxManagedObj>(source, Parlune::encoding);
    });
}

int newNearestObj(const char* pattern, int length, double threshold) {
    return newEngine(pattern, length, [&](const std::string& source) {
        return std::make_unique<LxManagedObj>(Parlune::encToUtf8(source, callerEncoding()), threshold,
                                              Parlune::MODE_NEAREST);
    });
}

int newBlockObj(const char* pattern, int length, double threshold) {
    return newEngine(pattern, length, [&](const std::string& source) {
        return std::make_unique<LxManagedObj>(Parlune::encToUtf8(source, callerEncoding()), threshold,
                                              Parlune::MODE_BLOCK);
    });
}

bool match(int id, const char* text, int length) {
    return withId(id, false, [&] {
        const std::string subject = textArg(text, length);
        return engineOf(id).match(subject, Parlune::encoding);
    });
}

bool matchFile(int id, const char* path, int length, int fileEncoding) {
    return withId(id, false, [&] {
        const std::string file = fromCaller(path, length);
        return engineOf(id).matchFile(file, fileEncoding);
    });
}

bool replace(int id, const char* text, int textLength, const char* replacement, int replacementLength) {
    return withId(id, false, [&] {
        const std::string subject = textArg(text, textLength);
        const std::string substitute = textArg(replacement, replacementLength);
        return engineOf(id).replace(subject, substitute, Parlune::encoding);
    });
}

bool replaceFile(int id, const char* inputPath, int inputLength, const char* outputPath, int outputLength,
                 const char* replacement, int replacementLength, int fileEncoding) {
    return withId(id, false, [&] {
        const std::string input = fromCaller(inputPath, inputLength);
        const std::string output = fromCaller(outputPath, outputLength);
        const std::string substitute = fromCaller(replacement, replacementLength);
        return engineOf(id).replaceFile(input, output, substitute, fileEncoding);
    });
}

bool split(int id, const char* text, int length) {
    return withId(id, false, [&] {
        const std::string subject = textArg(text, length);
        if (callerEncoding() == Parlune::ENC_UTF8) return engineOf(id).split(subject, Parlune::ENC_UTF8);
        const std::string utf8 = Parlune::encToUtf8(subject, callerEncoding());
        const bool found = engineOf(id).split(utf8, Parlune::ENC_UTF8);
        // The pieces and their positions go back in the caller's terms.
        Parlune::encodeResults(subject, utf8, engineOf(id), Parlune::encoding);
        return found;
    });
}

bool splitFile(int id, const char* inputPath, int inputLength, const char* outputPath, int outputLength,
               int fileEncoding) {
    return withId(id, false, [&] {
        const std::string input = fromCaller(inputPath, inputLength);
        const std::string output = fromCaller(outputPath, outputLength);
        return engineOf(id).splitFile(input, output, fileEncoding);
    });
}

bool searchFiles(int id, const char* folder, int folderLength, const char* extension, int extensionLength,
                 bool recursive) {
    return withId(id, false, [&] {
        const std::string root = fromCaller(folder, folderLength);
        const std::string mask = fromCaller(extension, extensionLength);
        return engineOf(id).fileSearch(root, mask, recursive);
    });
}

// ----- results -----

int getResultSize(int id) {
    return withId(id, 0, [&] { return static_cast<int>(resultsOf(id).files.size()); });
}

// The three values belong to the whole set: any index below the count names
// it, a negative one too, as long as the set holds a result at all.
bool getResultSpecs(int id, int index, int* encoding, int* kind, int* positionType) {
    return withId(id, false, [&] {
        requireOut(encoding);
        requireOut(kind);
        requireOut(positionType);
        const LxResults& results = resultsOf(id);
        if (results.files.empty()) return false;
        if (index >= 0 && static_cast<std::size_t>(index) >= results.files.size()) return false;
        *encoding = results.encoding;
        *kind = results.kind;
        *positionType = results.positionType;
        return true;
    });
}

bool getResultPos(int id, int index, int* begin, int* end) {
    return withId(id, false, [&] {
        requireOut(begin);
        requireOut(end);
        *begin = 0;
        *end = 0;
        const LxResults& results = resultsOf(id);
        if (!validIndex(results, index)) return false;
        const std::vector<std::uint64_t>& range = results.positions.at(static_cast<std::size_t>(index));
        *begin = Parlune::posToInt(range.at(0));
        *end = Parlune::posToInt(range.at(1));
        return true;
    });
}

bool getResultRating(int id, int index, double* rating) {
    return withId(id, false, [&] {
        requireOut(rating);
        *rating = 0;
        const LxResults& results = resultsOf(id);
        if (!validIndex(results, index)) return false;
        *rating = results.distances.at(static_cast<std::size_t>(index));
        return true;
    });
}

bool getResultHRF(int id, const char** out, int* outLength) {
    return withId(id, false, [&] {
        requireOut(out);
        requireOut(outLength);
        LxParlune& engine = engineOf(id);
        if (!engine.isResult()) return false;
        handOut(Parlune::anyResultsToHRF(engine.results, callerEncoding()), out, outLength);
        return true;
    });
}

bool getResultCSV(int id, const char** out, int* outLength) {
    return withId(id, false, [&] {
        requireOut(out);
        requireOut(outLength);
        LxParlune& engine = engineOf(id);
        if (!engine.isResult()) return false;
        handOut(Parlune::anyResultsToCSV(engine.results, callerEncoding()), out, outLength);
        return true;
    });
}

bool getResultJSON(int id, const char** out, int* outLength) {
    return withId(id, false, [&] {
        requireOut(out);
        requireOut(outLength);
        LxParlune& engine = engineOf(id);
        if (!engine.isResult()) return false;
        handOut(Parlune::anyResultsToJSON(engine.results, callerEncoding()), out, outLength);
        return true;
    });
}

// Tags, texts and file names go out as the result set stores them: texts and
// tags in the set's encoding, file names in UTF-8.
bool getResultTag(int id, int index, const char** out, int* outLength) {
    return withId(id, false, [&] {
        requireOut(out);
        requireOut(outLength);
        const LxResults& results = resultsOf(id);
        if (!validIndex(results, index)) return false;
        handOut(results.tags.at(static_cast<std::size_t>(index)), out, outLength);
        return true;
    });
}

bool getResultFileName(int id, int index, const char** out, int* outLength) {
    return withId(id, false, [&] {
        requireOut(out);
        requireOut(outLength);
        const LxResults& results = resultsOf(id);
        if (!validIndex(results, index)) return false;
        handOut(results.files.at(static_cast<std::size_t>(index)), out, outLength);
        return true;
    });
}

bool getResultStr(int id, int index, const char** out, int* outLength) {
    return withId(id, false, [&] {
        requireOut(out);
        requireOut(outLength);
        const LxResults& results = resultsOf(id);
        if (!validIndex(results, index)) return false;
        handOut(results.texts.at(static_cast<std::size_t>(index)), out, outLength);
        return true;
    });
}
