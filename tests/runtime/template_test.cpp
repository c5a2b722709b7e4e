/*
 * Tests the template store: read takes definitions such as < name = { body } > out of a script and
 * keeps them, and apply puts the bodies in place of their uses. Besides the resulting text, the
 * tests look at the thread's errorMsg, errorPos and templateLevel; the level has to be 0 again
 * once an expansion ends, failed or not. The store is one object for all threads, so the fixture
 * empties it around each test. Expansions meant to hit the size bound run on threads of their own,
 * and the last tests reach them through the engine's compile as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/LxTemplate.h"
#include "runtime/error.h"
#include "runtime/startup.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/textutil.h"

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

// Templates a0 .. a<levels>, each using the one before twice: the use of
// the last one would expand to 2^levels copies of a0.
std::string doublingScript(int levels) {
    // With levels 2 the script defines a0 as 'x', a1 as <a0> <a0> and a2 as <a1> <a1>, then ends
    // in match ( <a2> ), worth four copies. The script grows by one short definition per level
    // while the expansion doubles.
    std::string script = "< a0 = { 'x' } >";
    for (int i = 1; i <= levels; ++i) {
        const std::string before = "<a" + std::to_string(i - 1) + ">";
        script += " < a" + std::to_string(i) + " = { " + before + " " + before + " } >";
    }
    return script + " match ( <a" + std::to_string(levels) + "> )";
}

// What an expansion on another thread left in that thread's error state.
struct Expanded {
    bool replaced;
    // The script without its definitions; its uses are still there when the expansion failed.
    std::string script;
    std::string error;
    std::uint64_t position;
};

// Takes the script by value because read and apply both edit it in place. The error and the level
// are reset first so that a second call on the same thread starts from the same state, and read
// must come before apply so that the uses find their definitions. The error is copied into the
// result because it belongs to the thread running this.
Expanded readAndApply(std::string script) {
    clearError();
    templateLevel = 0;
    templates.read(script);
    const bool replaced = templates.apply(script, {});
    return {replaced, script, errorMsg, errorPos};
}

// Runs the work on a thread of its own and hands back its result; work that
// does not end within a minute ends the test program with a failure instead
// of hanging it (an endless expansion cannot be stopped any other way).
template <typename Work>
auto within60s(Work work) -> decltype(work()) {
    using Result = decltype(work());
    // Ownership is shared because result.get() can return while the detached thread is still
    // inside set_value; a promise local to this function could be destroyed too early.
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    std::thread([promise, work] { promise->set_value(work()); }).detach();
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: the work did not end within a minute\n");
        // _Exit runs no destructors, so nothing is torn down under the thread that is still
        // working. It need not flush streams either, hence the flush by hand.
        std::fflush(stderr);
        std::_Exit(1);
    }
    return result.get();
}

// The nesting limit reports ERR_NESTED_TEMPLATE alone; the added text tells the size bound apart
// from it.
const std::string TOO_LARGE = ERR_NESTED_TEMPLATE + ", expansion larger than 16 MiB";

class Templates : public ::testing::Test {
protected:
    // The store and the thread's error state outlive a single test, so both are put back to their
    // start here.
    void SetUp() override {
        initBase();
        templates.reset();
        clearError();
        templateLevel = 0;
    }
    void TearDown() override { templates.reset(); }
};

}  // namespace

TEST_F(Templates, DefinitionIsTakenOutAndUseExpanded) {
    std::string script = "< findText = { match find(<1>) } >\n<findText {'test'} >";
    templates.read(script);
    EXPECT_EQ(errorMsg, "");
    // The definition goes from its < to its >, and the newline after it stays.
    EXPECT_EQ(script, "\n<findText {'test'} >");
    // Names are found whatever their case, while the body keeps its outer spaces.
    EXPECT_EQ(templates.get("findtext"), " match find(<1>) ");
    EXPECT_TRUE(templates.apply(script, {}));
    EXPECT_EQ(script, "\n match find('test') ");
    EXPECT_EQ(templateLevel, 0u);
}

TEST_F(Templates, NestedUsesPassExpandedArguments) {
    std::string script =
        "< findSub = { match find(<1><2>)} >\n< findText = { <findSub {<1>} {<2>} > } >\n"
        "< findText {'level1'}{'level2'}>";
    templates.read(script);
    EXPECT_EQ(errorMsg, "");
    EXPECT_EQ(script, "\n\n< findText {'level1'}{'level2'}>");
    EXPECT_TRUE(templates.apply(script, {}));
    // findText hands its own <1> and <2> on to findSub, so they have to be filled with 'level1'
    // and 'level2' first. Each of the two bodies adds one of the spaces before match.
    EXPECT_EQ(script, "\n\n  match find('level1''level2') ");
}

TEST_F(Templates, ExpansionTable) {
    ASSERT_TRUE(templates.set("findText", "find(<1>)"));
    ASSERT_TRUE(templates.set("pair", "<1>-<2>"));
    ASSERT_TRUE(templates.set("plain", "X"));
    // In the case '\<' plain> the escaped < opens a use even within quotes, and the name read from
    // there is ' plain. Only this odd entry makes that visible: the text before the < stays and Y
    // follows it.
    ASSERT_TRUE(templates.set("' plain", "Y"));
    struct Case {
        std::string text;
        bool replaced;
        std::string want;
    };
    // Text between or after the arguments, such as junk and tail, is dropped. In a < b ; c >
    // <plain> the unquoted ; ends the search, so the <plain> behind it stays as it is.
    const std::vector<Case> cases = {
        {"match <findText {'a'}>", true, "match find('a')"},
        {"match <findText {'a'} junk {'b'} tail>", true, "match find('a')"},
        {"< FINDTEXT {'c'} >", true, "find('c')"},
        {"<  findtext{'d'}>", true, "find('d')"},
        {"<pair {1}{2}> and <plain>", true, "1-2 and X"},
        {"no uses here", false, "no uses here"},
        {"'<plain>' <plain>", true, "'<plain>' X"},
        {"'\\<' plain>", true, "'\\Y"},
        {"a < b ; c > <plain>", false, "a < b ; c > <plain>"},
        {"<plain {<findText {'q'}>}>", true, "X"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearError();
        std::string text = c.text;
        // False with an empty errorMsg means that there was nothing to replace; a failure also
        // returns false but sets the message.
        EXPECT_EQ(templates.apply(text, {}), c.replaced);
        EXPECT_EQ(text, c.want);
        EXPECT_EQ(errorMsg, "");
        EXPECT_EQ(templateLevel, 0u);
    }
}

TEST_F(Templates, ArgumentReferences) {
    struct Case {
        std::string text;
        std::vector<std::string> args;
        bool ok;
        std::string want;
        // The offset just past the last reference that could be filled, or 0 if there was none. In
        // "ab <1> cd <7> ef" that is 6, the end of <1>, and not 10, where <7> starts.
        unsigned long pos;
    };
    const std::vector<Case> cases = {
        {"<1>", {}, false, "<1>", 0},          {"x<2>y", {"a", "b"}, true, "xby", 0},
        {"<1><2>", {"a", "b"}, true, "ab", 0}, {"<1> <3>", {"a", "b"}, false, "<1> <3>", 3},
        {"<0>", {"a", "b"}, false, "<0>", 0},  {"ab <1> cd <7> ef", {"z"}, false, "ab <1> cd <7> ef", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearError();
        std::string text = c.text;
        EXPECT_EQ(templates.apply(text, c.args), c.ok);
        // A failure leaves the text whole: with two arguments "<1> <3>" keeps its <1> too,
        // although that one could be filled. References count from 1, so <0> fails like a number
        // past the end.
        EXPECT_EQ(text, c.want);
        if (c.ok) {
            EXPECT_EQ(errorMsg, "");
        } else {
            EXPECT_EQ(errorMsg, ERR_NO_TEMPLATE);
            EXPECT_EQ(errorPos, c.pos);
        }
        EXPECT_EQ(templateLevel, 0u);
    }
}

TEST_F(Templates, NotFoundCases) {
    // An empty body is reported as not found, just like a name that was never defined.
    ASSERT_TRUE(templates.set("empty", ""));
    ASSERT_TRUE(templates.set("wrap", "[<inner>]"));
    struct Case {
        std::string text;
        unsigned long pos;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"match <>", 0, "match <>"},
        {"<unknown>", 0, "<unknown>"},
        {"<empty>", 0, "<empty>"},
        {"<wrap>", 0, "[<inner>]"},  // reported inside the body being expanded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearError();
        std::string text = c.text;
        EXPECT_FALSE(templates.apply(text, {}));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(errorMsg, "template not found");
        EXPECT_EQ(errorPos, c.pos);
        // For <wrap> the part looked for is "[<i", which occurs in the body of wrap but not in the
        // text given to apply.
        EXPECT_NE(errorExp.find(c.where.substr(0, 3)), std::string::npos) << errorExp;
        EXPECT_EQ(templateLevel, 0u);
    }
}

TEST_F(Templates, FailureInsideArgumentLeavesEverythingUnchanged) {
    ASSERT_TRUE(templates.set("t", "(<1>)"));
    // The name t is known and only its argument fails, so the error has to come out through the
    // outer use without a partial replacement.
    std::string text = "a <t {<missing>}> b";
    EXPECT_FALSE(templates.apply(text, {}));
    EXPECT_EQ(text, "a <t {<missing>}> b");
    EXPECT_EQ(errorMsg, ERR_NO_TEMPLATE);
    EXPECT_EQ(templateLevel, 0u);
}

TEST_F(Templates, SelfUseStopsAtTheNestingLimit) {
    // The body uses itself, so only the nesting limit can end this expansion.
    ASSERT_TRUE(templates.set("again", "<again>"));
    std::string text = "match <again>";
    EXPECT_FALSE(templates.apply(text, {}));
    EXPECT_EQ(text, "match <again>");
    EXPECT_EQ(errorMsg, "too many nested templates");
    EXPECT_EQ(errorPos, 0u);
    // A level left over from the failure would bring the next expansion on this thread closer to
    // the limit.
    EXPECT_EQ(templateLevel, 0u);
    // The next expansion on this thread starts cleanly.
    ASSERT_TRUE(templates.set("ok", "fine"));
    clearError();
    std::string next = "<ok>";
    EXPECT_TRUE(templates.apply(next, {}));
    EXPECT_EQ(next, "fine");
}

TEST_F(Templates, DeepButAllowedNesting) {
    // 999 levels of bodies below the top level stay within the limit.
    for (int i = 0; i < 999; ++i) {
        // n0 uses n1 and so on up to n998, whose body is "end": 999 bodies in all.
        ASSERT_TRUE(templates.set("n" + std::to_string(i), i == 998 ? "end" : "<n" + std::to_string(i + 1) + ">"));
    }
    std::string text = "<n0>";
    EXPECT_TRUE(templates.apply(text, {}));
    EXPECT_EQ(text, "end");
    EXPECT_EQ(errorMsg, "");
    // m puts one more body above n0, which makes 1000 and is refused.
    ASSERT_TRUE(templates.set("m", "<n0>"));
    text = "<m>";
    EXPECT_FALSE(templates.apply(text, {}));
    EXPECT_EQ(errorMsg, ERR_NESTED_TEMPLATE);
}

TEST_F(Templates, ReadStopsAtUnquotedStatementEnd) {
    struct Case {
        std::string script;
        std::string after;
        std::vector<std::string> defined;
    };
    // The unquoted ; in the first body stops read before anything is defined, so the later
    // definition of b stays in the script too. A quoted ; does not stop it, a plain use is stepped
    // over, and inner braces are paired, which gives g the body a{b}c.
    const std::vector<Case> cases = {
        {"<a = {x;}> <b = {y}>", "<a = {x;}> <b = {y}>", {}},
        {"<a = {x}>\n<b = {y}>", "\n", {"a", "b"}},
        {"<use> <c = {z}>", "<use> ", {"c"}},
        {"'<q = {w}>' <d = {v}>", "'<q = {w}>' ", {"d"}},
        {"<e = {';'}>", "", {"e"}},
        {"<f {x} = y>", "<f {x} = y>", {}},
        {"<g = {a{b}c}>", "", {"g"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        templates.reset();
        clearError();
        std::string script = c.script;
        templates.read(script);
        EXPECT_EQ(script, c.after);
        EXPECT_EQ(templates.bodies.size(), c.defined.size());
        for (const std::string& name : c.defined) EXPECT_EQ(templates.bodies.count(name), 1u) << name;
    }
    // The store is emptied at the start of a round, so the last case is still in it here.
    EXPECT_EQ(templates.get("g"), "a{b}c");
}

TEST_F(Templates, SetGetClearAndNames) {
    // A name of digits would be taken for an argument reference such as <1>, so it is refused.
    EXPECT_FALSE(templates.set("12", "x"));
    EXPECT_EQ(errorMsg, "too many nested templates, '12'");
    EXPECT_TRUE(templates.bodies.empty());
    // Names are trimmed and put in lower case before they are stored, so " Foo " and "foo" are the
    // same entry and the second set fails without touching the first body.
    EXPECT_TRUE(templates.set(" Foo ", "first"));
    EXPECT_FALSE(templates.set("foo", "second"));
    EXPECT_EQ(errorMsg, "duplicate template name, 'foo'");
    EXPECT_EQ(templates.get("FOO"), "first");
    // An unknown name gives an empty string, not an error.
    EXPECT_EQ(templates.get("nothing"), "");
    EXPECT_TRUE(templates.clear(" foo"));
    EXPECT_FALSE(templates.clear("foo"));
    // A blank name is trimmed to the empty string, which is accepted as a key.
    EXPECT_TRUE(templates.set("   ", "blank key"));
    EXPECT_EQ(templates.get(""), "blank key");
    EXPECT_EQ(getTemplates(), &templates);
    templates.reset();
    EXPECT_TRUE(templates.bodies.empty());
}

TEST_F(Templates, RepeatedScriptDefinitionIsAccepted) {
    const std::string source = "<t = {match 'a'}> <t>";
    std::string first = source;
    templates.read(first);
    EXPECT_EQ(errorMsg, "");
    std::string second = source;
    // The same name with the same body is no error for read, so one script can be compiled
    // repeatedly against the shared store. A different body is refused, and the first one stays.
    templates.read(second);
    EXPECT_EQ(errorMsg, "");
    EXPECT_EQ(second, " <t>");
    std::string other = "<t = {match 'b'}>";
    templates.read(other);
    EXPECT_EQ(errorMsg, "duplicate template name, 't'");
    EXPECT_EQ(other, "");
    EXPECT_EQ(templates.get("t"), "match 'a'");
}

TEST_F(Templates, RefusedDefinitionIsStillErased) {
    std::string script = "<7 = {x}> match";
    templates.read(script);
    // The script looks the same as after an accepted definition, so a caller has to check
    // errorMsg.
    EXPECT_EQ(script, " match");
    EXPECT_EQ(errorMsg, "too many nested templates, '7'");
}

TEST_F(Templates, JsonForm) {
    ASSERT_TRUE(templates.set("b", "B body"));
    ASSERT_TRUE(templates.set("a", "say \"hi\""));
    // "all" lists the entries in name order, although b was set first; a list of names keeps the
    // order given.
    EXPECT_EQ(templates.toJSON({"all"}), "{\n  \"a\": \"say \\\"hi\\\"\",\n  \"b\": \"B body\"\n  }");
    // Here names are compared as they stand, unlike in get: "B" finds nothing, and "ALL" below is
    // no keyword.
    EXPECT_EQ(templates.toJSON({"B", "a"}), "{\n  \"a\": \"say \\\"hi\\\"\"\n  }");
    EXPECT_EQ(templates.toJSON({"b", "a"}), "{\n  \"b\": \"B body\",\n  \"a\": \"say \\\"hi\\\"\"\n  }");
    EXPECT_EQ(templates.toJSON({"ALL"}), "{\n  }");
    templates.reset();
    EXPECT_EQ(templates.toJSON({"all"}), "{\n  }");
}

TEST_F(Templates, FromJson) {
    // Numbers and booleans are stored as their text, and keys are trimmed and put in lower case as
    // in set.
    EXPECT_TRUE(templates.fromJSON("{\"Num\": 1, \"flag\": true, \" Text \": \"body\"}"));
    EXPECT_EQ(templates.get("num"), "1");
    EXPECT_EQ(templates.get("flag"), "true");
    EXPECT_EQ(templates.get("text"), "body");
    templates.reset();
    for (const std::string bad : {"[1, 2]", "{\"a\": ", "not json", "{\"a\": \"x\", \"b\": null}"}) {
        SCOPED_TRACE(bad);
        clearError();
        EXPECT_FALSE(templates.fromJSON(bad));
        // Broken JSON, an array and a null value all return false without a message, so the return
        // value has to be checked.
        EXPECT_EQ(errorMsg, "");
    }
    // Pairs before the null (in name order) stay defined.
    EXPECT_EQ(templates.get("a"), "x");
    clearError();
    // A refused pair neither ends the load nor makes it return false: "5" and "a" are refused and
    // c is still stored. Pairs are taken in name order, so the message for a replaces the one for
    // 5.
    EXPECT_TRUE(templates.fromJSON("{\"5\": \"n\", \"a\": \"other\", \"c\": \"fine\"}"));
    EXPECT_EQ(errorMsg, "duplicate template name, 'a'");
    EXPECT_EQ(templates.get("a"), "x");
    EXPECT_EQ(templates.get("c"), "fine");
    EXPECT_EQ(templates.get("5"), "");
}

TEST_F(Templates, StoreAndRestore) {
    const support::ScratchFolder dir("parlune-tmpl-");
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.file("templates.json");
    ASSERT_TRUE(templates.set("one", "match 'x'"));
    ASSERT_TRUE(templates.set("two", "line\nbreak"));
    ASSERT_TRUE(templates.store(path));
    std::string content;
    ASSERT_TRUE(readFromFile(path, content));
    EXPECT_EQ(content, templates.toJSON({"all"}));
    templates.reset();
    EXPECT_TRUE(templates.restore(path));
    EXPECT_EQ(templates.get("one"), "match 'x'");
    EXPECT_EQ(templates.get("two"), "line\nbreak");
    clearError();
    // Loading onto a filled store returns true, yet the pairs are refused as duplicates even
    // though their bodies are the same; read would accept them.
    EXPECT_TRUE(templates.restore(path));
    EXPECT_EQ(errorMsg.rfind("duplicate template name, '", 0), 0u);

    const std::string missing = fs::path(path).parent_path().string() + "/no/such/dir/t.json";
    clearError();
    EXPECT_FALSE(templates.store(missing));
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + missing + "'");
    clearError();
    EXPECT_FALSE(templates.restore(missing));
    EXPECT_EQ(errorMsg, "file error, cannot open file '" + missing + "'");
    fs::remove_all(fs::path(path).parent_path());
}

TEST_F(Templates, GetBlock) {
    const std::vector<char32_t> stops = ctrlEndPoints;
    // Stands for both offsets when no complete block is found.
    const std::uint64_t none = std::uint64_t(-1);
    struct Case {
        std::string text;
        std::uint64_t start, first, last;
    };
    // The offsets are bytes of the opening and closing brace, so the two-byte letter in the last
    // case puts the closing brace at 3. A stop character counts only inside the block: "x;{a}" is
    // found and "{a;b}" is not. Within quotes plain braces are skipped but escaped ones count, so
    // '\{x\}' gives 2 and 5, while '\{x}' has no closing brace.
    const std::vector<Case> cases = {
        {"ab{c}d", 0, 2, 4},     {"{a{b}c}", 0, 0, 6},       {"{a", 0, none, none},  {"{a;b}", 0, none, none},
        {"x;{a}", 0, 2, 4},      {"'{'{a}", 0, 3, 5},        {"{'}'}", 0, 0, 4},     {"{a\"}`}", 0, 0, 5},
        {"'\\{x\\}'", 0, 2, 5},  {"'\\{x}'", 0, none, none}, {"{a}", 3, none, none}, {"{a}{b}", 1, 3, 5},
        {"{\xc3\xa4}", 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto block = templates.getBlock(c.text, c.start, U'{', U'}', stops);
        EXPECT_EQ(block.first, c.first);
        EXPECT_EQ(block.second, c.last);
    }
}

TEST_F(Templates, ThreadsShareTheStore) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                // The thread number is part of the name, so no two threads define the same
                // template and 4 times 50 entries must remain. The use is written with a capital T
                // and still finds its entry while other threads are adding theirs.
                templates.set("t" + std::to_string(t) + "_" + std::to_string(i), "<1>!");
                std::string text = "<T" + std::to_string(t) + "_" + std::to_string(i) + " {x}>";
                EXPECT_TRUE(templates.apply(text, {}));
                EXPECT_EQ(text, "x!");
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(templates.bodies.size(), 200u);
}

TEST_F(Templates, ExpansionBeyondTheSizeBoundFailsFast) {
    // Each script would expand without end in time or memory: doubling
    // bodies, doubling arguments, and uses that make nothing but repeat.
    std::string arguments = "< b0 = {<1><1>} >";
    std::string nothing = "< c0 = {<1>} >";
    for (int i = 1; i <= 40; ++i) {
        const std::string k = std::to_string(i);
        const std::string before = std::to_string(i - 1);
        // Each level hands its argument on doubled, so <b40 {'x'}> would reach b0 with 2^40
        // copies.
        arguments += " < b" + k + " = {<b" + before + " {<1><1>}>} >";
        // The argument is empty and the result stays empty, but the uses double at each level. A
        // bound that measured only the text produced would never be reached.
        nothing += " < c" + k + " = {<c" + before + "{<1>}><c" + before + "{<1>}>} >";
    }
    arguments += " match ( <b40 {'x'}> )";
    nothing += " match ( <c40 {}> )";
    for (const std::string& script : {doublingScript(40), arguments, nothing}) {
        SCOPED_TRACE(script.substr(0, 60));
        templates.reset();
        // The script is captured by value because the work runs on a detached thread.
        const Expanded out = within60s([script] { return readAndApply(script); });
        EXPECT_FALSE(out.replaced);
        EXPECT_EQ(out.error, TOO_LARGE);
        // Reported at the script's use, in the script left behind by the
        // definitions, which the failed expansion leaves unchanged.
        EXPECT_EQ(out.position, out.script.find("<", out.script.find("match")));
        EXPECT_EQ(out.script.find("< a0"), std::string::npos);
    }
    // The thread that failed starts its next expansion cleanly, and one
    // level fewer than the bound allows still expands.
    const Expanded out = within60s([] {
        Expanded first = readAndApply(doublingScript(12));
        // a0 to a12 are still in the store, so <a3> expands here to 2^3 = 8 copies, the number
        // counted below. If the first expansion failed, its error is handed back instead.
        if (first.error.empty()) first = readAndApply("<a3>");
        return first;
    });
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(std::count(out.script.begin(), out.script.end(), 'x'), 8);
    EXPECT_EQ(out.script.find('<'), std::string::npos);
}

TEST_F(Templates, ATooLargeScriptFailsToCompile) {
    const std::string error = within60s([] {
        clearError();
        LxParlune engine(doublingScript(40), 2);
        // errorMsg is read on the compiling thread, and only when no code was made; otherwise
        // "compiled" fails the comparison.
        return engine.code.empty() ? errorMsg : std::string("compiled");
    });
    EXPECT_EQ(error, TOO_LARGE);
}

// An expansion holds no lock on the store: another thread compiles and runs
// scripts meanwhile, without waiting for the expansion to end. Were the lock
// held, no compile could finish while the expansion still runs.
TEST_F(Templates, OtherThreadsCompileWhileOneExpands) {
    const std::string big = doublingScript(40);
    templates.reset();
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::thread expanding([&] {
        started = true;
        const Expanded out = readAndApply(big);
        // Set as soon as the expansion returns, so that the loop below does not count compiles
        // that end later.
        finished = true;
        EXPECT_EQ(out.error, TOO_LARGE);
    });
    while (!started) std::this_thread::yield();
    // Let the expansion get under way (it takes tens of milliseconds), so
    // that the compiles below meet it running.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int doneDuringExpansion = 0;
    int runs = 0;
    while (!finished) {
        clearError();
        LxParlune small("match 'a'", 2);
        const bool found = small.match("a", 2);
        // The error of the expanding thread must not show up here, since the message is kept per
        // thread.
        EXPECT_EQ(errorMsg, "");
        EXPECT_TRUE(found);
        ++runs;
        // Checked again after the run: a compile counts only if it ended while the expansion was
        // still going.
        if (!finished) ++doneDuringExpansion;
    }
    expanding.join();
    // This relies on the expansion lasting for at least three compiles and runs, so a much smaller
    // script in big would fail it too.
    EXPECT_GE(doneDuringExpansion, 3) << runs << " compiles, none finished while the expansion ran";
}
