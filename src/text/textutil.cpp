#include "text/textutil.h"

#include <Poco/String.h>
#include <Poco/StringTokenizer.h>
#include <Poco/UTF8String.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "text/fileread.h"
#include "text/filewriter.h"

namespace Parlune {

namespace {

int threeWay(int sign) {
    if (sign < 0) return CMP_LESS;
    if (sign > 0) return CMP_GREATER;
    return CMP_EQUAL;
}

// Escape text of each control byte 0x00..0x1F.
const char* const kControlEscapes[32] = {"\\x00", "\\x01", "\\x02", "\\x03", "\\x04", "\\x05", "\\x06", "\\a",
                                         "\\b",   "\\t",   "\\n",   "\\v",   "\\f",   "\\r",   "\\x0e", "\\x0f",
                                         "\\x10", "\\x11", "\\x12", "\\x13", "\\x14", "\\x15", "\\x16", "\\x17",
                                         "\\x18", "\\x19", "\\x1A", "\\x1B", "\\x1C", "\\x1D", "\\x1E", "\\x1F"};

}  // namespace

void replacePart(std::string& text, const std::string& part, const std::string& replacement) {
    if (part.empty()) return;
    std::size_t pos = 0;
    while ((pos = text.find(part, pos)) != std::string::npos) {
        text.replace(pos, part.size(), replacement);
        pos += replacement.size();
    }
}

void unescape(std::string& text) { replacePart(text, "\\\\", "\\"); }

void printCtrl(std::string& text) {
    // One pass over the bytes gives the same result as one replacement pass
    // per byte value, since the escapes hold only printable ASCII.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            out += kControlEscapes[u];
        } else {
            out += c;
        }
    }
    text.swap(out);
}

std::string trimArg(const std::string& text) {
    std::string copy = text;
    if (!copy.empty() && copy.front() == '"') copy.erase(0, 1);
    if (!copy.empty() && copy.back() == '"') copy.pop_back();
    return copy;
}

std::string trimText(const std::string& text) { return Poco::trim(text); }

std::string lowerText(const std::string& text) { return Poco::UTF8::toLower(text); }

std::string upperText(const std::string& text) { return Poco::UTF8::toUpper(text); }

bool isLowerText(const std::string& text) { return lowerText(text) == text; }

bool isUpperText(const std::string& text) { return upperText(text) == text; }

int compareText(const std::string& a, const std::string& b) {
    // std::string::compare uses char_traits<char>, which compares as unsigned char.
    return threeWay(a.compare(b));
}

int compareTextICase(const std::string& a, const std::string& b) { return threeWay(Poco::UTF8::icompare(a, b)); }

int compareCollation(const std::string& a, const std::string& b) { return compareText(a, b); }

std::size_t findText(std::vector<std::string>& list, const std::string& text) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == text) return i;
    }
    return std::size_t(-1);
}

bool readFromFile(const std::string& path, std::string& output) {
    output.clear();
    // Only a regular file has a whole content: a FIFO would wait for a writer
    // and a device such as /dev/zero would never end. Neither is opened.
    std::uint64_t size = 0;
    OpenFailure why = OpenFailure::none;
    const int fd = openRegularFile(path, size, why);
    if (fd < 0) return false;
    // The size is a first guess: a file that grows while it is read is read
    // to its end all the same (one byte more is asked to see the end).
    std::uint64_t have = 0;
    std::uint64_t room = size + 1;
    for (;;) {
        output.resize(static_cast<std::size_t>(have + room));
        const std::uint64_t got = readAt(fd, &output[have], room, have);
        have += got;
        if (got < room) break;
        room = std::max<std::uint64_t>(room, 1 << 16);
    }
    output.resize(static_cast<std::size_t>(have));
    close(fd);
    return true;
}

bool writeToFile(const std::string& path, const std::string& text) {
    // A full disk or a failing close must not be reported as success, nor
    // cost the file's old content.
    return writeFileSafely(path, text) == WriteStatus::Ok;
}

void tokenize(const std::string& text, const std::string& separators, std::vector<std::string>& output) {
    output.clear();
    if (text.empty()) return;
    Poco::StringTokenizer tokens(text, separators);
    for (const std::string& token : tokens) output.push_back(trimText(token));
}

}  // namespace Parlune
