/*
 * Checks the settings record LxConfig: access by key, its JSON document in both directions,
 * storing and restoring files, temporary settings, and initConfig, which works on the thread's own
 * record config. Most tests use the fixture's record c or a local one, while the InitConfig tests
 * look at config afterwards. A failure leaves its text in errorMsg, so tests that go through
 * several failures call clearError between them to tell one message from the next. defaultDocument
 * is the common yardstick for an unchanged record.
 */
#include "runtime/LxConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"

using namespace Parlune;

namespace {

// The largest unsigned long; errorPos is expected to hold it when an error has no place in a text.
constexpr unsigned long noPos = static_cast<unsigned long>(-1);

// The settings document of the defaults, as the settings file holds it.
const std::string defaultDocument =
    "{\n"
    "  \"debugCompile\": false,\n"
    "  \"debugRun\": false,\n"
    "  \"showCode\": false,\n"
    "  \"measureTime\": false,\n"
    "  \"useEmpty\": false,\n"
    "  \"translateDigits\": false,\n"
    "  \"verboseResult\": false,\n"
    "  \"decimalPoint\": \".\",\n"
    "  \"thousandsSep\": \",\",\n"
    "  \"posSign\": \"+\",\n"
    "  \"negSign\": \"-\",\n"
    "  \"encoding\": 1,\n"
    "  \"logEncoding\": 1,\n"
    "  \"maxFileSize\": 1000,\n"
    "  \"patternNearest\": 2,\n"
    "  \"patternBlock\": 100,\n"
    "  \"positionType\": 1,\n"
    "  \"logChannel\": \"default\",\n"
    "  \"pdfReader\": \"pdftotext\",\n"
    "  \"frmReader\": \"pandoc\",\n"
    "  \"appPath\": \"/usr/lib/parlune\",\n"
    "  \"sentenceEnd\": [ \".\", \"!\", \"?\" ],\n"
    "  \"separators\": [ \" \", \".\", \"!\", \"?\", \",\", \";\", \":\", \"/\", \"(\", \")\", \"[\", \"]\", \"{\", "
    "\"}\", "
    "\"\\n\", \"\\r\", \"\\t\" ],\n"
    "  \"abbreviations\": [  ]\n"
    "  }";

// Each test works on a fresh record, the thread's own record is put back to
// its defaults, and errors and log are reset.
class RuntimeConfig : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. With an empty dir the tests would
    // build paths such as /settings.cnf in the root folder.
    void SetUp() override {
        dir = scratch.path();
        ASSERT_FALSE(dir.empty());
        reset();
    }
    // Resets after the test as well, so that later suites in the same process do not inherit its
    // settings, log or error.
    void TearDown() override { reset(); }
    void reset() {
        config = LxConfig();
        initLog("default");
        // Comes last, because initLog can itself set an error, which would otherwise be carried
        // into the test.
        clearError();
    }
    LxConfig c;
    support::ScratchFolder scratch{"parlune-config-"};  // removed after the test
    std::string dir;
};

// One attempt to set an integer key; accepted tells whether set has to take the value or refuse
// it.
struct IntCase {
    const char* key;
    int value;
    bool accepted;
};

}  // namespace

TEST_F(RuntimeConfig, Defaults) {
    EXPECT_EQ(c.backup, "");
    for (const char* key :
         {"debugCompile", "debugRun", "showCode", "measureTime", "useEmpty", "translateDigits", "verboseResult"}) {
        // Starts as the opposite of the expected value, so a get that returns true without writing
        // is caught.
        bool value = true;
        EXPECT_TRUE(c.get(key, value)) << key;
        EXPECT_FALSE(value) << key;
    }
    EXPECT_EQ(c.decimalPoint, U'.');
    EXPECT_EQ(c.thousandsSep, U',');
    EXPECT_EQ(c.posSign, U'+');
    EXPECT_EQ(c.negSign, U'-');
    EXPECT_EQ(c.encoding, 1);
    EXPECT_EQ(c.logEncoding, 1);
    EXPECT_EQ(c.maxFileSize, 1000);
    EXPECT_EQ(c.patternNearest, 2);
    EXPECT_EQ(c.patternBlock, 100);
    EXPECT_EQ(c.positionType, 1);
    EXPECT_EQ(c.logChannel, "default");
    EXPECT_EQ(c.pdfReader, "pdftotext");
    EXPECT_EQ(c.frmReader, "pandoc");
    EXPECT_EQ(c.appPath, "/usr/lib/parlune");
    EXPECT_EQ(c.sentenceEnd, (std::vector<std::string>{".", "!", "?"}));
    EXPECT_EQ(c.separators, (std::vector<std::string>{" ", ".", "!", "?", ",", ";", ":", "/", "(", ")", "[", "]", "{",
                                                      "}", "\n", "\r", "\t"}));
    EXPECT_TRUE(c.abbreviations.empty());
}

