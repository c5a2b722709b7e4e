/*
 * Reads and writes the settings record through tables that pair each key with a pointer to its
 * field. The typed set and get calls look a key up in the table for their value type. toJSON walks
 * the same tables to write a document, and fromJSON walks them to read one, so a new table row is
 * enough for both. setTemp and resetTemp bracket a temporary change by keeping the whole record as
 * JSON text. initConfig chooses the settings file, creates it from the current values where
 * needed, and loads it into the shared config object.
 */
#include "runtime/LxConfig.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <exception>
#include <filesystem>
#include <sstream>

#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/filewriter.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// One table per kind of setting, in the order of the settings document. The
// lower-case form is what the typed operations compare a lower-cased key with;
// the name is the JSON member name.
template <class T>
struct Setting {
    const char* lower;
    const char* name;
    // Names a field of the class, not of one object, so the same constant table serves whichever
    // record it is applied to.
    T LxConfig::*field;
};

const Setting<bool> flagSettings[] = {
    {"debugcompile", "debugCompile", &LxConfig::debugCompile},
    {"debugrun", "debugRun", &LxConfig::debugRun},
    {"showcode", "showCode", &LxConfig::showCode},
    {"measuretime", "measureTime", &LxConfig::measureTime},
    {"useempty", "useEmpty", &LxConfig::useEmpty},
    {"translatedigits", "translateDigits", &LxConfig::translateDigits},
    {"verboseresult", "verboseResult", &LxConfig::verboseResult},
};

const Setting<char32_t> charSettings[] = {
    {"decimalpoint", "decimalPoint", &LxConfig::decimalPoint},
    {"thousandssep", "thousandsSep", &LxConfig::thousandsSep},
    {"possign", "posSign", &LxConfig::posSign},
    {"negsign", "negSign", &LxConfig::negSign},
};

// An integer setting with an optional range. Where bounded is false, low and high are ignored and
// every int is accepted, as for maxFileSize.
struct IntSetting {
    Setting<int> key;
    bool bounded;
    int low;
    int high;
};

const IntSetting intSettings[] = {
    {{"encoding", "encoding", &LxConfig::encoding}, true, 1, 59},
    {{"logencoding", "logEncoding", &LxConfig::logEncoding}, true, 1, 59},
    {{"maxfilesize", "maxFileSize", &LxConfig::maxFileSize}, false, 0, 0},
    {{"patternnearest", "patternNearest", &LxConfig::patternNearest}, true, 1, 102},
    {{"patternblock", "patternBlock", &LxConfig::patternBlock}, true, 1, 102},
    {{"positiontype", "positionType", &LxConfig::positionType}, true, 1, 3},
};

const Setting<std::string> textSettings[] = {
    {"logchannel", "logChannel", &LxConfig::logChannel},
    {"pdfreader", "pdfReader", &LxConfig::pdfReader},
    {"frmreader", "frmReader", &LxConfig::frmReader},
    {"apppath", "appPath", &LxConfig::appPath},
};

const Setting<std::vector<std::string>> listSettings[] = {
    {"sentenceend", "sentenceEnd", &LxConfig::sentenceEnd},
    {"separators", "separators", &LxConfig::separators},
    {"abbreviations", "abbreviations", &LxConfig::abbreviations},
};

// Returns a pointer into the record itself, so writing through it changes the setting. The result
// is null for an unknown key and also for a key of another kind: "encoding" is not found in
// flagSettings.
template <class T, std::size_t N>
T* findField(LxConfig& record, const std::string& key, const Setting<T> (&table)[N]) {
    const std::string lower = lowerText(key);
    for (const Setting<T>& s : table) {
        if (lower == s.lower) return &(record.*(s.field));
    }
    return nullptr;
}

const IntSetting* findInt(const std::string& key) {
    const std::string lower = lowerText(key);
    for (const IntSetting& s : intSettings) {
        if (lower == s.key.lower) return &s;
    }
    return nullptr;
}

// Compares the exact JSON name, unlike findField: "debugcompile" works as a key for set but
// selects nothing here.
bool asked(const std::vector<std::string>& keys, bool all, const char* name) {
    if (all) return true;
    for (const std::string& k : keys) {
        if (k == name) return true;
    }
    return false;
}

// A member that is null in the document counts as missing, so the setting keeps its current value.
bool present(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    return object->has(name) && !object->isNull(name);
}

}  // namespace

bool LxConfig::set(const std::string& key, bool value) {
    bool* field = findField(*this, key, flagSettings);
    if (!field) return false;
    *field = value;
    return true;
}

bool LxConfig::get(const std::string& key, bool& value) {
    bool* field = findField(*this, key, flagSettings);
    if (!field) return false;
    value = *field;
    return true;
}

bool LxConfig::set(const std::string& key, char32_t value) {
    char32_t* field = findField(*this, key, charSettings);
    if (!field) return false;
    *field = value;
    return true;
}

