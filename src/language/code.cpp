#include "language/code.h"

namespace Parlune {

// Member-wise copies are deep: sub-operands are held by value in a vector.
LxOperand::LxOperand() = default;
LxOperand::LxOperand(const LxOperand& other) = default;
LxOperand& LxOperand::operator=(const LxOperand& other) = default;
LxOperand::LxOperand(LxOperand&& other) noexcept = default;
LxOperand& LxOperand::operator=(LxOperand&& other) noexcept = default;
LxOperand::~LxOperand() = default;

}  // namespace Parlune
