// Converting a text between encodings, lossy: a byte the source leaves
// undefined and a character the target cannot hold are dropped.
#pragma once

#include <string>
#include <string_view>

namespace Parlune {

// Converts text from encoding src to encoding dst. Equal ids copy the text;
// an unknown id (1 included) on either side gives the empty string.
// Throws std::logic_error for a null text with a non-zero length.
std::string encSrcToDst(std::string_view text, int src, int dst);
std::string encSrcToDst(const char* text, unsigned long length, int src, int dst);
std::string encToUtf8(std::string_view text, int encoding);
std::string utf8ToEnc(std::string_view text, int encoding);

}  // namespace Parlune
