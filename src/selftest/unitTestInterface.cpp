// The library interface walked through the way an outside program uses it:
// only the exported functions, texts as pointer and byte length, engines by
// id, every text handed back in an interface buffer. Start-up, errors,
// version, script, nearest and block engines, results in every form, replace
// and split on texts and files, folder search, settings, templates and
// shutdown, in one fixed order; it prints what each call gives.
//
// The interface functions exist under one of two names in any build: the
// shared library carries them with C linkage, the program and its object
// module under their C++ names. This file is compiled once for both, so it
// refers to both names weakly and calls the one the build holds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "interface/interface.h"
#include "selftest/selfTests.h"

// Declares one interface function weakly under its C++ name and, in
// namespace cName, under its plain C name.
#define PARLUNE_EITHER(result, name, ...)                          \
    result name(__VA_ARGS__) __attribute__((weak));                \
    namespace cName {                                              \
    result name(__VA_ARGS__) __asm__(#name) __attribute__((weak)); \
    }

PARLUNE_EITHER(void, deletePtr, const char*)
PARLUNE_EITHER(void, deleteObj, int)
PARLUNE_EITHER(void, libInitC, const char*, int, int)
PARLUNE_EITHER(void, libFinalize)
PARLUNE_EITHER(void, logInit, const char*, int)
PARLUNE_EITHER(void, clearLogBuf)
PARLUNE_EITHER(int, getErrPos)
PARLUNE_EITHER(void, clearErr)
PARLUNE_EITHER(void, setEncoding, int)
PARLUNE_EITHER(void, getErrExp, const char**, int*)
PARLUNE_EITHER(void, getErrMsg, const char**, int*)
PARLUNE_EITHER(void, getLogBuf, const char**, int*)
PARLUNE_EITHER(void, getVersion, const char**, int*)
PARLUNE_EITHER(bool, configFromJSON, const char*, int)
PARLUNE_EITHER(bool, configStore, const char*, int)
PARLUNE_EITHER(bool, configRestore, const char*, int)
PARLUNE_EITHER(bool, configToJSON, const char**, int*)
PARLUNE_EITHER(bool, configToJSONVal, const char**, int*, const char*, int)
PARLUNE_EITHER(bool, templateStore, const char*, int)
PARLUNE_EITHER(bool, templateRestore, const char*, int)
PARLUNE_EITHER(bool, templateSet, const char*, int, const char*, int)
PARLUNE_EITHER(void, templateReset)
PARLUNE_EITHER(bool, templatesToJSON, const char**, int*)
PARLUNE_EITHER(bool, templatesToJSONVal, const char**, int*, const char*, int)
PARLUNE_EITHER(bool, templateGet, const char*, int, const char**, int*)
PARLUNE_EITHER(int, newCodeObj, const char*, int)
PARLUNE_EITHER(int, newNearestObj, const char*, int, double)
PARLUNE_EITHER(int, newBlockObj, const char*, int, double)
PARLUNE_EITHER(bool, match, int, const char*, int)
PARLUNE_EITHER(bool, matchFile, int, const char*, int, int)
PARLUNE_EITHER(bool, replace, int, const char*, int, const char*, int)
PARLUNE_EITHER(bool, replaceFile, int, const char*, int, const char*, int, const char*, int, int)
PARLUNE_EITHER(bool, split, int, const char*, int)
PARLUNE_EITHER(bool, splitFile, int, const char*, int, const char*, int, int)
PARLUNE_EITHER(bool, searchFiles, int, const char*, int, const char*, int, bool)
PARLUNE_EITHER(int, getResultSize, int)
PARLUNE_EITHER(bool, getResultPos, int, int, int*, int*)
PARLUNE_EITHER(bool, getResultRating, int, int, double*)
PARLUNE_EITHER(bool, getResultHRF, int, const char**, int*)
PARLUNE_EITHER(bool, getResultCSV, int, const char**, int*)
PARLUNE_EITHER(bool, getResultJSON, int, const char**, int*)
PARLUNE_EITHER(bool, getResultFileName, int, int, const char**, int*)
PARLUNE_EITHER(bool, getResultStr, int, int, const char**, int*)

#undef PARLUNE_EITHER

namespace {

// The functions of this build, each taken under whichever name exists.
struct Api {
    bool complete = true;

#define PARLUNE_PICK(name) decltype(&::name) name = pick(&cName::name, &::name)
    template <class F>
    F pick(F cFunction, F cppFunction) {
        F chosen = cFunction != nullptr ? cFunction : cppFunction;
        if (chosen == nullptr) complete = false;
        return chosen;
    }

    PARLUNE_PICK(deletePtr);
    PARLUNE_PICK(deleteObj);
    PARLUNE_PICK(libInitC);
    PARLUNE_PICK(libFinalize);
    PARLUNE_PICK(logInit);
    PARLUNE_PICK(clearLogBuf);
    PARLUNE_PICK(getErrPos);
    PARLUNE_PICK(clearErr);
    PARLUNE_PICK(setEncoding);
    PARLUNE_PICK(getErrExp);
    PARLUNE_PICK(getErrMsg);
    PARLUNE_PICK(getLogBuf);
    PARLUNE_PICK(getVersion);
    PARLUNE_PICK(configFromJSON);
    PARLUNE_PICK(configStore);
    PARLUNE_PICK(configRestore);
    PARLUNE_PICK(configToJSON);
    PARLUNE_PICK(configToJSONVal);
    PARLUNE_PICK(templateStore);
    PARLUNE_PICK(templateRestore);
    PARLUNE_PICK(templateSet);
    PARLUNE_PICK(templateReset);
    PARLUNE_PICK(templatesToJSON);
    PARLUNE_PICK(templatesToJSONVal);
    PARLUNE_PICK(templateGet);
    PARLUNE_PICK(newCodeObj);
    PARLUNE_PICK(newNearestObj);
    PARLUNE_PICK(newBlockObj);
    PARLUNE_PICK(match);
    PARLUNE_PICK(matchFile);
    PARLUNE_PICK(replace);
    PARLUNE_PICK(replaceFile);
    PARLUNE_PICK(split);
    PARLUNE_PICK(splitFile);
    PARLUNE_PICK(searchFiles);
    PARLUNE_PICK(getResultSize);
    PARLUNE_PICK(getResultPos);
    PARLUNE_PICK(getResultRating);
    PARLUNE_PICK(getResultHRF);
    PARLUNE_PICK(getResultCSV);
    PARLUNE_PICK(getResultJSON);
    PARLUNE_PICK(getResultFileName);
    PARLUNE_PICK(getResultStr);
#undef PARLUNE_PICK
};

// Byte length of a text handed in.
int len(const std::string& text) { return static_cast<int>(text.size()); }

// A buffer that was never handed out is printed as the empty text.
const char* shown(const char* buffer) { return buffer != nullptr ? buffer : ""; }

const char* yesNo(bool value) { return value ? "true" : "false"; }

// Prints each result text of an engine on a line of its own, in quotes;
// text and length are the walk's own receiving variables.
void printResultTexts(const Api& api, int id, const char*& text, int& length) {
    for (int i = 0; i < api.getResultSize(id); ++i) {
        api.getResultStr(id, i, &text, &length);
        std::printf("'%s'\n", shown(text));
    }
}

// The files the walk writes go into a folder of its own, made fresh and
// readable by this user alone, so that no file of the current folder (a
// "conf.c" of someone's sources, say) is ever overwritten. Empty when no
// such folder can be made; the writing steps then fail and say so.
std::string makeScratchFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "parlune-selftest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern;
}

}  // namespace

