// Walking a text and its UTF-8 form side by side, one character at a time,
// to carry offsets in the one over to the other.
#pragma once

#include <cstdint>
#include <string>

namespace Parlune {

// The UTF-8 form is what the conversion made of the text (encToUtf8). What
// the conversion left out of it - a byte the text's encoding cannot read, a
// unit whose value lies beyond U+10FFFF - is stepped over on the text's side
// alone, so the two stay aligned and the offsets behind it stay right. A text
// in UTF-8 (or of encoding 1, taken as the UTF-8 form itself) steps exactly
// as its UTF-8 form and is never decoded.
class LxAlignedWalk {
public:
    LxAlignedWalk(const std::string& text, const std::string& utf8, int encoding);

    // Steps the text's side over what has no counterpart in the UTF-8 form,
    // up to the text's end; the UTF-8 side stays where it is.
    void skipDropped();
    // True when a character follows on both sides: not at the end of the
    // UTF-8 form, and (after skipDropped) not at the end of the text.
    bool atCharacter();
    // Moves both sides past the current character (atCharacter was true).
    void step();

    std::uint64_t utf8Pos() const { return b; }
    std::uint64_t textPos() const { return s; }
    // Bytes of the current character in the UTF-8 form, as its first byte
    // announces them.
    std::uint64_t utf8Length() const;
    // Bytes of the current character in the text (atCharacter was true): a
    // last character cut short by the end of the text ends with the text.
    std::uint64_t textLength() const;

private:
    const std::string& text;
    const std::string& utf8;
    int encoding;
    bool sameText;
    std::uint64_t b = 0;       // offset in the UTF-8 form
    std::uint64_t s = 0;       // offset in the text
    std::uint64_t length = 0;  // bytes of the character at s, once skipDropped decoded it
};

}  // namespace Parlune
