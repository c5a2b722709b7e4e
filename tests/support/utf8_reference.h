// UTF-8 as the JSON library's own UTF-8 encoding judges it: a reference
// apart from the engine's decoder, for tests of what must be well-formed.
#pragma once

#include <Poco/UTF8Encoding.h>

#include <cstddef>
#include <string>

namespace support {

// The text with each byte that is no part of a legal UTF-8 sequence
// replaced by U+FFFD, as a JSON document must carry it.
inline std::string legalUtf8(const std::string& text) {
    Poco::UTF8Encoding utf8;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string legal;
    for (std::size_t i = 0; i < text.size();) {
        const int announced = utf8.characterMap()[bytes[i]];
        const std::size_t length = announced >= 0 ? 1 : static_cast<std::size_t>(-announced);
        if (announced != -1 && i + length <= text.size() && utf8.isLegal(bytes + i, static_cast<int>(length))) {
            legal.append(text, i, length);
            i += length;
        } else {
            legal += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return legal;
}

// Whether every byte of the text belongs to a legal UTF-8 sequence.
inline bool wellFormedUtf8(const std::string& text) { return legalUtf8(text) == text; }

}  // namespace support
