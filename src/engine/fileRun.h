// A run of the engine over a file that leaves the results in UTF-8 terms,
// for the operations that carry them over to the file's own bytes (the file
// replace and split) or to each file of a folder search. Defined in
// operations.cpp, beside the engine run the other operations share.
#pragma once

#include <string>

#include "engine/LxParlune.h"

namespace Parlune {

// What a file run leaves beside the results, for callers that need the
// file's own terms: the file's encoding and, for a file not in UTF-8, its
// bytes and their UTF-8 form (the text the stored positions refer to).
struct LxFileText {
    bool ran = false;  // the engine ran (the file opened and passed the size limit)
    int encoding = 2;
    std::string bytes;
    std::string utf8;
};

// Runs the engine over a file as LxParlune::matchFile does (error state,
// size limit, byte order mark) but leaves the results in UTF-8 terms: texts
// in UTF-8, positions UTF-8 byte offsets. With finalResults (the caller
// keeps the results of a UTF-8 file as they are) the run may hand results
// to the engine's sink as it goes.
bool runFileUtf8(LxParlune& engine, const std::string& path, int encoding, LxFileText& file, bool finalResults = false);

}  // namespace Parlune
