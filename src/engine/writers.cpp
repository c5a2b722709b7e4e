// The three text forms of a result set (human-readable, CSV, JSON) and the
// small print helpers. Every document is assembled in UTF-8 and converted
// once, at the end, into the encoding the caller names.
#include "engine/writers.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <utility>

#include <Poco/JSONString.h>

#include "engine/LxParlune.h"
#include "engine/hugePages.h"
#include "runtime/print.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/numbers.h"

namespace Parlune {

namespace {

constexpr std::uint64_t NPOS = std::uint64_t(-1);

// Read access to result i that stays safe when the lists have been left with
// different lengths by a caller that filled them by hand. Texts and tags
// come back in UTF-8; those stored in UTF-8 are handed out in place.
struct ResultView {
    const LxResults& results;
    std::string scratch;  // the UTF-8 form of a text stored in another encoding

    std::size_t count() const { return results.files.size(); }
    const std::string& file(std::size_t i) const { return results.files[i]; }
    const std::string& text(std::size_t i) { return i < results.texts.size() ? toUtf8(results.texts[i]) : none(); }
    const std::string& tag(std::size_t i) { return i < results.tags.size() ? toUtf8(results.tags[i]) : none(); }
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
    // Bytes of the texts, tags and file names of all results: with a bound
    // per result on the rest of a line, room enough for a whole document.
    std::size_t storedBytes() const {
        std::size_t bytes = 0;
        for (const std::string& found : results.texts)
            bytes += found.size();
        for (const std::string& resultTag : results.tags)
            bytes += resultTag.size();
        for (const std::string& name : results.files)
            bytes += name.size();
        // Texts in a narrower encoding can grow up to threefold in UTF-8.
        return results.encoding == 2 ? bytes : 3 * bytes;
    }

private:
    const std::string& toUtf8(const std::string& stored) {
        if (results.encoding == 2)
            return stored;
        scratch = encToUtf8(stored, results.encoding);
        return scratch;
    }
    const std::string& none() {
        scratch.clear();
        return scratch;
    }
};

// Room for a document of the results, reserved once: its size is bounded by
// twice the stored bytes (every byte escaped or quoted) and a fixed amount
// per result. Room that is never written costs address space only, and the
// caller's few bytes behind the document fit in as well.
void reserveDocument(std::string& doc, const ResultView& view, std::size_t perResult) {
    doc.reserve(2 * view.storedBytes() + view.count() * perResult + 256);
    adviseHugePages(doc.data(), doc.capacity());
}

// A position as the writers show it: "nPos" when unset, "NaN" when not
// reported, else its decimal digits.
void appendPosition(std::string& doc, std::uint64_t pos) {
    if (pos == NPOS) {
        doc += "nPos";
    } else if (pos == std::uint64_t(-2)) {
        doc += "NaN";
    } else {
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, pos);
        doc.append(digits, done.ptr);
    }
}

// A field that is always quoted (the tag), with inner quotes doubled.
void appendCsvQuoted(std::string& doc, const std::string& field) {
    doc += '"';
    std::size_t from = 0;
    for (std::size_t quote; (quote = field.find('"', from)) != std::string::npos; from = quote + 1)
        doc.append(field, from, quote + 1 - from).push_back('"');
    doc.append(field, from, std::string::npos);
    doc += '"';
}

// A CSV field that holds a separator, a quote or a line end is quoted, with
// inner quotes doubled; every other field is written as it is.
void appendCsvField(std::string& doc, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        doc += field;
    else
        appendCsvQuoted(doc, field);
}

// A position as a JSON number: -1 (unset) and -2 (not reported) as such,
// values that a double cannot carry exactly as -1, every other value whole.
// Positions of 2^31 and more stay exact instead of being cut to 32 bits.
void appendJsonPosition(std::string& doc, std::uint64_t pos) {
    if (pos == std::uint64_t(-2)) {
        doc += "-2";
    } else if (pos >= (std::uint64_t(1) << 52)) {
        doc += "-1";
    } else {
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, pos);
        doc.append(digits, done.ptr);
    }
}

// One member of a result's JSON object, at the depth the document gives it;
// strings quoted and escaped as the JSON library escapes them.
void appendJsonKey(std::string& doc, const char* key) {
    doc += "            \"";
    doc += key;
    doc += "\": ";
}

