// Every code of the compiled language, by family, with what it means.
//
// The compiled fields stay plain 16-bit integers (LxOperator::id,
// LxOperator::condition, LxOperand::id, LxOperand::kind, the index into
// LxOperand::attr); these enums only give their values names. The enums are
// unscoped so that a name compares with and assigns to those fields directly.
// The file depends on nothing, so the text helpers may read attribute flags
// by name too.
#pragma once

#include <cstdint>

namespace Parlune {

// Groups of the keyword table (LxIndentifier::type).
enum KeywordGroup : std::uint16_t {
    GROUP_STATEMENT = 0,  // a statement keyword; the code is a StatementCode
    GROUP_OPERAND = 1,    // an operand keyword; the code is an OperandCode
    GROUP_CONDITION = 2,  // a condition keyword; the code is a ConditionCode
    GROUP_SYNTAX = 3,     // a syntax character; the code is a SyntaxCode
    GROUP_ATTRIBUTE = 4,  // an attribute keyword; the code is an AttributeFlag
};

// Statement codes (LxOperator::id). "Next" means the run goes on with the
// following statement.
enum StatementCode : std::uint16_t {
    STMT_MATCH = 0,        // match the operand at the position; opens or extends the result range
    STMT_MATCHEND = 1,     // match, and when it matched, end the result at the range's end
    STMT_RESET = 2,        // drop the open result range
    STMT_END = 3,          // end the open result range where it stands
    STMT_ENDLAST = 4,      // end the result just before the last matched operand
    STMT_REPLACE = 5,      // the open range takes the place of the last stored result
    STMT_NAME = 6,         // store the open range's text under the operand's name
    STMT_NAMEADD = 7,      // as STMT_NAME, later captures of the name are appended
    STMT_TAG = 8,          // attach the operand's text as tag to the next result
    STMT_SETMATCH = 9,     // set the match flag
    STMT_SETNOMATCH = 10,  // clear the match flag
    STMT_LOOP = 11,        // jump back to the loop start unless the position did not move
    STMT_TOTAL = 12,       // count whole passes of a block and undo a failed pass
    STMT_MOVEON = 13,      // step the position one code point (or the operand's number of them)
    STMT_EXIT = 14,        // end the run
    STMT_NULL = 15,        // does nothing; closes every program and carries lone conditions
};

// Condition codes (LxOperator::condition): when the statement runs.
enum ConditionCode : std::uint16_t {
    COND_IFMATCH = 0,      // the match flag is set
    COND_IFNOMATCH = 1,    // the match flag is clear
    COND_ANYMATCH = 2,     // always; the condition of a statement that names none
    COND_IFMATCHED = 3,    // some match statement of this run matched
    COND_IFNOMATCHED = 4,  // no match statement of this run matched
    COND_ELSE = 5,         // the condition before it failed (the else flag is set)
};

// Operand codes (LxOperand::id). Codes 1 to 4 are literals without a keyword,
// 8 to 21 are logical operands over a group of sub-operands, 22 to 39 are
// block operands that match a piece of text or a position by themselves.
enum OperandCode : std::uint16_t {
    OPD_NONE = 0,           // no operand
    OPD_TEXT = 1,           // a quoted text
    OPD_NAME = 2,           // a name between "#": a capture of an earlier statement
    OPD_NUMBER = 3,         // a number
    OPD_RANGE = 4,          // a range of numbers between "[" and "]"
    OPD_LOGICAL_FIRST = 8,  // lowest code of the logical class (no keyword)
    OPD_ALL = 9,            // all sub-operands (conjunction); also a group written without keyword
    OPD_ANY = 10,           // one of the sub-operands (disjunction)
    OPD_EACH = 11,          // the sub-operands as an ordered sequence
    OPD_EVERY = 12,         // the sub-operands repeated as a whole
    OPD_FIND = 13,          // the sub-operands at the first place from the position on where they match
    OPD_FINDAT = 14,        // as OPD_FIND, the range begins where the sub-operands begin
    OPD_BREAK = 15,         // ends the enclosing repetition where the sub-operands match
    OPD_REPEAT = 16,        // the sub-operands again and again, within the repeat bounds
    OPD_ISNUMBER = 17,      // the matched text is a number (within the range, if given)
    OPD_ISWORD = 18,        // the matched text is a whole word
    OPD_ISUPPER = 19,       // the matched text is in upper case
    OPD_ISLOWER = 20,       // the matched text is in lower case
    OPD_LOGICAL_LAST = 21,  // highest code of the logical class (no keyword)
    OPD_BLOCK_FIRST = 22,   // lowest code of the block class (no keyword)
    OPD_SPACE = 23,         // one blank (0x20)
    OPD_BLANK = 24,         // a run of blanks not preceded by a blank
    OPD_CHAR = 25,          // one code point (with a value or range: one in it)
    OPD_LETTER = 26,        // one letter
    OPD_DIGIT = 27,         // one digit (digits of other scripts too, when translated)
    OPD_WORD = 28,          // a word: up to the next word separator
    OPD_BOS = 29,           // the begin of a sentence
    OPD_EOS = 30,           // the end of a sentence
    OPD_BOL = 31,           // the begin of a line
    OPD_EOL = 32,           // the end of a line
    OPD_BOT = 33,           // the begin of the text
    OPD_EOT = 34,           // the end of the text
    OPD_BOW = 35,           // the begin of a word
    OPD_EOW = 36,           // the end of a word
    OPD_BOMARK = 37,        // a UTF-8 byte order mark (EF BB BF)
    OPD_MOVE = 38,          // moves the position by its number of code points (1 when none is given)
    OPD_BLOCK_LAST = 39,    // highest code of the block class (no keyword)
};

// Operand kinds (LxOperand::kind): the class of an operand's code.
enum OperandKind : std::uint16_t {
    KIND_NONE = 0,     // no operand
    KIND_TEXT = 1,     // a quoted text
    KIND_NAME = 2,     // a name
    KIND_NUMBER = 3,   // a number
    KIND_RANGE = 4,    // a range
    KIND_BLOCK = 5,    // a block operand (OPD_BLOCK_FIRST..OPD_BLOCK_LAST)
    KIND_LOGICAL = 6,  // a logical operand (OPD_LOGICAL_FIRST..OPD_LOGICAL_LAST)
};

// Attribute flags: the index into LxOperand::attr that an attribute keyword
// sets. Flags 8 to 14 change where or whether a match counts; flag 15 is set
// with any of them.
enum AttributeFlag : std::uint16_t {
    ATTR_CASE = 0,         // "~": compare without case
    ATTR_NOT = 1,          // "!": the operand must not match
    ATTR_INT = 2,          // "int": a number must be whole
    ATTR_PURE = 3,         // "pure": shapes what the number finder accepts
    ATTR_HEX = 4,          // "hex": the number is hexadecimal
    ATTR_OCT = 5,          // "oct": the number is octal
    ATTR_BIN = 6,          // "bin": the number is binary
    ATTR_AT = 8,           // "at": look-ahead that leaves the position where the match began
    ATTR_SKIP = 9,         // "skip": the match moves the position but is not part of the result
    ATTR_TEST = 10,        // "test": look-ahead: the position stays
    ATTR_TRY = 11,         // "try": optional: counts as matched also where it does not match
    ATTR_LAST = 12,        // "last": the group must end where this sub-operand ended
    ATTR_NOTLAST = 13,     // "notlast": the group must not end where this sub-operand ended
    ATTR_UNLESS = 14,      // "unless": the next sibling does not match where this one ended
    ATTR_POSITIONAL = 15,  // no keyword: set whenever one of the flags 8 to 14 is
};

// Syntax character codes (the code of a GROUP_SYNTAX row).
enum SyntaxCode : std::uint16_t {
    SYN_QUOTE = 0,            // apostrophe, quotation mark or grave accent: a text literal
    SYN_NAME = 1,             // "#": delimits a name
    SYN_GROUP_BEGIN = 2,      // "(": opens an operand group
    SYN_GROUP_END = 3,        // ")": closes an operand group
    SYN_BLOCK_BEGIN = 4,      // "{": opens a statement block, template body or settings block
    SYN_BLOCK_END = 5,        // "}": closes it
    SYN_INFINITE = 6,         // "@": the infinite bound of a range
    SYN_COMMA = 7,            // ",": separates the bounds of a range
    SYN_SEMICOLON = 8,        // ";": ends a statement
    SYN_RANGE_BEGIN = 9,      // "[": opens a range
    SYN_RANGE_END = 10,       // "]": closes a range
    SYN_NL = 11,              // line feed: ends a statement
    SYN_CR = 12,              // carriage return: ends a statement
    SYN_COMMENT = 14,         // "//": a comment to the end of the line
    SYN_TEMPLATE_BEGIN = 15,  // "<": opens a template definition or use
    SYN_TEMPLATE_END = 16,    // ">": closes it
    SYN_CONFIG = 17,          // "%": marks the inline settings block
};

// Engine modes (LxParlune::mode) and result kinds (LxResults::kind).
enum EngineMode : int {
    MODE_SCRIPT = 1,   // a compiled script
    MODE_NEAREST = 2,  // nearest search by similarity
    MODE_BLOCK = 3,    // one rating of a whole text against a pattern
};

}  // namespace Parlune
