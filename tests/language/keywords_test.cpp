#include "language/keywords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/helpers.h"

using namespace Parlune;

namespace {

struct Row {
    int group;
    int code;
    const char* keyword;
};

// The vocabulary as a script writer sees it, in scanning order.
const std::vector<Row> kExpected = {
    {0, 0, "match"},       {0, 1, "matchend"},  {0, 2, "reset"},       {0, 3, "end"},     {0, 4, "endlast"},
    {0, 5, "replace"},     {0, 6, "name"},      {0, 7, "nameadd"},     {0, 8, "tag"},     {0, 9, "setmatch"},
    {0, 10, "setnomatch"}, {0, 11, "loop"},     {0, 12, "total"},      {0, 13, "moveon"}, {0, 14, "exit"},
    {0, 15, "null"},       {1, 9, "all"},       {1, 10, "any"},        {1, 11, "each"},   {1, 12, "every"},
    {1, 16, "repeat"},     {1, 13, "find"},     {1, 14, "findat"},     {1, 15, "break"},  {1, 17, "isnumber"},
    {1, 18, "isword"},     {1, 19, "isupper"},  {1, 20, "islower"},    {1, 23, "space"},  {1, 24, "blank"},
    {1, 25, "char"},       {1, 26, "letter"},   {1, 27, "digit"},      {1, 28, "word"},   {1, 29, "bos"},
    {1, 30, "eos"},        {1, 31, "bol"},      {1, 32, "eol"},        {1, 33, "bot"},    {1, 34, "eot"},
    {1, 35, "bow"},        {1, 36, "eow"},      {1, 37, "bomark"},     {1, 38, "move"},   {4, 0, "~"},
    {4, 1, "!"},           {4, 2, "int"},       {4, 3, "pure"},        {4, 4, "hex"},     {4, 5, "oct"},
    {4, 6, "bin"},         {4, 8, "at"},        {4, 9, "skip"},        {4, 10, "test"},   {4, 11, "try"},
    {4, 12, "last"},       {4, 13, "notlast"},  {4, 14, "unless"},     {2, 0, "ifmatch"}, {2, 1, "ifnomatch"},
    {2, 2, "anymatch"},    {2, 3, "ifmatched"}, {2, 4, "ifnomatched"}, {2, 5, "else"},    {3, 9, "["},
    {3, 10, "]"},          {3, 6, "@"},         {3, 2, "("},           {3, 3, ")"},       {3, 0, "'"},
    {3, 0, "\""},          {3, 0, "`"},         {3, 4, "{"},           {3, 5, "}"},       {3, 1, "#"},
    {3, 7, ","},           {3, 8, ";"},         {3, 11, "\n"},         {3, 12, "\r"},     {3, 14, "//"},
    {3, 15, "<"},          {3, 16, ">"},        {3, 17, "%"},
};

}  // namespace

TEST(Keywords, TableHasEveryRowInOrder) {
    ASSERT_EQ(kExpected.size(), 83u);
    ASSERT_EQ(identifiers.size(), kExpected.size());
    ASSERT_EQ(IDENTIFIER_COUNT, identifiers.size());
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(identifiers[i].type, kExpected[i].group);
        EXPECT_EQ(identifiers[i].id, kExpected[i].code);
        EXPECT_EQ(identifiers[i].name, kExpected[i].keyword);
    }
}

TEST(Keywords, NoKeywordTwiceAndAllLowerCase) {
    std::set<std::string> seen;
    for (const LxIndentifier& row : identifiers) {
        EXPECT_TRUE(seen.insert(row.name).second) << row.name;
        for (char c : row.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << row.name;
    }
}

TEST(Keywords, GroupCodesStayInTheirClasses) {
    for (const LxIndentifier& row : identifiers) {
        SCOPED_TRACE(row.name);
        switch (row.type) {
        case GROUP_STATEMENT:
            EXPECT_LE(row.id, 15);
            break;
        case GROUP_OPERAND:
            EXPECT_TRUE(logicOpd(row.id) || blockOpd(row.id));
            break;
        case GROUP_CONDITION:
            EXPECT_LE(row.id, 5);
            break;
        case GROUP_SYNTAX:
            EXPECT_NE(row.id, 13);
            break;
        case GROUP_ATTRIBUTE:
            EXPECT_TRUE(row.id <= 14 && row.id != 7);
            break;
        default:
            ADD_FAILURE() << "unknown group " << row.type;
        }
    }
}

TEST(Keywords, NullRowEqualsRowFifteen) {
    EXPECT_EQ(nullOprIdentifier.type, 0);
    EXPECT_EQ(nullOprIdentifier.id, 15);
    EXPECT_EQ(nullOprIdentifier.name, "null");
    EXPECT_EQ(std::make_tuple(identifiers[15].type, identifiers[15].id, identifiers[15].name),
              std::make_tuple(nullOprIdentifier.type, nullOprIdentifier.id, nullOprIdentifier.name));
}

TEST(Keywords, RowIsAValueCopy) {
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
        EXPECT_EQ(row.name.size(), row.id == 14 ? 2u : 1u) << row.name;
    }
}
