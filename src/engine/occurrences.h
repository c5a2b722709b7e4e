// Programs whose results are the occurrences of one literal. The program
//
//     matchEnd find('<literal>'); loop
//
// stores, from the start of the text on, the first place of the literal at
// or after the position, and moves on right behind it: its results are the
// literal's occurrences that do not overlap, in text order. A run of such a
// program may find them with the literal search alone, without matching the
// statements one by one.
#pragma once

#include <string>
#include <vector>

#include "language/code.h"

namespace Parlune {

// The literal of a program of exactly that form (no condition, attribute,
// count, name or further statement anywhere but the empty statement the
// compiler puts last); nullptr for any other program.
const std::string* occurrencesLiteral(const std::vector<LxOperator>& code);

}  // namespace Parlune
