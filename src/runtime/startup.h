// Process start-up (syntax strings, statement operand masks), thread
// start-up, and the conversion services built on the transcoder.
#pragma once

#include <atomic>
#include <bitset>
#include <string>
#include <vector>

#include "language/codes.h"

namespace Parlune {

// True once initBase has run in this process.
extern std::atomic<bool> initialized;

// Syntax strings taken from the GROUP_SYNTAX rows of the keyword table by initBase; empty
// before it runs.
extern std::string ctrlInfinite;    // "@"
extern std::string ctrlRangeBegin;  // "["
extern std::string ctrlRangeEnd;    // "]"
extern std::string ctrlBlockBegin;  // "{"
extern std::string ctrlBlockEnd;    // "}"
extern std::string ctrlName;        // "#"
extern std::string ctrlSemicolon;   // ";"
extern std::string ctrlNL;          // line feed
extern std::string ctrlCR;          // carriage return
extern std::string ctrlTempBegin;   // "<"
extern std::string ctrlTempEnd;     // ">"
extern std::string ctrlConfig;      // "%"
// Code points that end a template block: line feed, carriage return, ";".
extern std::vector<char32_t> ctrlEndPoints;

// Per StatementCode, bit k set: the statement accepts a root operand of the
// OperandKind k.
extern std::bitset<KIND_LOGICAL + 1> oprParms[STMT_NULL + 1];

// Fills the process-wide tables above; runs once per process, also when
// several threads call it at the same moment.
void initBase();
void finalizeBase();
void finalizeLibrary();
// Makes the calling thread ready: error state cleared, settings file loaded
// (empty path: the default place), log channel opened, caller and log
// encodings settled. False at the first failing step.
bool initLibrary(const std::string& path, int encoding);

// Host-order UTF-16, UTF-32 and wide strings to UTF-8.
std::string conv(const std::u16string& text);
std::string conv(const std::u32string& text);
std::string conv(const std::wstring& text);
// Text in the given encoding to UTF-8; unknown ids give the empty text.
std::string conv(const std::string& text, int encoding);

// Rewrites the source file's text into the target file in the target
// encoding. The target is replaced only once the converted text is ready.
bool fileConvert(const std::string& source, const std::string& target, int sourceEncoding, int targetEncoding);

}  // namespace Parlune
