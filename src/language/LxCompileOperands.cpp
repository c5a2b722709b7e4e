// Compiler: the operand tree of the open statement (operands, groups and
// attributes).
#include <cmath>
#include <string>

#include "engine/LxParlune.h"
#include "language/LxCompile.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "text/globals.h"

namespace Parlune {

namespace {

// Operand trees are copied, destroyed, printed and matched recursively, a few
// stack frames per level: a script may nest its operands at most this deep
// (the root operand is level 1), far beyond any real script and well within
// the stack of any thread.
constexpr uint64_t MAX_OPERAND_DEPTH = 1000;

}  // namespace

LxOperand& LxCompile::setOperand() {
    if (!operatorOpen || engine.code.empty()) fail(ERR_NO_OPR_BEGIN, scanPos);
    LxOperand& root = engine.code.back().operand;
    if (operandPath.empty()) {
        if (root.kind != KIND_NONE) {
            // The root takes one more operand after its first one: the first
            // member of a group opened on it, or a replacement of itself.
            if (!rootFresh) fail(ERR_WRONG_OPERAND, oprPos);
            rootFresh = false;
        } else {
            rootFresh = true;
        }
        if (groupOpen) {
            root.operands.emplace_back();
            operandPath.push_back(0);
            pathNodes.push_back(&root.operands.back());
            groupOpen = false;
        }
    } else if (groupOpen) {
        LxOperand& group = accessOperand();
        group.operands.emplace_back();
        operandPath.push_back(0);
        pathNodes.push_back(&group.operands.back());
        groupOpen = false;
    } else {
        // The new sibling may move its siblings in memory: the last node is
        // taken again from the parent's list.
        LxOperand& parent = accessParent();
        parent.operands.emplace_back();
        ++operandPath.back();
        pathNodes.back() = &parent.operands.back();
    }
    operandOpen = true;
    return accessOperand();
}

LxOperand& LxCompile::specifyOperand(uint64_t code) {
    if (!operatorOpen || engine.code.empty()) fail(ERR_NO_OPR_BEGIN, scanPos);
    if (operandOpen && accessOperand().id != OPD_NONE) {
        closeOperand();
        setOperand();
    } else if (!operandOpen) {
        setOperand();
    }
    LxOperand& operand = accessOperand();
    operand.id = static_cast<uint16_t>(code);
    if (logicOpd(code))
        operand.kind = KIND_LOGICAL;
    else if (blockOpd(code))
        operand.kind = KIND_BLOCK;
    else if (textOpd(code))
        operand.kind = KIND_TEXT;
    else if (nameOpd(code))
        operand.kind = KIND_NAME;
    else if (numberOpd(code))
        operand.kind = KIND_NUMBER;
    else if (rangeOpd(code))
        operand.kind = KIND_RANGE;
    return operand;
}

void LxCompile::assignOperand(const LxIndentifier& row) {
    specifyOperand(row.id);
    trace("set operand '" + row.name + "'");
    atomEnd = scanPos + row.name.size() - 1;
    if (!logicOpd(row.id)) return;
    // A logical operand works on a group: "(" or a range before the group
    // must follow.
    uint64_t p = atomEnd + 1;
    while (p < source.size() && source[p] == ' ') ++p;
    if (p >= source.size()) return;
    const std::string& groupBegin = findIdentifier(GROUP_SYNTAX, SYN_GROUP_BEGIN);
    const std::string& rangeBegin = findIdentifier(GROUP_SYNTAX, SYN_RANGE_BEGIN);
    if (source.compare(p, groupBegin.size(), groupBegin) != 0 &&
        source.compare(p, rangeBegin.size(), rangeBegin) != 0) {
        fail(ERR_NO_GROUP_BEGIN, scanPos);
    }
}

void LxCompile::setAttribute(const LxIndentifier& row) {
    if (!operatorOpen || engine.code.empty()) fail(ERR_NO_OPR_BEGIN, scanPos);
    // Attributes stand before the operand they qualify: one written after an
    // operand with a code starts the next operand.
    if (operandOpen && accessOperand().id != OPD_NONE) {
        closeOperand();
        setOperand();
    } else if (!operandOpen) {
        setOperand();
    }
    LxOperand& operand = accessOperand();
    if (row.id <= ATTR_POSITIONAL) operand.attr[row.id] = true;
    for (int k = ATTR_AT; k <= ATTR_UNLESS; ++k) {
        if (operand.attr[k]) operand.attr[ATTR_POSITIONAL] = true;
    }
    atomEnd = scanPos + row.name.size() - 1;
    trace("set attribute '" + row.name + "'");
}

std::vector<LxOperand>& LxCompile::startGroup() {
    trace("start group");
    if (!operatorOpen || engine.code.empty()) fail(ERR_NO_OPR_BEGIN, scanPos);
    if (!operandOpen) setOperand();
    // The group's members stand one level below the group's operand.
    if (operandPath.size() + 2 > MAX_OPERAND_DEPTH) {
        fail(ERR_SYNTAX + ", operands nested deeper than " + std::to_string(MAX_OPERAND_DEPTH), scanPos);
    }
    LxOperand& operand = accessOperand();
    if (operand.kind == KIND_NONE) {
        operand.id = OPD_ALL;
        operand.kind = KIND_LOGICAL;
    } else if (operand.kind != KIND_LOGICAL) {
        fail(ERR_WRONG_OPERAND, scanPos);
    }
    operand.operands.clear();
    groupOpen = true;
    closeOperand();
    return accessOperand().operands;
}

void LxCompile::endGroup() {
    trace("end group");
    if (operandOpen) closeOperand();
    if (groupOpen || operandPath.empty()) fail(ERR_NO_GROUP_BEGIN, scanPos);
    groupOpen = false;
    operandPath.pop_back();
    if (!pathNodes.empty()) pathNodes.pop_back();
}

void LxCompile::closeOperand() {
    if (!operandOpen) return;
    trace("close operand");
    LxOperand& operand = accessOperand();
    if (operand.kind == KIND_LOGICAL && (operand.id == OPD_REPEAT || operand.id == OPD_FINDAT) &&
        std::isnan(operand.repeatLow) && std::isnan(operand.repeatHigh)) {
        operand.repeatLow = 0;
        operand.repeatHigh = INFINTE_VALUE;
    }
    operandOpen = false;
}

}  // namespace Parlune
