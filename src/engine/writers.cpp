// The three text forms of a result set (human-readable, CSV, JSON) and the
// small print helpers. Every document is assembled in UTF-8 and converted
// once, at the end, into the encoding the caller names.
#include "engine/writers.h"

#include <Poco/JSONString.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "engine/LxParlune.h"
#include "runtime/print.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/globals.h"
#include "text/hugePages.h"
#include "text/numbers.h"
#include "text/utf8.h"

namespace Parlune {

// Where a document goes while it is written: a fixed buffer of bytes, handed
// on whole to the document string or to a stream each time it fills. The
// lines are put together in the buffer without growing a string piece by
// piece, and a document written to a stream never exists whole in memory.
class DocumentOut {
public:
    DocumentOut(std::string* whole, std::ostream* stream) : whole_(whole), stream_(stream) {}
    DocumentOut(const DocumentOut&) = delete;
    DocumentOut& operator=(const DocumentOut&) = delete;
    ~DocumentOut() { drain(); }

    void put(char c) {
        if (at_ == ROOM) drain();
        buffer_[at_++] = c;
    }
    void put(const char* bytes, std::size_t count) {
        if (count > ROOM - at_) {
            drain();
            if (count > ROOM) {
                pass(bytes, count);
                return;
            }
        }
        std::memcpy(buffer_ + at_, bytes, count);
        at_ += count;
    }
    void put(const std::string& bytes) { put(bytes.data(), bytes.size()); }
    template <std::size_t N>
    void put(const char (&literal)[N]) {
        put(literal, N - 1);
    }
    void number(std::uint64_t value) {
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, value);
        put(digits, static_cast<std::size_t>(done.ptr - digits));
    }
    // Hands on what the buffer holds.
    void drain() {
        if (at_ > 0) pass(buffer_, at_);
        at_ = 0;
    }
    // Hands on what the buffer holds; later bytes go to the string or the stream.
    void retarget(std::string* whole, std::ostream* stream) {
        drain();
        whole_ = whole;
        stream_ = stream;
    }

private:
    static constexpr std::size_t ROOM = std::size_t(64) << 10;
    void pass(const char* bytes, std::size_t count) {
        if (stream_ != nullptr)
            stream_->write(bytes, static_cast<std::streamsize>(count));
        else
            whole_->append(bytes, count);
    }
    std::string* whole_;
    std::ostream* stream_;
    std::size_t at_ = 0;
    char buffer_[ROOM];
};

namespace {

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
        if (!numFloatToText(value, out, 8)) out.clear();
        return out;
    }
    // Bytes of the texts, tags and file names of all results: with a bound
    // per result on the rest of a line, room enough for a whole document.
    std::size_t storedBytes() const {
        std::size_t bytes = 0;
        for (const std::string& found : results.texts) bytes += found.size();
        for (const std::string& resultTag : results.tags) bytes += resultTag.size();
        for (const std::string& name : results.files) bytes += name.size();
        // Texts in a narrower encoding can grow up to threefold in UTF-8.
        return results.encoding == ENC_UTF8 ? bytes : 3 * bytes;
    }

private:
    const std::string& toUtf8(const std::string& stored) {
        if (results.encoding == ENC_UTF8) return stored;
        scratch = encToUtf8(stored, results.encoding);
        return scratch;
    }
    const std::string& none() {
        scratch.clear();
        return scratch;
    }
};

// Room for a document of the results, reserved once: its size is bounded by
// a few times the stored bytes (every byte escaped or quoted) and a fixed amount
// per result. Room that is never written costs address space only, and the
// caller's few bytes behind the document fit in as well.
void reserveDocument(std::string& doc, const ResultView& view, std::size_t perByte, std::size_t perResult) {
    doc.reserve(perByte * view.storedBytes() + view.count() * perResult + 256);
    adviseHugePages(doc.data(), doc.capacity());
}

// A position as the writers show it: "nPos" when unset, "NaN" when not
// reported, else its decimal digits.
void putPosition(DocumentOut& doc, std::uint64_t pos) {
    if (pos == NPOS)
        doc.put("nPos");
    else if (pos == std::uint64_t(-2))
        doc.put("NaN");
    else
        doc.number(pos);
}

// A field that is always quoted (the tag), with inner quotes doubled.
void putCsvQuoted(DocumentOut& doc, const std::string& field) {
    doc.put('"');
    std::size_t from = 0;
    for (std::size_t quote; (quote = field.find('"', from)) != std::string::npos; from = quote + 1) {
        doc.put(field.data() + from, quote + 1 - from);
        doc.put('"');
    }
    doc.put(field.data() + from, field.size() - from);
    doc.put('"');
}

