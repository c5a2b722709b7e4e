// Nearest and block search: a similarity pattern against a text.
#pragma once

#include <string>

#include "engine/LxResults.h"
#include "text/LxAccess.h"

namespace Parlune {

// Stores in results (kind 2) every word or window of the text that rates at
// least the threshold, rounded up to two decimals, against the pattern by the
// measure the settings choose; true when any was stored.
bool findNearest(const std::string& pattern, LxAccess& access, LxResults& results, double threshold);
// Rates the whole text against the pattern by the block measure of the
// settings and stores one result (kind 3) when it reaches the threshold.
bool compareBlock(const std::string& pattern, LxAccess& access, LxResults& results, double threshold);

}  // namespace Parlune
