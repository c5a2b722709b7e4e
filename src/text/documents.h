// Between a file name a user gives and the text the engine searches: the
// optional encoding prefix of a file name ("utf16l//data/in.txt") and the
// plain-text version of a document made by an outside converter.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Parlune {

// How long one run of an outside converter may take. Real documents take
// seconds at most (measured on a busy machine: pandoc about 6 s for a
// 300-page .docx, 3 s for the same as .odt, pdftotext 0.5 s for a 300-page
// PDF); a small document built to keep a converter busy (a .docx of 200,000
// one-word paragraphs keeps pandoc running for over ten minutes) would
// otherwise hold a folder search for as long as it likes.
constexpr std::chrono::seconds CONVERSION_TIME_LIMIT{60};

// While one lives, the conversions of this thread are given `limit` instead
// of CONVERSION_TIME_LIMIT (the tests shorten it). One per thread at a time.
class ConversionTimeLimit {
public:
    explicit ConversionTimeLimit(std::chrono::milliseconds limit);
    ~ConversionTimeLimit();
    ConversionTimeLimit(const ConversionTimeLimit&) = delete;
    ConversionTimeLimit& operator=(const ConversionTimeLimit&) = delete;
};

// Reads an encoding prefix off a file argument. When the text before
// the first "//" is a known encoding name of 1 to 9 bytes, the name and the
// "//" are removed and the name's id is returned without opening the file.
// Otherwise the whole (trimmed) text is the path: the file's byte order mark
// decides, else the thread's encoding; a file that cannot be opened gives 1
// and leaves the accessor's error in the error state. A FIFO, device or
// socket is not opened (its bytes belong to its reader): the thread's
// encoding, no error.
int getFileEncoding(std::string& fileSpec);

// The id of an encoding name (case-insensitive), -1 for an unknown name.
int getEncID(std::string& name);

// The path of a plain-text version of the document: the path itself for
// plain-text extensions; for PDF and the office formats a fresh private
// temporary file (mode 0600) written by the converter, which the caller
// removes once it has read it (the result then differs from the argument);
// "NULL" when there is no plain-text version. A converter failure leaves its
// message in the error state.
std::string decodeFile(const std::string& path);
// decodeFile for a path already known to name a regular file (a folder
// listing said so): the same result without asking the file system again.
std::string decodeRegularFile(const std::string& path);

// True when the path's extension marks a text that is searched as it is
// (decodeFile returns such a path unchanged).
bool plainTextPath(const std::string& path);

// True when the path's extension names a file that has a plain-text
// version: plain text, PDF or a format of the document converter.
bool readablePath(const std::string& path);

// Removes a plain-text version that decodeFile made, once it has been read.
// Until then a signal that ends the program removes it as well.
void removeDecoded(const std::string& decoded);

// Starts the program directly (searched through PATH when the name holds no
// slash), every argument passed on its own, no shell, in a process group of
// its own; waits for it, at most the conversion time limit: then the program
// and everything it started are ended. True when it ended with status 0;
// otherwise the error state says why.
bool callSystem(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace Parlune
