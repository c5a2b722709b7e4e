// Compiler set-up, the scanning loop, the dispatch of keywords and the
// syntax characters.
#include "language/LxCompile.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/LxParlune.h"
#include "runtime/LxConfig.h"
#include "runtime/LxTemplate.h"
#include "runtime/dump.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/tempSettings.h"
#include "text/globals.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

namespace {

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

LxCompile::LxCompile(const std::string& script, LxParlune& engineRef) : engine(engineRef), source(script) {
    clearError();
    // Template definitions leave the script first, then uses are expanded:
    // a script may use a template it defines itself.
    templates.read(source);
    templates.apply(source, std::vector<std::string>());
    if (!getErrorMsg().empty()) {
        engine.source = source;
        return;
    }
    engine.inlineSettings = getConfig().read(source);
    engine.source = source;
}

void LxCompile::fail(const std::string& message, uint64_t position) {
    setError(message, position, source);
    throw std::runtime_error(ERR_FATAL);
}

void LxCompile::trace(const std::string& text, uint64_t a) {
    if (debug) log(text, a, NOT_REPORTED);
}

bool LxCompile::run() {
    if (!getErrorMsg().empty()) {
        // The preparation failed; its error stays the thread's error.
        engine.code.clear();
        return false;
    }
    engine.code.clear();
    // The script's inline settings hold while it compiles; the thread's
    // settings come back on every way out.
    std::optional<LxTempSettings> scriptSettings;
    try {
        engine.reset();
        scriptSettings.emplace(engine.inlineSettings);
        if (!scriptSettings->applied()) {
            engine.code.clear();
            return false;
        }
        if (getConfig().debugCompile) {
            debug = true;
            log("\n----- compilation -----\n", NOT_REPORTED, NOT_REPORTED);
        }
        scan();
        if (operatorOpen) closeOperator();
        if (!blockStack.empty()) setError(ERR_NO_BLOCK_END, NPOS, source);
    } catch (const std::exception& e) {
        if (ERR_FATAL != e.what()) setError(ERR_SYNTAX, scanPos, source);
    }
    if (!getErrorMsg().empty()) {
        engine.code.clear();
        return false;
    }
    setOperator(nullOprIdentifier);
    closeOperator();
    if (getConfig().showCode) {
        log("\n----- compiled code -----\n\n" + printCode(engine.code), NOT_REPORTED, NOT_REPORTED);
    }
    return true;
}

void LxCompile::scan() {
    const uint64_t size = source.size();
    while (scanPos < size) {
        uint64_t next = NPOS;
        const unsigned char first = asciiLower(static_cast<unsigned char>(source[scanPos]));
        for (const LxIndentifier& row : identifiers) {
            const uint64_t len = row.name.size();
            if (len == 0 || asciiLower(static_cast<unsigned char>(row.name[0])) != first) {
                // Keywords are ASCII: a script byte that differs from the
                // keyword's first letter (ignoring ASCII case) cannot start it.
                continue;
            }
            if (compareTextICase(source.substr(scanPos, len), row.name) != 2) continue;
            if (scanPos + len < size && isAsciiLetter(static_cast<unsigned char>(row.name[len - 1])) &&
                isAsciiLetter(static_cast<unsigned char>(source[scanPos + len]))) {
                continue;  // only the beginning of a longer word
            }
            atomEnd = scanPos + len - 1;
            setAtom(row);
            // Every handler leaves atomEnd on the last byte of its atom; a
            // value before the atom would make the scan go back.
            if (atomEnd == NPOS || atomEnd < scanPos) atomEnd = scanPos + len - 1;
            next = atomEnd + 1;
            break;
        }
        if (next == NPOS) {
            const uint64_t n = findAnyNumber(scanPos);
            if (n != NPOS && n >= scanPos && n < size) {
                atomEnd = n;
                setNumber(source.substr(scanPos, n - scanPos + 1));
                next = n + 1;
            } else if (source[scanPos] == ' ') {
                next = scanPos + 1;
            } else {
                fail(ERR_UNKNOWN_IDENTIFIER, scanPos);
            }
        }
        scanPos = next;
        atomEnd = NPOS;
    }
}

void LxCompile::setAtom(const LxIndentifier& row) {
    switch (row.type) {
    case GROUP_STATEMENT:
        if (operatorOpen)
            assignOperator(row);
        else
            setOperator(row);
        break;
    case GROUP_OPERAND:
        assignOperand(row);
        break;
    case GROUP_CONDITION:
        setCondition(row);
        break;
    case GROUP_SYNTAX:
        setControl(row);
        break;
    case GROUP_ATTRIBUTE:
        setAttribute(row);
        break;
    default:
        break;
    }
}

void LxCompile::setControl(const LxIndentifier& row) {
    const uint64_t last = scanPos + row.name.size() - 1;
    switch (row.id) {
    case SYN_QUOTE: {
        const uint64_t end = findText(scanPos, row.name);
        if (end == NPOS) fail(ERR_NO_TEXT_END, scanPos);
        atomEnd = end;
        setText(extractContent(scanPos, end, row.name));
        atomEnd = end;
        break;
    }
    case SYN_NAME: {
        const uint64_t end = findName(scanPos);
        if (end == NPOS) fail(ERR_NO_NAME_END, scanPos);
        atomEnd = end;
        setName(extractContent(scanPos, end, row.name));
        atomEnd = end;
        break;
    }
    case SYN_GROUP_BEGIN:
        startGroup();
        atomEnd = last;
        break;
    case SYN_GROUP_END:
        endGroup();
        atomEnd = last;
        break;
    case SYN_BLOCK_BEGIN:
        startBlock();
        atomEnd = last;
        break;
    case SYN_BLOCK_END:
        endBlock();
        atomEnd = last;
        break;
    case SYN_SEMICOLON:
    case SYN_NL:
    case SYN_CR:
        statementEnd(row);
        break;
    case SYN_RANGE_BEGIN: {
        const uint64_t end = findRange(scanPos);
        if (end == NPOS) fail(ERR_NO_RANGE_END, scanPos);
        atomEnd = end;
        setRange(extractContent(scanPos, end, row.name));
        atomEnd = end;
        break;
    }
    case SYN_RANGE_END:
        fail(ERR_NO_RANGE_BEGIN, scanPos);
    case SYN_COMMENT:
        comment();
        break;
    case SYN_INFINITE:
    case SYN_COMMA:
    case SYN_TEMPLATE_BEGIN:
    case SYN_TEMPLATE_END:
    case SYN_CONFIG:
    default:
        // Outside a range "@" and "," mean nothing; "<", ">" and "%" are
        // what templates and the settings block left behind.
        atomEnd = last;
        break;
    }
}

void LxCompile::statementEnd(const LxIndentifier& row) {
    // A statement that so far carries only a condition waits across the line
    // end for its statement keyword.
    if (operatorOpen && !engine.code.empty() && engine.code.back().id != nullOprIdentifier.id) closeOperator();
    pendingJump = NPOS;
    atomEnd = scanPos + row.name.size() - 1;
    if (atomEnd + 1 < source.size() && source[atomEnd + 1] == '\n') ++atomEnd;
}

void LxCompile::comment() {
    // The comment's line end belongs to the comment: it ends no statement.
    const uint64_t size = source.size();
    uint64_t p = scanPos;
    while (p < size) {
        const char c = source[p];
        if (c == '\r') {
            atomEnd = (p + 1 < size && source[p + 1] == '\n') ? p + 1 : p;
            return;
        }
        if (c == '\n') {
            atomEnd = p;
            return;
        }
        p = getNextCP(source, p);
    }
    atomEnd = size - 1;
}

LxOperator& LxCompile::accessOperator() {
    checkOprOpen();
    return engine.code.back();
}

void LxCompile::checkOprOpen() {
    if (!operatorOpen || engine.code.empty()) fail(ERR_NO_OPR_BEGIN, scanPos);
}

LxOperand& LxCompile::rootOperand() {
    if (engine.code.empty()) fail(ERR_NO_OPR_BEGIN, scanPos);
    return engine.code.back().operand;
}

LxOperand& LxCompile::accessOperand() {
    if (pathNodes.size() != operandPath.size()) {
        // Rebuild the node list from the indexes (they are the reference).
        pathNodes.clear();
        LxOperand* current = &rootOperand();
        for (uint64_t index : operandPath) {
            current = &current->operands.at(index);
            pathNodes.push_back(current);
        }
    }
    return pathNodes.empty() ? rootOperand() : *pathNodes.back();
}

LxOperand& LxCompile::accessParent() {
    accessOperand();
    return pathNodes.size() < 2 ? rootOperand() : *pathNodes[pathNodes.size() - 2];
}

}  // namespace Parlune