// A CSV field that holds a separator, a quote or a line end is quoted, with
// inner quotes doubled; every other field is written as it is.
void putCsvField(DocumentOut& doc, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        doc.put(field);
    else
        putCsvQuoted(doc, field);
}

// A position as a JSON number: -1 (unset) and -2 (not reported) as such,
// values that a double cannot carry exactly as -1, every other value whole.
// Positions of 2^31 and more stay exact instead of being cut to 32 bits.
void putJsonPosition(DocumentOut& doc, std::uint64_t pos) {
    if (pos == std::uint64_t(-2))
        doc.put("-2");
    else if (pos >= (std::uint64_t(1) << 52))
        doc.put("-1");
    else
        doc.number(pos);
}

// One member of a result's JSON object, at the depth the document gives it.
void putJsonKey(DocumentOut& doc, const char* key) {
    doc.put("            \"");
    doc.put(key, std::strlen(key));
    doc.put("\": ");
}

// A text in JSON (file name, result text with its context, tag, rating),
// quoted and escaped as the JSON library escapes it. A JSON document is
// UTF-8 throughout, but a name is bytes and a result taken from a file read
// as UTF-8 keeps the file's bytes, so each byte that is no part of a
// well-formed UTF-8 sequence is written as U+FFFD. The text and CSV forms
// keep the bytes.
void putJsonText(DocumentOut& doc, const std::string& text) {
    // Printable ASCII other than the quote, the backslash and the slash is
    // written as it is; a text of nothing else (most results) is read once
    // and needs neither the UTF-8 check nor the library's escaping pass.
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\' && c != '/'; });
    if (plain) {
        doc.put('"');
        doc.put(text);
        doc.put('"');
        return;
    }
    std::string valid;
    std::size_t copied = 0;  // bytes of the text already in `valid`
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int length = decodeCP(text.data() + i, text.size() - i, cp);
        if (cp != INVALID_CP) {
            i += static_cast<std::size_t>(length);
            continue;
        }
        valid.append(text, copied, i - copied);
        valid += "\xEF\xBF\xBD";
        copied = ++i;
    }
    if (copied != 0) valid.append(text, copied, std::string::npos);
    doc.put(Poco::toJSON(copied == 0 ? text : valid, Poco::JSON_WRAP_STRINGS));
}

void writeHRF(const LxResults& results, ResultView& view, std::size_t i, DocumentOut& doc) {
    if (!view.file(i).empty()) {
        doc.put("File: ");
        doc.put(view.file(i));
        doc.put(',');
    }
    doc.put('[');
    putPosition(doc, view.begin(i));
    doc.put(", ");
    putPosition(doc, view.end(i));
    doc.put("] \"");
    doc.put(view.text(i));
    doc.put('"');
    if (results.kind == MODE_SCRIPT) {
        const std::string& tag = view.tag(i);
        if (!tag.empty()) {
            doc.put(" tag:\"");
            doc.put(tag);
            doc.put('"');
        }
    } else {
        doc.put(", \"");
        doc.put(view.rating(i));
        doc.put('"');
    }
    doc.put('\n');
}

void writeCSV(const LxResults& results, ResultView& view, std::size_t i, DocumentOut& doc) {
    if (!view.file(i).empty()) {
        putCsvField(doc, "File: " + view.file(i));
        doc.put(',');
    }
    putPosition(doc, view.begin(i));
    doc.put(',');
    putPosition(doc, view.end(i));
    doc.put(',');
    putCsvField(doc, view.text(i));
    doc.put(',');
    if (results.kind == MODE_SCRIPT)
        putCsvQuoted(doc, view.tag(i));
    else
        putCsvField(doc, view.rating(i));
    doc.put('\n');
}

// The document is laid out as the JSON library lays out {"results": [...]}
// with an indent of 2 and a step of 5, written straight out instead of
// through an object per result: an opening, the objects separated by
// commas, a closing.
void openJSON(DocumentOut& doc) { doc.put("{\n  \"results\": [\n"); }

void writeJSON(const LxResults& results, ResultView& view, std::size_t i, DocumentOut& doc) {
    doc.put("       {\n");
    if (!view.file(i).empty()) {
        putJsonKey(doc, "file");
        putJsonText(doc, view.file(i));
        doc.put(",\n");
    }
    putJsonKey(doc, "posBegin");
    putJsonPosition(doc, view.begin(i));
    doc.put(",\n");
    putJsonKey(doc, "posEnd");
    putJsonPosition(doc, view.end(i));
    doc.put(",\n");
    putJsonKey(doc, "result");
    putJsonText(doc, view.text(i));
    doc.put(",\n");
    if (results.kind == MODE_SCRIPT) {
        putJsonKey(doc, "tag");
        putJsonText(doc, view.tag(i));
    } else {
        putJsonKey(doc, "distance");
        putJsonText(doc, view.rating(i));
    }
    doc.put("\n       }");
}

