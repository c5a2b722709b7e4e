// Writers of a result set as human-readable lines, CSV lines or one JSON
// document, each assembled in UTF-8 and handed back in the encoding the
// caller names; and the small print helpers for standard output.
// printPosition and printNumber live in runtime/print.h.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/LxResults.h"

namespace Parlune {

// One line per result: [begin, end] "text" tag:"tag" (or , "rating").
std::string anyResultsToHRF(const LxResults& results, int encoding);
// One CSV line per result, no header line.
std::string anyResultsToCSV(const LxResults& results, int encoding);
// One JSON document {"results": [...]}.
std::string anyResultsToJSON(const LxResults& results, int encoding);

// The forms writeResults knows.
constexpr int FORM_TEXT = 0;  // human-readable lines
constexpr int FORM_CSV = 21;
constexpr int FORM_JSON = 22;

// Writes the document of one of the forms above to the stream as it is made,
// in pieces, with the bytes the matching function above hands back: a large
// result set is printed without its document being held in memory whole.
void writeResults(const LxResults& results, int form, int encoding, std::ostream& stream);

// Every byte as upper-case hexadecimal without leading zeros, separated by blanks.
std::string printBytesHex(const std::string& text);

// Writes the UTF-8 text to standard output in the calling thread's encoding
// (or the given one); adds no line end and does not flush.
void output(const std::string& text);
void output(const std::string& text, int encoding);

}  // namespace Parlune
