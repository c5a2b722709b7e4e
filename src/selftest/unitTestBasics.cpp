// Self-tests of the settings, the templates, digits of other scripts and the
// conversion of UTF-16, UTF-32 and wide-string scripts and texts; and the
// folders the file tests work in.
#include <memory>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/writers.h"
#include "language/codes.h"
#include "runtime/LxConfig.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "selftest/selfTests.h"
#include "text/encoding.h"
#include "text/globals.h"
#include "text/textutil.h"

namespace Parlune {

namespace {

// Builds a script engine after clearing the error state; null when the
// script did not compile, which ends the calling test silently.
std::unique_ptr<LxParlune> compileChecked(const std::string& script) {
    // The thread's error message outlives a single compile, and the test below takes any message
    // as a failed compile, so one left over from earlier work would reject a good script.
    clearError();
    auto engine = std::make_unique<LxParlune>(script, ENC_UTF8);
    if (errorMsg != ERR_NONE) return nullptr;
    return engine;
}

const std::string& firstResult(const LxParlune& engine) {
    // The reference points either into the engine's own result list or to the shared empty text,
    // so it holds only while the engine lives and its results stay unchanged.
    return engine.results.texts.empty() ? nullString : engine.results.texts.front();
}

// One script and text run of the conversion test: matched text is printed
// under the label, or "no <label>" when the run did not match.
void conversionCase(const std::string& script, const std::string& text, const std::string& label) {
    LxParlune engine(script, ENC_UTF8);
    engine.match(text, ENC_UTF8);
    if (engine.matched)
        output(label + ": '" + firstResult(engine) + "'\n\n");
    else
        output("no " + label + "\n\n");
}

struct TemplateCase {
    const char* expectation;
    const char* script;
    const char* text;
    // The names the script defines. They are taken out of the store before
    // the case, so that its own definitions are the ones in force: the store
    // keeps the first body of a name and the cases reuse names.
    std::vector<std::string> defines;
};

const std::vector<TemplateCase>& templateCases() {
    // Order matters here: unitTestTemplate expects at least two results from the first entry and
    // exactly one from each later entry. An entry that nests templates lists each name it defines,
    // as the fourth does with findSub and findText.
    static const std::vector<TemplateCase> cases = {
        {"result should show: \n1007 Maple Drive, 63527 Lake Town\n1938 Cedar Lane, 55555 Hillcrest\n\n",
         "< roadMarker = { any( ~'avenue' ~'ave.' ~'road' ~'street' ~'boulevard'  ~'drive'  ~'lane' ) } >\n\n"
         "match find( int[1,10000] blank repeat[1,3]( !(<roadMarker>) word ) blank <roadMarker> ) \n"
         "ifMatch { \n"
         "  match ( ',' blank int[1,@] repeat[1,3]( blank word ) at any(',' eol eot ))\n"
         "  ifMatch end \n"
         "} \n"
         "loop ",
         "He lives in 1007 Maple Drive, 63527 Lake Town, and is a superhero with questionable reputation. "
         "His friend lives in 1938 Cedar Lane, 55555 Hillcrest",
         {"roadMarker"}},
        {"result should show: \ntest\n\n",
         "< findText = { match find(<1>) } >\n<findText {'test'} >",
         "This is a test",
         {"findText"}},
        {"result should show: \ntest1test2test3\n\n",
         "< findText = { match find(<1><2>'test3')} >\n<findText {'test1'}{'test2'} >",
         "This is test1test2test3",
         {"findText"}},
        {"result should show: \nlevel1level2\n\n",
         "< findSub = { match find(<1><2>)} >\n< findText = { <findSub {<1>} {<2>} > } >\n"
         "< findText {'level1'}{'level2'}>",
         "This is level1level2",
         {"findSub", "findText"}},
        {"result should show: \nlevel1level2level3level4\n\n",
         "< findSub2 = { match find(<1><2><3> 'level4')} >\n< findSub1 = { <findSub2 {<1>} {<2>} {<3>} > } >\n"
         "< findText = { <findSub1 {<1>} {<2>} {<3>}> } >\n< findText {'level1'}{'level2'}{'level3'}>",
         "This is level1level2level3level4level5",
         {"findSub2", "findSub1", "findText"}},
    };
    return cases;
}

}  // namespace

std::string selfTestAppFolder() {
    std::string folder = trimText(config.appPath);
    // compare cuts its range to the text's length, so an empty or one-character folder is no
    // special case. substr(1) drops only the tilde: "~/data" becomes the home folder followed by
    // "/data", while a bare "~" stays as it is.
    if (folder.compare(0, 2, "~/") == 0) folder = homeDir() + folder.substr(1);
    return folder;
}

std::string selfTestFolder() { return selfTestAppFolder() + pathSep + "test"; }

void unitTestConfig() {
    output("config test\n\n");
    output("test config to JSON conversion:\n\n");
    // The snapshot is taken before the fields are altered, and fromJSON brings back what it holds.
    // The values announced below therefore come out only if the thread started with log channel
    // 'stdout' and measureTime off.
    const std::string json = config.toJSON({"all"});
    output(json + "\n");

    // Both fields now differ from the announced values, so one that fromJSON does not restore
    // shows in the printout.
    config.logChannel = pathSep + "temp";
    config.measureTime = true;
    config.fromJSON(json);

    output("\nlogChannel must be 'stdout': " + config.logChannel + "\n");
    output(std::string("measureTime must be 0: ") + (config.measureTime ? "1" : "0") + "\n\n");

    output("config set in code to show code and debug information(should be displayed)\n\n");
    // The settings come from the script's own block, not from config. The test prints no match
    // result itself; what there is to see is the output these two settings bring about.
    LxParlune engine(" % = { \"showCode\" : true, \"debugRun\" : true } \n match find( all ('bee'))", ENC_UTF8);
    engine.match("i can see a honey bee", ENC_UTF8);
}

void unitTestTemplate() {
    output("test template\n\n");
    bool firstCase = true;
    std::unique_ptr<LxParlune> engine;
    for (const TemplateCase& c : templateCases()) {
        output(c.expectation);
        // Four cases define findText. Without this step the third would run with the second's
        // body, match find(<1>), and its second argument would go unused.
        for (const std::string& name : c.defines) templates.clear(name);
        // Destroys the previous engine first; the assignment alone would build the new one while
        // the old one still existed.
        engine.reset();
        engine = compileChecked(c.script);
        // A script that does not compile ends the whole test, so the expectation just printed is
        // its last output.
        if (!engine) return;
        engine->match(c.text, ENC_UTF8);
        const std::vector<std::string>& texts = engine->results.texts;
        // Any other number of results prints nothing, so an expectation with no text after it
        // marks a case that went wrong.
        if (firstCase) {
            if (texts.size() >= 2) output(texts[0] + "\n" + texts[1] + "\n\n");
        } else if (texts.size() == 1) {
            output(texts[0] + "\n\n");
        }
        firstCase = false;
    }
}

void unitTestDigits() {
    output("non arabic digits test: are international digits interpreted correctly?\n\n");
    output("-\u0D67.\u0D68\u0D69\u0D6A should match (equivalent to -1.234) \n");
    {
        LxParlune engine("% {\"translateDigits\" : true } % match isNumber(repeat[1,@](char));", ENC_UTF8);
        // The four escapes are the Malayalam digits one to four, giving -1.234. The text is
        // declared as UTF-8, so the build must encode narrow literals that way.
        engine.match("-\u0D67.\u0D68\u0D69\u0D6A", ENC_UTF8);
        if (engine.matched)
            output("digits match: '" + firstResult(engine) + "'\n\n");
        else
            output("no match\n\n");
    }
    // Leaves the setting off whatever it was before, so later work on this thread starts without
    // digit translation.
    config.translateDigits = false;
}

void unitTestLib() {
    output("library test: does type and encoding conversion work?\n\n");
    output("UTF16 match should return 'test16', output debug info \n");
    const bool savedDebugRun = config.debugRun;
    // Set before the engine is built, so that compiling runs under it as well as matching; the
    // saved value returns before the UTF-32 case.
    config.debugRun = true;
    {
        // The engine takes byte strings with an encoding id, so conv turns script and text into
        // UTF-8 first.
        LxParlune engine(conv(std::u16string(u"match find ('test16')")), ENC_UTF8);
        engine.match(conv(std::u16string(u"look for test16 in this text")), ENC_UTF8);
        if (engine.matched)
            output("UTF16 match: '" + firstResult(engine) + "'\n\n");
        else
            output("no UTF16 match\n\n");
        config.debugRun = savedDebugRun;
    }

    output("UTF32 match should return 'test32' \n");
    conversionCase(conv(std::u32string(U"match find ('test32')")),
                   conv(std::u32string(U"look for test32 in this text")), "UTF32 match");

    output("wstring match should return 'testw\u00E4\u00F6\u0194\u0193' \n");
    // Script and text take different routes, wide string and UTF-32, and match only if both give
    // the same UTF-8 bytes. Each of the four special characters lies below U+10000 and so fills
    // one wchar_t, whether that has 16 or 32 bits.
    conversionCase(conv(std::wstring(L"match find ('testw\u00E4\u00F6\u0194\u0193')")),
                   conv(std::u32string(U"look for testw\u00E4\u00F6\u0194\u0193 in this text")), "wstring match");

    output("find word 'test' and output in HRF, CSV, JSON  \n");
    LxParlune engine("match find ('test'); end; loop;", ENC_UTF8);
    // The text holds 'test' three times; the three writers below all work from the results of this
    // one run.
    engine.match(conv(std::u16string(u"look for test in this test as a test.")), ENC_UTF8);
    if (engine.matched) {
        output("\nHRF: \n");
        output(engine.resultsToHRF(ENC_UTF8));
        output("\nCSV: \n");
        output(engine.resultsToCSV(ENC_UTF8));
        output("\nJSON: \n");
        output(engine.resultsToJSON(ENC_UTF8));
    } else {
        output("no match\n\n");
    }
}

}  // namespace Parlune