// Keys are compared as a whole, without regard to case. Blanks around the key, a shorter or a
// longer name, and keys of another type are refused, and the record stays as it was.
TEST_F(RuntimeConfig, FlagKeysIgnoreCaseOnly) {
    for (const char* key : {"DEBUGRUN", "DebugRun", "debugrun", "debugRun"}) {
        SCOPED_TRACE(key);
        LxConfig r;
        EXPECT_TRUE(r.set(key, true));
        EXPECT_TRUE(r.debugRun);
        bool value = false;
        EXPECT_TRUE(r.get(key, value));
        EXPECT_TRUE(value);
    }
    for (const char* key : {" debugRun", "debugRun ", "debug", "debugRuns", "", "encoding", "logChannel"}) {
        SCOPED_TRACE(key);
        LxConfig r;
        EXPECT_FALSE(r.set(key, true));
        bool value = false;
        EXPECT_FALSE(r.get(key, value));
        EXPECT_FALSE(value);
        EXPECT_FALSE(r.debugRun);
    }
    EXPECT_TRUE(c.set("VERBOSERESULT", true));
    EXPECT_TRUE(c.verboseResult);
    EXPECT_TRUE(c.set("translateDigits", true));
    EXPECT_TRUE(c.translateDigits);
}

TEST_F(RuntimeConfig, IntegerRanges) {
    // The cases sit on the edges: encoding takes 1 and 59 but not 0 or 60, patternNearest takes
    // 102 but not 103, positionType takes 3 but not 4. maxFileSize takes zero and negative numbers
    // as well.
    for (const IntCase& k : std::vector<IntCase>{
             {"encoding", 0, false},        {"encoding", 60, false},        {"encoding", 59, true},
             {"encoding", 7, true},         {"encoding", 1, true},          {"ENCODING", 20, true},
             {"logEncoding", 0, false},     {"logencoding", 59, true},      {"logEncoding", 60, false},
             {"patternNearest", 102, true}, {"patternNearest", 103, false}, {"patternNearest", 0, false},
             {"patternBlock", 1, true},     {"patternBlock", 103, false},   {"positionType", 3, true},
             {"positionType", 4, false},    {"positionType", -1, false},    {"positionType", 0, false},
             {"maxFileSize", -5, true},     {"maxFileSize", 0, true},       {"MaxFileSize", 2147483647, true},
         }) {
        SCOPED_TRACE(std::string(k.key) + " " + std::to_string(k.value));
        LxConfig r;
        int before = -99;
        ASSERT_TRUE(r.get(k.key, before));
        EXPECT_EQ(r.set(k.key, k.value), k.accepted);
        int after = -99;
        ASSERT_TRUE(r.get(k.key, after));
        // A refused value must not leave a trace. For encoding 60, set returns false and after is
        // still 1, the default read into before; for encoding 59, after is 59.
        EXPECT_EQ(after, k.accepted ? k.value : before);
    }
    int value = 42;
    // The type of the value is part of the lookup: a flag key is unknown to the integer set, and a
    // text key to the integer get, which then leaves its output alone.
    EXPECT_FALSE(c.set("debugRun", 1));
    EXPECT_FALSE(c.get("logChannel", value));
    EXPECT_EQ(value, 42);
}

