// The search plan of a compiled program and what a run is given beside it.
//
// The plan is worked out once per compiled program from the operand trees
// alone (no text, no settings, no run state): for each operand what its
// subtree allows, for each "find" how it may jump between the places where
// its leading operands match, for each "repeat" which of its shortcuts it may
// take. The run keeps the memory those shortcuts build while it goes on
// (SearchMemory); the caller chooses with RunOptions whether they are taken
// at all and where results go while the run goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/LxResults.h"
#include "language/code.h"
#include "text/literalscan.h"

namespace Parlune {

// How "find" moves from a failed pass to the next one in a run. All: to the
// next place where its leading plain literals (all of them back to back) or
// its leading plain block match. FirstOperand: to the next place of its first
// sub-operand only, as a traced run moves, so that its log shows every pass
// that could match. None: one code point on (the reference the tests hold
// the jumps to). The output is the same under each.
enum class FindJumps { All, FirstOperand, None };

// A callable handed a batch of stored results: the set and the number of
// its leading results that are handed out.
using ResultSink = std::function<void(const LxResults& results, std::size_t count)>;

// What a caller gives a run besides the program and the text.
struct RunOptions {
    FindJumps findJumps = FindJumps::All;
    // The shortcuts of "repeat" (replay and known runs, see OperandPlan); a
    // traced run takes none. The output is the same either way.
    bool repeatShortcuts = true;
    // Takes the results of a long match as they come, when the run may hand
    // them out (see LxParlune::process); none: the run keeps every result.
    ResultSink sink;
    // Results held before a batch is handed out (two at least: the last is kept).
    std::size_t batch = 1024;
    // Whether a stored result carries its text. A caller that reads only
    // where the results are (the program's file replace and split) spares
    // the copy of each; a traced run keeps them for its log.
    bool resultTexts = true;
};

// How "find" may move from a failed pass to the next one.
enum class FindLead : std::uint8_t {
    None,     // one code point on
    Literal,  // to the next place of the leading plain literal(s): literalRuns[literalRun]
    Block,    // to the next place where the leading plain block matches
};

// The shortcuts an operand code is granted. Only the codes the plan's table
// names take any, each for a reason given there; a code it does not name
// (one added later among them) steps until someone grants it. An operand's
// attributes, an empty text or its sub-operands can only take a grant away.
struct CodeShortcuts {
    std::uint16_t kind = KIND_NONE;  // the kind of the code; an operand of another kind steps
    bool stable = false;             // its own rule may be stable (see OperandPlan)
    bool consuming = false;          // and every match of it moves over what it records
    FindLead lead = FindLead::None;  // how a "find" it leads may move between passes
    bool findJumps = false;          // a logical operand that moves to the places of its lead
    bool repeatShortcuts = false;    // a logical operand that may replay and keep known runs
};

// The grants of an operand code (OperandCode); none for a code the plan does
// not name.
CodeShortcuts codeShortcuts(std::uint16_t code);

// The plan of one operand; subs mirror the operand's sub-operands. The
// contracts of the flags:
// - stable: matched again at the same position, after the same or wider open
//   result range, the subtree has the same outcome, moves to the same place,
//   leaves the same ranges in its operands and widens the open result range
//   by the same ranges (every code in it granted stable by codeShortcuts, no
//   negation or positional attribute in it).
// - consuming: stable, and every leaf that matches moves the position over
//   what it records (no "move", zero-width block or empty literal in it).
// - advancing: stable, and whenever the subtree matches it has moved the
//   position on (a consuming leaf; "all" or "find" with an advancing
//   sub-operand; "repeat" with a lower bound of one at least over such
//   sub-operands).
// - replay (a "repeat" over a stable subtree none of whose sub-operands is
//   advancing, so that a pass may match without moving): after a pass that
//   matched without moving, the next pass is taken from the pass before.
// - knownRuns (an endless "repeat" over a consuming subtree): its last whole
//   run in a statement is kept (in repeatSlot), with its pass starts when it
//   began within the run before, and a later run that reaches one of them
//   (or its end) takes the rest of that run; only outside negated operands,
//   which the run checks.
struct OperandPlan {
    const LxOperand* operand = nullptr;  // the operand planned (a plan of a changed tree is not used)
    bool stable = false;
    bool consuming = false;
    bool advancing = false;
    FindLead lead = FindLead::None;
    std::uint32_t literalRun = 0;
    bool replay = false;
    bool knownRuns = false;
    std::uint32_t repeatSlot = 0;
    std::vector<OperandPlan> subs;
};

// A "find" led by plain literals: the literals (comparison texts, each exact
// or under "~"), how many lead back to back, and the most bytes the leading
// ones but the last can cover.
struct LiteralRunRule {
    std::vector<std::pair<std::string, bool>> literals;
    std::uint64_t headSpan = 0;
};

class SearchPlan {
public:
    // Plans every statement of the program.
    void build(const std::vector<LxOperator>& code);
    // Whether the plan was built for this program (as it is laid out now).
    bool planned(const std::vector<LxOperator>& code) const;
    void clear();
    // The plan of a statement's root operand; nullptr for none.
    const OperandPlan* root(std::size_t statement, const LxOperand& operand) const {
        if (statement >= roots.size() || roots[statement].operand != &operand) return nullptr;
        return &roots[statement];
    }
    const std::vector<LiteralRunRule>& literalRuns() const { return runs; }
    std::size_t repeatSlots() const { return slots; }
    // Changes with every build (and clear).
    std::uint64_t version() const { return builds; }
    // Whether the program can take back a result after the statement that
    // stored it has ended: a failed pass of a "total" block drops what the
    // block stored, and "replace" drops the last stored result (again and
    // again, one older result each time). Every other snapshot of the result
    // count is taken and put back within one statement's match, so a program
    // without either may hand its results out between statements.
    bool takesResultsBack() const { return takesBack; }

private:
    bool takesBack = false;
    void plan(const LxOperand& operand, OperandPlan& node, std::size_t depth);

