// Brings a result set back into the caller's terms after the engine ran over
// the UTF-8 form of the caller's text: texts and tags in the caller's
// encoding, positions as the position type asks (none, byte offsets in the
// caller's text, or character indexes).
#include "engine/LxParlune.h"
#include "text/alignedWalk.h"
#include "text/encoding.h"
#include "text/globals.h"

namespace Parlune {

namespace {

// Walks the UTF-8 text and the caller's text side by side (LxAlignedWalk)
// and maps the results strictly one after another in stored order. Results
// whose begin or end never falls on a character boundary (unset, inside a
// character, overlapping or out of order) stop the mapping: they and every
// result behind them keep their UTF-8 byte offsets.
void mapPositions(const std::string& callerText, const std::string& utf8Text, LxResults& results, int encoding,
                  int positionType) {
    std::vector<std::vector<std::uint64_t>>& positions = results.positions;
    const std::size_t count = positions.size();
    LxAlignedWalk walk(callerText, utf8Text, encoding);
    std::uint64_t c = 0;  // character index
    std::size_t k = 0;    // result being mapped
    bool open = false;
    while (k < count && walk.atCharacter()) {
        const std::uint64_t b = walk.utf8Pos();
        const std::uint64_t s = walk.textPos();
        const std::uint64_t m = walk.textLength();
        const std::uint64_t last = b + walk.utf8Length() - 1;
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
        walk.step();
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
