// The run loop: one pass of a compiled program over the engine's text. It
// applies the script's inline settings for the run, steps through the
// statements, tests their conditions, follows jumps, loops and totals, hands
// match statements to operand matching and closes the last open range.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/occurrences.h"
#include "language/codes.h"
#include "runtime/dump.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/state.h"
#include "runtime/tempSettings.h"
#include "text/globals.h"
#include "text/literalscan.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// The states in which backward jumps of conditions arrived since the
// position last changed. What the following statements do depends only on
// the state kept here (results and repeated captures of a name change no
// decision), so arriving twice in one state at one position is an endless
// loop, even when each round stores results or captures again.
class BackJumps {
public:
    // False when the engine arrives in a state it arrived in before.
    bool arrive(const LxParlune& engine, std::uint64_t loopPos) {
        if (engine.position != position) {
            seen.clear();
            position = engine.position;
        }
        // Only the first capture of a name is ever read.
        for (; namesRead < engine.names.size(); ++namesRead) captured.insert(engine.names[namesRead].first);
        std::string key;
        auto add = [&key](std::uint64_t value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
        add(engine.prevIp);
        add(engine.ip);
        add(engine.resultBegin);
        add(engine.resultEnd);
        add(loopPos);
        add(captured.size());
        add(reinterpret_cast<std::uintptr_t>(engine.lastMatched));
        add((engine.matchFlag ? 1u : 0u) | (engine.elseFlag ? 2u : 0u) | (engine.matched ? 4u : 0u) |
            (engine.namePending ? 8u : 0u) | (engine.nameAdd ? 16u : 0u));
        for (const LxOperator& statement : engine.code)
            if (statement.id == STMT_TOTAL) add(statement.counter);
        add(engine.tag.size());
        key += engine.tag;
        add(engine.pendingName.size());
        key += engine.pendingName;
        return seen.insert(key).second;
    }

private:
    std::uint64_t position = NOT_REPORTED;  // no engine position has this value
    std::set<std::string> seen;
    std::size_t namesRead = 0;
    std::set<std::string> captured;
};

}  // namespace

