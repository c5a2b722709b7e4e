// Brings a result set back into the caller's terms after the engine ran over
// the UTF-8 form of the caller's text: texts and tags in the caller's
// encoding, positions as the position type asks (none, byte offsets in the
// caller's text, or character indexes).
#include "engine/LxParlune.h"
#include "text/encoding.h"
#include "text/globals.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// Bytes that one code point of the caller's text becomes in the UTF-8 text,
// as the conversion writes it: nothing for a value beyond U+10FFFF, one byte
// for the invalid value (and any other with the top bit set).
int utf8LengthOf(char32_t cp) {
    if (static_cast<std::int32_t>(cp) < 0) return 1;
    char bytes[4];
    return encodeCP(cp, bytes);
}

// Walks the UTF-8 text and the caller's text side by side, one character at a
// time, and maps the results strictly one after another in stored order.
// Results whose begin or end never falls on a character boundary (unset,
// inside a character, overlapping or out of order) stop the mapping: they
// and every result behind them keep their UTF-8 byte offsets.
void mapPositions(const std::string& callerText, const std::string& utf8Text, LxResults& results, int encoding,
                  int positionType) {
    std::vector<std::vector<std::uint64_t>>& positions = results.positions;
    const std::size_t count = positions.size();
    // A UTF-8 caller's text is the engine's text itself: both sides step alike.
    const bool sameText = encoding == ENC_UTF8 || encoding == ENC_DEFAULT;
    const std::uint64_t callerSize = callerText.size();
    std::uint64_t b = 0;  // offset in the UTF-8 text
    std::uint64_t s = 0;  // offset in the caller's text
    std::uint64_t c = 0;  // character index
    std::size_t k = 0;    // result being mapped
    bool open = false;
    char32_t cp = 0;
    while (k < count && b < utf8Text.size() && s < callerSize) {
        const std::uint64_t n = getCP(utf8Text, b, cp);
        std::uint64_t m = n;
        if (!sameText) {
            // What the conversion left out of the UTF-8 text - a byte the
            // caller's encoding cannot read, a unit whose value lies beyond
            // U+10FFFF - is stepped over on the caller's side alone, so the
            // two texts stay aligned and the offsets behind it stay right.
            char32_t callerCP = 0;
            m = static_cast<std::uint64_t>(getCP(callerText, s, callerCP, encoding));
            if (m == 0) {
                ++s;
                continue;
            }
            if (utf8LengthOf(callerCP) == 0) {
                s += m;
                continue;
            }
            // A last unit cut short by the end of the text (an odd byte of
            // UTF-16, say) was still read as a character; it ends with the
            // text, not past it.
            if (m > callerSize - s) m = callerSize - s;
        }
        const std::uint64_t last = b + n - 1;
        std::vector<std::uint64_t>& pair = positions[k];
        if (pair.size() >= 2) {
            const std::uint64_t mappedBegin = positionType == 2 ? s : c;
            const std::uint64_t mappedEnd = positionType == 2 ? s + m - 1 : c;
            if (!open && pair[0] == b) {
                pair[0] = mappedBegin;
                if (pair[1] == last) {
                    pair[1] = mappedEnd;
                    ++k;
                } else {
                    open = true;
                }
            } else if (open && pair[1] == last) {
                pair[1] = mappedEnd;
                ++k;
                open = false;
            }
        }
        ++c;
        b += n;
        s += m;
    }
}

}  // namespace

void encodeResults(const std::string& callerText, const std::string& utf8Text, LxParlune& engine, int encoding) {
    LxResults& results = engine.results;
    const int positionType = results.positionType;
    if (encoding != 2 && !results.files.empty()) {
        for (std::string& found : results.texts) found = utf8ToEnc(found, encoding);
        for (std::string& resultTag : results.tags) resultTag = utf8ToEnc(resultTag, encoding);
        if (positionType == 1)
            for (std::vector<std::uint64_t>& pair : results.positions)
                for (std::uint64_t& bound : pair) bound = NOT_REPORTED;
    }
    results.encoding = encoding;
    if (positionType == 1) return;
    if (!utf8Text.empty()) mapPositions(callerText, utf8Text, results, encoding, positionType);
}

}  // namespace Parlune
