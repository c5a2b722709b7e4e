// Similarity measures and the threshold rule of nearest search.
//
// Every rating runs from 0 (nothing in common) to 1 (equal). Characters are
// compared after the simple one-code-point upper-case mapping, so "Test" and
// "TEST" rate 1. The kernels the measures run on (engine/measureKernels.h)
// and the random string generator (engine/randomText.h) come with this
// header; the nearest and block searches are in engine/nearestSearch.h.
#pragma once

#include <string>

#include "engine/measureKernels.h"
#include "engine/randomText.h"

namespace Parlune {

// Levenshtein rating over code points: 1 - distance / longer length.
// Two empty texts rate 1, one empty text 0.
double levenDistance(const std::string& s1, std::string s2);

// The Levenshtein rating, times 0.8 when the upper-cased first three quarters
// (by bytes, of the first text's length) of the two texts differ.
double levenPlusDistance(const std::string& s1, std::string s2);

// Jaro rating over UTF-32 texts, and the same over UTF-8 texts.
double jaroDistance(const std::u32string& s1, const std::u32string& s2);
double jaroDistance(const std::string& s1, const std::string& s2);

// Jaro-Winkler: a Jaro rating above 0.7 is raised for a common prefix of up to
// four code points.
double jaroWinklerDistance(const std::u32string& s1, const std::u32string& s2);
double jaroWinklerDistance(const std::string& s1, const std::string& s2);

// The minimum rating nearest search stores: the threshold rounded up to two
// decimals, taken as the decimal the caller wrote (0.55 stays 0.55, 0.801
// becomes 0.81). Infinite and NaN thresholds come back unchanged.
double roundThreshold(double threshold);

}  // namespace Parlune