TEST_F(RuntimeConfig, CodePoints) {
    EXPECT_TRUE(c.set("decimalPoint", U'\u066B'));
    char32_t cp = 0;
    for (const char* key : {"decimalpoint", "DECIMALPOINT", "decimalPoint", "DecimalPoint"}) {
        // Cleared for each spelling, otherwise the value of the previous round would satisfy the
        // check.
        cp = 0;
        EXPECT_TRUE(c.get(key, cp)) << key;
        EXPECT_EQ(cp, U'\u066B') << key;
    }
    EXPECT_TRUE(c.set("thousandssep", U'\u00A0'));
    EXPECT_EQ(c.thousandsSep, U'\u00A0');
    // A code point above U+FFFF and the code point 0 are both accepted; 0 is stored like another
    // value and not treated as missing.
    EXPECT_TRUE(c.set("posSign", char32_t(0x1F600)));
    EXPECT_TRUE(c.set("negSign", char32_t(0)));
    EXPECT_EQ(c.posSign, char32_t(0x1F600));
    EXPECT_EQ(c.negSign, char32_t(0));
    cp = U'x';
    // An integer key is not readable as a code point, and cp keeps its x.
    EXPECT_FALSE(c.get("encoding", cp));
    EXPECT_FALSE(c.set("separators", U'x'));
    EXPECT_EQ(cp, U'x');
}

TEST_F(RuntimeConfig, Texts) {
    // A string literal converts to bool more readily than to std::string, so this also shows that
    // the call reaches a text setter: as a flag, logChannel is refused. An empty text is a valid
    // value.
    EXPECT_TRUE(c.set("logChannel", ""));
    EXPECT_EQ(c.logChannel, "");
    EXPECT_TRUE(c.set("PDFREADER", std::string("reader")));
    EXPECT_TRUE(c.set("frmReader", "other"));
    EXPECT_TRUE(c.set("appPath", "/opt/x"));
    std::string value = "unchanged";
    EXPECT_TRUE(c.get("pdfreader", value));
    EXPECT_EQ(value, "reader");
    EXPECT_TRUE(c.get("FrmReader", value));
    EXPECT_EQ(value, "other");
    EXPECT_EQ(c.appPath, "/opt/x");
    value = "unchanged";
    // A list key has no single text, so the get without an index refuses it and leaves value
    // alone.
    EXPECT_FALSE(c.get("separators", value));
    EXPECT_FALSE(c.set("debugRunX", "x"));
    EXPECT_EQ(value, "unchanged");
}

TEST_F(RuntimeConfig, Lists) {
    std::string entry = "none";
    // Entries count from 0: the blank is 0, the closing brace 13, and the tab 16 is the last of
    // 17.
    EXPECT_TRUE(c.get("separators", 13, entry));
    EXPECT_EQ(entry, "}");
    EXPECT_TRUE(c.get("SEPARATORS", 0, entry));
    EXPECT_EQ(entry, " ");
    // Line feed, carriage return and tab follow the punctuation.
    EXPECT_TRUE(c.get("separators", 14, entry));
    EXPECT_EQ(entry, "\n");
    EXPECT_TRUE(c.get("separators", 16, entry));
    EXPECT_EQ(entry, "\t");
    entry = "none";
    // Index 17 is one past the end. This, a negative index, an empty list and a key that is no
    // list all return false and leave entry untouched.
    EXPECT_FALSE(c.get("separators", 17, entry));
    EXPECT_FALSE(c.get("separators", -1, entry));
    EXPECT_FALSE(c.get("abbreviations", 0, entry));
    EXPECT_FALSE(c.get("logChannel", 0, entry));
    EXPECT_EQ(entry, "none");

    EXPECT_TRUE(c.add("abbreviations", "e.g."));
    // add appends without looking for duplicates, so the same abbreviation stands in the list
    // twice.
    EXPECT_TRUE(c.add("Abbreviations", "e.g."));
    EXPECT_EQ(c.abbreviations, (std::vector<std::string>{"e.g.", "e.g."}));
    EXPECT_FALSE(c.add("logChannel", "x"));

    // The return value says nothing about whether something was cleared: a text key and an unknown
    // key also give true, and logChannel keeps its value.
    EXPECT_TRUE(c.clear("logChannel"));
    EXPECT_TRUE(c.clear("nothing"));
    EXPECT_EQ(c.logChannel, "default");
    EXPECT_EQ(c.sentenceEnd.size(), 3u);
    EXPECT_TRUE(c.clear("sentenceEnd"));
    EXPECT_TRUE(c.sentenceEnd.empty());

    // The empty entry in the middle has to survive, so a list keeps its length and its indexes.
    const std::vector<std::string> given{"a", "", "b"};
    EXPECT_TRUE(c.set("sentenceend", given));
    EXPECT_EQ(c.sentenceEnd, given);
    std::vector<std::string> out{"keep"};
    // Replaces the content of out instead of appending, so keep is gone afterwards; the refused
    // get further down leaves it in place.
    EXPECT_TRUE(c.get("sentenceEnd", out));
    EXPECT_EQ(out, given);
    out = {"keep"};
    EXPECT_FALSE(c.get("appPath", out));
    EXPECT_FALSE(c.set("appPath", given));
    EXPECT_EQ(out, (std::vector<std::string>{"keep"}));
}

