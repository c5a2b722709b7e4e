#include "runtime/LxTemplate.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "language/keywords.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "text/filewriter.h"
#include "text/globals.h"
#include "text/numbers.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

LxTemplate templates;

LxTemplate* getTemplates() { return &templates; }

namespace {

constexpr std::uint64_t kMaxNesting = 1000;

std::string keyOf(const std::string& name) { return trimText(lowerText(name)); }

// A quote is any character whose one-character text is a syntax keyword of
// code 0 (apostrophe, quotation mark, grave accent).
bool isQuote(char32_t cp) {
    if (cp >= 0x80) return false;
    const int row = findIdentifier(GROUP_SYNTAX, std::string(1, static_cast<char>(cp)));
    return row >= 0 && identifiers[static_cast<std::size_t>(row)].id == SYN_QUOTE;
}

bool isStop(char32_t cp, const std::vector<char32_t>& stops) {
    for (char32_t s : stops) {
        if (s == cp) return true;
    }
    return false;
}

char32_t firstCP(const std::string& marker) { return marker.empty() ? 0 : getCP(marker, 0); }

// One expansion level; failed tells the enclosing levels to give up too.
bool expand(LxTemplate& store, std::string& text, const std::vector<std::string>& arguments, bool& failed) {
    const char32_t tempBegin = firstCP(ctrlTempBegin);
    const char32_t tempEnd = firstCP(ctrlTempEnd);
    const char32_t blockBegin = firstCP(ctrlBlockBegin);
    const char32_t blockEnd = firstCP(ctrlBlockEnd);
    const std::size_t tempBeginLen = ctrlTempBegin.size();
    const std::size_t tempEndLen = ctrlTempEnd.size();
    const std::size_t blockBeginLen = ctrlBlockBegin.size();
    const std::size_t blockEndLen = ctrlBlockEnd.size();

    templateLevel = templateLevel + 1;
    if (templateLevel > kMaxNesting) {
        setError(ERR_NESTED_TEMPLATE, 0, text);
        templateLevel = 0;
        failed = true;
        return false;
    }

    auto fail = [&](std::uint64_t position) {
        setError(ERR_NO_TEMPLATE, position, text);
        templateLevel = 0;
        failed = true;
        return false;
    };

    std::string result;
    std::uint64_t uses = 0;
    std::uint64_t scan = 0;
    while (true) {
        const auto use = store.getBlock(text, scan, tempBegin, tempEnd, ctrlEndPoints);
        if (use.first == NPOS) {
            if (scan < text.size()) result.append(text, scan, std::string::npos);
            templateLevel = templateLevel - 1;
            if (uses == 0) return false;
            text.swap(result);
            return true;
        }
        result.append(text, scan, use.first - scan);
        const std::uint64_t innerBegin = use.first + tempBeginLen;
        const std::uint64_t innerEnd = use.second + 1 - tempEndLen;  // one past the inner text
        const std::string inner =
            innerEnd > innerBegin ? text.substr(innerBegin, innerEnd - innerBegin) : std::string();
        if (inner.empty()) return fail(scan);

        std::vector<std::string> useArguments;
        std::uint64_t nameEnd = inner.size();
        std::uint64_t p = 0;
        while (p < inner.size()) {
            const auto block = store.getBlock(inner, p, blockBegin, blockEnd, ctrlEndPoints);
            if (block.first == NPOS) break;
            if (useArguments.empty() && nameEnd == inner.size()) nameEnd = block.first;
            const std::uint64_t argBegin = block.first + blockBeginLen;
            const std::uint64_t argEnd = block.second + 1 - blockEndLen;
            std::string argument = argEnd > argBegin ? inner.substr(argBegin, argEnd - argBegin) : std::string();
            expand(store, argument, arguments, failed);
            if (failed) return false;
            useArguments.push_back(argument);
            p = block.second + 1;
        }
        const std::string name = inner.substr(0, nameEnd);

        double number = 0;
        if (textUIntToNum(name, number)) {
            if (number < 1 || number > static_cast<double>(arguments.size())) return fail(scan);
            result += arguments[static_cast<std::size_t>(number) - 1];
        } else {
            std::string body = store.get(name);
            if (body.empty()) return fail(scan);
            expand(store, body, useArguments, failed);
            if (failed) return false;
            result += body;
        }
        ++uses;
        scan = use.second + 1;
    }
}

}  // namespace

std::string LxTemplate::get(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    const auto it = bodies.find(keyOf(name));
    return it == bodies.end() ? std::string() : it->second;
}

bool LxTemplate::set(const std::string& name, const std::string& body) {
    double number = 0;
    if (textUIntToNum(name, number)) {
        setError(ERR_NESTED_TEMPLATE + ", '" + name + "'");
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    const std::string key = keyOf(name);
    if (bodies.count(key) != 0) {
        setError(ERR_DUPLICATE_TEMPLATE + ", '" + name + "'");
        return false;
    }
    bodies.emplace(key, body);
    return true;
}

bool LxTemplate::clear(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return bodies.erase(keyOf(name)) > 0;
}

void LxTemplate::reset() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    bodies.clear();
}

