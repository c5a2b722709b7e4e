// The examples file writer: one JSON object whose "examples" array holds
// counter, name, description, source and text of each example whose text is
// at most 10000 bytes long.
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/examples.h"
#include "text/encoding.h"

using namespace Parlune;

namespace {

// getArray gives a null pointer when "examples" is absent or no array, so a caller that wants a
// clear failure checks isNull() first. A document that is not valid JSON makes the parser throw,
// which fails the calling test.
Poco::JSON::Array::Ptr itemsOf(const std::string& document) {
    Poco::JSON::Parser parser;
    Poco::Dynamic::Var parsed = parser.parse(document);
    return parsed.extract<Poco::JSON::Object::Ptr>()->getArray("examples");
}

// Fixes the script and the expected result, so that a test varies only the title and, if it likes,
// the text.
LxExmpl titled(const std::string& title, const std::string& text = "t") {
    return LxExmpl(title, "match 'a'", text, {"a"});
}

}  // namespace

TEST(ExamplesFile, EmptyListGivesAnEmptyArray) {
    const std::string document = examplesToJSON({}, ENC_UTF8);
    Poco::JSON::Array::Ptr items = itemsOf(document);
    ASSERT_FALSE(items.isNull());
    EXPECT_EQ(items->size(), 0u);
    EXPECT_EQ(document.compare(0, 2, "{\n"), 0);
    // The last three bytes are two blanks and the closing brace, so nothing follows the brace, not
    // even a line end.
    EXPECT_EQ(document.substr(document.size() - 3), "  }");
}

TEST(ExamplesFile, WorkedExampleLayout) {
    // Four examples in front put the worked one at index 4, and counters start at 0, hence
    // "counter": 4 in the expected item. The example added behind it matters too: it is the reason
    // for the comma after the closing brace.
    std::vector<LxExmpl> list(4, titled("task: x\nhow:  y"));
    list.push_back(
        LxExmpl("task: match hex number in the range 0001-ff00\nhow:  specify hex attribute and number range",
                "match ( hex [1,ff00] )", "fe78", {"fe78"}));
    list.push_back(titled("task: z\nhow:  w"));
    const std::string document = examplesToJSON(list, ENC_UTF8);
    const std::string fifth =
        "       {\n"
        "            \"counter\": 4,\n"
        "            \"name\": \"match hex number in the range 0001-ff00\",\n"
        "            \"description\": \"specify hex attribute and number range\",\n"
        "            \"source\": \"match ( hex [1,ff00] )\",\n"
        "            \"text\": \"fe78\"\n"
        "       },\n";
    EXPECT_NE(document.find(fifth), std::string::npos) << document;
    EXPECT_EQ(document.compare(0, 18, "{\n  \"examples\": [\n"), 0) << document;
}

// The text under test sits between two short ones. At 10000 bytes it is still written and the last
// item gets counter 2; at 10001 it is left out, the last item moves up to counter 1, and the
// numbers have no gap.
TEST(ExamplesFile, TextsAboveTheLimitAreLeftOutAndTakeNoNumber) {
    struct Case {
        std::uint64_t size;
        bool written;
    };
    for (const Case& c : {Case{9999, true}, Case{10000, true}, Case{10001, false}, Case{0, true}}) {
        SCOPED_TRACE(c.size);
        const std::vector<LxExmpl> list = {titled("task: a\nhow:  1"),
                                           titled("task: b\nhow:  2", std::string(c.size, 'y')),
                                           titled("task: c\nhow:  3")};
        Poco::JSON::Array::Ptr items = itemsOf(examplesToJSON(list, ENC_UTF8));
        ASSERT_EQ(items->size(), c.written ? 3u : 2u);
        const Poco::JSON::Object::Ptr last = items->getObject(static_cast<unsigned>(items->size() - 1));
        EXPECT_EQ(last->getValue<std::string>("name"), "c");
        EXPECT_EQ(last->getValue<Poco::UInt64>("counter"), c.written ? 2u : 1u);
    }
    // A filled text counts with its fill.
    const std::vector<LxExmpl> filled = {LxExmpl("task: f\nhow:  g", "s", "TT", {"TT"}, 10000, 'X')};
    // The stored text is only "TT", but with 10000 fill bytes in front the full text has 10002
    // bytes and lies above the limit.
    EXPECT_EQ(itemsOf(examplesToJSON(filled, ENC_UTF8))->size(), 0u);
}