bool LxConfig::get(const std::string& key, char32_t& value) {
    char32_t* field = findField(*this, key, charSettings);
    if (!field) return false;
    value = *field;
    return true;
}

bool LxConfig::set(const std::string& key, int value) {
    const IntSetting* s = findInt(key);
    if (!s) return false;
    // Both bounds are allowed values: encoding accepts 59 and refuses 60, leaving the field as it
    // was. The caller gets the same false as for an unknown key.
    if (s->bounded && (value < s->low || value > s->high)) return false;
    this->*(s->key.field) = value;
    return true;
}

bool LxConfig::get(const std::string& key, int& value) {
    const IntSetting* s = findInt(key);
    if (!s) return false;
    value = this->*(s->key.field);
    return true;
}

bool LxConfig::set(const std::string& key, const std::string& value) {
    std::string* field = findField(*this, key, textSettings);
    if (!field) return false;
    *field = value;
    return true;
}

bool LxConfig::get(const std::string& key, std::string& value) {
    std::string* field = findField(*this, key, textSettings);
    if (!field) return false;
    value = *field;
    return true;
}

bool LxConfig::set(const std::string& key, const std::vector<std::string>& value) {
    std::vector<std::string>* field = findField(*this, key, listSettings);
    if (!field) return false;
    *field = value;
    return true;
}

bool LxConfig::get(const std::string& key, std::vector<std::string>& value) {
    std::vector<std::string>* field = findField(*this, key, listSettings);
    if (!field) return false;
    value = *field;
    return true;
}

// Appends without looking for duplicates, so adding the same entry twice stores it twice.
bool LxConfig::add(const std::string& key, const std::string& value) {
    std::vector<std::string>* field = findField(*this, key, listSettings);
    if (!field) return false;
    field->push_back(value);
    return true;
}

// Returns true for an unknown key as well, where add and set return false.
bool LxConfig::clear(const std::string& key) {
    std::vector<std::string>* field = findField(*this, key, listSettings);
    if (field) field->clear();
    return true;
}

// Counts from 0: in a list of three entries, index 2 is the last and 3 returns false. On false the
// caller's value is not touched.
bool LxConfig::get(const std::string& key, int index, std::string& value) {
    std::vector<std::string>* field = findField(*this, key, listSettings);
    if (!field || index < 0 || static_cast<std::size_t>(index) >= field->size()) return false;
    value = (*field)[static_cast<std::size_t>(index)];
    return true;
}

// Writes the settings whose names are in keys, or the whole record when "all" is among them.
// Unknown names are ignored, and an empty list gives an empty object.
std::string LxConfig::toJSON(std::vector<std::string> keys) {
    bool all = false;
    for (const std::string& k : keys) {
        if (k == "all") all = true;
    }
    // Without this option the object would sort its members by name; with it they follow the order
    // of the tables.
    Poco::JSON::Object object(Poco::JSON_PRESERVE_KEY_ORDER);
    for (const Setting<bool>& s : flagSettings) {
        if (asked(keys, all, s.name)) object.set(s.name, this->*(s.field));
    }
    for (const Setting<char32_t>& s : charSettings) {
        // A character is written as text, not as a code number; fromJSON takes the first code
        // point of that text back.
        if (asked(keys, all, s.name)) object.set(s.name, toString(this->*(s.field)));
    }
    for (const IntSetting& s : intSettings) {
        if (asked(keys, all, s.key.name)) object.set(s.key.name, this->*(s.key.field));
    }
    for (const Setting<std::string>& s : textSettings) {
        if (asked(keys, all, s.name)) object.set(s.name, this->*(s.field));
    }
    for (const Setting<std::vector<std::string>>& s : listSettings) {
        if (asked(keys, all, s.name)) object.set(s.name, Poco::Dynamic::Var(this->*(s.field)));
    }
    std::ostringstream out;
    object.stringify(out, 2, 5);
    return out.str();
}

// Replaces the list and reports failure by exception, not by its return value. The list is emptied
// first, so ["a", null, "b"] throws at the null and leaves just "a".
bool setVector(Poco::JSON::Array::Ptr array, std::vector<std::string>& list) {
    if (array.isNull()) throw Poco::NullPointerException();
    list.clear();
    for (std::size_t i = 0; i < array->size(); ++i) {
        const Poco::Dynamic::Var element = array->get(static_cast<unsigned int>(i));
        if (element.isEmpty()) throw Poco::InvalidAccessException();
        list.push_back(element.convert<std::string>());
    }
    return true;
}