std::pair<std::uint64_t, std::uint64_t> LxTemplate::getBlock(const std::string& text, std::uint64_t start,
                                                             char32_t begin, char32_t end,
                                                             const std::vector<char32_t>& stops) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    const std::pair<std::uint64_t, std::uint64_t> none{NPOS, NPOS};
    long long depth = 0;
    bool quoted = false;
    char32_t previous = 0;
    std::uint64_t blockStart = NPOS;
    std::uint64_t pos = start;
    while (pos < text.size()) {
        char32_t cp = 0;
        std::size_t length = getCP(text, pos, cp);
        if (length == 0) length = 1;
        const bool escaped = previous == U'\\';
        bool marker = false;
        if (isQuote(cp) && !escaped) {
            quoted = !quoted;
        } else if (!quoted) {
            marker = depth != 0 || cp == begin;
        } else {
            marker = escaped && (cp == begin || cp == end);
        }
        if (marker) {
            if (isStop(cp, stops)) return none;
            if (cp == begin) {
                if (depth == 0) blockStart = pos;
                ++depth;
            } else if (cp == end) {
                --depth;
                if (depth == 0) return {blockStart, pos + length - 1};
            }
        }
        previous = cp;
        pos += length;
    }
    return none;
}

void LxTemplate::read(std::string& script) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    initBase();
    const char32_t tempBegin = firstCP(ctrlTempBegin);
    const char32_t tempEnd = firstCP(ctrlTempEnd);
    const char32_t blockBegin = firstCP(ctrlBlockBegin);
    const char32_t blockEnd = firstCP(ctrlBlockEnd);
    try {
        std::uint64_t pos = 0;
        while (pos < script.size()) {
            const auto marked = getBlock(script, pos, tempBegin, tempEnd, ctrlEndPoints);
            if (marked.first == NPOS) break;
            const std::uint64_t afterBegin = marked.first + ctrlTempBegin.size();
            const auto body = getBlock(script, afterBegin, blockBegin, blockEnd, ctrlEndPoints);
            const std::uint64_t equals = script.find('=', marked.first);
            const bool definition = body.first != NPOS && body.second <= marked.second && equals != std::string::npos &&
                                    equals < body.first;
            if (!definition) {
                pos = marked.second + 1;
                continue;
            }
            const std::string name = trimText(script.substr(afterBegin, equals - afterBegin));
            const std::uint64_t bodyBegin = body.first + ctrlBlockBegin.size();
            const std::uint64_t bodyEnd = body.second + 1 - ctrlBlockEnd.size();
            const std::string text =
                bodyEnd > bodyBegin ? script.substr(bodyBegin, bodyEnd - bodyBegin) : std::string();
            // The same script compiled again (a second engine, an engine copy)
            // repeats its definitions; only a different body is a conflict.
            const auto stored = bodies.find(keyOf(name));
            if (stored == bodies.end() || stored->second != text) set(name, text);
            script.erase(marked.first, marked.second - marked.first + 1);
        }
    } catch (...) {
        // Definitions taken so far stay; the scan just ends.
    }
}

bool LxTemplate::apply(std::string& text, const std::vector<std::string>& arguments) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    initBase();
    bool failed = false;
    std::string work = text;
    bool replaced = false;
    try {
        replaced = expand(*this, work, arguments, failed);
    } catch (const std::exception& e) {
        setError(ERR_SYSTEM + ", " + e.what());
        templateLevel = 0;
        failed = true;
    }
    if (failed) return false;
    if (replaced) text.swap(work);
    return replaced;
}

std::string LxTemplate::toJSON(const std::vector<std::string>& names) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    Poco::JSON::Object object(Poco::JSON_PRESERVE_KEY_ORDER);
    bool all = false;
    for (const std::string& name : names) {
        if (name == "all") all = true;
    }
    if (all) {
        for (const auto& entry : bodies) object.set(entry.first, entry.second);
    } else {
        for (const std::string& name : names) {
            const auto it = bodies.find(name);
            if (it != bodies.end()) object.set(name, it->second);
        }
    }
    std::ostringstream out;
    object.stringify(out, 2, 5);
    return out.str();
}

bool LxTemplate::store(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Written beside the old file and put in its place only when complete:
    // a full disk must neither pass for a saved store nor cost the old one.
    return saveStore(path, toJSON({"all"}));
}

bool LxTemplate::fromJSON(const std::string& json) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var parsed = parser.parse(json);
        if (parsed.type() != typeid(Poco::JSON::Object::Ptr)) return false;
        const Poco::JSON::Object::Ptr object = parsed.extract<Poco::JSON::Object::Ptr>();
        if (object.isNull()) return false;
        std::vector<std::string> names;
        object->getNames(names);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const Poco::Dynamic::Var value = object->get(name);
            if (value.isEmpty()) return false;
            const std::string body = value.isString() ? value.extract<std::string>() : value.convert<std::string>();
            set(name, body);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool LxTemplate::restore(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::string text;
    if (!readFromFile(path, text)) {
        setError(ERR_FILE + ", cannot open file '" + path + "'");
        return false;
    }
    return fromJSON(text);
}

}  // namespace Parlune
