// Operand matching: one node of a compiled operand tree is matched at the
// engine's position, its positional attributes are applied, and the logical
// operands walk their sub-operands in passes under the rule of their keyword.
// Matchers return nothing: the outcome is in the node (matched, range) and in
// the engine's position; results come only from the recorder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/LxParlune.h"
#include "language/codes.h"
#include "language/numberFlags.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/state.h"
#include "text/caseless.h"
#include "text/charclass.h"
#include "text/finders.h"
#include "text/globals.h"
#include "text/numbers.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// The action words that occur, made of the ActionBit bits.
constexpr unsigned short WORD_NEXT = ACT_NEXT;                 // go on with the next sub-operand
constexpr unsigned short WORD_AGAIN = ACT_PASS | ACT_SUCCESS;  // success so far, new pass keeping what it matched
constexpr unsigned short WORD_OK = ACT_STOP | ACT_SUCCESS;     // success, stop
constexpr unsigned short WORD_FAIL = ACT_STOP | ACT_FAIL;      // failure, stop
// Undo the pass, advance one code point, new pass.
constexpr unsigned short WORD_RETRY = ACT_ADVANCE | ACT_FAIL | ACT_PASS;
constexpr unsigned short WORD_UNDO_OK = ACT_UNDO | ACT_STOP | ACT_SUCCESS;  // undo the pass, success, stop
constexpr unsigned short WORD_UNDO_FAIL = ACT_UNDO | ACT_STOP | ACT_FAIL;   // undo the pass, failure, stop

// Deepest operand tree matched: above what the compiler builds, far beyond
// any script written by hand, well within the stack of a thread.
constexpr std::uint64_t MAX_DEPTH = 2000;

// A double bound as an unsigned whole number: NaN, zero, negative and
// infinite bounds give 0 (an infinite upper bound is tested on its own where
// it matters), values beyond the range saturate. No conversion here is
// undefined.
std::uint64_t toCount(double value) {
    if (!(value > 0) || std::isinf(value)) return 0;
    if (value >= 18446744073709551616.0) return NPOS;
    return static_cast<std::uint64_t>(value);
}

// The 16-bit counter field keeps up with a 64-bit count without wrapping to
// 0, so that readers testing it for zero stay right.
std::uint16_t narrowCount(std::uint64_t count) { return count > 0xFFFE ? 0xFFFE : static_cast<std::uint16_t>(count); }

bool upperInfinite(const LxOperand& operand) { return std::isinf(operand.repeatHigh) && operand.repeatHigh > 0; }

// Byte distance from a start to a position; an unset position is farther
// than any limit.
std::uint64_t distance(std::uint64_t from, std::uint64_t to) {
    if (to == NPOS || from == NPOS) return NPOS;
    return to >= from ? to - from : 0;
}

void resetMatchState(LxOperand& operand) {
    operand.matchBegin = NPOS;
    operand.matchEnd = NPOS;
    operand.matchCount = 0;
    operand.roundCount = 0;
    operand.negCount = 0;
    operand.matched = false;
    operand.breakSeen = false;
    operand.lastCheck = false;
    operand.childEnd = NPOS;
    operand.lastWanted = true;
    operand.posUnchanged = false;
    operand.findatStart = NPOS;
}

// Whether stepping code point by code point from start reaches candidate
// (start <= candidate). Steps take the length their lead byte announces, so a
// byte announcing more than the distance to the candidate, within the three
// bytes before it, could jump over it; without such a byte the walk lands on
// the candidate.
bool onStepPath(LxAccess& text, std::uint64_t start, std::uint64_t candidate) {
    for (std::uint64_t back = 1; back <= 3 && candidate >= start + back; ++back) {
        const unsigned char byte = static_cast<unsigned char>(text.get(candidate - back));
        if (static_cast<std::uint64_t>(cpSizeOfByte(byte)) > back) return false;
    }
    return true;
}

// What a block operand finds at a position inside the text: a stretch it
// consumes up to `at`, a begin or an end it marks at `at`, or nothing. "move"
// and "eot" are not tested here (the matcher handles them).
struct BlockTest {
    enum Shape { NONE, STRETCH, BEGIN, END };
    Shape shape = NONE;
    std::uint64_t at = NPOS;
};

BlockTest stretch(std::uint64_t a, std::uint64_t e, std::uint64_t size) {
    BlockTest test;
    if (e == NPOS || e < a) return test;
    // A truncated sequence at the end of the text is cut at the last byte.
    test.shape = BlockTest::STRETCH;
    test.at = e >= size ? size - 1 : e;
    return test;
}

BlockTest mark(BlockTest::Shape shape, std::uint64_t at) {
    BlockTest test;
    if (at != NPOS) {
        test.shape = shape;
        test.at = at;
    }
    return test;
}

