// Compiled code printed back as script-like text, for traces and showCode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/code.h"

namespace Parlune {

std::string printAttr(const LxOperand& operand, std::uint64_t index);
std::string printAllAttrs(const LxOperand& operand);
std::string printOpd(const LxOperand& operand);
std::string printOpr(const LxOperator& statement);
// One line per statement: "[i] statement; " and a line feed.
std::string printCode(const std::vector<LxOperator>& code);

}  // namespace Parlune
