// Writers of a result set as human-readable lines, CSV lines or one JSON
// document, each assembled in UTF-8 and handed back in the encoding the
// caller names; and the small print helpers for standard output.
// printPosition and printNumber live in runtime/print.h.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/LxResults.h"

namespace Parlune {

// One line per result: [begin, end] "text" tag:"tag" (or , "rating").
std::string anyResultsToHRF(const LxResults& results, int encoding);
// One CSV line per result, no header line.
std::string anyResultsToCSV(const LxResults& results, int encoding);
// One JSON document {"results": [...]}.
std::string anyResultsToJSON(const LxResults& results, int encoding);

// The forms of a result document: the form writeResults writes and the form
// the program prints its results in. Any other number is taken as FORM_TEXT.
enum ResultForm : int {
    FORM_CSV = 21,   // one CSV line per result (-u)
    FORM_JSON = 22,  // one JSON document (-v)
    FORM_TEXT = 23,  // human-readable lines, the program's default
};

// Writes the document of one of the forms above to the stream as it is made,
// in pieces, with the bytes the matching function above hands back: a large
// result set is printed without its document being held in memory whole.
void writeResults(const LxResults& results, int form, int encoding, std::ostream& stream);

// The buffer a document is put together in before its bytes go on (writers.cpp).
class DocumentOut;

// The UTF-8 document of one of the forms above, written in parts for results
// that come in batches while a run goes on: the opening when it is made, the
// rows of each batch, the closing at finish(). Together the parts are the
// bytes the functions above make for all the results at once, which are made
// this way too. Bytes go on in pieces to the string (appended) or the stream
// named last.
class LxResultsDocument {
public:
    LxResultsDocument(int form, std::string* whole, std::ostream* stream);
    // Hands on what is still buffered.
    ~LxResultsDocument();
    LxResultsDocument(const LxResultsDocument&) = delete;
    LxResultsDocument& operator=(const LxResultsDocument&) = delete;

    // The rows of the first `count` results of the set, behind the rows
    // written before.
    void rows(const LxResults& results, std::size_t count);
    // The closing of the document, handed on with everything before it.
    void finish();
    // Hands on what is buffered; later bytes go to the string or the stream.
    void retarget(std::string* whole, std::ostream* stream);
    // Rows written so far.
    std::size_t rowCount() const { return rows_; }

private:
    int form_;
    std::size_t rows_ = 0;
    std::unique_ptr<DocumentOut> out_;
};

// Every byte as upper-case hexadecimal without leading zeros, separated by blanks.
std::string printBytesHex(const std::string& text);

// Writes the UTF-8 text to standard output in the calling thread's encoding
// (or the given one); adds no line end and does not flush.
void output(const std::string& text);
void output(const std::string& text, int encoding);

}  // namespace Parlune
