#include "runtime/error.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "runtime/print.h"
#include "runtime/state.h"
#include "text/encoding.h"
#include "text/globals.h"

namespace Parlune {

const std::string ERR_NONE = "";
const std::string ERR_FATAL = "fatal error";
const std::string ERR_SYNTAX = "syntax error";
const std::string ERR_NO_GROUP_BEGIN = "begin of group missing or empty group";
const std::string ERR_NO_GROUP_END = "end of group missing";
const std::string ERR_NO_BLOCK_BEGIN = "begin of block missing";
const std::string ERR_NO_BLOCK_END = "end of block missing";
const std::string ERR_NO_TEXT_END = "end of text missing";
const std::string ERR_NO_NAME_END = "end of name missing";
const std::string ERR_NO_NAME = "name not found";
const std::string ERR_NO_RANGE_BEGIN = "begin of range missing";
const std::string ERR_NO_RANGE_END = "end of range missing";
const std::string ERR_NO_OPR_BEGIN = "begin of operator missing";
const std::string ERR_NO_OPR_END = "end of operator missing or wrong bracket type";
const std::string ERR_NO_OPD_END = "end of operand missing";
const std::string ERR_NO_TEMPLATE_END = "end of template missing";
const std::string ERR_NO_TEMPLATE = "template not found";
const std::string ERR_NESTED_TEMPLATE = "too many nested templates";
const std::string ERR_TEMPLATE_NAME = "illegal template name";
const std::string ERR_DUPLICATE_TEMPLATE = "duplicate template name";
const std::string ERR_NO_CONFIG_END = "end of config setting missing";
const std::string ERR_INVALID_CONFIG = "invalid config setting";
const std::string ERR_WRONG_OPERAND = "wrong number or type of operand(s)";
const std::string ERR_EMPTY_OPERAND = "sub operand(s) missing";
const std::string ERR_BROKEN_RANGE = "broken range";
const std::string ERR_NUMBER_RANGE = "number out of range";
const std::string ERR_OPD_TYPE = "unexpected operand type";
const std::string ERR_INVALID_CODE = "invalid code";
const std::string ERR_UNKNOWN_IDENTIFIER = "unknown identifier";
const std::string ERR_FILE = "file error";
const std::string ERR_SYSTEM = "system error";
const std::string ERR_SOURCE = "invalid source";
const std::string ERR_PARAMETER = "invalid parameter";

std::atomic<int> logChannel{LOG_NONE};
std::mutex logMutex;
std::ofstream fileChannel;

namespace {

// A log buffer above this size gives up its first line for each new one.
constexpr std::string::size_type logBufferLimit = 100000000;

// Name of the log file that fileChannel has open; guarded by logMutex.
std::string logFileName;

// The files of the process's run (setRunFiles), guarded by runFilesMutex.
std::mutex runFilesMutex;
std::vector<std::string> runFiles;

// A path without an encoding prefix ("latin1//in.txt" names in.txt).
std::string withoutEncodingPrefix(const std::string& path) {
    const std::string::size_type separator = path.find("//");
    if (separator == std::string::npos || separator == 0) return path;
    std::string prefix = path.substr(0, separator);
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return encNames.count(prefix) != 0 ? path.substr(separator + 2) : path;
}

// Whether two paths name one file: the same file where both exist, else the
// same place once links and dots are resolved (an output the run makes
// later).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    const bool hasFirst = ::stat(a.c_str(), &first) == 0;
    const bool hasSecond = ::stat(b.c_str(), &second) == 0;
    if (hasFirst && hasSecond) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (hasFirst || hasSecond) return false;
    auto resolved = [](const std::string& path, std::filesystem::path& into) {
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(path, ec);
        if (ec) return false;
        into = std::filesystem::weakly_canonical(whole, ec);
        return !ec;
    };
    std::filesystem::path x;
    std::filesystem::path y;
    return resolved(a, x) && resolved(b, y) && x == y;
}

// Whether the log file would be one of the run's files.
bool isRunFile(const std::string& logName) {
    std::lock_guard<std::mutex> guard(runFilesMutex);
    for (const std::string& file : runFiles) {
        if (sameFile(logName, file)) return true;
    }
    return false;
}

// A line written before the thread's log encoding is settled (ENC_DEFAULT) goes out
// as UTF-8 rather than being lost in the transcoder.
std::string toLogEncoding(const std::string& text, int enc) {
    if (enc == ENC_DEFAULT || enc == ENC_UTF8) return text;
    return utf8ToEnc(text, enc);
}

// Width of one code unit of an encoding: a line end is only a line end when
// it starts on a unit boundary.
std::string::size_type codeUnit(int enc) {
    if (enc == ENC_UTF16L || enc == ENC_UTF16B) return 2;
    if (enc == ENC_UTF32L || enc == ENC_UTF32B) return 4;
    return 1;
}

void appendToBuffer(const std::string& line, int enc) {
    LxThreadState& st = threadState();
    std::string& buf = st.logBuffer;
    std::string::size_type head = std::min(st.logBufferHead, buf.size());
    if (buf.size() - head > logBufferLimit) {
        const std::string lineEnd = toLogEncoding("\n", enc);
        const std::string::size_type unit = codeUnit(enc);
        std::string::size_type found = std::string::npos;
        for (auto p = buf.find(lineEnd, head); p != std::string::npos; p = buf.find(lineEnd, p + 1)) {
            if ((p - head) % unit == 0) {
                found = p;
                break;
            }
        }
        if (found == std::string::npos || lineEnd.empty()) {
            buf.clear();
            head = 0;
        } else {
            head = found + lineEnd.size();
        }
        if (!st.logBufferStrip) {
            st.logBufferStrip = true;
            const std::string marker = toLogEncoding("...\n", enc);
            if (head >= marker.size()) {
                // Reuse the room of the dropped line: nothing moves.
                head -= marker.size();
                buf.replace(head, marker.size(), marker);
            } else {
                buf.replace(0, head, marker);
                head = 0;
            }
        }
        // Dropped lines are given back in large steps only, so the buffer
        // is not moved for every new line.
        if (head > logBufferLimit / 8) {
            buf.erase(0, head);
            head = 0;
        }
    }
    buf += line;
    st.logBufferHead = head;
}

}  // namespace