TEST(ExamplesFile, NameAndDescriptionFromTheTitle) {
    struct Case {
        const char* title;
        const char* name;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"task: find words\nhow:  use word", "find words", "use word"},
        // continuation lines stay inside, the ends are trimmed
        {"task: first\n      second\nhow:  one\n      two\n", "first\n      second", "one\n      two"},
        // "how:" on the first line, behind the task
        {"task: a task  how:  the way", "a task", "the way"},
        // a star before the task, one blank after "how:"
        {"* task: starred\nhow: one blank", "starred", "one blank"},
        // "task" without its colon: the first four bytes go
        {"task find IDs\nhow:  like this", "find IDs", "like this"},
        // only the first "how:" splits
        {"task: t\nhow:  x how: y", "t", "x how: y"},
    };
    // Each title is written as a document of its own, so the item to check is always at index 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Poco::JSON::Array::Ptr items = itemsOf(examplesToJSON({titled(c.title)}, ENC_UTF8));
        ASSERT_EQ(items->size(), 1u);
        EXPECT_EQ(items->getObject(0)->getValue<std::string>("name"), c.name);
        EXPECT_EQ(items->getObject(0)->getValue<std::string>("description"), c.description);
    }
}

TEST(ExamplesFile, FiveKeysInOrderAndNoExpectedResults) {
    // Quotes and a line end in the script and the text make the writer escape them. Comparing the
    // parsed values with the example's fields shows that the escapes lead back to the same bytes.
    const LxExmpl example("task: q\nhow:  r", "match find('\"x\"')", "say \"x\"\n", {"\"x\""});
    const std::string document = examplesToJSON({example}, ENC_UTF8);
    const std::size_t counter = document.find("\"counter\"");
    const std::size_t name = document.find("\"name\"");
    const std::size_t description = document.find("\"description\"");
    const std::size_t source = document.find("\"source\"");
    const std::size_t text = document.find("\"text\"");
    // Only "text" needs this check. A missing key gives npos, the largest value, so each of the
    // other four would fail the comparison with the key after it.
    ASSERT_NE(text, std::string::npos);
    EXPECT_LT(counter, name);
    EXPECT_LT(name, description);
    EXPECT_LT(description, source);
    EXPECT_LT(source, text);
    EXPECT_EQ(document.find("expected"), std::string::npos);
    Poco::JSON::Object::Ptr item = itemsOf(document)->getObject(0);
    // Together with the order above, the count rules out a sixth key under whatever name.
    EXPECT_EQ(item->size(), 5u);
    EXPECT_EQ(item->getValue<std::string>("source"), example.source);
    EXPECT_EQ(item->getValue<std::string>("text"), example.text);
}

TEST(ExamplesFile, EncodingOfTheDocument) {
    // ASCII examples read alike in UTF-8 and in a single-byte code page.
    const std::vector<LxExmpl> ascii = {titled("task: plain\nhow:  ascii only")};
    EXPECT_EQ(examplesToJSON(ascii, ENC_UTF8), examplesToJSON(ascii, ENC_LATIN1));
    // A Latin-1 letter becomes one byte in code page latin1.
    const std::vector<LxExmpl> accented = {LxExmpl("task: caf\xC3\xA9\nhow:  x", "s", "t", {})};
    const std::string utf8 = examplesToJSON(accented, ENC_UTF8);
    const std::string latin1 = examplesToJSON(accented, ENC_LATIN1);
    // The accented letter takes two bytes in UTF-8 (C3 A9) and one in Latin-1 (E9), and the rest
    // is ASCII, so the lengths differ by exactly one.
    EXPECT_EQ(utf8.size(), latin1.size() + 1);
    // The closing quote right after E9 shows that the name ends there, without the line end that
    // follows it in the title.
    EXPECT_NE(latin1.find("caf\xE9\""), std::string::npos);
}

TEST(ExamplesFile, BuiltInUserExamples) {
    Poco::JSON::Array::Ptr items = itemsOf(examplesToJSON(userExamples, ENC_UTF8));
    // One of the 51 user examples is missing: the one at index 46, whose text has 100000002 bytes.
    ASSERT_EQ(items->size(), 50u);
    for (unsigned i = 0; i < items->size(); ++i) {
        Poco::JSON::Object::Ptr item = items->getObject(i);
        EXPECT_EQ(item->getValue<Poco::UInt64>("counter"), i);
        // Behind the long example the numbers are one below the list place.
        const LxExmpl& example = userExamples[i < 46 ? i : i + 1];
        EXPECT_EQ(item->getValue<std::string>("source"), example.source);
        EXPECT_EQ(item->getValue<std::string>("text"), example.text);
    }
    // Item 29 is still in front of the gap, so it is user example 30, the one whose title has
    // "task" without a colon.
    EXPECT_EQ(items->getObject(29)->getValue<std::string>("name"),
              "find all IDs  IDax-SG  where x between 1 and 4 digits");
}