// "word" is tested with the engine's word walk.
BlockTest testBlock(LxAccess& text, const LxOperand& operand, std::uint64_t a, std::uint64_t size, LxParlune& engine) {
    char32_t cp = INVALID_CP;
    switch (operand.id) {
    case OPD_SPACE:
        return text.get(a) == 0x20 ? stretch(a, a, size) : BlockTest();
    case OPD_BLANK:
        return stretch(a, findBlank(text, a), size);
    case OPD_CHAR: {
        const auto d = getCP(text, a, cp);
        if (d <= 0) return BlockTest();
        if (!std::isnan(operand.repeatLow)) {
            const double value = static_cast<double>(cp);
            const bool inside = std::isnan(operand.repeatHigh)
                                    ? value == operand.repeatLow
                                    : value >= operand.repeatLow && value <= operand.repeatHigh;
            if (!inside) return BlockTest();
        }
        return stretch(a, a + static_cast<std::uint64_t>(d) - 1, size);
    }
    case OPD_LETTER: {
        const auto d = getCP(text, a, cp);
        return d > 0 && isLetter(cp) ? stretch(a, a + static_cast<std::uint64_t>(d) - 1, size) : BlockTest();
    }
    case OPD_DIGIT: {
        const auto d = getCP(text, a, cp);
        bool flags[16];
        std::memcpy(flags, operand.attr, sizeof(flags));
        return d > 0 && isDigit(cp, flags) ? stretch(a, a + static_cast<std::uint64_t>(d) - 1, size) : BlockTest();
    }
    case OPD_WORD: {
        bool ascii = false;
        return stretch(a, engine.words().wordAt(a, ascii), size);
    }
    case OPD_BOS:
        return mark(BlockTest::BEGIN, testBOS(text, a));
    case OPD_EOS:
        return stretch(a, findEOS(text, a), size);
    case OPD_BOL:
        return mark(BlockTest::BEGIN, testBOL(text, a));
    case OPD_EOL:
        return stretch(a, findEOL(text, a), size);
    case OPD_BOT:
        return mark(BlockTest::BEGIN, a == 0 ? 0 : NPOS);
    case OPD_BOW:
        return mark(BlockTest::BEGIN, testBOW(text, a));
    case OPD_EOW:
        return mark(BlockTest::END, findEOW(text, a));
    case OPD_BOMARK:
        return stretch(a, findBOMark(text, a), size);
    default:  // eot never inside the text; unknown codes match nothing
        return BlockTest();
    }
}

// First place at or after from, on the code-point steps, where the plain
// lead matches; -1 when there is none before the end of the text. A word
// lead is found by the engine's word walk in one pass.
std::uint64_t findLead(LxAccess& text, const LxOperand& lead, std::uint64_t from, LxParlune& engine) {
    if (lead.id == OPD_WORD) return engine.words().firstWord(from);
    const std::uint64_t size = text.size();
    for (std::uint64_t p = from; p != NPOS && p < size; p = getNextCP(text, p))
        if (testBlock(text, lead, p, size, engine).shape != BlockTest::NONE) return p;
    return NPOS;
}

}  // namespace

namespace {

// Runs longer than this keep only their first pass starts: a later run that
// starts beyond them matches on its own (and records its own).
constexpr std::size_t MAX_RUN_STARTS = std::size_t(1) << 22;

}  // namespace

// ---------------------------------------------------------------------------
// General operand match

