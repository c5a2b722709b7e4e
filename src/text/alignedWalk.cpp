#include "text/alignedWalk.h"

#include <algorithm>

#include "text/encoding.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// A unit whose value lies beyond Unicode (and is not the decoder's mark of
// an invalid sequence): the conversion to UTF-8 leaves it out.
bool droppedUnit(char32_t cp) { return static_cast<std::int32_t>(cp) >= 0 && cp > 0x10FFFF; }

}  // namespace

LxAlignedWalk::LxAlignedWalk(const std::string& text, const std::string& utf8, int encoding)
    : text(text), utf8(utf8), encoding(encoding), sameText(encoding == ENC_UTF8 || encoding == ENC_DEFAULT) {}

void LxAlignedWalk::skipDropped() {
    if (sameText) return;
    while (s < text.size()) {
        char32_t cp = 0;
        const std::uint64_t m = static_cast<std::uint64_t>(getCP(text, s, cp, encoding));
        if (m != 0 && !droppedUnit(cp)) {
            length = m;
            return;
        }
        s += m == 0 ? 1 : m;
    }
}

bool LxAlignedWalk::atCharacter() {
    if (b >= utf8.size()) return false;
    skipDropped();
    return s < text.size();
}

void LxAlignedWalk::step() {
    const std::uint64_t n = utf8Length();
    s += textLength();
    b += n;
}

std::uint64_t LxAlignedWalk::utf8Length() const { return static_cast<std::uint64_t>(getCPSize(utf8, b)); }

std::uint64_t LxAlignedWalk::textLength() const {
    if (sameText) return utf8Length();
    return std::min(length, text.size() - s);
}

}  // namespace Parlune
