/*
 * Pins down the keyword table from two sides: kNamed fixes the group and code of a keyword found
 * by its name, and kScanOrder fixes the place of the rows. The other tests walk the table itself
 * and check it for duplicates, upper case letters, codes outside their group and syntax names of
 * the wrong length. The tests read the table without changing it and share no other state, so they
 * can run in any order.
 */
#include "language/keywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/helpers.h"

using namespace Parlune;

namespace {

// Each keyword with the named code it must carry, family by family. The
// table's numbers are never written here: a row whose code drifts from its
// enum, or a keyword that moves to another group, fails by name.
struct Named {
    KeywordGroup group;
    std::uint16_t code;
    const char* keyword;
};

// The order here does not matter, because rows are looked up by name; repeat, for instance, stands
// after break here but before find in the table. The name is the key and not the code, since the
// three quote characters share SYN_QUOTE.
const std::vector<Named> kNamed = {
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
    {GROUP_OPERAND, OPD_ALL, "all"},
    {GROUP_OPERAND, OPD_ANY, "any"},
    {GROUP_OPERAND, OPD_EACH, "each"},
    {GROUP_OPERAND, OPD_EVERY, "every"},
    {GROUP_OPERAND, OPD_FIND, "find"},
    {GROUP_OPERAND, OPD_FINDAT, "findat"},
    {GROUP_OPERAND, OPD_BREAK, "break"},
    {GROUP_OPERAND, OPD_REPEAT, "repeat"},
    {GROUP_OPERAND, OPD_ISNUMBER, "isnumber"},
    {GROUP_OPERAND, OPD_ISWORD, "isword"},
    {GROUP_OPERAND, OPD_ISUPPER, "isupper"},
    {GROUP_OPERAND, OPD_ISLOWER, "islower"},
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
    {GROUP_CONDITION, COND_IFMATCH, "ifmatch"},
    {GROUP_CONDITION, COND_IFNOMATCH, "ifnomatch"},
    {GROUP_CONDITION, COND_ANYMATCH, "anymatch"},
    {GROUP_CONDITION, COND_IFMATCHED, "ifmatched"},
    {GROUP_CONDITION, COND_IFNOMATCHED, "ifnomatched"},
    {GROUP_CONDITION, COND_ELSE, "else"},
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
    {GROUP_SYNTAX, SYN_QUOTE, "'"},
    {GROUP_SYNTAX, SYN_QUOTE, "\""},
    {GROUP_SYNTAX, SYN_QUOTE, "`"},
    {GROUP_SYNTAX, SYN_NAME, "#"},
    {GROUP_SYNTAX, SYN_GROUP_BEGIN, "("},
    {GROUP_SYNTAX, SYN_GROUP_END, ")"},
    {GROUP_SYNTAX, SYN_BLOCK_BEGIN, "{"},
    {GROUP_SYNTAX, SYN_BLOCK_END, "}"},
    {GROUP_SYNTAX, SYN_INFINITE, "@"},
    {GROUP_SYNTAX, SYN_COMMA, ","},
    {GROUP_SYNTAX, SYN_SEMICOLON, ";"},
    {GROUP_SYNTAX, SYN_RANGE_BEGIN, "["},
    {GROUP_SYNTAX, SYN_RANGE_END, "]"},
    {GROUP_SYNTAX, SYN_NL, "\n"},
    {GROUP_SYNTAX, SYN_CR, "\r"},
    {GROUP_SYNTAX, SYN_COMMENT, "//"},
    {GROUP_SYNTAX, SYN_TEMPLATE_BEGIN, "<"},
    {GROUP_SYNTAX, SYN_TEMPLATE_END, ">"},
    {GROUP_SYNTAX, SYN_CONFIG, "%"},
};

// The scanning order: the keywords as the table holds them, one blank apart.
const char* const kScanOrder =
    "match matchend reset end endlast replace name nameadd tag setmatch setnomatch loop total moveon exit null "
    "all any each every repeat find findat break isnumber isword isupper islower "
    "space blank char letter digit word bos eos bol eol bot eot bow eow bomark move "
    "~ ! int pure hex oct bin at skip test try last notlast unless "
    "ifmatch ifnomatch anymatch ifmatched ifnomatched else "
    "[ ] @ ( ) ' \" ` { } # , ; \n \r // < > %";

}  // namespace

