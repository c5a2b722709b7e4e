// Writers of a result set as human-readable lines, CSV lines or one JSON
// document, each assembled in UTF-8 and handed back in the encoding the
// caller names; and the small print helpers for standard output.
// printPosition and printNumber live in runtime/print.h.
#pragma once

#include <string>

#include "engine/LxResults.h"

namespace Parlune {

// One line per result: [begin, end] "text" tag:"tag" (or , "rating").
std::string anyResultsToHRF(const LxResults& results, int encoding);
// One CSV line per result, no header line.
std::string anyResultsToCSV(const LxResults& results, int encoding);
// One JSON document {"results": [...]}.
std::string anyResultsToJSON(const LxResults& results, int encoding);

// Every byte as upper-case hexadecimal without leading zeros, separated by blanks.
std::string printBytesHex(const std::string& text);

// Writes the UTF-8 text to standard output in the calling thread's encoding
// (or the given one); adds no line end and does not flush.
void output(const std::string& text);
void output(const std::string& text, int encoding);

} // namespace Parlune
