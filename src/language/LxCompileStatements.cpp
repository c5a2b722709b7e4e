// Compiler: statements, conditions and blocks, and the jump targets that
// connect them.
#include <string>

#include "engine/LxParlune.h"
#include "language/LxCompile.h"
#include "runtime/dump.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "text/globals.h"

namespace Parlune {

namespace {}  // namespace

// Appends a new statement with no condition and an empty operand, and leaves it open until
// closeOperator. oprPos keeps its start so that a later operand error can point there.
LxOperator& LxCompile::setOperator(const LxIndentifier& row) {
    if (operatorOpen) fail(ERR_NO_OPR_END, scanPos);
    oprPos = scanPos;
    operatorOpen = true;
    LxOperator statement{row.id, COND_ANYMATCH, 0, 0, {}, nullOperand};
    // endBlock leaves the index of a block's first statement here. Clearing it at once means that
    // just one statement takes it as its jump. This must come before specialOperator, which reads
    // the jump.
    if (pendingJump != NPOS) {
        statement.jump = pendingJump;
        pendingJump = NPOS;
    }
    engine.code.push_back(statement);
    specialOperator();
    // atomEnd is the keyword's last character, not the one after it: "total" at position 10 gives
    // 14.
    atomEnd = scanPos + row.name.size() - 1;
    trace("set operator '" + row.name + "'", engine.code.size() - 1);
    return engine.code.back();
}

void LxCompile::assignOperator(const LxIndentifier& row) {
    LxOperator& statement = accessOperator();
    if (statement.id != STMT_NULL) fail(ERR_NO_OPR_END, scanPos);
    // The statement that carried only a condition becomes this statement; its
    // condition, jump, position and operand stay.
    statement.id = row.id;
    specialOperator();
    atomEnd = scanPos + row.name.size() - 1;
    trace("assign operator '" + row.name + "'", engine.code.size() - 1);
}

void LxCompile::setCondition(const LxIndentifier& row) {
    if (operatorOpen) fail(ERR_NO_OPR_END, scanPos);
    LxOperator& statement = setOperator(nullOprIdentifier);
    statement.condition = row.id;
    statement.jump = engine.code.size();
    // setOperator has set atomEnd from the four letters of "null", so it is set again from the
    // condition's own length.
    atomEnd = scanPos + row.name.size() - 1;
    trace("set condition '" + row.name + "' jump to: (" + std::to_string(statement.jump) + ")");
}

void LxCompile::specialOperator() {
    if (engine.code.empty()) return;
    const uint64_t index = engine.code.size() - 1;
    LxOperator& statement = engine.code.back();
    if (statement.id != STMT_TOTAL) return;
    statement.operand.valueLow = 1.0;
    statement.operand.valueHigh = 1.0;
    // The loop start keeps the snapshot of this "total". A "total" that took
    // the place of a condition's statement jumps to the index after itself,
    // which names no statement yet: there is nowhere to keep the snapshot.
    const uint64_t start = statement.jump;
    if (start >= engine.code.size()) return;
    std::map<uint64_t, LxState>& states = engine.code[start].states;
    // The key is the index of the "total", so several can share one loop start. An entry that is
    // already there is kept.
    if (states.find(index) == states.end()) states[index] = LxState{NPOS, NPOS, NPOS, NPOS, 0};
}

void LxCompile::closeOperator() {
    if (!operatorOpen || engine.code.empty()) return;
    const uint64_t index = engine.code.size() - 1;
    if (debug) trace("operator done: '" + printOpr(engine.code.back()) + "'", index);
    rootFresh = false;
    pendingJump = NPOS;
    if (!operandPath.empty()) fail(ERR_NO_GROUP_END, scanPos);
    const LxOperator& statement = engine.code.back();
    const uint16_t kind = statement.operand.kind;
    // The two range checks must come first, because both values index the oprParms table.
    if (statement.id > STMT_NULL || kind > KIND_LOGICAL || !oprParms[statement.id][kind])
        fail(ERR_WRONG_OPERAND, oprPos);
    if (operandOpen) closeOperand();
    if (groupOpen) endGroup();
    operandPath.clear();
    pathNodes.clear();
    operatorOpen = false;
    trace("close operator");
}

void LxCompile::startBlock() {
    const uint64_t count = engine.code.size();
    // A statement still open, such as a lone condition, counts as the block's first one, so
    // endBlock can set its jump past the whole block.
    const uint64_t first = operatorOpen ? count - 1 : count;
    blockStack.push_back(first);
    trace("start block", first);
}

void LxCompile::endBlock() {
    const uint64_t count = engine.code.size();
    // A recorded first index not below the count means that no statement was added since
    // startBlock, so an empty block fails too.
    if (blockStack.empty() || blockStack.back() >= count) fail(ERR_NO_BLOCK_BEGIN, scanPos);
    const uint64_t first = blockStack.back();
    pendingJump = first;
    // With first 2 and count 5, statement 2 jumps to 5, the index after the block.
    engine.code[first].jump = count;
    if (operatorOpen) {
        if (count - 1 != first) engine.code.back().jump = first;
        closeOperator();
    }
    trace("end block starting", first);
    blockStack.pop_back();
}

}  // namespace Parlune
