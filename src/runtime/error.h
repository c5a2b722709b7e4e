// Per-thread error state, the fixed error texts and the log.
#pragma once

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/LxConfig.h"
#include "runtime/state.h"

namespace Parlune {

// The 33 error texts; a message is one of them, mostly followed by ", " and a
// detail.
extern const std::string ERR_NONE;
extern const std::string ERR_FATAL;
extern const std::string ERR_SYNTAX;
extern const std::string ERR_NO_GROUP_BEGIN;
extern const std::string ERR_NO_GROUP_END;
extern const std::string ERR_NO_BLOCK_BEGIN;
extern const std::string ERR_NO_BLOCK_END;
extern const std::string ERR_NO_TEXT_END;
extern const std::string ERR_NO_NAME_END;
extern const std::string ERR_NO_NAME;
extern const std::string ERR_NO_RANGE_BEGIN;
extern const std::string ERR_NO_RANGE_END;
extern const std::string ERR_NO_OPR_BEGIN;
extern const std::string ERR_NO_OPR_END;
extern const std::string ERR_NO_OPD_END;
extern const std::string ERR_NO_TEMPLATE_END;
extern const std::string ERR_NO_TEMPLATE;
extern const std::string ERR_NESTED_TEMPLATE;
extern const std::string ERR_TEMPLATE_NAME;
extern const std::string ERR_DUPLICATE_TEMPLATE;
extern const std::string ERR_NO_CONFIG_END;
extern const std::string ERR_INVALID_CONFIG;
extern const std::string ERR_WRONG_OPERAND;
extern const std::string ERR_EMPTY_OPERAND;
extern const std::string ERR_BROKEN_RANGE;
extern const std::string ERR_NUMBER_RANGE;
extern const std::string ERR_OPD_TYPE;
extern const std::string ERR_INVALID_CODE;
extern const std::string ERR_UNKNOWN_IDENTIFIER;
extern const std::string ERR_FILE;
extern const std::string ERR_SYSTEM;
extern const std::string ERR_SOURCE;
extern const std::string ERR_PARAMETER;

// The calling thread's error state.
extern thread_local std::string& errorMsg;
extern thread_local std::string& errorExp;
extern thread_local unsigned long& errorPos;

// Process-wide log channel: 0 none, 1 standard output, 2 the thread's log
// buffer, 3 the log file. logMutex is held while one line is written to
// standard output or to the log file.
extern std::atomic<int> logChannel;
extern std::mutex logMutex;
extern std::ofstream fileChannel;

void clearError();
// Records an error without position and logs "error: " + message.
void setError(const std::string& message);
// Records an error at a byte position of a text, with an excerpt of that text
// in errorExp (position -1: the end of the text).
void setError(const std::string& message, unsigned long position, const std::string& source);

// Appends one line to the log channel; a position of -2 is not given.
void log(const std::string& text, unsigned long a = static_cast<unsigned long>(-2),
         unsigned long b = static_cast<unsigned long>(-2));
// Selects the log channel: "default", "stdout", "buffer" or a file name with ".".
// A log file that is one of the run's files (setRunFiles) is refused before
// anything is opened: "file error, the log file cannot be '<name>'", the
// channel stays as it was.
bool initLog(const std::string& name);
// Names the files the process's run reads or writes (script, text, output,
// settings; an encoding prefix such as "utf8//" is left out, empty names are
// ignored): opening the log file over one of them would empty it.
void setRunFiles(const std::vector<std::string>& paths);

LxConfig& getConfig();
std::string& getLogBuffer();
std::string& getErrorMsg();
std::string& getErrorExp();
unsigned long getErrorPos();

}  // namespace Parlune
