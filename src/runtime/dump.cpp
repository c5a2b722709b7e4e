/*
 * Turns statements and their operands into text, with keywords looked up by group and code through
 * findIdentifier. printCode numbers the statements and hands each to printOpr, which writes
 * condition, keyword and operand; printOpd puts the attributes first and calls itself for the
 * members of a logical group. Each function returns its text as a string, and no state is kept
 * here between calls.
 */
#include "runtime/dump.h"

#include "language/codes.h"
#include "runtime/helpers.h"
#include "runtime/print.h"

namespace Parlune {

namespace {

// A NaN is the one value unequal to itself, so a NaN in either bound means there is no repeat to
// print and the result is empty.
std::string repeatBounds(const LxOperand& operand, const char* separator) {
    if (operand.repeatLow != operand.repeatLow || operand.repeatHigh != operand.repeatHigh) return std::string();
    return findIdentifier(GROUP_SYNTAX, SYN_RANGE_BEGIN) +
           printNumber(operand.repeatLow, const_cast<bool*>(operand.attr)) + separator +
           printNumber(operand.repeatHigh, const_cast<bool*>(operand.attr)) +
           findIdentifier(GROUP_SYNTAX, SYN_RANGE_END);
}

}  // namespace

std::string printAttr(const LxOperand& operand, std::uint64_t index) {
    // The bound is tested first, so an index of 16 or more never reads past the flags.
    if (index >= 16 || !operand.attr[index]) return std::string();
    const std::string& keyword = findIdentifier(GROUP_ATTRIBUTE, static_cast<std::uint16_t>(index));
    // Flags without a keyword (7, and the summary flag 15) print nothing.
    if (index <= ATTR_NOT || keyword.empty()) return keyword;
    // The blank parts the keyword from what follows; codes up to ATTR_NOT returned above without
    // one and join directly to the next text.
    return keyword + " ";
}

std::string printAllAttrs(const LxOperand& operand) {
    std::string out;
    // Flags print in ascending code order, whatever order they were set in.
    for (std::uint64_t k = ATTR_CASE; k <= ATTR_UNLESS; ++k) out += printAttr(operand, k);
    return out;
}

std::string printOpd(const LxOperand& operand) {
    // printNumber takes a non-const pointer. It gets the operand's own flags, not a copy, so a
    // write through it would change the operand.
    bool* flags = const_cast<bool*>(operand.attr);
    switch (operand.kind) {
    case KIND_TEXT: {
        const std::string& quote = findIdentifier(GROUP_SYNTAX, SYN_QUOTE);
        return printAllAttrs(operand) + quote + operand.text + quote;
    }
    case KIND_NAME: {
        const std::string& mark = findIdentifier(GROUP_SYNTAX, SYN_NAME);
        return printAllAttrs(operand) + mark + operand.text + mark;
    }
    case KIND_NUMBER:
        return printAllAttrs(operand) + printNumber(operand.valueLow, flags);
    case KIND_RANGE: {
        std::string out = printAllAttrs(operand);
        // With a NaN in either bound only the attributes are printed.
        if (operand.valueLow == operand.valueLow && operand.valueHigh == operand.valueHigh) {
            out += findIdentifier(GROUP_SYNTAX, SYN_RANGE_BEGIN) + printNumber(operand.valueLow, flags) + " " +
                   findIdentifier(GROUP_SYNTAX, SYN_COMMA) + " " + printNumber(operand.valueHigh, flags) +
                   findIdentifier(GROUP_SYNTAX, SYN_RANGE_END);
        }
        return out;
    }
    case KIND_BLOCK:
        return printAllAttrs(operand) + findIdentifier(GROUP_OPERAND, operand.id) + repeatBounds(operand, ", ");
    case KIND_LOGICAL: {
        std::string out =
            printAllAttrs(operand) + findIdentifier(GROUP_OPERAND, operand.id) + repeatBounds(operand, ", ");
        out += " " + findIdentifier(GROUP_SYNTAX, SYN_GROUP_BEGIN);
        for (std::size_t i = 0; i < operand.operands.size(); ++i) {
            if (i > 0) out += " ";
            out += printOpd(operand.operands[i]);
        }
        return out + findIdentifier(GROUP_SYNTAX, SYN_GROUP_END);
    }
    // Any other kind gives the empty text, without its attributes; printOpr then adds no blank for
    // it.
    default:
        return std::string();
    }
}

std::string printOpr(const LxOperator& statement) {
    std::string out;
    if (statement.condition != COND_ANYMATCH) {
        out += findIdentifier(GROUP_CONDITION, statement.condition) + findIdentifier(GROUP_SYNTAX, SYN_RANGE_BEGIN) +
               std::to_string(statement.jump) + findIdentifier(GROUP_SYNTAX, SYN_RANGE_END) + " ";
    }
    out += findIdentifier(GROUP_STATEMENT, statement.id);
    // A loop shows its jump after the keyword, so a conditional loop with jump 3 shows 3 twice.
    if (statement.id == STMT_LOOP)
        out += findIdentifier(GROUP_SYNTAX, SYN_RANGE_BEGIN) + std::to_string(statement.jump) +
               findIdentifier(GROUP_SYNTAX, SYN_RANGE_END) + " ";
    const std::string operand = printOpd(statement.operand);
    if (!operand.empty()) out += " " + operand;
    return out;
}

std::string printCode(const std::vector<LxOperator>& code) {
    std::string out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // The number is the statement's zero-based position in the vector: the first line starts
        // with "[0] ".
        out += "[" + std::to_string(i) + "] " + printOpr(code[i]) + "; \n";
    }
    return out;
}

}  // namespace Parlune