// Merges a document into the record: settings it does not mention keep their values. They are
// applied one by one in table order, and a failure does not undo those already set.
bool LxConfig::fromJSON(const std::string& json) {
    // Declared outside the try block so that the handler can name the setting being read. It is
    // still empty when the parsing itself failed.
    std::string key;
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var result = parser.parse(json);
        // A document whose top level is not an object, such as an array, throws here before a
        // setting is changed.
        const Poco::JSON::Object::Ptr object = result.extract<Poco::JSON::Object::Ptr>();
        if (object.isNull()) throw Poco::InvalidAccessException();
        for (const Setting<bool>& s : flagSettings) {
            key = s.name;
            if (present(object, key)) set(key, object->get(key).convert<bool>());
        }
        for (const Setting<char32_t>& s : charSettings) {
            key = s.name;
            if (present(object, key)) set(key, getCP(object->get(key).convert<std::string>(), 0));
        }
        for (const IntSetting& s : intSettings) {
            key = s.key.name;
            // Integers are the one kind where set can refuse a key from the table, because of the
            // range. The plain exception thrown for it, say for encoding 60, has a text with
            // "std::" in it under libstdc++, which leads to the "wrong value" message below.
            if (present(object, key) && !set(key, object->get(key).convert<int>())) throw std::exception();
        }
        for (const Setting<std::string>& s : textSettings) {
            key = s.name;
            if (present(object, key)) set(key, object->get(key).convert<std::string>());
        }
        for (const Setting<std::vector<std::string>>& s : listSettings) {
            key = s.name;
            // A member that is not an array is passed over without an error, while an empty array
            // empties the list.
            if (object->isArray(key)) setVector(object->getArray(key), this->*(s.field));
        }
    } catch (const std::exception& e) {
        const std::string reason = e.what();
        if (reason.find("std::") != std::string::npos) {
            setError(ERR_INVALID_CONFIG + ", wrong value for " + key);
        } else {
            setError(ERR_INVALID_CONFIG + " at " + key + ", check JSON format: " + reason);
        }
        return false;
    }
    return true;
}

bool LxConfig::store(const std::string& path) {
    // Written beside the old file and put in its place only when complete:
    // a full disk must neither pass for a saved file nor cost the old one.
    return saveStore(path, toJSON({"all"}));
}

// The content goes to the parser as read, without the encoding conversion that initConfig makes.
bool LxConfig::restore(const std::string& path) {
    std::string content;
    if (!readFromFile(path, content)) {
        setError(ERR_FILE + ", cannot open file '" + path + "'");
        return false;
    }
    return fromJSON(content);
}

// The backup is taken before parsing, so a document that fails halfway can be undone with
// resetTemp too. A second call before resetTemp overwrites the backup with the temporary values.
bool LxConfig::setTemp(const std::string& json) {
    backup = toJSON({"all"});
    return fromJSON(json);
}

// Restores the record from the text kept by setTemp. The backup holds empty lists as well, so
// entries added to them meanwhile disappear. It is not cleared, so a repeated call restores the
// same values.
bool LxConfig::resetTemp() {
    if (backup.empty()) return false;
    // fromJSON never touches backup, yet work on a copy so that it cannot.
    const std::string saved = backup;
    return fromJSON(saved);
}

namespace {

// Something is at the path (a file, a folder or anything else). A path the
// file system cannot report on counts as missing; writing it then fails with
// a clear message.
bool pathExists(const std::string& path) {
    std::error_code ec;
    // With an error code, status reports a failure as an unknown file type instead of throwing,
    // and exists is false for that type.
    return std::filesystem::exists(std::filesystem::status(path, ec));
}

}  // namespace

// An empty path means the file in the user's home folder, and "reset" in upper or lower case means
// the same file written anew. The encoding is used for reading the file.
void initConfig(std::string path, int encoding) {
    const int fileEncoding = getBestEncoding(encoding);
    std::string target = path;
    const bool reset = lowerText(path) == "reset";
    if (path.empty() || reset) {
        // This must come before the file is stored, so that a new file records the folder found.
        // An appPath in a file loaded later replaces it.
        if (!pathExists("/usr/lib/parlune") && pathExists("/usr/lib64/parlune")) {
            config.appPath = "/usr/lib64/parlune";
        }
        const std::string home = homeDir();
        if (home.empty()) {
            setError(ERR_FILE + ", no home folder known for the config file");
            return;
        }
        const std::string folder = home + "/.config/parlune";
        try {
            // The folder is made with every missing parent (a home without
            // .config is common), directly, without a shell. A failure shows
            // when the file is written.
            std::error_code ec;
            if (!pathExists(folder)) std::filesystem::create_directories(folder, ec);
        } catch (const std::exception&) {
            setError(ERR_FILE + ", file " + folder + " create directory or config file");
            return;
        }
        target = folder + "/parlune.cnf";
    }
    // A reset overwrites the file with the values config holds at this moment. A path given by the
    // caller is created in the same way when nothing is there.
    if (reset || !pathExists(target)) {
        if (!config.store(target)) {
            setError(ERR_FILE + ", config file " + target + " not created, no permission?");
            return;
        }
    }
    std::string content;
    if (readFromFile(target, content)) {
        // The result is not checked because fromJSON has already called setError when it returns
        // false.
        config.fromJSON(encToUtf8(content, fileEncoding));
    } else {
        setError(ERR_FILE + ", file " + target + " not found or no permission");
    }
}

}  // namespace Parlune