void LxParlune::matchOpd(LxOperand& operand, LxOperand& parent) {
    // The root operand of a statement has no parent: the stand-in passed for
    // it is shared by every statement and is never written.
    const bool root = rootOperand || &parent == &nullOperand;
    rootOperand = false;
    // The plan of this operand, as the caller named it.
    const OperandPlan* const node = subPlan;
    subPlan = nullptr;
    if (root) {
        matchDepth = 0;
        ++memory.statement;  // what "repeat" remembers holds for one statement's match
    }
    // Each level of the operand tree costs a few stack frames; a script
    // nested deeper than any real one ends the run with an error.
    struct DepthGuard {
        std::uint64_t& depth;
        explicit DepthGuard(std::uint64_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(matchDepth);
    if (matchDepth > MAX_DEPTH) {
        setError(ERR_SYSTEM + ", operands nested deeper than " + std::to_string(MAX_DEPTH));
        throw std::runtime_error(ERR_FATAL);
    }

    const bool negated = operand.attr[ATTR_NOT];
    if (negated) ++negDepth;
    resetMatchState(operand);

    auto dispatch = [this, node](LxOperand& target) {
        switch (target.kind) {
        case KIND_TEXT:
        case KIND_NAME:
            matchText(target);
            break;
        case KIND_NUMBER:
        case KIND_RANGE:
            matchNumbers(target);
            break;
        case KIND_BLOCK:
            matchBlock(target);
            break;
        case KIND_LOGICAL:
            logicalPlan = node;
            matchLogical(target);
            break;
        default:
            break;
        }
    };

    if (!operand.attr[ATTR_POSITIONAL]) {
        dispatch(operand);
    } else {
        LxState snapshot;
        saveState(snapshot, operand);
        const std::uint64_t pos = position;
        dispatch(operand);
        if (operand.attr[ATTR_UNLESS]) {
            if (operand.matched)
                unlessMap[position] = &operand;
            else
                position = pos;
            addPosMatch(operand);
            restoreState(snapshot, operand);
        } else if (operand.attr[ATTR_AT]) {
            if (operand.matched)
                setPos(operand.matchBegin);
            else
                position = pos;
            restoreState(snapshot, operand);
        } else if (operand.attr[ATTR_SKIP]) {
            restoreState(snapshot, operand);
        } else if (operand.attr[ATTR_TEST]) {
            position = pos;
            restoreState(snapshot, operand);
        } else if (operand.attr[ATTR_TRY]) {
            if (!operand.matched) addPosMatch(pos, NPOS, operand);
        } else if ((operand.attr[ATTR_LAST] || operand.attr[ATTR_NOTLAST]) && !root) {
            parent.lastCheck = true;
            parent.lastWanted = operand.attr[ATTR_LAST];
            if (operand.matched) parent.childEnd = operand.matchEnd;
            position = pos;
            restoreState(snapshot, operand);
            addPosMatch(operand);
        }
    }

    if (negated) --negDepth;
}

// ---------------------------------------------------------------------------
// Text literals and name references

void LxParlune::matchText(LxOperand& operand) {
    const std::string* want = &operand.text;
    if (operand.kind == KIND_NAME) {
        // The first capture of the name, read in place (a search tries it at
        // every position and copies nothing).
        const std::string* captured = nullptr;
        for (const auto& capture : names) {
            if (capture.first == operand.text) {
                captured = &capture.second;
                break;
            }
        }
        if (captured == nullptr || captured->empty()) {
            setError(ERR_NO_NAME + ", '" + operand.text + "'");
            throw std::runtime_error(ERR_FATAL);
        }
        if (operand.attr[ATTR_CASE]) {
            if (upperSource != *captured || upperCapture.empty()) {
                upperSource = *captured;
                upperCapture = upperCodePoints(upperSource);
            }
            want = &upperCapture;
        } else {
            want = captured;
        }
    }
    const std::uint64_t size = text.size();
    if (position == NPOS || position >= size) return;

    // One past the last byte matched: under "~" the text's own code points
    // decide how many bytes the match covers.
    std::uint64_t end = NPOS;
    const std::uint64_t n = want->size();
    if (operand.attr[ATTR_CASE]) {
        end = matchUpperAt(text, position, *want);
    } else if (n == 0) {
        end = position;
    } else {
        std::uint64_t avail = 0;
        const char* data = text.window(position, n, avail);
        if (data != nullptr && avail >= n && std::memcmp(data, want->data(), n) == 0) end = position + n;
    }
    if (end != NPOS) {
        const std::uint64_t at = position;
        addPosMatch(at, end - 1, operand);
        setLogicPos(end, operand);
    } else {
        addNegMatch(position, operand);
    }
}

// ---------------------------------------------------------------------------
// Numbers and number ranges

void LxParlune::matchNumbers(LxOperand& operand) {
    const std::uint64_t size = text.size();
    if (position == NPOS || position >= size) return;
    const std::uint64_t last = findNumber(text, position, true, operand.attr);
    if (last == NPOS || last < position || last >= size) return;
    double value = 0;
    textToNum(text.substr(position, last - position + 1), value, operand.attr, config.decimalPoint,
              config.thousandsSep);
    if (inRange(value, operand.valueLow, operand.valueHigh)) {
        const std::uint64_t at = position;
        addPosMatch(at, last, operand);
        setLogicPos(last + 1, operand);
    } else {
        addNegMatch(position, operand);
    }
}

// ---------------------------------------------------------------------------
// Block operands

void LxParlune::matchBlock(LxOperand& operand) {
    const std::uint64_t size = text.size();
    const std::uint64_t a = position >= size ? NPOS : position;

    if (a == NPOS) {
        bool hit = false;
        if (operand.id == OPD_EOT) {
            hit = true;
        } else if (operand.id == OPD_EOW && size > 0) {  // a word that ends the text
            const std::uint64_t lastCp = getPrevCP(text, NPOS);
            hit = lastCp != NPOS && isLetter(getCP(text, lastCp));
        }
        if (hit) addPosMatch(NPOS, size - 1, operand);
        return;
    }

    if (operand.id == OPD_MOVE) {
        std::uint64_t target = a;
        if (std::isnan(operand.repeatLow))
            movePos(1, target);
        else if (std::isinf(operand.repeatLow) && operand.repeatLow > 0)
            target = NPOS;
        else
            movePos(static_cast<double>(toCount(operand.repeatLow)), target);
        if (target != NPOS) {
            setLogicPos(target, operand);
            addPosMatch(operand);
        } else {
            addNegMatch(a, operand);
        }
        return;
    }

    const BlockTest test = testBlock(text, operand, a, size, *this);
    switch (test.shape) {
    case BlockTest::STRETCH:
        addPosMatch(a, test.at, operand);
        setLogicPos(test.at + 1, operand);
        break;
    case BlockTest::BEGIN:
        addPosMatch(test.at, NPOS, operand);
        break;
    case BlockTest::END:
        addPosMatch(NPOS, test.at, operand);
        break;
    default:
        addNegMatch(a, operand);
        break;
    }
}

WordWalk& LxParlune::words() {
    if (!wordSlot.walk) wordSlot.walk = std::make_unique<WordWalk>(text);
    wordSlot.walk->forget();
    return *wordSlot.walk;
}

// ---------------------------------------------------------------------------
// Logical operands

// The jump of a "find" in this run, by its plan and the run's shortcuts.
inline FindJump LxParlune::findJump(const OperandPlan* plan) {
    FindJump jump;
    if (plan == nullptr || plan->lead == FindLead::None || runJumps == FindJumps::None) return jump;
    jump.lead = plan->lead;
    if (plan->lead == FindLead::Literal) {
        jump.literal = &memory.jumps[plan->literalRun];
        jump.several = jump.literal->several && runJumps == FindJumps::All;
    }
    return jump;
}

// Step one of a logical operand: where its first pass starts. "find" over a
// text literal goes straight to the literal's first place from the position
// on (staying put when there is none); "findat" notes where it started and
// moves by its offset (an infinite offset to the end of the text).
inline void LxParlune::positionLogical(LxOperand& operand, const FindJump& jump, std::uint64_t startPos) {
    std::vector<LxOperand>& subs = operand.operands;
    if (operand.id == OPD_FIND && !subs.empty() && textOpd(subs[0].id)) {
        if (jump.literal != nullptr) {
            const std::uint64_t found = position == NPOS ? NPOS : jump.literal->lead.find(text, position);
            if (found != NPOS) setPos(found);
        } else if (subs[0].attr[ATTR_CASE] && !subs[0].attr[ATTR_NOT] && !subs[0].text.empty()) {
            // The jump looks for the literal as matchText compares it, so
            // that it never passes over a place where the literal matches.
            const std::uint64_t found = position == NPOS ? NPOS : findUpper(text, subs[0].text, position);
            if (found != NPOS) setPos(found);
        } else {
            posToText(subs[0], position, NPOS);
        }
    } else if (operand.id == OPD_FINDAT) {
        operand.findatStart = startPos;
        if (std::isinf(operand.repeatLow) && operand.repeatLow > 0)
            position = NPOS;
        else
            movePos(operand.repeatLow, position);
    }
}

// Step two, the fast-path jump: where the pass after a failed one starts.
// That is one code point on; with a plain leading operand of "find" it is
// the next place where that operand matches, since every place stepped over
// would fail its pass at once and, not moving, mark the operand unchanged
// (the jump does the same). A place the steps could not land on is left to
// the steps. NPOS when the text ends first.
//
// When "find" begins with several plain literals the jump goes to the next
// place where they all match back to back. A pass in between that matches
// the first literals and fails on a later one moves, so it leaves the flag
// as it was, and its undo leaves nothing behind but the operand that matched
// last. Such a pass ends the find only where its literals reach the end of
// the text with the flag set, which needs a place within the bytes the
// literals before the last can cover from the end: those places are stepped.
// Before them, where the literals do not all match again, the jump goes to
// the last place of the first literal, whose pass sets the operand that
// matched last as the steps would, and from there on to the stepped end.
// The flag is set as the skipped passes would set it: by a place where the
// first literal fails.
std::uint64_t LxParlune::nextPassStart(LxOperand& operand, const FindJump& jump) {
    std::uint64_t next = position;
    movePos(1, next);
    if (next == NPOS || jump.lead == FindLead::None) return next;
    const bool blockLead = jump.lead == FindLead::Block;
    if (!jump.several) {
        const std::uint64_t found =
            blockLead ? findLead(text, operand.operands[0], next, *this) : jump.literal->lead.find(text, next);
        if (found == NPOS) {
            operand.posUnchanged = true;
            return NPOS;
        }
        if (found != next && (blockLead || onStepPath(text, next, found))) {
            operand.posUnchanged = true;
            return found;
        }
        return next;
    }
    SearchMemory::LiteralJump* const literal = jump.literal;
    const std::uint64_t size = text.size();
    const std::uint64_t tail = size > literal->headSpan ? size - literal->headSpan : 0;
    if (next >= tail) return next;
    std::uint64_t target = literal->run.find(text, next);
    if (target == NPOS || target >= tail) {
        target = literal->lead.findLast(text, next, tail);
        if (target == NPOS) {
            // No pass before the stepped end matches a literal: the first
            // place the steps reach from there.
            for (target = tail; target < tail + 4 && target < size && !onStepPath(text, next, target); ++target) {
            }
            if (target >= tail + 4 || target >= size) return next;
        }
    }
    if (target == next || !onStepPath(text, next, target)) return next;
    for (std::uint64_t p = next; !operand.posUnchanged && p != NPOS && p < target; p = getNextCP(text, p))
        if (literal->lead.matchAt(text, p) == NPOS) operand.posUnchanged = true;
    return target;
}

// Step three, finishing: the word of the last pass decides. A sub-operand
// with "last" or "notlast" may still turn a success into a failure by
// comparing its end with the operand's. A success records the operand's
// range; a failure of a negated operand records the negative match at the
// start; any other failure puts the state and the position back to where
// the operand started.
inline void LxParlune::finishLogical(LxOperand& operand, unsigned short word, const LxState& start,
                                     std::uint64_t startPos) {
    bool success = (word & ACT_SUCCESS) != 0;
    if (success && operand.lastCheck) {
        const bool equal = operand.matchEnd == operand.childEnd;
        if (operand.lastWanted ? !equal : equal) success = false;
    }
    if (success) {
        addPosMatch(operand.matchBegin, operand.matchEnd, operand);
    } else if (operand.attr[ATTR_NOT]) {
        addNegMatch(startPos, operand);
        ++operand.negCount;
    } else {
        restoreState(start, operand);
        position = startPos;
    }
}

namespace {

// The plans of an operand's sub-operands; none below the planned depth.
const OperandPlan* subPlansOf(const OperandPlan* plan) {
    return plan != nullptr && !plan->subs.empty() ? plan->subs.data() : nullptr;
}

}  // namespace

// One pass of a logical operand from passStart: its sub-operands in turn,
// each matched (or, right after a sibling with "unless" that ended here,
// failed) and handed to the rule of the operand's keyword, until a rule
// gives a word other than "next" or a "break" below ends the pass; gives
// that word. lastAfterFirst takes lastMatched right after the first
// sub-operand; count is the operand's pass count the rules update;
// subPlans are the plans of the sub-operands (subPlansOf). The operand has
// at least one sub-operand.
inline unsigned short LxParlune::matchPass(LxOperand& operand, const OperandPlan* subPlans, std::uint64_t passStart,
                                           std::uint64_t& count, LxOperand*& lastAfterFirst) {
    std::vector<LxOperand>& subs = operand.operands;
    unsigned short word = WORD_FAIL;
    const std::size_t lastIndex = subs.size() - 1;
    for (std::size_t i = 0; i <= lastIndex; ++i) {
        LxOperand& sub = subs[i];
        bool blocked = false;
        if (i > 0 && !unlessMap.empty()) {
            const auto it = unlessMap.find(position);
            blocked = it != unlessMap.end() && it->second == &subs[i - 1];
        }
        if (blocked) {
            // Look-behind: the sibling before matched with "unless"
            // and ended here, so this one is not matched here.
            resetMatchState(sub);
            addNegMatch(position, sub);
        } else {
            subPlan = subPlans != nullptr ? subPlans + i : nullptr;
            matchOpd(sub, operand);
        }
        if (i == 0) lastAfterFirst = lastMatched;
        if (operand.matchBegin == NPOS && sub.matchBegin != NPOS) operand.matchBegin = sub.matchBegin;
        operand.matchEnd = resultEnd;
        if (sub.breakSeen) {
            sub.breakSeen = false;
            if (position == passStart) operand.posUnchanged = true;
            word = WORD_FAIL;
            break;
        }
        rulePassStart = passStart;
        ruleCount = &count;
        switch (operand.id) {
        case OPD_ALL:
            word = logicalAll(sub, operand);
            break;
        case OPD_ANY:
            word = logicalAny(sub, operand);
            break;
        case OPD_EACH:
            word = logicalEach(sub, operand);
            break;
        case OPD_EVERY:
            word = logicalEvery(sub, operand);
            break;
        case OPD_FIND:
            word = logicalFind(sub, operand);
            break;
        case OPD_FINDAT:
            word = logicalFindAt(sub, operand);
            break;
        case OPD_BREAK:
            word = logicalBreak(sub, operand);
            break;
        case OPD_REPEAT:
            word = logicalRepeat(sub, operand);
            break;
        case OPD_ISNUMBER:
            word = logicalIsNumber(sub, operand);
            break;
        case OPD_ISWORD:
            word = logicalIsWord(sub, operand);
            break;
        case OPD_ISUPPER:
            word = logicalIsCase(sub, operand, SELECT_UPPER);
            break;
        case OPD_ISLOWER:
            word = logicalIsCase(sub, operand, SELECT_LOWER);
            break;
        default:
            word = WORD_FAIL;
            break;
        }
        ruleCount = nullptr;
        if (word != WORD_NEXT) break;
    }
    return word;
}

void LxParlune::matchLogical(LxOperand& operand) {
    const OperandPlan* const node = logicalPlan;
    logicalPlan = nullptr;
    operand.matchCount = 0;
    operand.roundCount = 0;
    std::uint64_t count = 0;  // the operand's matches or completed passes, 64 bits wide
    LxState start;
    saveState(start, operand);
    const std::uint64_t startPos = position;

    const FindJump jump = findJump(node);
    positionLogical(operand, jump, startPos);
    SearchMemory::RepeatRun* plainRun = nullptr;  // the known run a "repeat" without shortcuts keeps
    const unsigned short word = node != nullptr && runRepeatShortcuts && repeatShortcuts(*node, plainRun)
                                    ? repeatPasses(operand, *node, count)
                                    : logicalPasses(operand, node, jump, count);
    if (plainRun != nullptr) keepPlainRun(*plainRun, word, startPos, count);
    finishLogical(operand, word, start, startPos);
}

// The end of a pass that gave word: marks the operand unchanged when the
// pass did not move, undoes the pass as the word says; true when the word
// stops the passes (after the step of an advancing stop).
inline bool LxParlune::endPass(LxOperand& operand, unsigned short word, const LxState& pass, std::uint64_t passStart) {
    if (position == passStart) operand.posUnchanged = true;
    if (word & ACT_UNDO) {
        restoreState(pass, operand);
        position = passStart;
        if (debug) log("restore last loop");
    }
    if (word & ACT_STOP) {
        if (word & ACT_ADVANCE) movePos(1, position);
        return true;
    }
    if ((word & ACT_PASS) && !(word & ACT_SUCCESS)) {
        restoreState(pass, operand);
        position = passStart;
    }
    return false;
}

// Step two: the passes, each after a failed one starting where
// nextPassStart says; gives the word of the last.
inline unsigned short LxParlune::logicalPasses(LxOperand& operand, const OperandPlan* plan, const FindJump& jump,
                                               std::uint64_t& count) {
    LxOperand* lastAfterFirst = nullptr;
    const OperandPlan* const subPlans = subPlansOf(plan);
    LxState pass;
    for (;;) {
        saveState(pass, operand);
        const std::uint64_t passStart = position;
        unsigned short word = WORD_FAIL;
        if (operand.operands.empty())
            operand.posUnchanged = true;
        else
            word = matchPass(operand, subPlans, passStart, count, lastAfterFirst);
        if (endPass(operand, word, pass, passStart)) return word;
        if (word & ACT_ADVANCE) position = nextPassStart(operand, jump);
        operand.roundCount = 0;
    }
}

// Whether a run of the operand planned by plan takes the shortcuts of
// "repeat" (repeatPasses). An endless "repeat" whose every matched pass moves
// (no replay) and whose run begins at or past the end of its last run in
// this statement (or has none to meet) cannot reach one of that run's pass
// starts with a pass behind it and records none: it runs the plain passes,
// and plainRun names the known run it is kept as (keepPlainRun).
inline bool LxParlune::repeatShortcuts(const OperandPlan& plan, SearchMemory::RepeatRun*& plainRun) {
    if (plan.replay) return true;
    if (!plan.knownRuns || negDepth != 0) return false;
    SearchMemory::RepeatRun& memo = memory.repeats[plan.repeatSlot];
    if (memo.statement == memory.statement && position < memo.end) return true;
    plainRun = &memo;
    return false;
}

// What repeatPasses keeps of a whole run that recorded no pass starts: its
// begin, passes and end (the start of the failed pass it was undone to).
inline void LxParlune::keepPlainRun(SearchMemory::RepeatRun& memo, unsigned short word, std::uint64_t runBegin,
                                    std::uint64_t count) {
    if (word != WORD_UNDO_OK) return;
    memo.starts.clear();
    memo.begin = runBegin;
    memo.passes = count;
    memo.end = position;
    memo.statement = memory.statement;
}

// Step two of a "repeat" over a stable subtree (see OperandPlan), with its
// shortcuts. Replay: after a pass that matched without moving, the next pass
// would match the first sub-operand at the same place with the same outcome
// and stop at the count check; its outcome is taken from the pass before.
// Known run: an endless "repeat" over a consuming subtree that reaches a
// pass start of its last whole run in this statement (with at least its
// lower bound of passes behind it) would go on as that run did; it takes the
// rest of that run: its passes, its end and the widened result end.
unsigned short LxParlune::repeatPasses(LxOperand& operand, const OperandPlan& plan, std::uint64_t& count) {
    std::vector<LxOperand>& subs = operand.operands;
    const bool known = plan.knownRuns && negDepth == 0;
    SearchMemory::RepeatRun* const memo = known ? &memory.repeats[plan.repeatSlot] : nullptr;
    const bool knownRun = memo != nullptr && memo->statement == memory.statement;
    const std::uint64_t lowCount = toCount(operand.repeatLow);
    // The pass starts are recorded only by a run that begins within the last
    // one, as the runs of a "find" that tries place after place do: a run
    // that begins elsewhere keeps its start and end only (a later run that
    // reaches its end still takes the rest).
    const std::uint64_t runBegin = position;
    const bool record = knownRun && runBegin >= memo->begin && runBegin < memo->end;
    std::vector<std::uint64_t>* const runStarts = record ? &memo->spare : nullptr;
    if (runStarts != nullptr) runStarts->clear();
    bool runMoved = true;  // every pass of this run that matched moved
    std::uint64_t lastPassStart = NPOS;
    bool replay = false;
    LxOperand* lastAfterFirst = nullptr;  // lastMatched right after the first sub-operand of the pass

    const OperandPlan* const subPlans = subPlansOf(&plan);
    unsigned short word = WORD_FAIL;
    LxState pass;
    for (;;) {
        saveState(pass, operand);
        const std::uint64_t passStart = position;
        lastPassStart = passStart;

        if (knownRun && !replay && count > 0 && count >= lowCount) {
            std::uint64_t done = NPOS;  // passes of the known run before this place
            if (passStart == memo->end) {
                done = memo->passes;
            } else if (!memo->starts.empty() && passStart >= memo->starts.front() && passStart <= memo->starts.back()) {
                const auto at = std::lower_bound(memo->starts.begin(), memo->starts.end(), passStart);
                if (at != memo->starts.end() && *at == passStart)
                    done = static_cast<std::uint64_t>(at - memo->starts.begin());
            }
            if (done != NPOS) {
                // The state the last pass of the run leaves after its undo.
                const std::uint64_t rest = memo->passes - done;
                count += rest;
                if (rest > 0) {
                    position = memo->end;
                    const std::uint64_t last = (memo->end == NPOS ? text.size() : memo->end) - 1;
                    if (resultEnd == NPOS || resultEnd < last) resultEnd = last;
                    operand.matchEnd = resultEnd;
                }
                operand.matchCount = narrowCount(count);
                operand.posUnchanged = true;
                if (runStarts != nullptr && runMoved && memo->starts.empty()) {
                    // The run before kept no pass starts and this one ran to
                    // its end: this run, with its starts, is remembered.
                    memo->starts.swap(*runStarts);
                    memo->begin = runBegin;
                    memo->passes = count;
                }
                return WORD_UNDO_OK;
            }
        }
        if (runStarts != nullptr && runStarts->size() < MAX_RUN_STARTS) runStarts->push_back(passStart);

        if (replay) {
            replay = false;
            operand.matchEnd = resultEnd;
            lastMatched = lastAfterFirst;
            rulePassStart = passStart;
            ruleCount = &count;
            word = logicalRepeat(subs[0], operand);
            ruleCount = nullptr;
        } else {
            word = matchPass(operand, subPlans, passStart, count, lastAfterFirst);
        }
        if (word == WORD_AGAIN && position == passStart) {
            runMoved = false;
            replay = plan.replay;
        }
        if (endPass(operand, word, pass, passStart)) break;
        if (word & ACT_ADVANCE) movePos(1, position);
        operand.roundCount = 0;
    }

    // A whole run that ended at a failed pass is kept for later runs.
    if (memo != nullptr && runMoved && word == WORD_UNDO_OK) {
        if (runStarts != nullptr) {
            if (runStarts->size() > count) runStarts->resize(count);  // without the start of the failed pass
            memo->starts.swap(*runStarts);
        } else {
            memo->starts.clear();
        }
        memo->begin = runBegin;
        memo->passes = count;
        memo->end = lastPassStart;
        memo->statement = memory.statement;
    }
    return word;
}

// ---------------------------------------------------------------------------
// Rules. Each gets the sub-operand just matched and the logical operand and
// gives the action word. "Settle" marks the operand unchanged when the pass
// has not moved, then gives the word (the stopping words of the rules).

namespace {

bool isLastSub(const LxOperand& sub, const LxOperand& operand) {
    return !operand.operands.empty() && &sub == &operand.operands.back();
}

unsigned short settle(LxParlune& engine, LxOperand& operand, unsigned short word) {
    if (engine.position == engine.rulePassStart) operand.posUnchanged = true;
    return word;
}

// The text the sequence covered, from the operand's begin to its end. False
// when either bound is unset or lies outside the text: there is no covered
// text to test then.
bool coveredText(LxParlune& engine, const LxOperand& operand, std::string& covered) {
    const std::uint64_t size = engine.text.size();
    const std::uint64_t begin = operand.matchBegin;
    const std::uint64_t end = operand.matchEnd;
    if (begin == NPOS || end == NPOS || begin >= size) return false;
    covered = end < begin ? std::string() : engine.text.substr(begin, end - begin + 1);
    return true;
}

}  // namespace

unsigned short LxParlune::logicalAll(LxOperand& sub, LxOperand& operand) {
    if (sub.matched) {
        if (isLastSub(sub, operand)) return settle(*this, operand, WORD_OK);
        if (operand.posUnchanged) return settle(*this, operand, WORD_FAIL);
        return WORD_NEXT;
    }
    return settle(*this, operand, WORD_FAIL);
}

unsigned short LxParlune::logicalAny(LxOperand& sub, LxOperand& operand) {
    if (sub.matched) return settle(*this, operand, WORD_OK);
    if (isLastSub(sub, operand) || operand.posUnchanged) return settle(*this, operand, WORD_FAIL);
    return WORD_NEXT;
}

unsigned short LxParlune::logicalEach(LxOperand& sub, LxOperand& operand) {
    if (sub.matched) {
        if (isLastSub(sub, operand) || operand.posUnchanged) return settle(*this, operand, WORD_OK);
        return WORD_NEXT;
    }
    // A sub-operand that matched in part (a repeat short of its lower bound)
    // ends the sequence with success.
    return settle(*this, operand, sub.matchCount == 0 ? WORD_FAIL : WORD_OK);
}

unsigned short LxParlune::logicalEvery(LxOperand& sub, LxOperand& operand) {
    std::uint64_t own = operand.matchCount;
    std::uint64_t& count = ruleCount != nullptr ? *ruleCount : own;
    unsigned short word;
    if (sub.matched) {
        ++count;
        ++operand.roundCount;
        word = operand.posUnchanged ? settle(*this, operand, WORD_OK) : WORD_NEXT;
    } else if ((!isLastSub(sub, operand) || operand.roundCount > 0) && !operand.posUnchanged) {
        word = WORD_NEXT;
    } else {
        word = settle(*this, operand, count > 0 ? WORD_OK : WORD_FAIL);
    }
    operand.matchCount = narrowCount(count);
    return word;
}

unsigned short LxParlune::logicalFind(LxOperand& sub, LxOperand& operand) {
    if (sub.matched) return isLastSub(sub, operand) ? settle(*this, operand, WORD_OK) : WORD_NEXT;
    if (operand.posUnchanged && position == NPOS) return settle(*this, operand, WORD_FAIL);
    return WORD_RETRY;
}

unsigned short LxParlune::logicalFindAt(LxOperand& sub, LxOperand& operand) {
    const bool limited = std::isfinite(operand.repeatHigh);
    const std::uint64_t limit = toCount(operand.repeatHigh);
    if (sub.matched) {
        if (limited && distance(operand.findatStart, operand.matchBegin) > limit)
            return settle(*this, operand, WORD_FAIL);
        return isLastSub(sub, operand) ? settle(*this, operand, WORD_OK) : WORD_NEXT;
    }
    if (position == NPOS && operand.posUnchanged) return settle(*this, operand, WORD_FAIL);
    if (limited && distance(operand.findatStart, position) > limit) return settle(*this, operand, WORD_FAIL);
    movePos(1, position);
    return WORD_RETRY;
}

unsigned short LxParlune::logicalBreak(LxOperand& sub, LxOperand& operand) {
    if (sub.matched) {
        if (isLastSub(sub, operand)) {
            operand.breakSeen = true;
            return settle(*this, operand, WORD_FAIL);
        }
        return operand.posUnchanged ? settle(*this, operand, WORD_OK) : WORD_NEXT;
    }
    return settle(*this, operand, WORD_OK);
}

unsigned short LxParlune::logicalRepeat(LxOperand& sub, LxOperand& operand) {
    std::uint64_t own = operand.matchCount;
    std::uint64_t& count = ruleCount != nullptr ? *ruleCount : own;
    const std::uint64_t low = toCount(operand.repeatLow);
    const std::uint64_t high = toCount(operand.repeatHigh);
    const bool endless = upperInfinite(operand);
    unsigned short word;
    if (sub.matched) {
        if (operand.posUnchanged) {
            if (count < low)
                word = settle(*this, operand, WORD_FAIL);
            else if (count <= high || endless)
                word = settle(*this, operand, WORD_OK);
            else
                word = settle(*this, operand, WORD_FAIL);
        } else if (!isLastSub(sub, operand)) {
            word = WORD_NEXT;
        } else {
            ++count;
            word = count == high ? settle(*this, operand, WORD_OK) : WORD_AGAIN;
        }
    } else {
        if (position == rulePassStart) operand.posUnchanged = true;
        if (count < low)
            word = WORD_UNDO_FAIL;
        else if (count <= high || endless)
            word = WORD_UNDO_OK;
        else
            word = WORD_UNDO_FAIL;
    }
    operand.matchCount = narrowCount(count);
    return word;
}

unsigned short LxParlune::logicalIsNumber(LxOperand& sub, LxOperand& operand) {
    if (!sub.matched) return WORD_FAIL;
    if (!isLastSub(sub, operand)) return operand.posUnchanged ? WORD_FAIL : WORD_NEXT;
    std::string covered;
    if (!coveredText(*this, operand, covered)) return WORD_FAIL;
    double value = 0;
    if (!textToNum(covered, value, operand.attr, config.decimalPoint, config.thousandsSep)) return WORD_FAIL;
    if (std::isnan(operand.repeatLow) || inRange(value, operand.repeatLow, operand.repeatHigh)) return WORD_OK;
    return WORD_FAIL;
}

unsigned short LxParlune::logicalIsWord(LxOperand& sub, LxOperand& operand) {
    if (!sub.matched) return settle(*this, operand, WORD_FAIL);
    if (!isLastSub(sub, operand)) return operand.posUnchanged ? settle(*this, operand, WORD_FAIL) : WORD_NEXT;
    const std::uint64_t size = text.size();
    const std::uint64_t begin = operand.matchBegin;
    const std::uint64_t wordEnd = (begin == NPOS || begin >= size) ? NPOS : findWord(text, begin);
    if (wordEnd != NPOS) {
        if (position != NPOS && position > 0 && wordEnd == position - 1) return settle(*this, operand, WORD_OK);
        if (position == NPOS && wordEnd == size - 1) return settle(*this, operand, WORD_OK);
    }
    return settle(*this, operand, WORD_FAIL);
}

unsigned short LxParlune::logicalIsCase(LxOperand& sub, LxOperand& operand, unsigned short selector) {
    if (!sub.matched) return WORD_FAIL;
    if (!isLastSub(sub, operand)) return operand.posUnchanged ? WORD_FAIL : WORD_NEXT;
    if (selector != SELECT_UPPER && selector != SELECT_LOWER) return WORD_FAIL;
    std::string covered;
    if (!coveredText(*this, operand, covered)) return WORD_FAIL;
    const bool same = selector == SELECT_UPPER ? isUpperText(covered) : isLowerText(covered);
    return same ? WORD_OK : WORD_FAIL;
}

}  // namespace Parlune