void clearError() {
    // Called for every result a run stores: one look-up of the thread's
    // record instead of one per field.
    LxThreadState& state = threadState();
    state.errorMsg.clear();
    state.errorExp.clear();
    state.errorPos = NPOS;
}

void setError(const std::string& message) {
    errorMsg = message;
    errorExp = message;
    errorPos = NPOS;
    log("error: " + message, NOT_REPORTED, NOT_REPORTED);
}

void setError(const std::string& message, unsigned long position, const std::string& source) {
    errorMsg = message;
    std::string exp = message + " '";
    if (position == NPOS) {
        std::string::size_type from = source.size() > 20 ? source.size() - 20 : 0;
        exp += source.substr(from);
        exp += " <<<-\n";
    } else {
        // The excerpt never reads outside the text: a position beyond its end
        // is taken as its end.
        std::string::size_type pos = std::min<std::string::size_type>(position, source.size());
        std::string::size_type from = pos > 20 ? pos - 20 : 0;
        exp += source.substr(from, pos - from);
        exp += "->>>";
        exp += source.substr(pos, 30);
        exp += "...'\n";
    }
    errorExp = exp;
    errorPos = position;
    log("error: " + errorExp, NOT_REPORTED, NOT_REPORTED);
}

void log(const std::string& text, unsigned long a, unsigned long b) {
    const int channel = logChannel.load();
    if (channel == LOG_NONE) return;
    std::string line = text;
    if (a != NOT_REPORTED) {
        line += " at(" + printPosition(a);
        if (b != NOT_REPORTED) line += ", " + printPosition(b);
        line += ")";
    }
    line += "\n";
    const int enc = logEncoding;
    line = toLogEncoding(line, enc);
    switch (channel) {
    case LOG_STDOUT: {
        std::lock_guard<std::mutex> guard(logMutex);
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
        break;
    }
    case LOG_BUFFER:
        appendToBuffer(line, enc);
        break;
    case LOG_FILE: {
        // Lines of different threads must not interleave in the file.
        std::lock_guard<std::mutex> guard(logMutex);
        fileChannel.write(line.data(), static_cast<std::streamsize>(line.size()));
        break;
    }
    default:
        break;
    }
}

bool initLog(const std::string& name) {
    if (name == "default") {
        logChannel = LOG_NONE;
        return true;
    }
    if (name == "stdout") {
        logChannel = LOG_STDOUT;
        return true;
    }
    if (name == "buffer") {
        logChannel = LOG_BUFFER;
        LxThreadState& st = threadState();
        st.logBuffer.clear();
        st.logBufferHead = 0;
        return true;
    }
    if (name.find('.') == std::string::npos) {
        setError(ERR_FILE + ", invalid log file name " + name + "\n");
        return false;
    }
    if (isRunFile(name)) {
        setError(ERR_FILE + ", the log file cannot be '" + name + "'");
        return false;
    }
    bool opened;
    {
        std::lock_guard<std::mutex> guard(logMutex);
        // Selecting the file that is already open keeps it (and its lines).
        if (fileChannel.is_open() && logFileName == name && fileChannel.good()) {
            opened = true;
        } else {
            if (fileChannel.is_open()) fileChannel.close();
            fileChannel.clear();
            fileChannel.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
            opened = fileChannel.is_open();
            logFileName = opened ? name : std::string();
        }
    }
    if (opened) {
        logChannel = LOG_FILE;
        return true;
    }
    logChannel = LOG_STDOUT;
    setError(ERR_FILE + ", cannot open log file " + name + "\n");
    return false;
}

void setRunFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        if (!path.empty()) files.push_back(withoutEncodingPrefix(path));
    }
    std::lock_guard<std::mutex> guard(runFilesMutex);
    runFiles.swap(files);
}

LxConfig& getConfig() { return config; }

std::string& getLogBuffer() {
    LxThreadState& st = threadState();
    if (st.logBufferHead > 0) {
        st.logBuffer.erase(0, std::min(st.logBufferHead, st.logBuffer.size()));
        st.logBufferHead = 0;
    }
    return st.logBuffer;
}

std::string& getErrorMsg() { return errorMsg; }
std::string& getErrorExp() { return errorExp; }
unsigned long getErrorPos() { return errorPos; }

}  // namespace Parlune
