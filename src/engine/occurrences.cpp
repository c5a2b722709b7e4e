/*
 * Matches a compiled program against one fixed shape, working inwards from the statement count to
 * the two statements and their nested operands; the first mismatch gives nullptr.
 */
#include "engine/occurrences.h"

#include <cmath>

#include "language/codes.h"

namespace Parlune {

namespace {

bool noAttributes(const LxOperand& operand) {
    for (const bool flag : operand.attr)
        if (flag) return false;
    return true;
}

// An unset bound is NaN, so a bound of 0 counts as set and rejects the program.
bool noCounts(const LxOperand& operand) {
    return std::isnan(operand.valueLow) && std::isnan(operand.valueHigh) && std::isnan(operand.repeatLow) &&
           std::isnan(operand.repeatHigh);
}

}  // namespace

const std::string* occurrencesLiteral(const std::vector<LxOperator>& code) {
    // The compiler ends every program with a statement that does nothing;
    // the loop's end never reaches it.
    if (code.size() < 2) return nullptr;
    for (std::size_t i = 2; i < code.size(); ++i)
        if (code[i].id != STMT_NULL) return nullptr;
    const LxOperator& store = code[0];
    const LxOperator& loop = code[1];
    if (store.id != STMT_MATCHEND || store.condition != COND_ANYMATCH) return nullptr;
    if (loop.id != STMT_LOOP || loop.condition != COND_ANYMATCH || loop.jump != 0) return nullptr;
    const LxOperand& find = store.operand;
    // The operand count is tested here so that operands[0] exists below.
    if (find.id != OPD_FIND || find.kind != KIND_LOGICAL || find.operands.size() != 1) return nullptr;
    if (!noAttributes(find) || !noCounts(find)) return nullptr;
    const LxOperand& literal = find.operands[0];
    if (literal.id != OPD_TEXT || literal.kind != KIND_TEXT || !literal.operands.empty()) return nullptr;
    if (!noAttributes(literal) || !noCounts(literal) || literal.text.empty()) return nullptr;
    // Points into the caller's code: it is valid only while that vector and its operands stay
    // unchanged.
    return &literal.text;
}

}  // namespace Parlune
