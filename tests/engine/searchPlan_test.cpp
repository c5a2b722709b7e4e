// What the search plan allows each "repeat": replay only where a pass may
// match without moving, known runs only for an endless repeat over a
// consuming subtree. A repeat planned without a shortcut it needs falls back
// to the full passes (slow, same output), so the flags are held here. Which
// operand codes may take a shortcut at all is held here code by code: a
// grant given by default would let a new keyword take shortcuts unchecked.
#include "engine/searchPlan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"
#include "language/keywords.h"

using namespace Parlune;

namespace {

struct RepeatRow {
    const char* operand;
    bool advancing;
    bool replay;
    bool knownRuns;
};

TEST(SearchPlan, RepeatsReplayOnlyWherePassesMayMatchWithoutMoving) {
    const std::vector<RepeatRow> rows = {
        {"repeat[1,@]('a')", true, false, true},
        {"repeat('a')", false, false, true},
        {"repeat[0,3](letter)", false, false, false},
        {"repeat[1,3](char)", true, false, false},
        // A repeat that may match no pass matches without moving.
        {"repeat(repeat('a'))", false, true, true},
        {"repeat(repeat[0,2]('a') letter)", false, false, true},
        {"repeat(repeat[1,3](char) space)", false, false, true},
        {"repeat(repeat[2,@]('a'))", false, false, true},
        {"repeat(bow 'a')", false, false, false},
        {"repeat(bow eow)", false, true, false},
        {"repeat(all('a' bow))", false, false, false},
        {"repeat(find('a'))", false, false, true},
        {"repeat(any('a' 'b'))", false, true, true},
        {"repeat(each('a' 'b'))", false, true, true},
        {"repeat(repeat[1,@](move))", false, true, false},
        {"repeat(''  'a')", false, false, false},
        // Negated and positional subtrees take no shortcut at all.
        {"repeat(!'a')", false, false, false},
        {"repeat(try 'a')", false, false, false},
        {"!repeat('a')", false, false, false},
    };
    for (const RepeatRow& row : rows) {
        SCOPED_TRACE(row.operand);
        std::unique_ptr<LxParlune> engine(enginecases::compile(std::string("match ") + row.operand));
        SearchPlan plan;
        plan.build(engine->code);
        const OperandPlan* node = plan.root(0, engine->code[0].operand);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->advancing, row.advancing);
        EXPECT_EQ(node->replay, row.replay);
        EXPECT_EQ(node->knownRuns, row.knownRuns);
    }
}

// The grants of one operand code, and how a script writes an operand of it
// (none for a code no script writes).
struct CodeRow {
    std::uint16_t code;
    const char* operand;
    std::uint16_t kind;
    bool stable;
    bool consuming;
    FindLead lead;
    bool findJumps;
    bool repeatShortcuts;
};

constexpr FindLead NO_LEAD = FindLead::None;
constexpr FindLead LITERAL = FindLead::Literal;
constexpr FindLead BLOCK = FindLead::Block;

