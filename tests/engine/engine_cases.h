// Shared by the engine's run and matching tests: compile a script, run it over
// a text and compare every stored result with its byte positions; check()
// then runs each row along every other way to the text as well.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "runtime/error.h"
#include "support/engine_paths.h"

namespace enginecases {

using Parlune::NPOS;

struct Hit {
    std::string text;
    std::uint64_t begin;
    std::uint64_t end;
    bool operator==(const Hit& other) const { return text == other.text && begin == other.begin && end == other.end; }
};

inline std::ostream& operator<<(std::ostream& out, const Hit& hit) {
    out << "{\"" << hit.text << "\", ";
    if (hit.begin == NPOS)
        out << "nPos";
    else
        out << hit.begin;
    out << ", ";
    if (hit.end == NPOS)
        out << "nPos";
    else
        out << hit.end;
    return out << "}";
}

struct Outcome {
    bool matched = false;
    std::vector<Hit> hits;
    std::vector<std::string> tags;
    std::string error;
    std::uint64_t position = 0;
};

inline Outcome run(Parlune::LxParlune& engine, const std::string& subject) {
    Outcome out;
    std::string text = subject;
    engine.text.assignString(&text);
    out.matched = engine.process();
    out.error = Parlune::getErrorMsg();
    out.position = engine.position;
    for (std::size_t i = 0; i < engine.results.texts.size(); ++i)
        out.hits.push_back({engine.results.texts[i], engine.results.positions[i][0], engine.results.positions[i][1]});
    out.tags = engine.results.tags;
    engine.text.reset();
    return out;
}

// Compiles; a script that does not compile fails the test.
inline Parlune::LxParlune* compile(const std::string& script) {
    auto* engine = new Parlune::LxParlune(script, 2);
    EXPECT_EQ(Parlune::getErrorMsg(), "") << "script does not compile: " << script;
    EXPECT_FALSE(engine->code.empty()) << script;
    return engine;
}

inline Outcome run(const std::string& script, const std::string& subject,
                   Parlune::FindJumps jumps = Parlune::FindJumps::All) {
    std::unique_ptr<Parlune::LxParlune> engine(compile(script));
    engine->options.findJumps = jumps;
    return run(*engine, subject);
}

// A row: a script, the text it runs over and every result it must store.
// Each row runs along every path of support/engine_paths.h; `skip` names the
// paths a row cannot take and `why` says why.
struct Case {
    std::string script;
    std::string text;
    std::vector<Hit> want;
    unsigned skip = 0;
    const char* why = nullptr;
};

inline void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("script: ") + c.script + "  text: " + c.text);
        std::unique_ptr<Parlune::LxParlune> engine(compile(c.script));
        const support::RunResults memory = support::runInMemory(*engine, c.text);
        std::vector<Hit> hits;
        for (std::size_t i = 0; i < memory.texts.size(); ++i)
            hits.push_back({memory.texts[i], memory.positions[i][0], memory.positions[i][1]});
        EXPECT_EQ(memory.error, "");
        EXPECT_EQ(hits, c.want);
        EXPECT_EQ(c.skip == 0, c.why == nullptr) << "a row that skips a path says why";
        // Every other path must store the row's results; the outcome and
        // the tags are those of the run in memory.
        support::RunResults want = memory;
        want.texts.clear();
        want.positions.clear();
        for (const Hit& hit : c.want) {
            want.texts.push_back(hit.text);
            want.positions.push_back({hit.begin, hit.end});
        }
        support::expectEveryPath(*engine, c.text, want, c.skip);
    }
}

// Begin of the n-th occurrence (from 0) of a needle in a text.
inline std::uint64_t at(const std::string& text, const std::string& needle, int nth = 0) {
    std::size_t pos = text.find(needle);
    while (nth-- > 0 && pos != std::string::npos) pos = text.find(needle, pos + 1);
    return pos == std::string::npos ? NPOS : pos;
}

inline Hit hitOf(const std::string& text, const std::string& needle, int nth = 0) {
    const std::uint64_t begin = at(text, needle, nth);
    return {needle, begin, begin + needle.size() - 1};
}

}  // namespace enginecases
