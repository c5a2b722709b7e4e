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

// Most text one expansion may handle, every level counted (the texts it
// scans and the text it produces): a script's templates may nest and repeat,
// so its expansion can grow exponentially; real scripts stay far below this.
constexpr std::uint64_t kMaxExpansionBytes = std::uint64_t(16) << 20;

std::string keyOf(const std::string& name) { return trimText(lowerText(name)); }

// A quote is any character whose one-character text is a syntax keyword of
// code 0 (apostrophe, quotation mark, grave accent). The keyword table never
// changes, so the answer for each ASCII character is worked out once.
bool isQuote(char32_t cp) {
    static const std::vector<bool> quotes = [] {
        std::vector<bool> table(0x80, false);
        for (char32_t c = 0; c < 0x80; ++c) {
            const int row = findIdentifier(GROUP_SYNTAX, std::string(1, static_cast<char>(c)));
            table[c] = row >= 0 && identifiers[static_cast<std::size_t>(row)].id == SYN_QUOTE;
        }
        return table;
    }();
    return cp < 0x80 && quotes[cp];
}

bool isStop(char32_t cp, const std::vector<char32_t>& stops) {
    for (char32_t s : stops) {
        if (s == cp) return true;
    }
    return false;
}

char32_t firstCP(const std::string& marker) { return marker.empty() ? 0 : getCP(marker, 0); }

// One expansion of a script. The bodies it uses are copied out of the store
// as they are first needed, each under the store's lock for the moment of
// the copy: the expansion itself holds no lock, and a name means the same
// body from its first use to the end of the expansion.
struct Expansion {
    explicit Expansion(LxTemplate& from, const std::string& text) : store(from), outer(&text) {}
    LxTemplate& store;
    std::map<std::string, std::string> used;  // key to body
    std::uint64_t handled = 0;                // bytes scanned and produced so far
    bool failed = false;                      // the enclosing levels give up too
    bool tooLarge = false;                    // failed by the size bound
    const std::string* outer;                 // the text apply was given
    // What a name as written stands for, worked out once: a big expansion
    // meets the same few names millions of times, and reading a name that
    // is no number costs an exception.
    struct Name {
        bool isNumber = false;
        double number = 0;  // the argument number
        std::string key;    // the template's key otherwise
    };
    std::map<std::string, Name> names;

    const Name& name(const std::string& written) {
        auto it = names.find(written);
        if (it != names.end()) return it->second;
        Name meaning;
        meaning.isNumber = textUIntToNum(written, meaning.number);
        if (!meaning.isNumber) meaning.key = keyOf(written);
        return names.emplace(written, std::move(meaning)).first->second;
    }
    const std::string& body(const std::string& key) {
        auto it = used.find(key);
        if (it == used.end()) it = used.emplace(key, store.get(key)).first;
        return it->second;
    }
    // Counts bytes against the bound; false once it is passed.
    bool charge(std::uint64_t bytes) {
        handled += bytes;
        if (handled <= kMaxExpansionBytes) return true;
        failed = true;
        tooLarge = true;
        return false;
    }
};

// One expansion level. The outermost level reports a passed size bound at
// the use it was expanding.
bool expand(Expansion& run, std::string& text, const std::vector<std::string>& arguments) {
    const char32_t tempBegin = firstCP(ctrlTempBegin);
    const char32_t tempEnd = firstCP(ctrlTempEnd);
    const char32_t blockBegin = firstCP(ctrlBlockBegin);
    const char32_t blockEnd = firstCP(ctrlBlockEnd);
    const std::size_t tempBeginLen = ctrlTempBegin.size();
    const std::size_t tempEndLen = ctrlTempEnd.size();
    const std::size_t blockBeginLen = ctrlBlockBegin.size();
    const std::size_t blockEndLen = ctrlBlockEnd.size();
    LxTemplate& store = run.store;

    const bool outermost = &text == run.outer;
    templateLevel = templateLevel + 1;
    if (templateLevel > kMaxNesting) {
        setError(ERR_NESTED_TEMPLATE, 0, text);
        templateLevel = 0;
        run.failed = true;
        return false;
    }

    auto fail = [&](std::uint64_t position) {
        setError(ERR_NO_TEMPLATE, position, text);
        templateLevel = 0;
        run.failed = true;
        return false;
    };
    // Gives up after a failure inside; a passed size bound is reported once,
    // by the outermost level, at the use being expanded.
    auto giveUp = [&](std::uint64_t position) {
        if (outermost && run.tooLarge) {
            setError(
                ERR_NESTED_TEMPLATE + ", expansion larger than " + std::to_string(kMaxExpansionBytes >> 20) + " MiB",
                position, text);
        }
        templateLevel = 0;
        return false;
    };

    // A body or argument costs its length and a byte at least, so that texts
    // that expand to nothing cannot repeat without bound either. The text
    // given to apply is not counted: only what templates make of it.
    if (!outermost && !run.charge(text.size() + 1)) return giveUp(0);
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
            expand(run, argument, arguments);
            if (run.failed) return giveUp(use.first);
            useArguments.push_back(std::move(argument));
            p = block.second + 1;
        }
        const std::string name = inner.substr(0, nameEnd);

        const Expansion::Name& meaning = run.name(name);
        if (meaning.isNumber) {
            const double number = meaning.number;
            if (number < 1 || number > static_cast<double>(arguments.size())) return fail(scan);
            const std::string& argument = arguments[static_cast<std::size_t>(number) - 1];
            if (!run.charge(argument.size())) return giveUp(use.first);
            result += argument;
        } else {
            std::string body = run.body(meaning.key);
            if (body.empty()) return fail(scan);
            expand(run, body, useArguments);
            if (run.failed) return giveUp(use.first);
            if (!run.charge(body.size())) return giveUp(use.first);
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
    // Touches no template: no lock, so that expansions run side by side.
    const std::pair<std::uint64_t, std::uint64_t> none{NPOS, NPOS};
    long long depth = 0;
    bool quoted = false;
    char32_t previous = 0;
    std::uint64_t blockStart = NPOS;
    std::uint64_t pos = start;
    while (pos < text.size()) {
        char32_t cp = static_cast<unsigned char>(text[pos]);
        std::size_t length = 1;
        if (cp >= 0x80) {
            length = getCP(text, pos, cp);
            if (length == 0) length = 1;
        }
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
    initBase();
    // The scan touches no template; the definitions it finds are stored
    // afterwards, under the lock for that moment only.
    std::vector<std::pair<std::string, std::string>> found;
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
            found.emplace_back(name, text);
            script.erase(marked.first, marked.second - marked.first + 1);
        }
    } catch (...) {
        // Definitions taken so far stay; the scan just ends.
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    try {
        for (const auto& [name, text] : found) {
            // The same script compiled again (a second engine, an engine copy)
            // repeats its definitions; only a different body is a conflict.
            const auto stored = bodies.find(keyOf(name));
            if (stored == bodies.end() || stored->second != text) set(name, text);
        }
    } catch (...) {
        // As above: what was stored stays.
    }
}

bool LxTemplate::apply(std::string& text, const std::vector<std::string>& arguments) {
    initBase();
    std::string work = text;
    Expansion run(*this, work);
    bool replaced = false;
    try {
        replaced = expand(run, work, arguments);
    } catch (const std::exception& e) {
        setError(ERR_SYSTEM + ", " + e.what());
        templateLevel = 0;
        run.failed = true;
    }
    if (run.failed) return false;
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
