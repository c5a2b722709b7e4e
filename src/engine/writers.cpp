// The three text forms of a result set (human-readable, CSV, JSON) and the
// small print helpers. Every document is assembled in UTF-8 and converted
// once, at the end, into the encoding the caller names.
#include "engine/writers.h"

#include <iostream>
#include <sstream>

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>

#include "engine/LxParlune.h"
#include "runtime/print.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/numbers.h"

namespace Parlune {

namespace {

constexpr std::uint64_t NPOS = std::uint64_t(-1);

// Read access to result i that stays safe when the lists have been left with
// different lengths by a caller that filled them by hand.
struct ResultView {
    const LxResults& results;
    std::size_t count() const { return results.files.size(); }
    const std::string& file(std::size_t i) const { return results.files[i]; }
    std::string text(std::size_t i) const {
        return i < results.texts.size() ? toUtf8(results.texts[i]) : std::string();
    }
    std::string tag(std::size_t i) const {
        return i < results.tags.size() ? toUtf8(results.tags[i]) : std::string();
    }
    std::uint64_t begin(std::size_t i) const {
        return i < results.positions.size() && !results.positions[i].empty() ? results.positions[i][0] : NPOS;
    }
    std::uint64_t end(std::size_t i) const {
        return i < results.positions.size() && results.positions[i].size() > 1 ? results.positions[i][1] : NPOS;
    }
    std::string rating(std::size_t i) const {
        double value = i < results.distances.size() ? results.distances[i] : 0.0;
        std::string out;
        if (!numFloatToText(value, out, 8))
            out.clear();
        return out;
    }
    // Texts and tags are stored in the set's encoding; UTF-8 ones are taken
    // as they are.
    std::string toUtf8(const std::string& stored) const {
        return results.encoding == 2 ? stored : encToUtf8(stored, results.encoding);
    }
};

// A field that is always quoted (the tag), with inner quotes doubled.
std::string csvQuoted(const std::string& field) {
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// A CSV field that holds a separator, a quote or a line end is quoted, with
// inner quotes doubled; every other field is written as it is.
std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    return csvQuoted(field);
}

// A position as a JSON number: -1 (unset) and -2 (not reported) as such,
// values that a double cannot carry exactly as -1, every other value whole.
// Positions of 2^31 and more stay exact instead of being cut to 32 bits.
Poco::Int64 jsonPosition(std::uint64_t pos) {
    if (pos == std::uint64_t(-2))
        return -2;
    if (pos >= (std::uint64_t(1) << 52))
        return -1;
    return static_cast<Poco::Int64>(pos);
}

}  // namespace

std::string anyResultsToHRF(const LxResults& results, int encoding) {
    const ResultView view{results};
    std::string doc;
    for (std::size_t i = 0; i < view.count(); ++i) {
        if (!view.file(i).empty())
            doc += "File: " + view.file(i) + ",";
        doc += "[" + printPosition(view.begin(i)) + ", " + printPosition(view.end(i)) + "]";
        doc += " \"" + view.text(i) + "\"";
        if (results.kind == 1) {
            const std::string tag = view.tag(i);
            if (!tag.empty())
                doc += " tag:\"" + tag + "\"";
        } else {
            doc += ", \"" + view.rating(i) + "\"";
        }
        doc += "\n";
    }
    return utf8ToEnc(doc, encoding);
}

std::string anyResultsToCSV(const LxResults& results, int encoding) {
    const ResultView view{results};
    std::string doc;
    for (std::size_t i = 0; i < view.count(); ++i) {
        if (!view.file(i).empty())
            doc += csvField("File: " + view.file(i)) + ",";
        doc += printPosition(view.begin(i));
        doc += "," + printPosition(view.end(i));
        doc += "," + csvField(view.text(i));
        if (results.kind == 1)
            doc += "," + csvQuoted(view.tag(i));
        else
            doc += "," + csvField(view.rating(i));
        doc += "\n";
    }
    return utf8ToEnc(doc, encoding);
}

std::string anyResultsToJSON(const LxResults& results, int encoding) {
    const ResultView view{results};
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array();
    for (std::size_t i = 0; i < view.count(); ++i) {
        Poco::JSON::Object::Ptr item = new Poco::JSON::Object(Poco::JSON_PRESERVE_KEY_ORDER);
        if (!view.file(i).empty())
            item->set("file", view.file(i));
        item->set("posBegin", jsonPosition(view.begin(i)));
        item->set("posEnd", jsonPosition(view.end(i)));
        item->set("result", view.text(i));
        if (results.kind == 1)
            item->set("tag", view.tag(i));
        else
            item->set("distance", view.rating(i));
        list->add(item);
    }
    Poco::JSON::Object document(Poco::JSON_PRESERVE_KEY_ORDER);
    document.set("results", list);
    std::ostringstream out;
    document.stringify(out, 2, 5);
    return utf8ToEnc(out.str(), encoding);
}

std::string LxParlune::resultsToHRF(int encoding) {
    return anyResultsToHRF(results, encoding == 1 ? 2 : encoding);
}

std::string LxParlune::resultsToCSV(int encoding) {
    return anyResultsToCSV(results, encoding == 1 ? 2 : encoding);
}

std::string LxParlune::resultsToJSON(int encoding) {
    return anyResultsToJSON(results, encoding == 1 ? 2 : encoding);
}

std::string printBytesHex(const std::string& text) {
    std::string out;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        double value = static_cast<unsigned char>(text[i]);
        numHexToText(value, digits);
        if (i > 0)
            out += ' ';
        out += digits;
    }
    return out;
}

void output(const std::string& text) {
    output(text, Parlune::encoding);
}

void output(const std::string& text, int encoding) {
    // The id 1 ("default") names no concrete encoding; until the thread's
    // encoding is settled, text goes out as UTF-8 rather than vanishing.
    const std::string bytes = encoding == 1 ? text : utf8ToEnc(text, encoding);
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Parlune