// One row for every value from OPD_NONE to OPD_BLOCK_LAST.
const std::vector<CodeRow>& codeRows() {
    static const std::vector<CodeRow> rows = {
        {OPD_NONE, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
        {OPD_TEXT, "'a'", KIND_TEXT, true, true, LITERAL, false, false},
        {OPD_NAME, "#n#", KIND_NAME, false, false, NO_LEAD, false, false},
        {OPD_NUMBER, "5", KIND_NUMBER, true, true, NO_LEAD, false, false},
        {OPD_RANGE, "[1,3]", KIND_RANGE, true, true, NO_LEAD, false, false},
        // No code has these values.
        {5, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
        {6, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
        {7, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
        {OPD_LOGICAL_FIRST, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
        {OPD_ALL, "all('a')", KIND_LOGICAL, true, true, NO_LEAD, false, false},
        {OPD_ANY, "any('a')", KIND_LOGICAL, true, true, NO_LEAD, false, false},
        {OPD_EACH, "each('a')", KIND_LOGICAL, true, true, NO_LEAD, false, false},
        {OPD_EVERY, "every('a')", KIND_LOGICAL, true, true, NO_LEAD, false, false},
        {OPD_FIND, "find('a')", KIND_LOGICAL, true, true, NO_LEAD, true, false},
        {OPD_FINDAT, "findat('a')", KIND_LOGICAL, true, true, NO_LEAD, false, false},
        {OPD_BREAK, "break('a')", KIND_LOGICAL, true, true, NO_LEAD, false, false},
        {OPD_REPEAT, "repeat('a')", KIND_LOGICAL, true, true, NO_LEAD, false, true},
        {OPD_ISNUMBER, "isnumber('a')", KIND_LOGICAL, false, false, NO_LEAD, false, false},
        {OPD_ISWORD, "isword('a')", KIND_LOGICAL, true, true, NO_LEAD, false, false},
        {OPD_ISUPPER, "isupper('a')", KIND_LOGICAL, false, false, NO_LEAD, false, false},
        {OPD_ISLOWER, "islower('a')", KIND_LOGICAL, false, false, NO_LEAD, false, false},
        {OPD_LOGICAL_LAST, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
        {OPD_BLOCK_FIRST, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
        {OPD_SPACE, "space", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_BLANK, "blank", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_CHAR, "char", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_LETTER, "letter", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_DIGIT, "digit", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_WORD, "word", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_BOS, "bos", KIND_BLOCK, true, false, BLOCK, false, false},
        {OPD_EOS, "eos", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_BOL, "bol", KIND_BLOCK, true, false, BLOCK, false, false},
        {OPD_EOL, "eol", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_BOT, "bot", KIND_BLOCK, true, false, BLOCK, false, false},
        {OPD_EOT, "eot", KIND_BLOCK, true, false, NO_LEAD, false, false},
        {OPD_BOW, "bow", KIND_BLOCK, true, false, BLOCK, false, false},
        {OPD_EOW, "eow", KIND_BLOCK, true, false, BLOCK, false, false},
        {OPD_BOMARK, "bomark", KIND_BLOCK, true, true, BLOCK, false, false},
        {OPD_MOVE, "move", KIND_BLOCK, true, false, NO_LEAD, false, false},
        {OPD_BLOCK_LAST, nullptr, KIND_NONE, false, false, NO_LEAD, false, false},
    };
    return rows;
}

void expectGrants(const CodeShortcuts& got, const CodeRow& row) {
    EXPECT_EQ(got.kind, row.kind);
    EXPECT_EQ(got.stable, row.stable);
    EXPECT_EQ(got.consuming, row.consuming);
    EXPECT_EQ(got.lead, row.lead);
    EXPECT_EQ(got.findJumps, row.findJumps);
    EXPECT_EQ(got.repeatShortcuts, row.repeatShortcuts);
}

TEST(SearchPlan, EveryOperandCodeIsGrantedOnlyWhatItsRowNames) {
    std::map<std::uint16_t, const CodeRow*> byCode;
    for (const CodeRow& row : codeRows()) {
        EXPECT_LE(row.code, OPD_BLOCK_LAST) << "a row for " << row.code << ", which is no operand code";
        EXPECT_TRUE(byCode.emplace(row.code, &row).second) << "two rows for code " << row.code;
    }
    for (std::uint16_t code = OPD_NONE; code <= OPD_BLOCK_LAST; ++code) {
        SCOPED_TRACE(code);
        const auto found = byCode.find(code);
        if (found == byCode.end()) {
            ADD_FAILURE() << "no row for operand code " << code;
            continue;
        }
        expectGrants(codeShortcuts(code), *found->second);
    }
    // A code that a keyword writes has the operand that shows its grants in a plan.
    for (const LxIndentifier& keyword : identifiers) {
        if (keyword.type != GROUP_OPERAND) continue;
        SCOPED_TRACE(keyword.name);
        const auto found = byCode.find(keyword.id);
        ASSERT_NE(found, byCode.end());
        EXPECT_NE(found->second->operand, nullptr);
    }
    // Past the last code nothing is granted.
    const CodeRow none = {0, nullptr, KIND_NONE, false, false, NO_LEAD, false, false};
    for (const std::uint16_t code : {std::uint16_t(OPD_BLOCK_LAST + 1), std::uint16_t(0xFFFF)}) {
        SCOPED_TRACE(code);
        expectGrants(codeShortcuts(code), none);
    }
}

// The plan of the root operand of "match " + operand.
struct Planned {
    std::unique_ptr<LxParlune> engine;
    SearchPlan plan;
    const OperandPlan* node = nullptr;
};

void planOf(const std::string& operand, Planned& out) {
    out.engine.reset(enginecases::compile("match " + operand));
    out.plan.build(out.engine->code);
    out.node = out.plan.root(0, out.engine->code[0].operand);
}

TEST(SearchPlan, EachKeywordTakesTheShortcutsOfItsRow) {
    for (const CodeRow& row : codeRows()) {
        if (row.operand == nullptr) continue;
        SCOPED_TRACE(row.operand);
        // Within a group, where every operand may stand.
        Planned grouped;
        planOf(std::string("all(") + row.operand + ")", grouped);
        ASSERT_NE(grouped.node, nullptr);
        ASSERT_EQ(grouped.node->subs.size(), 1u);
        const OperandPlan& alone = grouped.node->subs[0];
        EXPECT_EQ(alone.operand->id, row.code);
        EXPECT_EQ(alone.stable, row.stable);
        EXPECT_EQ(alone.consuming, row.consuming);
        Planned leading;
        planOf(std::string("find(") + row.operand + " 'z')", leading);
        ASSERT_NE(leading.node, nullptr);
        EXPECT_EQ(leading.node->lead, row.lead);
        if (row.kind != KIND_LOGICAL) continue;
        const std::string keyword = std::string(row.operand).substr(0, std::string(row.operand).find('('));
        Planned overLiterals;
        planOf(keyword + "('a' 'b')", overLiterals);
        ASSERT_NE(overLiterals.node, nullptr);
        EXPECT_EQ(overLiterals.node->lead != FindLead::None, row.findJumps);
        EXPECT_EQ(alone.replay || alone.knownRuns, row.repeatShortcuts);
    }
}

// An operand's attributes, an empty text or a sub-operand only take a grant
// of its code away.
struct WithdrawRow {
    const char* operand;
    bool stable;
    bool consuming;
    FindLead lead;
};

TEST(SearchPlan, AttributesEmptyTextsAndSubOperandsOnlyTakeGrantsAway) {
    const std::vector<WithdrawRow> rows = {
        {"''", true, false, NO_LEAD},
        {"!'a'", false, false, NO_LEAD},
        {"try 'a'", false, false, NO_LEAD},
        {"!space", false, false, NO_LEAD},
        {"all('a' bow)", true, false, NO_LEAD},
        {"all('a' #n#)", false, false, NO_LEAD},
        {"any('a' isupper('b'))", false, false, NO_LEAD},
        {"find('' 'a')", true, false, NO_LEAD},
        {"find(~'a' 'b')", true, true, LITERAL},
        {"find(!'a' 'b')", false, false, NO_LEAD},
        {"find(~space 'a')", true, true, NO_LEAD},
        {"find(at space 'a')", false, false, NO_LEAD},
        {"find(space #n#)", false, false, BLOCK},
    };
    for (const WithdrawRow& row : rows) {
        SCOPED_TRACE(row.operand);
        Planned planned;
        planOf(row.operand, planned);
        ASSERT_NE(planned.node, nullptr);
        EXPECT_EQ(planned.node->stable, row.stable);
        EXPECT_EQ(planned.node->consuming, row.consuming);
        EXPECT_EQ(planned.node->lead, row.lead);
    }
}

// An operand whose kind is not its code's (no script compiles one) takes no
// grant of the code; with its code's kind the same operand takes them.
struct KindRow {
    std::uint16_t code;
    std::uint16_t otherKind;
};

TEST(SearchPlan, AnOperandOfAnotherKindThanItsCodeSteps) {
    const std::vector<KindRow> rows = {
        {OPD_TEXT, KIND_BLOCK},
        {OPD_SPACE, KIND_TEXT},
        {OPD_NUMBER, KIND_LOGICAL},
        {OPD_ISWORD, KIND_RANGE},
    };
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.code);
        for (const std::uint16_t kind : {codeShortcuts(row.code).kind, row.otherKind}) {
            SCOPED_TRACE(kind);
            std::vector<LxOperator> code(1);
            code[0].id = STMT_MATCH;
            code[0].condition = COND_ANYMATCH;
            code[0].operand.id = row.code;
            code[0].operand.kind = kind;
            code[0].operand.text = "a";
            if (kind == KIND_LOGICAL) {
                const LxOperand sub = code[0].operand;
                code[0].operand.operands.push_back(sub);
            }
            SearchPlan plan;
            plan.build(code);
            const OperandPlan* node = plan.root(0, code[0].operand);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->stable, kind != row.otherKind);
        }
    }
}

}  // namespace
