// Result recording: the open result range that operand matching widens and
// trims, closing it into stored results, named captures and tags, snapshots
// that undo failed attempts, the context form of a result and the trace line
// of a recorded match, and the position moves that operand matching uses.
#include <algorithm>
#include <stdexcept>

#include "engine/LxParlune.h"
#include "language/codes.h"
#include "runtime/dump.h"
#include "runtime/error.h"
#include "runtime/print.h"
#include "runtime/state.h"
#include "text/finders.h"
#include "text/globals.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

// Most bytes of context on each side of a result in its context form.
constexpr std::uint64_t CONTEXT_BYTES = 20;

// A UTF-8 byte that continues a character rather than beginning one.
bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

void LxParlune::addPosMatch(std::uint64_t begin, std::uint64_t end, LxOperand& operand) {
    if (operand.attr[ATTR_NOT]) return;
    ++operand.matchCount;
    operand.matched = true;
    // Inside a negated operand a match only counts; it marks no range.
    if (negDepth > 0) return;
    if (begin == NPOS && end == NPOS) {
        operand.matchBegin = NPOS;
        operand.matchEnd = NPOS;
    } else if (begin != NPOS && (resultBegin == NPOS || begin < resultBegin)) {
        resultBegin = begin;
        if (end != NPOS && (resultEnd == NPOS || resultEnd < end)) resultEnd = end;
        operand.matchBegin = begin;
        operand.matchEnd = end;
        if (debug) debugMatch(operand, true);
    } else if (begin != NPOS && end == NPOS) {
        operand.matchBegin = begin;
        operand.matchEnd = NPOS;
    } else {
        operand.matchBegin = begin;
        operand.matchEnd = end;
        if (resultEnd == NPOS || resultEnd < end) {
            resultEnd = end;
            if (debug) debugMatch(operand, true);
        }
    }
    lastMatched = &operand;
}

void LxParlune::addPosMatch(LxOperand& operand) {
    ++operand.matchCount;
    operand.matched = true;
    operand.matchBegin = NPOS;
    operand.matchEnd = NPOS;
    lastMatched = &operand;
    if (debug) debugMatch(operand, true);
}

void LxParlune::addNegMatch(std::uint64_t pos, LxOperand& operand) {
    if (!operand.attr[ATTR_NOT]) return;
    operand.matched = true;
    ++operand.matchCount;
    if (pos != NPOS) {
        if (resultBegin != NPOS) {
            if (resultEnd == NPOS || resultEnd < pos) {
                resultEnd = pos == 0 ? 0 : pos - 1;
                operand.matchEnd = resultEnd;
                if (debug) debugMatch(operand, false);
            }
        } else if (pos < resultEnd) {  // an unset end lies above every position
            resultBegin = pos;
            operand.matchBegin = pos;
            if (debug) debugMatch(operand, false);
        }
    }
    lastMatched = &operand;
}

void LxParlune::beginResult(std::uint64_t pos) {
    if (debug) log("begin result ", pos);
    resultBegin = pos;
    resultEnd = NPOS;
}

void LxParlune::endResult(std::uint64_t end) {
    if (end < text.size()) resultEnd = end;
    if (resultBegin != NPOS && resultEnd != NPOS) {
        // A range whose end lies before its begin covers nothing; without
        // this the length would wrap round and take the rest of the text.
        const std::uint64_t length = resultEnd < resultBegin ? 0 : resultEnd - resultBegin + 1;
        if (namePending) {
            names.emplace_back(pendingName, text.substr(resultBegin, length));
            namePending = false;
            nameAdd = false;
        }
        if (debug) log("store result", resultBegin, resultEnd);
        const std::string found = !options.resultTexts && !debug ? std::string()
                                  : config.verboseResult         ? prettyResult(resultBegin, length)
                                                                 : text.substr(resultBegin, length);
        storeResult(resultBegin, resultEnd, found, tag);
    } else if (resultBegin != NPOS || resultEnd != NPOS) {
        // A half-open range: stored without text, unless a plain name waits
        // for a closed range.
        if (!(namePending && !nameAdd)) storeResult(resultBegin, resultEnd, std::string(), tag);
    }
    resetResult();
}

void LxParlune::storeResult(std::uint64_t begin, std::uint64_t end, const std::string& found,
                            const std::string& resultTag) {
    if (!results.positions.empty()) {
        const std::vector<std::uint64_t>& last = results.positions.back();
        if (last.size() == 2 && last[0] == begin && last[1] == end) return;
    }
    results.makeRoom(text.size());
    std::vector<std::uint64_t> range;
    if (!spareRanges.empty()) {
        range = std::move(spareRanges.back());
        spareRanges.pop_back();
    }
    range.assign({begin, end});
    results.append(std::string(), found, std::move(range), 0.0, resultTag);
}

void LxParlune::keepRanges(std::size_t count) {
    count = std::min(count, results.positions.size());
    for (std::size_t i = 0; i < count; ++i) spareRanges.push_back(std::move(results.positions[i]));
}

void LxParlune::resetResult() {
    if (debug) log("reset result");
    namePending = false;
    nameAdd = false;
    resultBegin = NPOS;
    resultEnd = NPOS;
    tag.clear();
    pendingName.clear();
}

