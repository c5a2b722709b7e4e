// The compiled form of a script: statements (LxOperator) with trees of
// operands (LxOperand), and the loop-start snapshot LxState.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "language/codes.h"
#include "text/globals.h"

namespace Parlune {

// One node of a compiled operand tree. Copies are deep: sub-operands are held
// by value.
class LxOperand {
public:
    // The OperandCode: a literal (OPD_TEXT..OPD_RANGE) or an operand keyword's code.
    std::uint16_t id = 0;
    // The OperandKind: the class of the code.
    std::uint16_t kind = 0;
    double valueLow = std::numeric_limits<double>::quiet_NaN();
    double valueHigh = std::numeric_limits<double>::quiet_NaN();
    std::string text;
    std::vector<LxOperand> operands;
    // Indexed by AttributeFlag: flag k is set by the attribute keyword with
    // code k; ATTR_POSITIONAL whenever one of ATTR_AT to ATTR_UNLESS is set.
    bool attr[ATTR_POSITIONAL + 1] = {};
    double repeatLow = std::numeric_limits<double>::quiet_NaN();
    double repeatHigh = std::numeric_limits<double>::quiet_NaN();

    // Match state kept by the engine during a run; untouched by the compiler.
    std::uint64_t matchBegin = NPOS;
    std::uint64_t matchEnd = NPOS;
    std::uint16_t matchCount = 0;
    std::uint16_t roundCount = 0;
    std::uint16_t negCount = 0;
    bool matched = false;
    bool breakSeen = false;
    bool lastCheck = false;
    std::uint64_t childEnd = NPOS;
    bool lastWanted = true;
    bool posUnchanged = false;
    std::uint64_t findatStart = NPOS;

    LxOperand();
    LxOperand(const LxOperand& other);
    LxOperand& operator=(const LxOperand& other);
    LxOperand(LxOperand&& other) noexcept;
    LxOperand& operator=(LxOperand&& other) noexcept;
    ~LxOperand();
};

// Positions and counts saved at a loop start so that a failed round can be
// undone. All fields unsigned 64-bit; the fresh value is {-1, -1, -1, -1, 0}.
struct LxState {
    std::uint64_t opdBegin;
    std::uint64_t opdEnd;
    std::uint64_t resultBegin;
    std::uint64_t resultEnd;
    std::uint64_t resultCount;
};

// One compiled statement (an aggregate, filled field by field).
struct LxOperator {
    // Statement code 0..15.
    std::uint16_t id;
    // Condition code 0..5; 2 ("anymatch") when none is written.
    std::uint16_t condition;
    // Statement index to continue at, to loop back to, or the loop start.
    std::uint64_t jump;
    // Loop counter of a "total" statement; 0 in compiled code.
    std::uint64_t counter;
    // Loop-start snapshots, keyed by the index of the "total" statement.
    std::map<std::uint64_t, LxState> states;
    // The statement's root operand.
    LxOperand operand;
};

// Default operand copied into every new statement; also stands for "no parent".
extern const LxOperand nullOperand;
// Default operand whose positions the engine's loop snapshots save and restore.
extern const LxOperand dummyOperand;

}  // namespace Parlune
