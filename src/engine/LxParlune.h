// The matching engine: one compiled script (or one similarity pattern), the
// text it runs over, the state of the current run and the results of the last
// run. The member functions are defined across several files of engine/ by
// concern: LxParlune.cpp (object, constructors, queries), results.cpp
// (recording, captures, tags, positions), run.cpp (process loop, statements),
// LxParlune_Logic.cpp (operand and logical matching), writers.cpp (the result
// writer members), operations (text and file runs) and folders (folder
// search).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/LxResults.h"
#include "engine/nearestSearch.h"
#include "engine/searchPlan.h"
#include "language/code.h"
#include "language/codes.h"
#include "text/LxAccess.h"
#include "text/wordWalk.h"

namespace Parlune {

// The bits of an action word: what a rule of a logical operand (the logical*
// members) tells the pass over its sub-operands to do next.
enum ActionBit : unsigned short {
    ACT_NEXT = 1,      // go on with the next sub-operand
    ACT_PASS = 2,      // the pass is over: start another, undoing this one unless it succeeded
    ACT_STOP = 4,      // the operand is settled: no further pass
    ACT_SUCCESS = 8,   // the operand matched; to setMatch: set the match flag
    ACT_FAIL = 16,     // the operand did not match; to setMatch: clear the match flag
    ACT_ADVANCE = 32,  // step one code point on before the stop or the next pass
    ACT_UNDO = 64,     // undo what the pass matched
};

// What logicalIsCase tests the covered text for (its selector).
enum CaseSelector : unsigned short {
    SELECT_UPPER = 14,  // "isupper": upper case
    SELECT_LOWER = 15,  // "islower": lower case
};

class LxParlune {
public:
    // ----- data (order matters: it is the documented layout) -----
    int mode = MODE_SCRIPT;        // an EngineMode: script, nearest search or block comparison
    bool matched = false;          // some match statement matched during the current run
    long double runTime = 0;       // duration of the last run in milliseconds (measureTime on)
    LxResults results;             // result set of the last run
    std::vector<LxOperator> code;  // the compiled program, ends with a null statement
    std::vector<std::pair<std::string, std::string>> names;  // named captures, in the order taken
    std::map<std::uint64_t, LxOperand*> unlessMap;           // operands matched with "unless", by position (not owned)
    std::string inlineSettings;        // JSON text of the script's inline settings block; "" means none
    double threshold = 1.0;            // minimum similarity of nearest and block modes
    std::string source;                // the script as compiled, or the nearest/block pattern (UTF-8)
    bool debug = false;                // trace the run into the log
    bool matchFlag = false;            // outcome of the last match statement (or setmatch/setnomatch)
    bool elseFlag = false;             // set by the jump of a failing condition, consumed by else
    bool namePending = false;          // a name/nameadd statement waits for the next closed range
    bool nameAdd = false;              // the pending name came from nameadd
    LxAccess text;                     // the text being searched
    std::uint64_t position = 0;        // current byte offset; all bits set = end of text
    std::uint64_t resultBegin = 0;     // begin of the open result range; all bits set = unset
    std::uint64_t resultEnd = 0;       // end (last byte) of the open result range; all bits set = unset
    std::string pendingName;           // capture name waiting for the next closed range
    std::string tag;                   // tag given to the next stored result
    std::uint64_t ip = 0;              // index of the current statement
    std::uint64_t prevIp = 0;          // index of the statement executed before; unset at run start
    std::uint64_t negDepth = 0;        // nesting depth of negated operands being matched
    LxOperand* lastMatched = nullptr;  // operand recorded last as matched (not owned)

    // ----- construction (LxParlune.cpp) -----
    // All fields at their start values; no library start, no code.
    LxParlune();
    // Compiles a script given in the encoding id (1 and 2: taken as UTF-8).
    LxParlune(const std::string& script, int encoding);
    // A nearest (mode 2) or block (mode 3) engine over a pattern; nothing compiled.
    LxParlune(const std::string& pattern, double threshold, int mode, int encoding);
    // A fresh engine with the other's program, inline settings, source, mode
    // and threshold; none of its results, captures, run state or text.
    LxParlune(const LxParlune& other);
    // Engines are copied only through the copy constructor: the text accessor
    // owns what it opened and must not be shared.
    LxParlune& operator=(const LxParlune&) = delete;
    ~LxParlune() = default;

