/*
 * Builds a keyword table row by copying its three values.
 */
#include "language/keywords.h"

namespace Parlune {

LxIndentifier::LxIndentifier(std::uint16_t group, std::uint16_t code, const std::string& keyword)
    : type(group), id(code), name(keyword) {}

}  // namespace Parlune