bool LxParlune::process() {
    std::uint64_t loopPos = 0;
    BackJumps backJumps;
    resetTime();
    if (code.empty()) {
        setError(ERR_INVALID_CODE);
        return false;
    }
    // The script's inline settings hold for this run; the thread's settings
    // come back on every way out.
    const LxTempSettings scriptSettings(inlineSettings);
    if (!scriptSettings.applied()) return false;

    reset();
    clearError();
    // In an empty text the first position is already the end of the text;
    // nothing may record position 0 of a text that has no byte 0.
    if (text.size() == 0) position = NPOS;
    results.kind = MODE_SCRIPT;
    results.positionType = config.positionType;
    results.clear();
    resultsHandedOut = 0;
    if (config.debugRun) debug = true;
    // The program is planned once; a traced run takes only the jumps to the
    // first operand of "find", so that its log shows every pass that could
    // match.
    if (!plan.planned(code)) plan.build(code);
    const bool handOut = options.sink && !plan.takesResultsBack();
    const std::size_t handOutAt = options.batch > 1 ? options.batch : 1;  // two results at least: one is kept
    memory.start(plan);
    wordSlot.walk.reset();  // its tables are the last run's settings
    runJumps = debug && options.findJumps == FindJumps::All ? FindJumps::FirstOperand : options.findJumps;
    runRepeatShortcuts = options.repeatShortcuts && !debug;
    if (debug) log("----- start run -----");
    const bool timed = config.measureTime;
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration handingOut{};  // time the sink took: no part of the run

    // Between two statements no snapshot of the result count is waiting to
    // be put back, and the results before the last one can no longer change.
    auto handOutBetweenStatements = [&]() {
        if (!handOut || results.files.size() <= handOutAt) return;
        const auto handing = timed ? std::chrono::steady_clock::now() : started;
        const std::size_t count = results.files.size() - 1;
        options.sink(results, count);
        keepRanges(count);
        results.dropFront(count);
        resultsHandedOut += count;
        if (timed) handingOut += std::chrono::steady_clock::now() - handing;
    };

    try {
        // A program that stores a literal's occurrences, run for a caller
        // that takes its results as they come, is run as the literal search
        // alone (a traced run and the stepped reference match statement by
        // statement).
        const std::string* literal =
            handOut && !debug && runJumps == FindJumps::All ? occurrencesLiteral(code) : nullptr;
        if (literal != nullptr) {
            storeOccurrences(*literal, handOutBetweenStatements);
            ip = NPOS;
        }
        while (ip < code.size()) {
            handOutBetweenStatements();
            LxOperator& statement = code[ip];
            if (debug)
                log("\n-> operator[" + std::to_string(ip) + "]: " + printOpr(statement) + " , match(" +
                        (matchFlag ? "true" : "false") + ")",
                    position);
            if (!checkCondition(statement.condition)) {
                // A condition whose target lies behind it makes a loop of its
                // own. When it comes back to a state it was in before, with
                // the position and the results unchanged, it would repeat
                // for ever: the run ends as an ending loop does.
                if (ip != NPOS && prevIp != NPOS && ip <= prevIp && !backJumps.arrive(*this, loopPos)) invalidInstr();
                continue;
            }
            if (prevIp == NPOS || prevIp < ip) {
                // Entering a loop moving forward: its totals count from 0
                // again and remember where the results stood.
                for (auto& entry : statement.states) {
                    if (entry.first < code.size()) code[entry.first].counter = 0;
                    entry.second.resultBegin = resultBegin;
                    entry.second.resultEnd = resultEnd;
                    entry.second.resultCount = results.files.size();
                }
            }
            // Each case does its statement's work and sets ip to the next
            // statement; none of them fails by itself (an operand that
            // cannot be matched ends the run from inside parse with the
            // error set). Settings are read only where a case says so.
            switch (statement.id) {
            // Matches the operand tree at the position; sets the match
            // flag.
            case STMT_MATCH:
                parse();
                incInstr();
                break;
            // Matches, and when it matched stores the open range; reads
            // `verboseResult` when storing.
            case STMT_MATCHEND:
                parse();
                if (matchFlag) endResult(resultEnd);
                incInstr();
                break;
            // Drops the open range, the pending name and the tag.
            case STMT_RESET:
                resetResult();
                incInstr();
                break;
            // Stores the open range as it stands (reads `verboseResult`).
            case STMT_END:
                endResult(resultEnd);
                incInstr();
                break;
            // Stores the open range ended right before the operand that
            // matched last (at the end of the text: at its last byte).
            case STMT_ENDLAST: {
                const std::uint64_t size = text.size();
                if (size > 0 && position < size) {
                    // End right before the operand matched last; with
                    // none matched in this run there is nothing to end
                    // before, and the range closes as it stands.
                    if (lastMatched != nullptr)
                        endResult(lastMatched->matchBegin - 1);
                    else
                        endResult(NPOS);
                } else {
                    endResult(size - 1);
                }
                incInstr();
                break;
            }
            // The open range replaces the last stored result; with no range
            // open, nothing is stored or dropped.
            case STMT_REPLACE:
                if (resultBegin != NPOS || resultEnd != NPOS) {
                    clearResult();
                    endResult(resultEnd);
                } else {
                    endResult(NPOS);
                }
                incInstr();
                break;
            // The next closed range is captured under the operand's name.
            case STMT_NAME:
                setName();
                incInstr();
                break;
            // As name; later captures of the name are appended.
            case STMT_NAMEADD:
                setName();
                nameAdd = true;
                incInstr();
                break;
            // The operand's text becomes the tag of the next result.
            case STMT_TAG:
                setTag();
                incInstr();
                break;
            // Sets the match flag.
            case STMT_SETMATCH:
                setMatch(ACT_SUCCESS);
                incInstr();
                break;
            // Clears the match flag.
            case STMT_SETNOMATCH:
                setMatch(ACT_FAIL);
                incInstr();
                break;
            // Jumps back to the loop start; ends the run when the position
            // did not move since the last loop or reached the end.
            case STMT_LOOP:
                if (position == loopPos || position == NPOS) {
                    invalidInstr();
                } else {
                    jump(statement.jump, false);
                    loopPos = position;
                }
                break;
            // Counts a matched pass of the block and jumps back until the
            // count is reached; a failed pass undoes the block's results.
            case STMT_TOTAL:
                multiParse(loopPos);
                break;
            // Steps the position one code point, or the operand's number of
            // them; nothing at the end of the text.
            case STMT_MOVEON:
                if (position != NPOS && position < text.size()) {
                    if (numberOpd(statement.operand.id)) {
                        const double wanted = statement.operand.valueLow;
                        for (std::uint64_t steps = 0; position != NPOS && static_cast<double>(steps) < wanted; ++steps)
                            position = getNextCP(text, position);
                    } else {
                        position = getNextCP(text, position);
                    }
                }
                incInstr();
                break;
            // Ends the run (the open range is still stored).
            case STMT_EXIT:
                invalidInstr();
                break;
            // Does nothing.
            case STMT_NULL:
                incInstr();
                break;
            default:
                // No compiled program holds another code; end the run.
                invalidInstr();
                break;
            }
        }
        endResult(resultEnd);
    } catch (const std::exception& failure) {
        if (ERR_FATAL != failure.what()) setError(failure.what());
    }

    if (timed) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                  started - handingOut)
                                .count();
        runTime = static_cast<long double>(micros) / 1000.0L;
    }
    if (!errorMsg.empty()) return false;
    if (debug) log("\nend run: " + std::to_string(resultTotal()) + " results\n");
    return matched;
}