    // Compiles a script into this engine.
    void initialize(const std::string& script, int encoding);
    // Clears the run state before a run (and before compiling).
    void reset();

    bool isResult() const;   // at least one result is stored
    bool isSource() const;   // mode 1
    bool isNearest() const;  // mode 2
    bool isBlock() const;    // mode 3

    // ----- result recording, captures, tags, positions (results.cpp) -----
    // None of these sets the error state unless it says so; positions given
    // as all bits set mean unset. Trace lines go to the log only when debug
    // is on.
    //
    // A positive match of the operand over begin..end (either side may be
    // unset): counts it and marks it matched, then, outside negated
    // operands, widens the open result range (a lower begin, a higher end)
    // and makes it lastMatched. Does nothing for a negated operand.
    void addPosMatch(std::uint64_t begin, std::uint64_t end, LxOperand& operand);
    // A positive match of a zero-width operand (a place, "move", an operand
    // with a positional attribute): counts it, marks it matched, unsets its
    // range and makes it lastMatched; the open range stays as it is.
    void addPosMatch(LxOperand& operand);
    // The failure at pos of a negated operand, which makes it a match:
    // counts it, and with a range open ends that range before pos, else
    // begins one at pos below an unset or later end. Does nothing for an
    // operand that is not negated.
    void addNegMatch(std::uint64_t pos, LxOperand& operand);
    // Opens a result range at pos with its end unset.
    void beginResult(std::uint64_t pos);
    // Closes the open range at end (an end outside the text keeps the
    // range's own end), stores it, hands its text to a pending name, and
    // resets the range. A half-open range is stored without text unless a
    // name waits. Reads the thread's `verboseResult` (text with context).
    void endResult(std::uint64_t end);
    // Appends one result; a result with the same positions as the last one
    // is not stored twice.
    void storeResult(std::uint64_t begin, std::uint64_t end, const std::string& text, const std::string& tag);
    // Drops the open range, the pending name and the tag.
    void resetResult();
    // Drops the last stored result (nothing when there is none).
    void clearResult();
    // Snapshot of the operand's range, the open range and the result count;
    // restoreState puts them back and drops every result stored since.
    void saveState(LxState& state, LxOperand& operand);
    void restoreState(const LxState& state, LxOperand& operand);
    // The current statement's operand text becomes the name that the next
    // closed range is captured under (setNameAdd: appended to earlier
    // captures of it).
    void setName();
    void setNameAdd();
    // The current statement's operand text becomes the tag of the next result.
    void setTag();
    // The first capture of the name; "" when there is none.
    std::string findName(const std::string& name);
    // The text at pos..pos+length-1 between "-->" and "<--", with up to 20
    // bytes of context on each side cut at whole characters and control
    // characters made visible.
    std::string prettyResult(std::uint64_t pos, std::uint64_t length);
    // Writes the trace line of a positive or negative match of the operand.
    void debugMatch(LxOperand& operand, bool positive);
    // Sets the position; a position at or past the end of the text becomes
    // the end (all bits set).
    void setPos(std::uint64_t pos);
    // setPos, unless the operand is negated (a negated match does not move).
    void setLogicPos(std::uint64_t pos, LxOperand& operand);
    // Steps pos forward by count code points (a fraction counts as a whole
    // step); stops at the end of the text (all bits set). Nothing for a count
    // of 0 or less, NaN, or an unset pos.
    void movePos(double count, std::uint64_t& pos);
    // Moves the position to the first place from start on where the
    // operand's text (a literal, or the first capture of a name) occurs,
    // under "~" without regard to case; false, position unchanged, when it
    // does not occur by last (unset: the end of the text) or the operand is
    // negated. A name without capture sets "name not found" and ends the run
    // (throws the fatal marker).
    bool posToText(LxOperand& operand, std::uint64_t start, std::uint64_t last);

    // ----- result writers for the engine's own results (writers.cpp) -----
    // The id 1 ("default") is taken as 2 (UTF-8).
    std::string resultsToHRF(int encoding);
    std::string resultsToCSV(int encoding);
    std::string resultsToJSON(int encoding);

    // ----- text and file operations (operations.cpp) -----
    bool match(const std::string& text, int encoding);
    bool matchFile(const std::string& path, int encoding);
    bool replace(const std::string& text, const std::string& replacement, int encoding);
    bool replaceFile(const std::string& inPath, const std::string& outPath, const std::string& replacement,
                     int encoding);
    bool split(const std::string& text, int encoding);
    bool splitFile(const std::string& inPath, const std::string& outPath, int encoding);