TEST_F(RuntimeConfig, DefaultDocumentByteForByte) {
    const std::string doc = c.toJSON({"all"});
    EXPECT_EQ(doc, defaultDocument);
    // The opening brace, 24 members and the closing brace make 26 lines, hence 25 line breaks and
    // none after the last brace.
    EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 25);
    EXPECT_NE(doc.back(), '\n');
}

TEST_F(RuntimeConfig, DocumentOfChosenKeys) {
    // Members come in the order of the record and not in the order asked for: encoding is named
    // first but written second.
    EXPECT_EQ(c.toJSON({"encoding", "debugRun"}), "{\n  \"debugRun\": false,\n  \"encoding\": 1\n  }");
    // A key named twice is written once, and an unknown key is passed over.
    EXPECT_EQ(c.toJSON({"abbreviations", "abbreviations", "nothing"}), "{\n  \"abbreviations\": [  ]\n  }");
    // Unlike get and set, toJSON compares keys exactly. Another case or a blank at either side
    // matches nothing and gives a document without members.
    for (const std::vector<std::string>& keys :
         std::vector<std::vector<std::string>>{{"ALL"}, {"Encoding"}, {}, {" all"}, {"encoding "}}) {
        EXPECT_EQ(c.toJSON(keys), "{\n  }");
    }
    c.appPath = "/a/b";
    c.logChannel =
        "q\"b\\s\x01"
        "\xC3\xA9";
    c.decimalPoint = U'\u066B';
    EXPECT_EQ(c.toJSON({"decimalPoint", "appPath", "logChannel"}),
              "{\n  \"decimalPoint\": \"\xD9\xAB\",\n  \"logChannel\": \"q\\\"b\\\\s\\u0001\xC3\xA9\",\n"
              "  \"appPath\": \"/a/b\"\n  }");
}

TEST_F(RuntimeConfig, FromJsonAppliesWhatIsPresent) {
    EXPECT_TRUE(c.fromJSON("{}"));
    EXPECT_EQ(c.toJSON({"all"}), defaultDocument);
    // Keys in a document are matched with their case, so DebugRun is ignored like an unknown key.
    // A null keeps the present value of a flag or an integer and is no error.
    EXPECT_TRUE(c.fromJSON("{\"DebugRun\": true, \"unknown\": 5, \"encoding\": null, \"showCode\": null}"));
    EXPECT_EQ(c.toJSON({"all"}), defaultDocument);
    EXPECT_EQ(errorMsg, ERR_NONE);

    EXPECT_TRUE(
        c.fromJSON("{\"debugRun\": true, \"measureTime\": 1, \"useEmpty\": \"true\", \"encoding\": 30, "
                   "\"maxFileSize\": -3, \"logChannel\": \"buffer\", \"pdfReader\": 12, "
                   "\"frmReader\": true, \"abbreviations\": [\"a\", 2, false]}"));
    EXPECT_TRUE(c.debugRun);
    EXPECT_TRUE(c.measureTime);
    EXPECT_TRUE(c.useEmpty);
    EXPECT_EQ(c.encoding, 30);
    EXPECT_EQ(c.maxFileSize, -3);
    EXPECT_EQ(c.logChannel, "buffer");
    EXPECT_EQ(c.pdfReader, "12");
    EXPECT_EQ(c.frmReader, "true");
    EXPECT_EQ(c.abbreviations, (std::vector<std::string>{"a", "2", "false"}));
    EXPECT_EQ(errorMsg, ERR_NONE);
}

TEST_F(RuntimeConfig, FromJsonCodePoints) {
    struct Case {
        const char* json;
        char32_t want;
    };
    // The first code point of the text counts and the rest is dropped: ab gives a, and the four
    // bytes before x are read as the one character U+1F600. An empty text gives 0, and the number
    // 5 is read as the text 5.
    for (const Case& k : std::vector<Case>{
             {"{\"decimalPoint\": \"\"}", 0},
             {"{\"decimalPoint\": \"ab\"}", U'a'},
             {"{\"decimalPoint\": 5}", U'5'},
             {"{\"decimalPoint\": \"\\u066B\"}", U'\u066B'},
             {"{\"decimalPoint\": \"\xF0\x9F\x98\x80x\"}", char32_t(0x1F600)},
         }) {
        SCOPED_TRACE(k.json);
        LxConfig r;
        EXPECT_TRUE(r.fromJSON(k.json));
        EXPECT_EQ(r.decimalPoint, k.want);
    }
}

