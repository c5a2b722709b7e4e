// The start-up tables shared by the whole process: version and path
// constants, the keyword table and the null objects of compiled code.
// Each object is defined once here; its initial value depends on nothing
// outside this file, so the order in which units start up does not matter.
#include <string>
#include <vector>

#include "language/code.h"
#include "language/codes.h"
#include "language/keywords.h"
#include "text/globals.h"

namespace Parlune {

const std::string VERSION{"1.0.3"};
const std::string tmpFile{"/tmp/parlune.tmp"};
const std::string pathSep{"/"};
const std::string nullString{};
const bool isBigEndian = isBigEndianTest();

// Rows are tried in this order by the scanner; lookups return the first row
// that fits, so the order is part of the language.
const std::vector<LxIndentifier> identifiers{
    // statements
    {GROUP_STATEMENT, STMT_MATCH, "match"},
    {GROUP_STATEMENT, STMT_MATCHEND, "matchend"},
    {GROUP_STATEMENT, STMT_RESET, "reset"},
    {GROUP_STATEMENT, STMT_END, "end"},
    {GROUP_STATEMENT, STMT_ENDLAST, "endlast"},
    {GROUP_STATEMENT, STMT_REPLACE, "replace"},
    {GROUP_STATEMENT, STMT_NAME, "name"},
    {GROUP_STATEMENT, STMT_NAMEADD, "nameadd"},
    {GROUP_STATEMENT, STMT_TAG, "tag"},
    {GROUP_STATEMENT, STMT_SETMATCH, "setmatch"},
    {GROUP_STATEMENT, STMT_SETNOMATCH, "setnomatch"},
    {GROUP_STATEMENT, STMT_LOOP, "loop"},
    {GROUP_STATEMENT, STMT_TOTAL, "total"},
    {GROUP_STATEMENT, STMT_MOVEON, "moveon"},
    {GROUP_STATEMENT, STMT_EXIT, "exit"},
    {GROUP_STATEMENT, STMT_NULL, "null"},
    // logical operands (OPD_LOGICAL_FIRST..OPD_LOGICAL_LAST)
    {GROUP_OPERAND, OPD_ALL, "all"},
    {GROUP_OPERAND, OPD_ANY, "any"},
    {GROUP_OPERAND, OPD_EACH, "each"},
    {GROUP_OPERAND, OPD_EVERY, "every"},
    {GROUP_OPERAND, OPD_REPEAT, "repeat"},
    {GROUP_OPERAND, OPD_FIND, "find"},
    {GROUP_OPERAND, OPD_FINDAT, "findat"},
    {GROUP_OPERAND, OPD_BREAK, "break"},
    {GROUP_OPERAND, OPD_ISNUMBER, "isnumber"},
    {GROUP_OPERAND, OPD_ISWORD, "isword"},
    {GROUP_OPERAND, OPD_ISUPPER, "isupper"},
    {GROUP_OPERAND, OPD_ISLOWER, "islower"},
    // block operands (OPD_BLOCK_FIRST..OPD_BLOCK_LAST)
    {GROUP_OPERAND, OPD_SPACE, "space"},
    {GROUP_OPERAND, OPD_BLANK, "blank"},
    {GROUP_OPERAND, OPD_CHAR, "char"},
    {GROUP_OPERAND, OPD_LETTER, "letter"},
    {GROUP_OPERAND, OPD_DIGIT, "digit"},
    {GROUP_OPERAND, OPD_WORD, "word"},
    {GROUP_OPERAND, OPD_BOS, "bos"},
    {GROUP_OPERAND, OPD_EOS, "eos"},
    {GROUP_OPERAND, OPD_BOL, "bol"},
    {GROUP_OPERAND, OPD_EOL, "eol"},
    {GROUP_OPERAND, OPD_BOT, "bot"},
    {GROUP_OPERAND, OPD_EOT, "eot"},
    {GROUP_OPERAND, OPD_BOW, "bow"},
    {GROUP_OPERAND, OPD_EOW, "eow"},
    {GROUP_OPERAND, OPD_BOMARK, "bomark"},
    {GROUP_OPERAND, OPD_MOVE, "move"},
    // attributes: the code is the index of the operand flag
    {GROUP_ATTRIBUTE, ATTR_CASE, "~"},
    {GROUP_ATTRIBUTE, ATTR_NOT, "!"},
    {GROUP_ATTRIBUTE, ATTR_INT, "int"},
    {GROUP_ATTRIBUTE, ATTR_PURE, "pure"},
    {GROUP_ATTRIBUTE, ATTR_HEX, "hex"},
    {GROUP_ATTRIBUTE, ATTR_OCT, "oct"},
    {GROUP_ATTRIBUTE, ATTR_BIN, "bin"},
    {GROUP_ATTRIBUTE, ATTR_AT, "at"},
    {GROUP_ATTRIBUTE, ATTR_SKIP, "skip"},
    {GROUP_ATTRIBUTE, ATTR_TEST, "test"},
    {GROUP_ATTRIBUTE, ATTR_TRY, "try"},
    {GROUP_ATTRIBUTE, ATTR_LAST, "last"},
    {GROUP_ATTRIBUTE, ATTR_NOTLAST, "notlast"},
    {GROUP_ATTRIBUTE, ATTR_UNLESS, "unless"},
    // conditions
    {GROUP_CONDITION, COND_IFMATCH, "ifmatch"},
    {GROUP_CONDITION, COND_IFNOMATCH, "ifnomatch"},
    {GROUP_CONDITION, COND_ANYMATCH, "anymatch"},
    {GROUP_CONDITION, COND_IFMATCHED, "ifmatched"},
    {GROUP_CONDITION, COND_IFNOMATCHED, "ifnomatched"},
    {GROUP_CONDITION, COND_ELSE, "else"},
    // syntax characters
    {GROUP_SYNTAX, SYN_RANGE_BEGIN, "["},
    {GROUP_SYNTAX, SYN_RANGE_END, "]"},
    {GROUP_SYNTAX, SYN_INFINITE, "@"},
    {GROUP_SYNTAX, SYN_GROUP_BEGIN, "("},
    {GROUP_SYNTAX, SYN_GROUP_END, ")"},
    {GROUP_SYNTAX, SYN_QUOTE, "'"},
    {GROUP_SYNTAX, SYN_QUOTE, "\""},
    {GROUP_SYNTAX, SYN_QUOTE, "`"},
    {GROUP_SYNTAX, SYN_BLOCK_BEGIN, "{"},
    {GROUP_SYNTAX, SYN_BLOCK_END, "}"},
    {GROUP_SYNTAX, SYN_NAME, "#"},
    {GROUP_SYNTAX, SYN_COMMA, ","},
    {GROUP_SYNTAX, SYN_SEMICOLON, ";"},
    {GROUP_SYNTAX, SYN_NL, "\n"},
    {GROUP_SYNTAX, SYN_CR, "\r"},
    {GROUP_SYNTAX, SYN_COMMENT, "//"},
    {GROUP_SYNTAX, SYN_TEMPLATE_BEGIN, "<"},
    {GROUP_SYNTAX, SYN_TEMPLATE_END, ">"},
    {GROUP_SYNTAX, SYN_CONFIG, "%"},
};

const LxOperand nullOperand{};
const LxIndentifier nullOprIdentifier{GROUP_STATEMENT, STMT_NULL, "null"};
const LxOperand dummyOperand{};

}  // namespace Parlune
