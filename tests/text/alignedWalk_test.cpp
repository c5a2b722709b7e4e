#include "text/alignedWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/encoding.h"

using namespace Parlune;

namespace {

// One stop of the walk: offsets and lengths on both sides.
struct Stop {
    std::uint64_t utf8Pos, textPos, utf8Length, textLength;
    bool operator==(const Stop& o) const {
        return utf8Pos == o.utf8Pos && textPos == o.textPos && utf8Length == o.utf8Length && textLength == o.textLength;
    }
};

std::ostream& operator<<(std::ostream& out, const Stop& s) {
    return out << "{" << s.utf8Pos << ", " << s.textPos << ", " << s.utf8Length << ", " << s.textLength << "}";
}

}  // namespace

TEST(AlignedWalk, StepsBothSidesOneCharacterAtATime) {
    struct Case {
        const char* name;
        std::string text;
        int encoding;
        std::vector<Stop> want;
        std::uint64_t endText;  // the text's offset once the walk is over and skipDropped ran
    };
    const std::string beyond("\x00\x00\x11\x00", 4);  // U+110000 in UTF-32LE: no UTF-8 form
    const std::vector<Case> cases = {
        {"utf8", "a\xC3\xA9z", ENC_UTF8, {{0, 0, 1, 1}, {1, 1, 2, 2}, {3, 3, 1, 1}}, 4},
        // A last sequence cut short keeps the length its first byte announces.
        {"utf8 cut short", "a\xE2\x82", ENC_UTF8, {{0, 0, 1, 1}, {1, 1, 3, 3}}, 4},
        {"latin1", "a\xE9z", ENC_LATIN1, {{0, 0, 1, 1}, {1, 1, 2, 1}, {3, 2, 1, 1}}, 3},
        {"utf32 unit beyond Unicode",
         std::string("a\0\0\0", 4) + beyond + std::string("b\0\0\0", 4),
         ENC_UTF32L,
         {{0, 0, 1, 4}, {1, 8, 1, 4}},
         12},
        {"utf32 dropped at the end", std::string("a\0\0\0", 4) + beyond, ENC_UTF32L, {{0, 0, 1, 4}}, 8},
        // A last UTF-16 unit cut short by the end of the text ends with it.
        {"utf16 odd length", std::string("a\0b", 3), ENC_UTF16L, {{0, 0, 1, 2}, {1, 2, 1, 1}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string utf8 = c.encoding == ENC_UTF8 ? c.text : encToUtf8(c.text, c.encoding);
        LxAlignedWalk walk(c.text, utf8, c.encoding);
        std::vector<Stop> got;
        while (walk.atCharacter()) {
            got.push_back({walk.utf8Pos(), walk.textPos(), walk.utf8Length(), walk.textLength()});
            walk.step();
        }
        EXPECT_EQ(got, c.want);
        walk.skipDropped();
        EXPECT_EQ(walk.textPos(), c.endText);
    }
}