TEST_F(RuntimeConfig, FromJsonRefusedValue) {
    // The order inside the document has no influence. positionType 2 stands first and is valid,
    // yet it stays 1, because encoding is handled before it and its refusal ends the reading.
    EXPECT_FALSE(
        c.fromJSON("{\"positionType\": 2, \"encoding\": 0, \"debugRun\": true, \"decimalPoint\": \",\", "
                   "\"logChannel\": \"buffer\"}"));
    EXPECT_EQ(errorMsg, "invalid config setting, wrong value for encoding");
    EXPECT_EQ(errorExp, errorMsg);
    EXPECT_EQ(errorPos, noPos);
    // Flags and code points come before the integers and are applied;
    // encoding and everything after it are not.
    EXPECT_TRUE(c.debugRun);
    EXPECT_EQ(c.decimalPoint, U',');
    EXPECT_EQ(c.encoding, 1);
    EXPECT_EQ(c.positionType, 1);
    EXPECT_EQ(c.logChannel, "default");
}

TEST_F(RuntimeConfig, FromJsonFormatErrors) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The name after "at" is the setting being read when the error came up. It is blank if the
    // document is no object or does not parse, since no setting has been reached by then. The
    // words after the colon come from the Poco exception; 5000000000, for example, does not fit
    // into a 32-bit int.
    for (const Case& k : std::vector<Case>{
             {"[1, 2]", "invalid config setting at , check JSON format: Bad cast exception"},
             {"{\"debugRun\": tru", "invalid config setting at , check JSON format: JSON Exception"},
             {"not json", "invalid config setting at , check JSON format: JSON Exception"},
             {"{\"encoding\": \"abc\"}", "invalid config setting at encoding, check JSON format: Syntax error"},
             {"{\"maxFileSize\": 5000000000}",
              "invalid config setting at maxFileSize, check JSON format: Out of range"},
             {"{\"separators\": [\"a\", null, \"b\"]}",
              "invalid config setting at separators, check JSON format: Invalid access"},
         }) {
        SCOPED_TRACE(k.json);
        clearError();
        LxConfig r;
        EXPECT_FALSE(r.fromJSON(k.json));
        EXPECT_EQ(errorMsg, k.message);
    }
}

TEST_F(RuntimeConfig, FromJsonLists) {
    // A plain text in place of a list is ignored without an error, so the 17 defaults remain,
    // whereas an empty array really empties the list.
    EXPECT_TRUE(c.fromJSON("{\"separators\": \" \"}"));
    EXPECT_EQ(c.separators.size(), 17u);
    EXPECT_TRUE(c.fromJSON("{\"separators\": []}"));
    EXPECT_TRUE(c.separators.empty());
    EXPECT_TRUE(c.fromJSON("{\"sentenceEnd\": [\"\xE2\x80\xA6\", \"/\"]}"));
    EXPECT_EQ(c.sentenceEnd, (std::vector<std::string>{"\xE2\x80\xA6", "/"}));
    EXPECT_FALSE(c.fromJSON("{\"abbreviations\": [\"a\", \"b\", null, \"c\"]}"));
    // The list is filled entry by entry, so a failure leaves it partly filled: a and b are in,
    // null stops the reading, and c is never reached.
    EXPECT_EQ(c.abbreviations, (std::vector<std::string>{"a", "b"}));
}

TEST_F(RuntimeConfig, SetVector) {
    // Ptr is a shared pointer that takes over the array and frees it with the last reference, so
    // no delete follows.
    Poco::JSON::Array::Ptr array = new Poco::JSON::Array;
    array->add(std::string("x"));
    array->add(3);
    array->add(true);
    std::vector<std::string> list{"old"};
    EXPECT_TRUE(setVector(array, list));
    // The old entry is replaced, and the number and the flag arrive as texts.
    EXPECT_EQ(list, (std::vector<std::string>{"x", "3", "true"}));
    EXPECT_TRUE(setVector(new Poco::JSON::Array, list));
    EXPECT_TRUE(list.empty());
}