bool LxParlune::checkCondition(unsigned short condition) {
    const std::uint64_t target = code[ip].jump;
    bool runs;
    switch (condition) {
    case COND_IFMATCH:
        runs = matchFlag;
        break;
    case COND_IFNOMATCH:
        runs = !matchFlag;
        break;
    case COND_ANYMATCH:
        return true;
    case COND_IFMATCHED:
        runs = matched;
        break;
    case COND_IFNOMATCHED:
        runs = !matched;
        break;
    case COND_ELSE:
        if (elseFlag) {
            elseFlag = false;
            return true;
        }
        jump(target, false);
        return false;
    default:
        // No compiled program holds another code; end the run.
        invalidInstr();
        return false;
    }
    if (runs) {
        // The condition passed: an else further on answers this condition,
        // not an earlier one that failed without an else.
        elseFlag = false;
        return true;
    }
    jump(target, true);
    return false;
}

void LxParlune::jump(std::uint64_t target, bool flag) {
    if (debug) {
        const std::string keyword =
            target < code.size() ? findIdentifier(GROUP_STATEMENT, code[target].id) : std::string();
        log("jump to [" + std::to_string(target) + "] " + keyword + "...");
    }
    elseFlag = flag;
    prevIp = ip;
    ip = target;
}

void LxParlune::incInstr() {
    prevIp = ip;
    ++ip;
}

void LxParlune::storeOccurrences(const std::string& literal, const std::function<void()>& betweenStatements) {
    // What the program's statements do, pass by pass: "find" goes to the
    // literal's first place from the position on, "matchEnd" stores it and
    // the position moves behind it; "loop" ends the run where the text ends
    // or no place is left.
    LiteralScan scan;
    scan.add(literal, false);
    const std::uint64_t size = text.size();
    const std::uint64_t length = literal.size();
    std::uint64_t from = position;
    while (from < size) {
        const std::uint64_t at = scan.find(text, from);
        if (at == NPOS) break;
        matched = true;
        resultBegin = at;
        resultEnd = at + length - 1;
        endResult(resultEnd);
        betweenStatements();
        from = at + length;
    }
    position = from < size ? from : NPOS;
}

void LxParlune::invalidInstr() {
    prevIp = ip;
    ip = NPOS;
}

void LxParlune::parse() {
    negDepth = 0;
    unlessMap.clear();
    LxOperand& root = code[ip].operand;
    // The root has no parent; the shared null operand stands in for it and
    // the flag keeps matchOpd from writing into it.
    rootOperand = true;
    subPlan = plan.root(ip, root);
    matchOpd(root, const_cast<LxOperand&>(nullOperand));
    rootOperand = false;
    matchFlag = root.matched;
    if (matchFlag) matched = true;
}

void LxParlune::multiParse(std::uint64_t& loopPos) {
    LxOperator& statement = code[ip];
    if (matchFlag) {
        ++statement.counter;
        if (static_cast<double>(statement.counter) >= statement.operand.valueLow) {
            statement.counter = 0;
            incInstr();
            loopPos = position;
        } else if (position == loopPos) {
            // A pass that matched without moving would repeat for ever.
            invalidInstr();
            matchFlag = false;
        } else {
            jump(statement.jump, false);
            loopPos = position;
        }
        return;
    }
    // The pass failed: everything the loop stored since it was entered goes.
    LxState fresh{NPOS, NPOS, NPOS, NPOS, 0};
    LxState* snapshot = &fresh;
    if (statement.jump < code.size()) {
        auto& states = code[statement.jump].states;
        auto found = states.find(ip);
        if (found == states.end()) found = states.emplace(ip, fresh).first;
        snapshot = &found->second;
    }
    restoreState(*snapshot, statement.operand);
    statement.counter = 0;
    incInstr();
    loopPos = position;
}

void LxParlune::setMatch(unsigned short action) {
    matchFlag = action == ACT_SUCCESS;
    if (debug) log(matchFlag ? "set match true" : "set match false");
}

}  // namespace Parlune
