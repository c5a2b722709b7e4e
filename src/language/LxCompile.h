#pragma once
// The one-pass compiler: turns a script into the instruction list of an
// engine object. One compiler is built per script, run once and discarded.
//
// The members are split over several sources by concern:
//   LxCompile.cpp            set-up, scanning loop, dispatch, syntax characters
//   LxCompileStatements.cpp  statements, conditions, blocks
//   LxCompileOperands.cpp    operands, groups, attributes
//   LxCompileLiterals.cpp    texts, names, numbers, ranges

#include <cstdint>
#include <string>
#include <vector>

#include "language/code.h"
#include "language/keywords.h"
#include "text/globals.h"

namespace Parlune {

class LxParlune;

class LxCompile {
public:
    // Copies the script, expands templates and cuts out the inline settings
    // block; writes the prepared text into engine.source and the block's JSON
    // into engine.inlineSettings. Problems go to the thread's error state.
    LxCompile(const std::string& script, LxParlune& engine);

    // Compiles `source` into engine.code (closed by a "null" statement).
    // False: engine.code is empty and the thread's error state says why.
    bool run();

    // Dispatch of one keyword row to the handler of its group.
    void setAtom(const LxIndentifier& row);
    // Syntax characters (keyword group 3).
    void setControl(const LxIndentifier& row);

    // Lookups shared by the handlers.
    LxOperator& accessOperator();
    void checkOprOpen();
    LxOperand& accessOperand();
    LxOperand& accessParent();

    // Statements, conditions and blocks.
    LxOperator& setOperator(const LxIndentifier& row);
    void assignOperator(const LxIndentifier& row);
    void setCondition(const LxIndentifier& row);
    void specialOperator();
    void closeOperator();
    void startBlock();
    void endBlock();

    // Operands, groups and attributes.
    LxOperand& setOperand();
    LxOperand& specifyOperand(uint64_t code);
    void assignOperand(const LxIndentifier& row);
    void setAttribute(const LxIndentifier& row);
    std::vector<LxOperand>& startGroup();
    void endGroup();
    void closeOperand();

    // Literal operands. Positions are byte offsets into `source`; -1 = none.
    uint64_t findText(uint64_t position, const std::string& quote);
    uint64_t findName(uint64_t position);
    uint64_t findRange(uint64_t position);
    uint64_t findAnyNumber(uint64_t position);
    std::string extractContent(uint64_t begin, uint64_t end, const std::string& delimiter);
    void setText(const std::string& bytes);
    void setName(const std::string& bytes);
    void setNumber(const std::string& bytes);
    void setRange(const std::string& bytes);

    // State, in this order.
    bool debug = false;
    LxParlune& engine;
    std::string source;
    uint64_t scanPos = 0;
    uint64_t atomEnd = NPOS;
    uint64_t oprPos = 0;
    bool operandOpen = false;
    bool operatorOpen = false;
    bool groupOpen = false;
    bool rootFresh = false;
    uint64_t pendingJump = NPOS;
    std::vector<uint64_t> operandPath;
    std::vector<uint64_t> blockStack;

private:
    // The nodes along operandPath (nodes[j] is the operand that the first
    // j + 1 indexes lead to), so that finding the current operand does not
    // walk the tree from the root at every atom of a deeply nested script.
    std::vector<LxOperand*> pathNodes;
    LxOperand& rootOperand();
    // Records an error at a position of `source` and unwinds with the
    // "fatal error" exception that only run() catches.
    [[noreturn]] void fail(const std::string& message, uint64_t position);
    // Writes a trace line when tracing is on.
    void trace(const std::string& text, uint64_t a = NOT_REPORTED);
    // Steps of run().
    void scan();
    void statementEnd(const LxIndentifier& row);
    void comment();
};

}  // namespace Parlune