TEST_F(RuntimeConfig, StoreAndRestore) {
    const std::string path = dir + "/settings.cnf";
    ASSERT_TRUE(c.store(path));
    EXPECT_EQ(support::readFile(path), defaultDocument);

    // The values cover what writing and reading could spoil: zero, a control character, the two
    // characters JSON has to escape, and code points of two, three and four bytes in UTF-8.
    for (char32_t cp : {char32_t(0), char32_t(0x1F), char32_t('"'), char32_t('\\'), char32_t(0x66B), char32_t(0x20AC),
                        char32_t(0x1F600)}) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        LxConfig w;
        w.decimalPoint = cp;
        w.negSign = cp;
        w.debugRun = true;
        w.patternBlock = 7;
        w.appPath = "/x/\xC3\xA9";
        w.abbreviations = {"Dr.", "\"q\""};
        ASSERT_TRUE(w.store(path));
        LxConfig r;
        ASSERT_TRUE(r.restore(path));
        EXPECT_EQ(r.decimalPoint, cp);
        EXPECT_EQ(r.negSign, cp);
        EXPECT_TRUE(r.debugRun);
        EXPECT_EQ(r.patternBlock, 7);
        EXPECT_EQ(r.appPath, "/x/\xC3\xA9");
        EXPECT_EQ(r.abbreviations, w.abbreviations);
        // Comparing the whole documents also covers the settings not checked one by one above.
        EXPECT_EQ(r.toJSON({"all"}), w.toJSON({"all"}));
    }
}

TEST_F(RuntimeConfig, StoreAndRestoreFailures) {
    const std::string path = dir + "/no/such/folder.cnf";
    // store does not create missing folders, so the path fails at opening, and restore reports the
    // same text.
    EXPECT_FALSE(c.store(path));
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + path + "'");
    clearError();
    EXPECT_FALSE(c.restore(path));
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + path + "'");
    const std::string bad = dir + "/bad.cnf";
    support::writeFile(bad, "{\"positionType\": 9}");
    clearError();
    EXPECT_FALSE(c.restore(bad));
    EXPECT_EQ(errorMsg, "invalid config setting, wrong value for positionType");
    // A folder has no content to read: refused as a file that cannot be opened.
    clearError();
    EXPECT_FALSE(c.restore(dir));
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + dir + "'");
}

TEST_F(RuntimeConfig, TemporarySettings) {
    // Without temporary settings there is nothing to go back to: the call returns false, sets no
    // error and changes nothing.
    EXPECT_FALSE(c.resetTemp());
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(c.toJSON({"all"}), defaultDocument);

    // Differs from the default 2, so the reset to 5 below shows that the settings before setTemp
    // come back and not the defaults.
    c.patternNearest = 5;
    EXPECT_TRUE(c.setTemp("{\"showCode\": true, \"patternNearest\": 9}"));
    EXPECT_TRUE(c.showCode);
    EXPECT_EQ(c.patternNearest, 9);
    EXPECT_TRUE(c.resetTemp());
    EXPECT_FALSE(c.showCode);
    EXPECT_EQ(c.patternNearest, 5);
    // The backup stays: a second reset applies the same settings again.
    c.showCode = true;
    EXPECT_TRUE(c.resetTemp());
    EXPECT_FALSE(c.showCode);

    // A refused value fails the temporary settings, and reset still restores.
    EXPECT_FALSE(c.setTemp("{\"debugRun\": true, \"positionType\": 7}"));
    EXPECT_EQ(errorMsg, "invalid config setting, wrong value for positionType");
    EXPECT_TRUE(c.debugRun);
    EXPECT_TRUE(c.resetTemp());
    EXPECT_FALSE(c.debugRun);
    EXPECT_EQ(c.patternNearest, 5);
}

TEST_F(RuntimeConfig, InitConfigCreatesAMissingFile) {
    const std::string path = dir + "/mine.cnf";
    // Values other than the defaults show that the new file is written from the present record and
    // not from a fresh one.
    config.appPath = "/somewhere";
    config.debugRun = true;
    initConfig(path, 2);
    EXPECT_EQ(errorMsg, ERR_NONE);
    // The file holds what the record held; appPath is left alone.
    LxConfig want;
    want.appPath = "/somewhere";
    want.debugRun = true;
    EXPECT_EQ(support::readFile(path), want.toJSON({"all"}));
    EXPECT_EQ(config.appPath, "/somewhere");
}