void appendJsonString(std::string& doc, const std::string& value) {
    // Printable ASCII other than the quote, the backslash and the slash is
    // written as it is; a text of nothing else (most results) needs no
    // escaping pass of the library.
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\' && c != '/';
    });
    if (plain) {
        doc += '"';
        doc += value;
        doc += '"';
    } else {
        doc += Poco::toJSON(value, Poco::JSON_WRAP_STRINGS);
    }
}

// The finished UTF-8 document in the encoding the caller names; a UTF-8
// document is handed back as it is rather than copied.
std::string inEncoding(std::string&& doc, int encoding) {
    if (encoding == 2)
        return std::move(doc);
    return utf8ToEnc(doc, encoding);
}

}  // namespace

std::string anyResultsToHRF(const LxResults& results, int encoding) {
    ResultView view{results, std::string()};
    std::string doc;
    reserveDocument(doc, view, 80);
    for (std::size_t i = 0; i < view.count(); ++i) {
        if (!view.file(i).empty()) {
            doc += "File: ";
            doc += view.file(i);
            doc += ',';
        }
        doc += '[';
        appendPosition(doc, view.begin(i));
        doc += ", ";
        appendPosition(doc, view.end(i));
        doc += "] \"";
        doc += view.text(i);
        doc += '"';
        if (results.kind == 1) {
            const std::string& tag = view.tag(i);
            if (!tag.empty()) {
                doc += " tag:\"";
                doc += tag;
                doc += '"';
            }
        } else {
            doc += ", \"";
            doc += view.rating(i);
            doc += '"';
        }
        doc += '\n';
    }
    return inEncoding(std::move(doc), encoding);
}

std::string anyResultsToCSV(const LxResults& results, int encoding) {
    ResultView view{results, std::string()};
    std::string doc;
    reserveDocument(doc, view, 80);
    for (std::size_t i = 0; i < view.count(); ++i) {
        if (!view.file(i).empty()) {
            appendCsvField(doc, "File: " + view.file(i));
            doc += ',';
        }
        appendPosition(doc, view.begin(i));
        doc += ',';
        appendPosition(doc, view.end(i));
        doc += ',';
        appendCsvField(doc, view.text(i));
        doc += ',';
        if (results.kind == 1)
            appendCsvQuoted(doc, view.tag(i));
        else
            appendCsvField(doc, view.rating(i));
        doc += '\n';
    }
    return inEncoding(std::move(doc), encoding);
}

// The document is laid out as the JSON library lays out {"results": [...]}
// with an indent of 2 and a step of 5, written straight into one string
// instead of through an object per result.
std::string anyResultsToJSON(const LxResults& results, int encoding) {
    ResultView view{results, std::string()};
    std::string doc;
    // Escapes of control characters take up to six bytes for one.
    doc.reserve(6 * view.storedBytes() + view.count() * 200 + 256);
    adviseHugePages(doc.data(), doc.capacity());
    doc += "{\n  \"results\": [\n";
    for (std::size_t i = 0; i < view.count(); ++i) {
        if (i > 0)
            doc += ",\n";
        doc += "       {\n";
        if (!view.file(i).empty()) {
            appendJsonKey(doc, "file");
            appendJsonString(doc, view.file(i));
            doc += ",\n";
        }
        appendJsonKey(doc, "posBegin");
        appendJsonPosition(doc, view.begin(i));
        doc += ",\n";
        appendJsonKey(doc, "posEnd");
        appendJsonPosition(doc, view.end(i));
        doc += ",\n";
        appendJsonKey(doc, "result");
        appendJsonString(doc, view.text(i));
        doc += ",\n";
        if (results.kind == 1) {
            appendJsonKey(doc, "tag");
            appendJsonString(doc, view.tag(i));
        } else {
            appendJsonKey(doc, "distance");
            appendJsonString(doc, view.rating(i));
        }
        doc += "\n       }";
    }
    doc += "\n  ]\n  }";
    return inEncoding(std::move(doc), encoding);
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
    // UTF-8 text is written as it is, without a copy.
    if (encoding == 1 || encoding == 2) {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    const std::string bytes = utf8ToEnc(text, encoding);
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Parlune
