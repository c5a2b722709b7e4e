// The file replace and split of a caller that reads no result afterwards
// (the command-line program): the results of a file read as UTF-8 go into
// the output as the run makes them, so that neither the results nor the file
// are ever held whole. The output is the same as that of
// LxParlune::replaceFile and LxParlune::splitFile, and so is every message;
// the engine keeps only the results the run did not hand out, and
// LxParlune::resultTotal() counts them all.
#pragma once

#include <string>

#include "engine/LxParlune.h"

namespace Parlune {

bool replaceFileHandingOut(LxParlune& engine, const std::string& inPath, const std::string& outPath,
                           const std::string& replacement, int encoding);
bool splitFileHandingOut(LxParlune& engine, const std::string& inPath, const std::string& outPath, int encoding);

}  // namespace Parlune
