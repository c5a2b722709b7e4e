#include "engine/searchPlan.h"

#include <algorithm>
#include <cmath>

#include "language/codes.h"
#include "text/caseless.h"

namespace Parlune {

namespace {

// Deeper operands than the run matches get no plan.
constexpr std::size_t PLAN_DEPTH = 2001;

// The grants of one code. STABLE: its own rule is stable (see OperandPlan):
// matching it touches the engine only through the position, the open result
// range, the operand fields and lastMatched, records its range whatever the
// open range is and widens it by the outer bounds. CONSUMING (with STABLE):
// a match of it moves the position over what it records (a logical operand
// records nothing of its own, so it leaves this to its sub-operands).
// FIND_JUMPS and REPEAT_SHORTCUTS belong to the logical operand whose passes
// the engine moves or replays by them.
constexpr std::uint8_t STABLE = 1;
constexpr std::uint8_t CONSUMING = 2;
constexpr std::uint8_t FIND_JUMPS = 4;
constexpr std::uint8_t REPEAT_SHORTCUTS = 8;

struct CodeGrant {
    std::uint16_t code;
    std::uint16_t kind;
    std::uint8_t grants;
    FindLead lead;  // how a "find" it leads may jump; only with STABLE, as the jump tests it apart from a pass
};

// One row per operand code, in code order; a code is granted only what its
// row names, so a new code steps until its row says otherwise.
constexpr CodeGrant CODE_GRANTS[OPD_BLOCK_LAST + 1] = {
    // No operand: nothing is matched.
    {OPD_NONE, KIND_NONE, 0, FindLead::None},
    // Compares the text at the position, moves over what it compared and
    // records that; the literal search finds exactly the places where a
    // plain one matches. An empty text matches without moving: the plan
    // takes consuming away from it.
    {OPD_TEXT, KIND_TEXT, STABLE | CONSUMING, FindLead::Literal},
    // Matches what a statement captured, which the run changes as it goes;
    // left out to keep the rule short.
    {OPD_NAME, KIND_NAME, 0, FindLead::None},
    // The number finder reads the text from the position and records the
    // number it moves over. No search finds numbers: no lead.
    {OPD_NUMBER, KIND_NUMBER, STABLE | CONSUMING, FindLead::None},
    // As a number, within the range.
    {OPD_RANGE, KIND_RANGE, STABLE | CONSUMING, FindLead::None},
    // 5 to 7 are no code.
    {5, KIND_NONE, 0, FindLead::None},
    {6, KIND_NONE, 0, FindLead::None},
    {7, KIND_NONE, 0, FindLead::None},
    // Bounds the logical class; no operand carries it.
    {OPD_LOGICAL_FIRST, KIND_NONE, 0, FindLead::None},
    // A pass matches the sub-operands in turn from where it began and
    // records nothing of its own, so over stable (consuming) sub-operands
    // the pass is stable (consuming) too; the same holds for "any" (the
    // first that matches), "each" (in order) and "every" (whole passes
    // again, counted).
    {OPD_ALL, KIND_LOGICAL, STABLE | CONSUMING, FindLead::None},
    {OPD_ANY, KIND_LOGICAL, STABLE | CONSUMING, FindLead::None},
    {OPD_EACH, KIND_LOGICAL, STABLE | CONSUMING, FindLead::None},
    {OPD_EVERY, KIND_LOGICAL, STABLE | CONSUMING, FindLead::None},
    // Passes from place after place, each as "all"; a place the jump passes
    // over would fail its pass on the leading operand at once and only mark
    // the operand unchanged, which the jump does as well.
    {OPD_FIND, KIND_LOGICAL, STABLE | CONSUMING | FIND_JUMPS, FindLead::None},
    // As "find", but its range and its limit count from where it began
    // (findatStart) and it first moves by its offset: its passes step.
    {OPD_FINDAT, KIND_LOGICAL, STABLE | CONSUMING, FindLead::None},
    // Ends the enclosing repetition on an outcome of its sub-operands at the
    // place, the same again over stable ones.
    {OPD_BREAK, KIND_LOGICAL, STABLE | CONSUMING, FindLead::None},
    // Its passes as "all"; the engine replays a pass that did not move and
    // keeps its last whole run under the conditions OperandPlan gives.
    {OPD_REPEAT, KIND_LOGICAL, STABLE | CONSUMING | REPEAT_SHORTCUTS, FindLead::None},
    // Tests the text up to the open result range's end, which a wider open
    // range changes.
    {OPD_ISNUMBER, KIND_LOGICAL, 0, FindLead::None},
    // Tests the word from where its own match began to the position, not
    // the open range.
    {OPD_ISWORD, KIND_LOGICAL, STABLE | CONSUMING, FindLead::None},
    // As "isnumber": the open range's text.
    {OPD_ISUPPER, KIND_LOGICAL, 0, FindLead::None},
    {OPD_ISLOWER, KIND_LOGICAL, 0, FindLead::None},
    // Bound the logical and the block classes; no operand carries them.
    {OPD_LOGICAL_LAST, KIND_NONE, 0, FindLead::None},
    {OPD_BLOCK_FIRST, KIND_NONE, 0, FindLead::None},
    // The blocks below test the text around the place alone, so the block
    // test finds where they match apart from a pass. Those that match a
    // piece of text move over it and record it.
    {OPD_SPACE, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    {OPD_BLANK, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    {OPD_CHAR, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    {OPD_LETTER, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    {OPD_DIGIT, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    // The run's word walk finds words.
    {OPD_WORD, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    // Marks a place without moving: not consuming.
    {OPD_BOS, KIND_BLOCK, STABLE, FindLead::Block},
    // Moves over the end of the sentence.
    {OPD_EOS, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    {OPD_BOL, KIND_BLOCK, STABLE, FindLead::Block},
    // Moves over the line break.
    {OPD_EOL, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    {OPD_BOT, KIND_BLOCK, STABLE, FindLead::Block},
    // Matches only at the end of the text, which lies past every place the
    // block test tries: no lead; zero width.
    {OPD_EOT, KIND_BLOCK, STABLE, FindLead::None},
    {OPD_BOW, KIND_BLOCK, STABLE, FindLead::Block},
    {OPD_EOW, KIND_BLOCK, STABLE, FindLead::Block},
    // Moves over the three bytes of the mark.
    {OPD_BOMARK, KIND_BLOCK, STABLE | CONSUMING, FindLead::Block},
    // Moves by its fixed number of code points wherever it can, matching no
    // text of its own: not consuming, and no lead (the passes move as far).
    {OPD_MOVE, KIND_BLOCK, STABLE, FindLead::None},
    {OPD_BLOCK_LAST, KIND_NONE, 0, FindLead::None},
};

// The rows stand in code order, and a grant beyond STABLE goes with STABLE
// and with the kind that uses it; the passes of one operand are moved by
// one shortcut at most.
constexpr bool grantsHold() {
    for (std::size_t i = 0; i < sizeof(CODE_GRANTS) / sizeof(CODE_GRANTS[0]); ++i) {
        const CodeGrant& row = CODE_GRANTS[i];
        if (row.code != i) return false;
        const bool stable = (row.grants & STABLE) != 0;
        if (!stable && (row.grants != 0 || row.lead != FindLead::None)) return false;
        if (row.lead == FindLead::Literal && row.kind != KIND_TEXT) return false;
        if (row.lead == FindLead::Block && row.kind != KIND_BLOCK) return false;
        const std::uint8_t passes = row.grants & (FIND_JUMPS | REPEAT_SHORTCUTS);
        if (passes != 0 && row.kind != KIND_LOGICAL) return false;
        if (passes == (FIND_JUMPS | REPEAT_SHORTCUTS)) return false;
    }
    return true;
}
static_assert(grantsHold(), "every operand code has its row, in code order, with grants that go together");

// The grants of the operand: those of its code, when it is of the code's kind.
CodeShortcuts operandShortcuts(const LxOperand& operand) {
    const CodeShortcuts code = codeShortcuts(operand.id);
    return operand.kind == code.kind ? code : CodeShortcuts{};
}

// A leading operand of "find" that the jump may look for: granted that lead,
// without an attribute that changes where or whether it matches, and for a
// text not empty. A text may be compared under "~", as the literal search
// compares it too; a block under "~" is left to the passes.
bool plainLead(const LxOperand& operand, FindLead lead) {
    if (operandShortcuts(operand).lead != lead) return false;
    const int firstFlag = lead == FindLead::Literal ? ATTR_NOT : ATTR_CASE;
    for (int flag = firstFlag; flag <= ATTR_POSITIONAL; ++flag)
        if (operand.attr[flag]) return false;
    return lead != FindLead::Literal || !operand.text.empty();
}

}  // namespace

CodeShortcuts codeShortcuts(std::uint16_t code) {
    CodeShortcuts shortcuts;
    if (code >= sizeof(CODE_GRANTS) / sizeof(CODE_GRANTS[0])) return shortcuts;
    const CodeGrant& row = CODE_GRANTS[code];
    shortcuts.kind = row.kind;
    shortcuts.stable = (row.grants & STABLE) != 0;
    shortcuts.consuming = (row.grants & CONSUMING) != 0;
    shortcuts.lead = row.lead;
    shortcuts.findJumps = (row.grants & FIND_JUMPS) != 0;
    shortcuts.repeatShortcuts = (row.grants & REPEAT_SHORTCUTS) != 0;
    return shortcuts;
}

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
    const CodeShortcuts code = operandShortcuts(operand);
    bool stable = code.stable && !operand.attr[ATTR_NOT] && !operand.attr[ATTR_POSITIONAL];
    bool consuming = code.consuming && (operand.kind != KIND_TEXT || !operand.text.empty());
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

    if (code.findJumps && plainLead(subs[0], FindLead::Literal)) {
        node.lead = FindLead::Literal;
        node.literalRun = static_cast<std::uint32_t>(runs.size());
        LiteralRunRule rule;
        for (std::size_t i = 0; i < subs.size() && plainLead(subs[i], FindLead::Literal); ++i)
            rule.literals.emplace_back(subs[i].text, subs[i].attr[ATTR_CASE]);
        for (std::size_t i = 0; i + 1 < rule.literals.size(); ++i)
            rule.headSpan +=
                rule.literals[i].second ? upperSpan(rule.literals[i].first) : rule.literals[i].first.size();
        runs.push_back(std::move(rule));
    } else if (code.findJumps && plainLead(subs[0], FindLead::Block)) {
        node.lead = FindLead::Block;
    } else if (code.repeatShortcuts && node.stable) {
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
