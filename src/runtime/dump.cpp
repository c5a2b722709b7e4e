#include "runtime/dump.h"

#include "runtime/helpers.h"
#include "runtime/print.h"

namespace Parlune {

namespace {

constexpr std::uint16_t kLoop = 11;
constexpr std::uint16_t kAnyMatch = 2;

std::string repeatBounds(const LxOperand& operand, const char* separator) {
  if (operand.repeatLow != operand.repeatLow || operand.repeatHigh != operand.repeatHigh) return std::string();
  return findIdentifier(3, 9) + printNumber(operand.repeatLow, const_cast<bool*>(operand.attr)) + separator +
         printNumber(operand.repeatHigh, const_cast<bool*>(operand.attr)) + findIdentifier(3, 10);
}

}  // namespace

std::string printAttr(const LxOperand& operand, std::uint64_t index) {
  if (index >= 16 || !operand.attr[index]) return std::string();
  const std::string& keyword = findIdentifier(4, static_cast<std::uint16_t>(index));
  // Flags without a keyword (7, and the summary flag 15) print nothing.
  if (index < 2 || keyword.empty()) return keyword;
  return keyword + " ";
}

std::string printAllAttrs(const LxOperand& operand) {
  std::string out;
  for (std::uint64_t k = 0; k <= 14; ++k) out += printAttr(operand, k);
  return out;
}

std::string printOpd(const LxOperand& operand) {
  bool* flags = const_cast<bool*>(operand.attr);
  switch (operand.kind) {
    case 1: {
      const std::string& quote = findIdentifier(3, 0);
      return printAllAttrs(operand) + quote + operand.text + quote;
    }
    case 2: {
      const std::string& mark = findIdentifier(3, 1);
      return printAllAttrs(operand) + mark + operand.text + mark;
    }
    case 3:
      return printAllAttrs(operand) + printNumber(operand.valueLow, flags);
    case 4: {
      std::string out = printAllAttrs(operand);
      if (operand.valueLow == operand.valueLow && operand.valueHigh == operand.valueHigh) {
        out += findIdentifier(3, 9) + printNumber(operand.valueLow, flags) + " " + findIdentifier(3, 7) + " " +
               printNumber(operand.valueHigh, flags) + findIdentifier(3, 10);
      }
      return out;
    }
    case 5:
      return printAllAttrs(operand) + findIdentifier(1, operand.id) + repeatBounds(operand, ", ");
    case 6: {
      std::string out = printAllAttrs(operand) + findIdentifier(1, operand.id) + repeatBounds(operand, ", ");
      out += " " + findIdentifier(3, 2);
      for (std::size_t i = 0; i < operand.operands.size(); ++i) {
        if (i > 0) out += " ";
        out += printOpd(operand.operands[i]);
      }
      return out + findIdentifier(3, 3);
    }
    default:
      return std::string();
  }
}

std::string printOpr(const LxOperator& statement) {
  std::string out;
  if (statement.condition != kAnyMatch) {
    out += findIdentifier(2, statement.condition) + findIdentifier(3, 9) + std::to_string(statement.jump) +
           findIdentifier(3, 10) + " ";
  }
  out += findIdentifier(0, statement.id);
  if (statement.id == kLoop) out += findIdentifier(3, 9) + std::to_string(statement.jump) + findIdentifier(3, 10) + " ";
  const std::string operand = printOpd(statement.operand);
  if (!operand.empty()) out += " " + operand;
  return out;
}

std::string printCode(const std::vector<LxOperator>& code) {
  std::string out;
  for (std::size_t i = 0; i < code.size(); ++i) {
    out += "[" + std::to_string(i) + "] " + printOpr(code[i]) + "; \n";
  }
  return out;
}

}  // namespace Parlune
