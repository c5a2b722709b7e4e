// Text edits, comparisons, whole-file reading and writing, and tokens.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Parlune {

// Comparison results of compareText, compareTextICase and compareCollation.
constexpr int CMP_LESS = 0;
constexpr int CMP_EQUAL = 2;
constexpr int CMP_GREATER = 4;

// Replaces every occurrence of part, left to right, never searching the
// inserted text again. An empty part changes nothing.
void replacePart(std::string& text, const std::string& part, const std::string& replacement);
// Two backslashes become one.
void unescape(std::string& text);
// Control bytes 0x00..0x1F become printable escapes.
void printCtrl(std::string& text);

// Copy without one enclosing double quote at each end.
std::string trimArg(const std::string& text);
// Copy without leading and trailing ASCII white space.
std::string trimText(const std::string& text);
std::string lowerText(const std::string& text);
std::string upperText(const std::string& text);
bool isLowerText(const std::string& text);
bool isUpperText(const std::string& text);

// 0 less, 2 equal, 4 greater; by unsigned bytes.
int compareText(const std::string& a, const std::string& b);
// As compareText, ignoring Unicode case.
int compareTextICase(const std::string& a, const std::string& b);
// The same rule as compareText.
int compareCollation(const std::string& a, const std::string& b);

// Index of the first entry equal to text, or std::size_t(-1).
std::size_t findText(std::vector<std::string>& list, const std::string& text);

// Whole file content into output (emptied first); false when it cannot be
// opened or is no regular file (a FIFO or device is never opened).
bool readFromFile(const std::string& path, std::string& output);
// Writes text in place of the file's content through FileWriter (the old
// content stays on any failure); false when opening, writing or closing fails.
// Sets no error state.
bool writeToFile(const std::string& path, const std::string& text);

// Splits at any of the separator bytes, keeps empty tokens, trims each token.
void tokenize(const std::string& text, const std::string& separators, std::vector<std::string>& output);

}  // namespace Parlune
