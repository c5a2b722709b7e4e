// The vocabulary of the script language: one row per keyword or syntax
// character, with its group and its code within the group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/codes.h"

namespace Parlune {

// One row of the keyword table (the spelling of the type name is kept).
class LxIndentifier {
public:
    // The group, a KeywordGroup.
    std::uint16_t type;
    // Code within the group.
    std::uint16_t id;
    // The keyword as written in scripts (ASCII lower case).
    std::string name;

    LxIndentifier(std::uint16_t group, std::uint16_t code, const std::string& keyword);
};

// Number of rows of the keyword table.
constexpr std::size_t IDENTIFIER_COUNT = 83;

// The 83 rows in their fixed order; read-only after start-up.
extern const std::vector<LxIndentifier> identifiers;
// The "null" statement row (group 0, code 15), used for the closing statement
// of every program and for statements that carry only a condition.
extern const LxIndentifier nullOprIdentifier;

}  // namespace Parlune
