// Strict transcoding, piece by piece, for whole files: a character that the
// source encoding does not define, or that the target cannot hold, stops the
// conversion instead of being dropped or replaced.
#pragma once

#include <cstddef>
#include <string_view>

namespace Parlune {

enum class ConvertStop {
    Done,     // the whole piece is converted
    Cut,      // the piece ends inside a character: give its bytes again with the next piece
    Invalid,  // the bytes at `used` are no character of the source encoding
    NoForm,   // the character at `used` has no form in the target encoding
};

struct ConvertStep {
    std::size_t used = 0;     // input bytes converted (the stop lies there)
    std::size_t written = 0;  // output bytes written
    ConvertStop stop = ConvertStop::Done;
};

// Output room convertStrict needs for an input of `size` bytes.
std::size_t strictRoom(int src, int dst, std::size_t size);
// Converts `in` from src to dst into `out` (strictRoom bytes of room), up to
// the first character that cannot be converted exactly. `last`: nothing
// follows the piece, so a character cut short by its end is invalid. Both
// ids must name encodings (isEncodingId).
ConvertStep convertStrict(std::string_view in, int src, int dst, bool last, char* out);

}  // namespace Parlune