TEST(Keywords, EveryRowCarriesTheCodeOfItsName) {
    // Equal sizes close the gap that the lookup by name leaves: a keyword added to the table but
    // not to kNamed would be found by no iteration, yet makes the counts differ, say 84 against
    // 83.
    ASSERT_EQ(identifiers.size(), kNamed.size());
    ASSERT_EQ(IDENTIFIER_COUNT, identifiers.size());
    for (const Named& named : kNamed) {
        SCOPED_TRACE(named.keyword);
        const auto row = std::find_if(identifiers.begin(), identifiers.end(),
                                      [&](const LxIndentifier& r) { return r.name == named.keyword; });
        // Must be a fatal check, because the next lines dereference row, which is not allowed for
        // the end iterator.
        ASSERT_NE(row, identifiers.end());
        EXPECT_EQ(row->type, named.group);
        EXPECT_EQ(row->id, named.code);
    }
}

TEST(Keywords, RowsAreInScanningOrder) {
    std::string order;
    // The blank goes in front of a name once something is in the string, so there is none at
    // either end. The line break and carriage return rows are joined as raw characters, just as
    // kScanOrder spells them.
    for (const LxIndentifier& row : identifiers) order += (order.empty() ? "" : " ") + row.name;
    EXPECT_EQ(order, kScanOrder);
}

TEST(Keywords, NoKeywordTwiceAndAllLowerCase) {
    std::set<std::string> seen;
    for (const LxIndentifier& row : identifiers) {
        // insert reports false in second when the name is already in the set, so a repeated
        // keyword is named at its second row.
        EXPECT_TRUE(seen.insert(row.name).second) << row.name;
        // Looks at ASCII letters alone; signs such as ~ or // pass.
        for (char c : row.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << row.name;
    }
}

TEST(Keywords, GroupCodesStayInTheirClasses) {
    for (const LxIndentifier& row : identifiers) {
        SCOPED_TRACE(row.name);
        switch (row.type) {
        case GROUP_STATEMENT:
            // STMT_NULL is taken as the highest statement code, as COND_ELSE is for conditions
            // below. A new code behind either of them has to move the bound here.
            EXPECT_LE(row.id, STMT_NULL);
            break;
        case GROUP_OPERAND:
            // An operand has to belong to at least one of the two classes; which one is left open.
            EXPECT_TRUE(logicOpd(row.id) || blockOpd(row.id));
            break;
        case GROUP_CONDITION:
            EXPECT_LE(row.id, COND_ELSE);
            break;
        case GROUP_SYNTAX:
            EXPECT_NE(row.id, SYN_CR + 1);  // the one code without a character
            break;
        case GROUP_ATTRIBUTE:
            // Besides the upper bound there is a gap: the code right after ATTR_BIN belongs to no
            // keyword, so no row may carry it.
            EXPECT_TRUE(row.id <= ATTR_UNLESS && row.id != ATTR_BIN + 1);
            break;
        default:
            // Records the failure and lets the loop go on, so further rows with an unknown group
            // are reported in the same run.
            ADD_FAILURE() << "unknown group " << row.type;
        }
    }
}

TEST(Keywords, NullRowEqualsRowFifteen) {
    EXPECT_EQ(nullOprIdentifier.type, GROUP_STATEMENT);
    EXPECT_EQ(nullOprIdentifier.id, STMT_NULL);
    EXPECT_EQ(nullOprIdentifier.name, "null");
    // Uses the code as an index, which works while the statement rows lead the table in code
    // order: counting from 0, match is row 0 and null is row 15. Putting a row in front of null
    // breaks this even if its code stays right.
    EXPECT_EQ(std::make_tuple(identifiers[STMT_NULL].type, identifiers[STMT_NULL].id, identifiers[STMT_NULL].name),
              std::make_tuple(nullOprIdentifier.type, nullOprIdentifier.id, nullOprIdentifier.name));
}

TEST(Keywords, RowIsAValueCopy) {
    // The arguments are type, id and name in that order, as the checks at the end show: 4 comes
    // back as the type and 9 as the id.
    LxIndentifier row(4, 9, "skip");
    LxIndentifier copy = row;
    copy.name = "other";
    copy.id = 3;
    EXPECT_EQ(row.name, "skip");
    EXPECT_EQ(row.id, 9);
    EXPECT_EQ(row.type, 4);
}

TEST(Keywords, SyntaxCharactersAreSingleBytesExceptComment) {
    for (const LxIndentifier& row : identifiers) {
        if (row.type != GROUP_SYNTAX) continue;
        // Counts bytes: // gives 2, a line break gives 1. The signs ~ and ! are attributes and
        // were skipped above.
        EXPECT_EQ(row.name.size(), row.id == SYN_COMMENT ? 2u : 1u) << row.name;
    }
}
