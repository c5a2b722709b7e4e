#include "engine/searchPlan.h"

#include <algorithm>
#include <cmath>

#include "language/codes.h"
#include "text/caseless.h"

namespace Parlune {

namespace {

// Deeper operands than the run matches get no plan.
constexpr std::size_t PLAN_DEPTH = 2001;

// A text literal that the literal search may look for directly: a plain
// literal (no negation, no positional attribute), not empty, compared
// exactly or under "~". Such a literal matches at a position exactly where
// the search finds it.
bool plainLiteral(const LxOperand& operand) {
    if (operand.kind != KIND_TEXT || operand.text.empty()) return false;
    for (int flag = ATTR_NOT; flag <= ATTR_POSITIONAL; ++flag)
        if (operand.attr[flag]) return false;
    return true;
}

// A leading block of "find" whose outcome at a place can be tested apart
// from a pass: without attributes, one of the blocks that test a place
// ("move" and "eot" are left to the passes).
bool plainBlock(const LxOperand& operand) {
    if (operand.kind != KIND_BLOCK || operand.id < OPD_SPACE || operand.id > OPD_BOMARK || operand.id == OPD_EOT)
        return false;
    for (int flag = ATTR_CASE; flag <= ATTR_POSITIONAL; ++flag)
        if (operand.attr[flag]) return false;
    return true;
}

bool consumingBlock(std::uint16_t id) {
    return (id >= OPD_SPACE && id <= OPD_WORD) || id == OPD_EOS || id == OPD_EOL || id == OPD_BOMARK;
}

}  // namespace

void SearchPlan::clear() {
    ++builds;
    program = nullptr;
    statements = 0;
    roots.clear();
    runs.clear();
    slots = 0;
    takesBack = false;
}

namespace {

// Whether the plan's tree is laid out as the operand tree: the same nodes
// with as many sub-operands (down to the planned depth).
bool sameTree(const OperandPlan& node, const LxOperand& operand) {
    if (node.operand != &operand) return false;
    if (node.subs.empty()) return true;
    if (node.subs.size() != operand.operands.size()) return false;
    for (std::size_t i = 0; i < node.subs.size(); ++i)
        if (!sameTree(node.subs[i], operand.operands[i])) return false;
    return true;
}

}  // namespace

bool SearchPlan::planned(const std::vector<LxOperator>& code) const {
    if (program != code.data() || statements != code.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i)
        if (!sameTree(roots[i], code[i].operand)) return false;
    return true;
}

void SearchPlan::build(const std::vector<LxOperator>& code) {
    clear();
    program = code.data();
    statements = code.size();
    roots.resize(code.size());
    for (std::size_t i = 0; i < code.size(); ++i) {
        plan(code[i].operand, roots[i], 0);
        if (code[i].id == STMT_TOTAL || code[i].id == STMT_REPLACE) takesBack = true;
    }
}

void SearchPlan::plan(const LxOperand& operand, OperandPlan& node, std::size_t depth) {
    node.operand = &operand;
    bool stable = operand.kind >= KIND_TEXT && operand.kind <= KIND_LOGICAL && operand.kind != KIND_NAME &&
                  !operand.attr[ATTR_NOT] && !operand.attr[ATTR_POSITIONAL];
    if (operand.kind == KIND_LOGICAL &&
        (operand.id == OPD_ISNUMBER || operand.id == OPD_ISUPPER || operand.id == OPD_ISLOWER))
        stable = false;
    bool consuming = false;
    switch (operand.kind) {
    case KIND_TEXT:
        consuming = !operand.text.empty();
        break;
    case KIND_NUMBER:
    case KIND_RANGE:
    case KIND_LOGICAL:
        consuming = true;
        break;
    case KIND_BLOCK:
        consuming = consumingBlock(operand.id);
        break;
    default:
        break;
    }
    const std::vector<LxOperand>& subs = operand.operands;
    if (depth < PLAN_DEPTH) {
        node.subs.resize(subs.size());
        for (std::size_t i = 0; i < subs.size(); ++i) {
            plan(subs[i], node.subs[i], depth + 1);
            stable = stable && node.subs[i].stable;
            consuming = consuming && node.subs[i].consuming;
        }
    } else {
        stable = false;  // not looked into
    }
    node.stable = stable;
    node.consuming = stable && consuming;
    node.advancing = node.consuming && operand.kind != KIND_LOGICAL;
    if (operand.kind != KIND_LOGICAL || subs.empty()) return;
    // A pass of "all", "find" or "repeat" that matches has matched every
    // sub-operand in turn, from where the pass began on.
    const bool advancingSub =
        stable && std::any_of(node.subs.begin(), node.subs.end(), [](const OperandPlan& sub) { return sub.advancing; });
    if (operand.id == OPD_ALL || operand.id == OPD_FIND)
        node.advancing = advancingSub;
    else if (operand.id == OPD_REPEAT)
        node.advancing = advancingSub && operand.repeatLow >= 1;

    if (operand.id == OPD_FIND && plainLiteral(subs[0])) {
        node.lead = FindLead::Literal;
        node.literalRun = static_cast<std::uint32_t>(runs.size());
        LiteralRunRule rule;
        for (std::size_t i = 0; i < subs.size() && plainLiteral(subs[i]); ++i)
            rule.literals.emplace_back(subs[i].text, subs[i].attr[ATTR_CASE]);
        for (std::size_t i = 0; i + 1 < rule.literals.size(); ++i)
            rule.headSpan +=
                rule.literals[i].second ? upperSpan(rule.literals[i].first) : rule.literals[i].first.size();
        runs.push_back(std::move(rule));
    } else if (operand.id == OPD_FIND && plainBlock(subs[0])) {
        node.lead = FindLead::Block;
    } else if (operand.id == OPD_REPEAT && node.stable) {
        // Every pass that matches moves: none would be replayed.
        node.replay = !advancingSub;
        node.knownRuns = std::isinf(operand.repeatHigh) && operand.repeatHigh > 0 && node.consuming;
        if (node.knownRuns) node.repeatSlot = static_cast<std::uint32_t>(slots++);
    }
}

void SearchMemory::start(const SearchPlan& plan) {
    const std::vector<LiteralRunRule>& rules = plan.literalRuns();
    if (planId != &plan || planVersion != plan.version()) {
        jumps.clear();
        jumps.resize(rules.size());
        for (std::size_t i = 0; i < rules.size(); ++i) {
            LiteralJump& jump = jumps[i];
            const auto& literals = rules[i].literals;
            jump.lead.add(literals[0].first, literals[0].second);
            jump.several = literals.size() > 1;
            if (jump.several)
                for (const auto& literal : literals) jump.run.add(literal.first, literal.second);
            jump.headSpan = rules[i].headSpan;
        }
        planId = &plan;
        planVersion = plan.version();
    } else {
        for (LiteralJump& jump : jumps) {
            jump.lead.forget();
            jump.run.forget();
        }
    }
    repeats.resize(plan.repeatSlots());
    for (RepeatRun& run : repeats) run.statement = 0;
    statement = 1;
}

}  // namespace Parlune