namespace Parlune {

void unitTestInterface() {
    const Api api;
    if (!api.complete) return;

    const char* T = nullptr;
    const char* F = nullptr;
    int tLength = 0;
    int fLength = 0;
    int begin = 0;
    int end = 0;
    double rating = 0;

    const std::string scratch = makeScratchFolder();
    const std::string outFile = scratch.empty() ? std::string() : scratch + "/testout.txt";
    const std::string confFile = scratch.empty() ? std::string() : scratch + "/conf.c";
    const std::string templatesFile = scratch.empty() ? std::string() : scratch + "/templates.c";

    // Start-up and errors.
    api.libInitC("", 0, 2);
    api.logInit("buffer", len("buffer"));
    api.deletePtr(reinterpret_cast<const char*>(1));
    api.getErrMsg(&T, &tLength);
    std::printf("getErr: %s\n", shown(T));
    api.getErrExp(&T, &tLength);
    std::printf("getErrExp: %s\n", shown(T));
    std::printf("getErrPos: %d\n\n", api.getErrPos());
    api.clearErr();
    api.setEncoding(2);
    api.getVersion(&T, &tLength);
    std::printf("Version: %s\n\n", shown(T));

    // Script engine with multi-byte text.
    {
        const std::string script = "match find('testw\u00E4\u00F6,\u0194,\u0193,\uD55C,\uAE00,\u4E30,\u4E31')";
        const std::string text = "Find the phrase testw\u00E4\u00F6,\u0194,\u0193,\uD55C,\uAE00,\u4E30,\u4E31.";
        const int a = api.newCodeObj(script.data(), len(script));
        if (api.match(a, text.data(), len(text))) {
            std::printf("source match result: true, no. of results: %d\n", api.getResultSize(a));
            for (int i = 0; i < api.getResultSize(a); ++i) {
                api.getResultStr(a, i, &T, &tLength);
                api.getResultPos(a, i, &begin, &end);
                std::printf("'%s', [%d, %d]", shown(T), begin, end);
            }
        }
        std::puts("\n");
        api.deleteObj(a);
    }

    // Traced run and result formats.
    const std::string wordsScript = "match find(bow 'a'); ifMatch matchEnd find(eow); loop;";
    {
        api.clearLogBuf();
        const std::string settings = "{ \"debugRun\": \"true\" }";
        api.configFromJSON(settings.data(), len(settings));
        const int b = api.newCodeObj(wordsScript.data(), len(wordsScript));
        const std::string text = "Find the words apple, ape and award.";
        if (api.match(b, text.data(), len(text))) {
            api.getLogBuf(&T, &tLength);
            std::printf("log buffer:\n%s", shown(T));
            std::printf("source match result: true, no. of results: %d\n", api.getResultSize(b));
            for (int i = 0; i < api.getResultSize(b); ++i) {
                api.getResultStr(b, i, &T, &tLength);
                api.getResultPos(b, i, &begin, &end);
                std::printf("'%s', [%d, %d]\n", shown(T), begin, end);
            }
        }
        std::putchar('\n');
        api.getResultCSV(b, &T, &tLength);
        std::printf("results as CSV:\n%s\n", shown(T));
        api.getResultJSON(b, &T, &tLength);
        std::printf("results as JSON:\n%s\n\n", shown(T));
        api.getResultHRF(b, &T, &tLength);
        std::printf("results as HRF:\n%s\n", shown(T));
        api.deleteObj(b);
    }

    // Nearest engine on a text and a file.
    {
        const int c = api.newNearestObj("test", len("test"), 0.5);
        const std::string text = "Find the words like test, tests and TEST.";
        if (api.match(c, text.data(), len(text))) {
            std::printf("nearest match result: true, no. of results: %d\n", api.getResultSize(c));
            printResultTexts(api, c, T, tLength);
        }
        std::putchar('\n');
        if (api.matchFile(c, "test.txt", len("test.txt"), 2)) {
            std::printf("match file result: true, no. of results: %d\n", api.getResultSize(c));
            printResultTexts(api, c, T, tLength);
        }
        std::putchar('\n');
        api.deleteObj(c);
    }

    // Block engine.
    {
        const int d = api.newBlockObj("testing", len("testing"), 0.5);
        for (const char* text : {"resting", "testings", "nesting"}) {
            const bool matched = api.match(d, text, len(text));
            std::printf("block match result: %s '%s'\n", yesNo(matched), text);
            rating = 0;
            api.getResultRating(d, 0, &rating);
            std::printf("%f\n", rating);
        }
        std::putchar('\n');
        api.deleteObj(d);
    }

    // Replace.
    {
        const int g = api.newCodeObj(wordsScript.data(), len(wordsScript));
        const std::string text = "Find the words apple, ape plus award.";
        const bool replaced = api.replace(g, text.data(), len(text), "___", len("___"));
        api.getResultStr(g, 0, &T, &tLength);
        std::printf("source replace result: %s '%s'\n\n", yesNo(replaced), shown(T));
        api.replaceFile(g, "test.txt", len("test.txt"), outFile.data(), len(outFile), "___", len("___"), 2);
        api.deleteObj(g);
    }

    // Split.
    {
        const std::string script = "match find(any (' ', ',', '.')); ifMatch end; loop;";
        const int l = api.newCodeObj(script.data(), len(script));
        const std::string text = "Find the words apple, ape plus award.";
        if (api.split(l, text.data(), len(text))) {
            std::printf("split result: true, no. of results: %d\n", api.getResultSize(l));
            printResultTexts(api, l, T, tLength);
        }
        std::putchar('\n');
        if (api.splitFile(l, "test.txt", len("test.txt"), outFile.data(), len(outFile), 2)) {
            std::puts("split file result: ");
            if (std::FILE* file = std::fopen(outFile.c_str(), "rb")) {
                for (int c = std::getc(file); c != EOF; c = std::getc(file)) std::putc(c, stdout);
                std::fclose(file);
            }
        }
        std::putchar('\n');
        api.deleteObj(l);
    }

    // Folder search: every file of the current folder, not recursive.
    {
        const int m = api.newNearestObj("test", len("test"), 0.5);
        if (api.searchFiles(m, "./", len("./"), "*", len("*"), false)) {
            std::printf("file search result: 1, no. of results: %d\n", api.getResultSize(m));
            for (int i = 0; i < api.getResultSize(m); ++i) {
                api.getResultStr(m, i, &T, &tLength);
                api.getResultFileName(m, i, &F, &fLength);
                api.getResultPos(m, i, &begin, &end);
                rating = 0;
                api.getResultRating(m, i, &rating);
                std::printf("'%s', '%s', [%d, %d], %f\n", shown(F), shown(T), begin, end, rating);
            }
        }
        std::putchar('\n');
        api.deleteObj(m);
    }

    // Settings.
    {
        api.configToJSON(&T, &tLength);
        std::printf("config as JSON:\n%s\n\n", shown(T));
        api.configToJSONVal(&T, &tLength, "negSign,encoding", len("negSign,encoding"));
        std::printf("config settings 'negSign' and 'encoding' as JSON:\n%s\n\n", shown(T));
        const std::string settings = "{ \"negSign\": \"+\" }";
        api.configFromJSON(settings.data(), len(settings));
        api.configToJSONVal(&T, &tLength, "negSign", len("negSign"));
        std::printf("config settings 'negSign' after changing to '+':\n%s\n\n", shown(T));
        std::printf("store config in conf.c, result:%s\n\n", yesNo(api.configStore(confFile.data(), len(confFile))));
        std::printf("restore config from conf.c, result: %s\n\n",
                    yesNo(api.configRestore(confFile.data(), len(confFile))));
    }

    // Templates.
    {
        const std::string body = "match find('test')";
        api.templateReset();
        api.templateSet("findtest", len("findtest"), body.data(), len(body));
        std::printf("store templates in templates.c, result: %s\n\n",
                    yesNo(api.templateStore(templatesFile.data(), len(templatesFile))));
        api.templateGet("findtest", len("findtest"), &T, &tLength);
        std::printf("template findtest: %s\n\n", shown(T));
        api.templateReset();
        std::printf("restore templates from templates.c, result: %s\n\n",
                    yesNo(api.templateRestore(templatesFile.data(), len(templatesFile))));
        api.templatesToJSON(&T, &tLength);
        std::printf("templates to JSON: \n%s\n\n", shown(T));
        api.templatesToJSONVal(&T, &tLength, "findtest", len("findtest"));
        std::printf("template findtest to JSONVal: %s\n\n", shown(T));
    }

    // Shutdown.
    api.deletePtr(F);
    api.deletePtr(T);
    api.libFinalize();
    std::fflush(stdout);

    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
}

}  // namespace Parlune