void closeJSON(DocumentOut& doc) { doc.put("\n  ]\n  }"); }

// The finished UTF-8 document in the encoding the caller names; a UTF-8
// document is handed back as it is rather than copied.
std::string inEncoding(std::string&& doc, int encoding) {
    if (encoding == ENC_UTF8) return std::move(doc);
    return utf8ToEnc(doc, encoding);
}

std::string whole(const LxResults& results, int encoding, int form, std::size_t perByte, std::size_t perResult) {
    std::string doc;
    reserveDocument(doc, ResultView{results, std::string()}, perByte, perResult);
    {
        LxResultsDocument document(form, &doc, nullptr);
        document.rows(results, results.files.size());
        document.finish();
    }
    return inEncoding(std::move(doc), encoding);
}

}  // namespace

LxResultsDocument::LxResultsDocument(int form, std::string* whole, std::ostream* stream)
    : form_(form), out_(std::make_unique<DocumentOut>(whole, stream)) {
    if (form_ == FORM_JSON) openJSON(*out_);
}

LxResultsDocument::~LxResultsDocument() = default;

void LxResultsDocument::rows(const LxResults& results, std::size_t count) {
    ResultView view{results, std::string()};
    if (count > view.count()) count = view.count();
    for (std::size_t i = 0; i < count; ++i, ++rows_) {
        if (form_ == FORM_JSON) {
            if (rows_ > 0) out_->put(",\n");
            writeJSON(results, view, i, *out_);
        } else if (form_ == FORM_CSV) {
            writeCSV(results, view, i, *out_);
        } else {
            writeHRF(results, view, i, *out_);
        }
    }
}

void LxResultsDocument::finish() {
    if (form_ == FORM_JSON) closeJSON(*out_);
    out_->drain();
}

void LxResultsDocument::retarget(std::string* whole, std::ostream* stream) { out_->retarget(whole, stream); }

std::string anyResultsToHRF(const LxResults& results, int encoding) {
    return whole(results, encoding, FORM_TEXT, 2, 80);
}

std::string anyResultsToCSV(const LxResults& results, int encoding) {
    return whole(results, encoding, FORM_CSV, 2, 80);
}

std::string anyResultsToJSON(const LxResults& results, int encoding) {
    // Escapes of control characters take up to six bytes for one.
    return whole(results, encoding, FORM_JSON, 6, 200);
}

void writeResults(const LxResults& results, int form, int encoding, std::ostream& stream) {
    if (encoding != ENC_UTF8) {
        // Converted whole: a document in another encoding is made at once.
        const std::string doc = form == FORM_JSON  ? anyResultsToJSON(results, encoding)
                                : form == FORM_CSV ? anyResultsToCSV(results, encoding)
                                                   : anyResultsToHRF(results, encoding);
        stream.write(doc.data(), static_cast<std::streamsize>(doc.size()));
        return;
    }
    LxResultsDocument document(form, nullptr, &stream);
    document.rows(results, results.files.size());
    document.finish();
}

std::string LxParlune::resultsToHRF(int encoding) {
    return anyResultsToHRF(results, encoding == ENC_DEFAULT ? ENC_UTF8 : encoding);
}

std::string LxParlune::resultsToCSV(int encoding) {
    return anyResultsToCSV(results, encoding == ENC_DEFAULT ? ENC_UTF8 : encoding);
}

std::string LxParlune::resultsToJSON(int encoding) {
    return anyResultsToJSON(results, encoding == ENC_DEFAULT ? ENC_UTF8 : encoding);
}

std::string printBytesHex(const std::string& text) {
    std::string out;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        double value = static_cast<unsigned char>(text[i]);
        numHexToText(value, digits);
        if (i > 0) out += ' ';
        out += digits;
    }
    return out;
}

void output(const std::string& text) { output(text, Parlune::encoding); }

void output(const std::string& text, int encoding) {
    // The id 1 ("default") names no concrete encoding; until the thread's
    // encoding is settled, text goes out as UTF-8 rather than vanishing.
    // UTF-8 text is written as it is, without a copy.
    if (encoding == ENC_DEFAULT || encoding == ENC_UTF8) {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    const std::string bytes = utf8ToEnc(text, encoding);
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Parlune