TEST_F(RuntimeConfig, InitConfigLoadsAnExistingFile) {
    const std::string path = dir + "/mine.cnf";
    const std::string content = "{\"patternBlock\": 55, \"logChannel\": \"stdout\"}";
    support::writeFile(path, content);
    // Reads the file into config; the settings it names replace the present ones.
    initConfig(path, 2);
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(config.patternBlock, 55);
    EXPECT_EQ(config.logChannel, "stdout");
    EXPECT_EQ(support::readFile(path), content);  // not rewritten
}

TEST_F(RuntimeConfig, InitConfigKeepsTheSeparatorsOfAnExistingFile) {
    // A file written before line breaks and tabs were separators keeps its
    // own list; a new file gets the list of the defaults.
    const std::vector<std::string> older{" ", ".", "!", "?", ",", ";", ":", "/", "(", ")", "[", "]", "{", "}"};
    LxConfig written;
    written.separators = older;
    const std::string oldPath = dir + "/old.cnf";
    ASSERT_TRUE(written.store(oldPath));
    initConfig(oldPath, 2);
    EXPECT_EQ(errorMsg, ERR_NONE);
    EXPECT_EQ(config.separators, older);

    // Needed because the first initConfig left the older list in config, and a missing file is
    // written from that record.
    config = LxConfig();
    const std::string newPath = dir + "/new.cnf";
    initConfig(newPath, 2);
    EXPECT_EQ(errorMsg, ERR_NONE);
    LxConfig reread;
    ASSERT_TRUE(reread.restore(newPath));
    EXPECT_EQ(reread.separators, LxConfig().separators);
    // Looks at the last three entries, where the line breaks and the tab stand in the default
    // list.
    EXPECT_EQ(std::vector<std::string>(reread.separators.end() - 3, reread.separators.end()),
              (std::vector<std::string>{"\n", "\r", "\t"}));
}

TEST_F(RuntimeConfig, InitConfigBadFiles) {
    struct Case {
        const char* content;
        const char* message;
    };
    for (const Case& k : std::vector<Case>{
             {"{\"debugRun\": true, \"encoding\": 99}", "invalid config setting, wrong value for encoding"},
             {"{\"debugRun\": true, \"encoding\" 2}", "invalid config setting at , check JSON format: JSON Exception"},
             {"{\"debugRun\": true, \"sentenceEnd\": [null]}",
              "invalid config setting at sentenceEnd, check JSON format: Invalid access"},
             {"{\"debugRun\": true, \"positionType\": \"x\"}",
              "invalid config setting at positionType, check JSON format: Syntax error"},
         }) {
        SCOPED_TRACE(k.content);
        // The case before may have left debugRun set, which would make the check below pass
        // without this file being read.
        config = LxConfig();
        clearError();
        const std::string path = dir + "/bad.cnf";
        support::writeFile(path, k.content);
        initConfig(path, 2);
        EXPECT_EQ(errorMsg, k.message);
        // Members before the failure stay applied; the file stays as it was.
        if (std::string(k.message).find(" at , ") == std::string::npos) {
            EXPECT_TRUE(config.debugRun);
        }
        EXPECT_EQ(support::readFile(path), k.content);
    }
}

TEST_F(RuntimeConfig, InitConfigFileCannotBeWritten) {
    const std::string path = dir + "/missing/mine.cnf";
    initConfig(path, 2);
    // The message is the same whatever kept the file from being created; here it is the missing
    // folder, which initConfig does not create either.
    EXPECT_EQ(errorMsg, "file error, config file " + path + " not created, no permission?");
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(RuntimeConfig, LogFileNameFromTheSettingsIsChecked) {
    const std::string path = dir + "/mine.cnf";
    support::writeFile(path, "{\"logChannel\": \"nofile\"}");
    initConfig(path, 2);
    // initConfig takes the log channel as plain text without an error. The name is judged when
    // initLog gets it, so a caller has to look at that result too.
    ASSERT_EQ(errorMsg, ERR_NONE);
    EXPECT_FALSE(initLog(config.logChannel));
    // This message ends with a line break, which is part of the comparison.
    EXPECT_EQ(errorMsg, "file error, invalid log file name nofile\n");
}
