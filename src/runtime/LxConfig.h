// The per-thread settings record: 24 named settings with typed access by key,
// their JSON form, the settings file and the temporary settings of a script.
#pragma once

#include <Poco/JSON/Array.h>

#include <string>
#include <vector>

namespace Parlune {

class LxConfig {
public:
    // Not a setting: the JSON text of all settings saved by setTemp.
    std::string backup;

    bool debugCompile = false;
    bool debugRun = false;
    bool showCode = false;
    bool measureTime = false;
    bool useEmpty = false;
    bool translateDigits = false;
    bool verboseResult = false;

    char32_t decimalPoint = U'.';
    char32_t thousandsSep = U',';
    char32_t posSign = U'+';
    char32_t negSign = U'-';

    int encoding = 1;
    int logEncoding = 1;
    int maxFileSize = 1000;
    int patternNearest = 2;
    int patternBlock = 100;
    int positionType = 1;

    std::string logChannel = "default";
    std::string pdfReader = "pdftotext";
    std::string frmReader = "pandoc";
    std::string appPath = "/usr/lib/parlune";

    std::vector<std::string> sentenceEnd{".", "!", "?"};
    // Line breaks and tabs separate words as blanks do: a word at the start
    // or end of a line, or between tabs, is a word.
    std::vector<std::string> separators{" ", ".", "!", "?", ",", ";",  ":",  "/", "(",
                                        ")", "[", "]", "{", "}", "\n", "\r", "\t"};
    std::vector<std::string> abbreviations;

    // Typed access by key. Keys are lower-cased before they are compared; a
    // key of another kind, an unknown key or a refused value gives false and
    // changes nothing (neither the record nor the out argument).
    bool set(const std::string& key, bool value);
    bool get(const std::string& key, bool& value);
    bool set(const std::string& key, char32_t value);
    bool get(const std::string& key, char32_t& value);
    bool set(const std::string& key, int value);
    bool get(const std::string& key, int& value);
    bool set(const std::string& key, const std::string& value);
    bool get(const std::string& key, std::string& value);
    bool set(const std::string& key, const std::vector<std::string>& value);
    bool get(const std::string& key, std::vector<std::string>& value);
    bool add(const std::string& key, const std::string& value);
    bool clear(const std::string& key);
    bool get(const std::string& key, int index, std::string& value);

    // A string literal would otherwise choose the bool overload.
    bool set(const std::string& key, const char* value) { return set(key, std::string(value ? value : "")); }

    // JSON form: the document of the asked-for keys ("all" for every key),
    // in the fixed key order; fromJSON applies every member present.
    std::string toJSON(std::vector<std::string> keys);
    bool fromJSON(const std::string& json);

    // The settings file.
    bool store(const std::string& path);
    bool restore(const std::string& path);

    // Settings of one compile or run: setTemp saves all settings in backup
    // and applies the text, resetTemp applies backup again.
    bool setTemp(const std::string& json);
    bool resetTemp();

    // Cuts the first complete inline settings block out of a script and
    // returns its JSON text (defined in runtime/inlineSettings.cpp). A marker
    // without "{", or one whose block never closes while no later block is
    // complete, is "end of config setting missing" at that marker.
    std::string read(std::string& source);
};

// The list becomes the texts of the array's elements; always true.
bool setVector(Poco::JSON::Array::Ptr array, std::vector<std::string>& list);

// Locates, creates or loads the settings file of the calling thread's record;
// failures go to the thread's error state.
void initConfig(std::string path, int encoding);

}  // namespace Parlune