void LxParlune::clearResult() { results.dropLast(); }

void LxParlune::saveState(LxState& state, LxOperand& operand) {
    state.opdBegin = operand.matchBegin;
    state.opdEnd = operand.matchEnd;
    state.resultBegin = resultBegin;
    state.resultEnd = resultEnd;
    state.resultCount = results.size();
}

void LxParlune::restoreState(const LxState& state, LxOperand& operand) {
    operand.matchBegin = state.opdBegin;
    operand.matchEnd = state.opdEnd;
    resultBegin = state.resultBegin;
    resultEnd = state.resultEnd;
    // A restore only ever drops results stored since the snapshot.
    results.truncate(state.resultCount);
}

void LxParlune::setName() {
    namePending = true;
    nameAdd = false;
    pendingName = ip < code.size() ? code[ip].operand.text : std::string();
    if (debug) log("set name " + pendingName);
}

void LxParlune::setNameAdd() {
    setName();
    nameAdd = true;
}

void LxParlune::setTag() {
    tag = ip < code.size() ? code[ip].operand.text : std::string();
    if (debug) log("set tag " + tag);
}

std::string LxParlune::findName(const std::string& name) {
    for (const auto& capture : names)
        if (capture.first == name) return capture.second;
    return std::string();
}

std::string LxParlune::prettyResult(std::uint64_t pos, std::uint64_t length) {
    std::string pretty;
    if (pos > 0) {
        const std::uint64_t from = pos > CONTEXT_BYTES ? pos - CONTEXT_BYTES : 0;
        const std::string before = text.substr(from, pos - from);
        // The context starts with a whole character: the tail of one that
        // begins before the window is left out.
        std::size_t skip = 0;
        if (from > 0)
            while (skip < before.size() && skip < 3 && isContinuation(before[skip])) ++skip;
        pretty.append(before, skip, std::string::npos);
    }
    pretty += "-->";
    pretty += text.substr(pos, length);
    pretty += "<--";
    if (pos + length < text.size()) {
        // One byte more than shown tells whether the last character shown is
        // cut; a cut one is left out rather than split.
        std::string after = text.substr(pos + length, CONTEXT_BYTES + 1);
        if (after.size() > CONTEXT_BYTES) {
            std::size_t keep = CONTEXT_BYTES;
            for (int back = 0; back < 3 && keep > 0 && isContinuation(after[keep]); ++back) --keep;
            if (isContinuation(after[keep]))
                keep = CONTEXT_BYTES;  // no character begins near the cut: bytes as they are
            after.resize(keep);
        }
        pretty += after;
    }
    printCtrl(pretty);
    return pretty;
}

void LxParlune::debugMatch(LxOperand& operand, bool positive) {
    const std::uint64_t begin = operand.matchBegin;
    const std::uint64_t end = operand.matchEnd;
    std::string line = positive ? "pos. match at " : "neg. match at ";
    line += printOpd(operand);
    line += ", pos:(" + printPosition(position) + "), range:(" + printPosition(begin) + "," + printPosition(end) +
            "), result: (" + printPosition(resultBegin) + "," + printPosition(resultEnd) + ")";
    if (begin == NPOS && end != NPOS) {
        line += ", text: '<<< " + text.substr(end < 20 ? 0 : end - 20, 20) + "'";
    } else if (begin != NPOS && end == NPOS) {
        line += ", text: '>>> " + text.substr(begin, 20) + "'";
    } else if (begin != NPOS && end != NPOS) {
        const std::uint64_t length = end < begin ? 0 : end - begin + 1;
        if (length > 50)
            line += ", '" + text.substr(begin, 50) + "....'";
        else
            line += ", '" + text.substr(begin, length) + "'";
    }
    log(line, NOT_REPORTED, NOT_REPORTED);
}

void LxParlune::setPos(std::uint64_t pos) { position = pos < text.size() ? pos : NPOS; }

void LxParlune::setLogicPos(std::uint64_t pos, LxOperand& operand) {
    if (!operand.attr[ATTR_NOT]) setPos(pos);
}

void LxParlune::movePos(double count, std::uint64_t& pos) {
    if (pos == NPOS || !(count > 0)) return;
    for (double steps = 0; steps < count && pos != NPOS; steps += 1) pos = getNextCP(text, pos);
}

bool LxParlune::posToText(LxOperand& operand, std::uint64_t start, std::uint64_t last) {
    if (operand.attr[ATTR_NOT]) return false;
    if (last == NPOS) last = text.size() - 1;
    std::string wanted;
    if (operand.kind == KIND_NAME) {
        wanted = findName(operand.text);
        if (wanted.empty()) {
            setError(ERR_NO_NAME + ", '" + operand.text + "'");
            throw std::runtime_error(ERR_FATAL);
        }
    } else {
        wanted = operand.text;
    }
    if (start == NPOS) return false;
    const std::uint64_t found =
        operand.attr[ATTR_CASE] ? findStrCase(text, wanted, start) : findStr(text, wanted, start);
    if (found == NPOS || found > last) return false;
    setPos(found);
    return true;
}

}  // namespace Parlune