    // ----- folder search (folders.cpp) -----
    bool fileSearch(const std::string& folder, const std::string& mask, bool recursive);

    // ----- position self-test (selftest/LxParlune_Test.cpp) -----
    void unitTestPos();

    // ===================================================================
    // ----- run loop and matching (run.cpp, LxParlune_Logic.cpp) -----
    // The owner of the run loop and of operand matching may add members
    // inside this section.

    // run loop and statements
    // Runs the program over the text under the script's inline settings
    // (the thread's come back afterwards) and stores the results; true when
    // some match statement matched. False with the error set for an empty
    // program, inline settings that do not apply, or an error of the run
    // (partial results stay). Reads `positionType`, `debugRun` and
    // `measureTime`.
    bool process();
    // Whether the current statement runs under its condition (a ConditionCode);
    // when not, jumps to the statement's target (setting the else flag when
    // the condition failed). An unknown code ends the run.
    bool checkCondition(unsigned short condition);
    // Goes to the statement target, the else flag set to elseFlag.
    void jump(std::uint64_t target, bool elseFlag);
    // Goes to the next statement.
    void incInstr();
    // Ends the run: the statement index becomes unset.
    void invalidInstr();
    // Matches the current statement's operand tree at the position; sets the
    // match flag and, on a match, the run's matched flag. An operand error
    // sets the error and ends the run (throws the fatal marker).
    void parse();
    // The total statement: counts a matched pass and jumps back to the block
    // until the count is reached; a failed pass restores the results as they
    // stood when the block was entered. Ends the run on a pass that matched
    // without moving.
    void multiParse(std::uint64_t& loopPos);
    // Sets (ACT_SUCCESS) or clears (ACT_FAIL) the match flag.
    void setMatch(unsigned short action);

    // operand matching
    void matchOpd(LxOperand& operand, LxOperand& parent);
    void matchText(LxOperand& operand);
    void matchNumbers(LxOperand& operand);
    void matchBlock(LxOperand& operand);

    // logical operands: matchLogical positions the operand
    // (positionLogical), runs its passes (logicalPasses, or repeatPasses for
    // a "repeat" that takes its shortcuts, as repeatShortcuts says), each after a failed one starting
    // where nextPassStart says, and finishes it (finishLogical)
    void matchLogical(LxOperand& operand);
    FindJump findJump(const OperandPlan* plan);
    void positionLogical(LxOperand& operand, const FindJump& jump, std::uint64_t startPos);
    unsigned short logicalPasses(LxOperand& operand, const OperandPlan* plan, const FindJump& jump,
                                 std::uint64_t& count);
    unsigned short repeatPasses(LxOperand& operand, const OperandPlan& plan, std::uint64_t& count);
    bool repeatShortcuts(const OperandPlan& plan, SearchMemory::RepeatRun*& plainRun);
    void keepPlainRun(SearchMemory::RepeatRun& memo, unsigned short word, std::uint64_t runBegin, std::uint64_t count);
    bool endPass(LxOperand& operand, unsigned short word, const LxState& pass, std::uint64_t passStart);
    std::uint64_t nextPassStart(LxOperand& operand, const FindJump& jump);
    unsigned short matchPass(LxOperand& operand, const OperandPlan* subPlans, std::uint64_t passStart,
                             std::uint64_t& count, LxOperand*& lastAfterFirst);
    void finishLogical(LxOperand& operand, unsigned short word, const LxState& start, std::uint64_t startPos);
    unsigned short logicalAll(LxOperand& sub, LxOperand& operand);
    unsigned short logicalAny(LxOperand& sub, LxOperand& operand);
    unsigned short logicalEach(LxOperand& sub, LxOperand& operand);
    unsigned short logicalEvery(LxOperand& sub, LxOperand& operand);
    unsigned short logicalFind(LxOperand& sub, LxOperand& operand);
    unsigned short logicalFindAt(LxOperand& sub, LxOperand& operand);
    unsigned short logicalBreak(LxOperand& sub, LxOperand& operand);
    unsigned short logicalRepeat(LxOperand& sub, LxOperand& operand);
    unsigned short logicalIsNumber(LxOperand& sub, LxOperand& operand);
    unsigned short logicalIsWord(LxOperand& sub, LxOperand& operand);
    unsigned short logicalIsCase(LxOperand& sub, LxOperand& operand, unsigned short selector);

