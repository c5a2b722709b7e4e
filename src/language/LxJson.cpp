// The start-up tables shared by the whole process: version and path
// constants, the keyword table and the null objects of compiled code.
// Each object is defined once here; its initial value depends on nothing
// outside this file, so the order in which units start up does not matter.
#include <string>
#include <vector>

#include "language/code.h"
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
    {0, 0, "match"},
    {0, 1, "matchend"},
    {0, 2, "reset"},
    {0, 3, "end"},
    {0, 4, "endlast"},
    {0, 5, "replace"},
    {0, 6, "name"},
    {0, 7, "nameadd"},
    {0, 8, "tag"},
    {0, 9, "setmatch"},
    {0, 10, "setnomatch"},
    {0, 11, "loop"},
    {0, 12, "total"},
    {0, 13, "moveon"},
    {0, 14, "exit"},
    {0, 15, "null"},
    // logical operands (codes 8..21)
    {1, 9, "all"},
    {1, 10, "any"},
    {1, 11, "each"},
    {1, 12, "every"},
    {1, 16, "repeat"},
    {1, 13, "find"},
    {1, 14, "findat"},
    {1, 15, "break"},
    {1, 17, "isnumber"},
    {1, 18, "isword"},
    {1, 19, "isupper"},
    {1, 20, "islower"},
    // block operands (codes 22..39)
    {1, 23, "space"},
    {1, 24, "blank"},
    {1, 25, "char"},
    {1, 26, "letter"},
    {1, 27, "digit"},
    {1, 28, "word"},
    {1, 29, "bos"},
    {1, 30, "eos"},
    {1, 31, "bol"},
    {1, 32, "eol"},
    {1, 33, "bot"},
    {1, 34, "eot"},
    {1, 35, "bow"},
    {1, 36, "eow"},
    {1, 37, "bomark"},
    {1, 38, "move"},
    // attributes: the code is the index of the operand flag
    {4, 0, "~"},
    {4, 1, "!"},
    {4, 2, "int"},
    {4, 3, "pure"},
    {4, 4, "hex"},
    {4, 5, "oct"},
    {4, 6, "bin"},
    {4, 8, "at"},
    {4, 9, "skip"},
    {4, 10, "test"},
    {4, 11, "try"},
    {4, 12, "last"},
    {4, 13, "notlast"},
    {4, 14, "unless"},
    // conditions
    {2, 0, "ifmatch"},
    {2, 1, "ifnomatch"},
    {2, 2, "anymatch"},
    {2, 3, "ifmatched"},
    {2, 4, "ifnomatched"},
    {2, 5, "else"},
    // syntax characters
    {3, 9, "["},
    {3, 10, "]"},
    {3, 6, "@"},
    {3, 2, "("},
    {3, 3, ")"},
    {3, 0, "'"},
    {3, 0, "\""},
    {3, 0, "`"},
    {3, 4, "{"},
    {3, 5, "}"},
    {3, 1, "#"},
    {3, 7, ","},
    {3, 8, ";"},
    {3, 11, "\n"},
    {3, 12, "\r"},
    {3, 14, "//"},
    {3, 15, "<"},
    {3, 16, ">"},
    {3, 17, "%"},
};

const LxOperand nullOperand{};
const LxIndentifier nullOprIdentifier{0, 15, "null"};
const LxOperand dummyOperand{};

}  // namespace Parlune
