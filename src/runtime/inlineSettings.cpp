// Cutting the inline settings block ("%" and a JSON object) out of a script.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "text/LxAccess.h"
#include "text/finders.h"
#include "text/globals.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// Bytes of the code point at pos; at least one, so every walk moves on.
std::uint64_t stepAt(const std::string& source, std::uint64_t pos) {
    const int length = getCPSize(source, pos);
    return length > 0 ? static_cast<std::uint64_t>(length) : 1;
}

bool isScriptQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

// Position just behind the text literal that opens at pos, by the rule the
// compiler reads literals with: a backslash keeps the next character from
// closing it. An unclosed literal runs to the end of the script.
std::uint64_t skipLiteral(const std::string& source, std::uint64_t pos) {
    const char quote = source[pos];
    std::uint64_t p = pos + 1;
    while (p < source.size()) {
        if (source[p] == '\\') {
            p += 1;
            if (p < source.size()) p += stepAt(source, p);
            continue;
        }
        if (source[p] == quote) return p + 1;
        p += stepAt(source, p);
    }
    return source.size();
}

// Position of the line end that closes the comment opening at pos.
std::uint64_t skipComment(const std::string& source, std::uint64_t pos) {
    const std::uint64_t end = source.find_first_of("\r\n", pos);
    return end == std::string::npos ? source.size() : end;
}

}  // namespace

std::string LxConfig::read(std::string& source) {
    initBase();
    std::uint64_t openMarker = NPOS;
    std::uint64_t examined = NPOS;
    try {
        LxAccess access;
        access.assignString(&source);
        const std::string& marker = ctrlConfig;
        std::uint64_t pos = 0;
        while (pos < source.size()) {
            // A "%" in a text literal, a name or a comment is text the script
            // searches for or a remark, not a settings marker.
            if (isScriptQuote(source[pos])) {
                pos = skipLiteral(source, pos);
                continue;
            }
            if (!ctrlName.empty() && source.compare(pos, ctrlName.size(), ctrlName) == 0) {
                // A name between two "#" has no escape; an unclosed one runs to the end.
                const std::uint64_t close = source.find(ctrlName, pos + ctrlName.size());
                pos = close == std::string::npos ? source.size() : close + ctrlName.size();
                continue;
            }
            if (source.compare(pos, 2, "//") == 0) {
                pos = skipComment(source, pos);
                continue;
            }
            if (!marker.empty() && source.compare(pos, marker.size(), marker) == 0) {
                examined = pos;
                const std::uint64_t open = findStr(access, ctrlBlockBegin, pos);
                if (open == NPOS) {
                    setError(ERR_NO_CONFIG_END, pos, source);
                    return std::string();
                }
                const std::uint64_t close = findMarkedBlock(access, open, ctrlBlockBegin, ctrlBlockEnd, {}, {"\""});
                if (close != NPOS) {
                    std::string block = source.substr(open, close - open + 1);
                    source.erase(pos, close - pos + 1);
                    return block;
                }
                openMarker = pos;
                pos = open + ctrlBlockBegin.size();
                examined = NPOS;
                continue;
            }
            const std::uint64_t length = stepAt(source, pos);
            if (pos + length > source.size()) break;
            pos += length;
        }
        // A block that never closes would otherwise take the rest of the
        // script with it; the script is refused at its marker instead.
        if (openMarker != NPOS) setError(ERR_NO_CONFIG_END, openMarker, source);
        return std::string();
    } catch (...) {
        const std::uint64_t where = examined != NPOS ? examined : openMarker;
        setError(ERR_NO_CONFIG_END, where, source);
        return std::string();
    }
}

}  // namespace Parlune