    // Matching state that lives beside the documented fields. rootOperand is
    // set by parse for the one call of matchOpd on a statement's root
    // operand: that operand has no parent, and nothing may be written into
    // the stand-in parent. rulePassStart and ruleCount are set by
    // matchLogical right before it calls a rule: the start position of the
    // current pass and the operand's pass count, kept 64 bits wide so that
    // "repeat" and "every" count past 65,535.
    bool rootOperand = false;
    std::uint64_t rulePassStart = NPOS;
    std::uint64_t* ruleCount = nullptr;
    // Nesting depth of matchOpd calls: the recursion follows the operand
    // tree, and a tree deeper than the stack allows ends the run instead.
    std::uint64_t matchDepth = 0;
    // The last capture compared under "~" and its upper-case form, so that a
    // search for a name reference upper-cases the capture once, not at every
    // position.
    std::string upperSource;
    std::string upperCapture;
    // The search plan of the program (built by process when the program has
    // none), what the run's shortcuts remember, and the shortcuts this run
    // takes (as options say; while tracing, jumps to the first operand only
    // and no shortcut of "repeat").
    // subPlan is the plan of the operand the next matchOpd call matches, set
    // by its caller; matchOpd hands it on to matchLogical in logicalPlan.
    SearchPlan plan;
    SearchMemory memory;
    FindJumps runJumps = FindJumps::All;
    bool runRepeatShortcuts = true;
    const OperandPlan* subPlan = nullptr;
    const OperandPlan* logicalPlan = nullptr;
    // The run's word tests ("word" and a "find" led by it): tables of the
    // run's settings, made on the first word of a run and dropped at the
    // start of the next. A copied engine starts without one: a walk reads
    // the text of the engine that made it.
    struct WordWalkSlot {
        std::unique_ptr<WordWalk> walk;
        WordWalkSlot() = default;
        WordWalkSlot(const WordWalkSlot&) {}
        WordWalkSlot& operator=(const WordWalkSlot&) {
            walk.reset();
            return *this;
        }
        WordWalkSlot(WordWalkSlot&&) noexcept {}
        WordWalkSlot& operator=(WordWalkSlot&&) noexcept {
            walk.reset();
            return *this;
        }
    } wordSlot;
    // The run's word walk, with no window kept from before (the engine reads
    // the text elsewhere between two word tests).
    WordWalk& words();

    // ----- end of run loop and matching -----
    // ===================================================================

    // ----- what the caller gives a run; results handed out (run.cpp) -----
    // The shortcuts the run may take and where its results go while it goes
    // on. The program takes the results of a long match as they come instead
    // of holding every one of them until the run ends. A run hands results
    // to options.sink when it has one and its program can take back no
    // result once a statement has ended (SearchPlan::takesResultsBack). The
    // operations give a run the sink only where the caller takes the results
    // as they are stored (a match over the caller's own UTF-8 text or file:
    // nothing re-encodes, maps, cuts or replaces them after the run); every
    // other run keeps its whole set. Then, between two statements, once
    // more than options.batch results are stored, the sink is given the set
    // and the number of leading results handed out: all but the last, which
    // the next store compares with. Those are dropped from `results` and
    // counted in resultsHandedOut. The library never sets a sink: its
    // callers read the whole set.
    RunOptions options;
    std::size_t resultsHandedOut = 0;  // results of the last run handed out
    // The range lists of results handed out, kept for the results stored
    // next: a long run that hands out millions of results reuses a batch's
    // worth of them instead of allocating and freeing one per result.
    std::vector<std::vector<std::uint64_t>> spareRanges;
    // Moves the ranges of the first count results into spareRanges.
    void keepRanges(std::size_t count);
    // The run of a program that stores a literal's occurrences
    // (occurrences.h): stores each, from the position on, calling
    // betweenStatements after each as the statement loop would.
    void storeOccurrences(const std::string& literal, const std::function<void()>& betweenStatements);
    // The number of results of the last run, handed out or stored.
    std::size_t resultTotal() const { return resultsHandedOut + results.files.size(); }
};

// The process-wide default engine; nothing runs it.
extern LxParlune nullParlune;

// Brings the result set of an engine that ran over the UTF-8 form of a
// caller's text back into the caller's encoding and position type
// (reencode.cpp).
void encodeResults(const std::string& callerText, const std::string& utf8Text, LxParlune& engine, int encoding);

}  // namespace Parlune