    const LxOperator* program = nullptr;
    std::size_t statements = 0;
    std::vector<OperandPlan> roots;
    std::vector<LiteralRunRule> runs;
    std::size_t slots = 0;
    std::uint64_t builds = 0;
};

// What the shortcuts remember during one run over one text.
struct SearchMemory {
    // The searches of a "find" led by plain literals: the first literal
    // (lead) and, with several, all of them back to back (run). They
    // remember how far they read, so that the passes of a run read the text
    // once.
    struct LiteralJump {
        LiteralScan lead;
        LiteralScan run;
        bool several = false;
        std::uint64_t headSpan = 0;
    };
    // The last whole run of an endless "repeat" in the current statement.
    struct RepeatRun {
        std::uint64_t statement = 0;        // the statement match it belongs to; another is stale
        std::uint64_t begin = 0;            // where the run began
        std::vector<std::uint64_t> starts;  // pass starts of the passes that matched, in order (or none kept)
        std::uint64_t passes = 0;           // number of those passes (starts may hold fewer)
        std::uint64_t end = 0;              // position where the run ended
        std::vector<std::uint64_t> spare;   // room for the run being recorded
    };
    std::vector<LiteralJump> jumps;
    std::vector<RepeatRun> repeats;
    std::uint64_t statement = 1;  // counts the statement matches of the run

    // Ready for a run of the plan: the searches made (once per plan) and
    // their memory of another text forgotten.
    void start(const SearchPlan& plan);

private:
    const SearchPlan* planId = nullptr;  // the plan the searches were made for
    std::uint64_t planVersion = 0;
};

// The jump a "find" takes in a run: none, to its leading block, or through
// its literal searches (to the first literal, or to all of them back to
// back when several).
struct FindJump {
    FindLead lead = FindLead::None;
    SearchMemory::LiteralJump* literal = nullptr;
    bool several = false;
};

}  // namespace Parlune
