// The example type of the built-in examples.
#include "cli/examples.h"

namespace Parlune {

LxExmpl::LxExmpl(const std::string& title, const std::string& source, const std::string& text,
                 const std::vector<std::string>& expected)
    : title(title), source(source), text(text), expected(expected) {}

// Passing a fillCount of 0 gives the same full text as the shorter constructor, whatever fillChar
// is.
LxExmpl::LxExmpl(const std::string& title, const std::string& source, const std::string& text,
                 const std::vector<std::string>& expected, std::uint64_t fillCount, char fillChar)
    : title(title), source(source), text(text), expected(expected), fillCount(fillCount), fillChar(fillChar) {}

std::string LxExmpl::fullText() const {
    if (fillCount == 0) return text;
    std::string whole;
    // Reserving the final size keeps the append below from reallocating and copying the fill; for
    // example 47 that is 100,000,002 bytes in one allocation.
    whole.reserve(fillCount + text.size());
    // The fill must go in before the tail, because assign replaces whatever the string holds.
    whole.assign(fillCount, fillChar);
    whole += text;
    return whole;
}

}  // namespace Parlune
