// Words and the default separators: line feeds, carriage returns and tabs
// separate words as blanks and punctuation do, so a word at the start or end
// of a line, or between tabs, is found like any other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "engine/engine_cases.h"
#include "runtime/LxConfig.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

using namespace enginecases;

// The thread's settings with the defaults for the test, restored afterwards
// (the scratch settings file of the test process may predate them).
class Words : public ::testing::Test {
protected:
    void SetUp() override {
        saved = config;
        config.separators = LxConfig().separators;
    }
    void TearDown() override { config = saved; }
    LxConfig saved;
};

// Every hit of a list of needles, the n-th occurrence of each as given.
std::vector<Hit> hitsOf(const std::string& text, const std::vector<std::pair<std::string, int>>& needles) {
    std::vector<Hit> hits;
    for (const auto& [needle, nth] : needles) hits.push_back(hitOf(text, needle, nth));
    return hits;
}

}  // namespace

TEST_F(Words, LineBreaksAndTabsSeparateWords) {
    const std::string lines = "one two\nthree four five\r\nsix\tseven\neight\nnine ten eleven";
    const std::string errors = "error\nan Error\tERROR.\nerror\rerrors";
    const std::string tabbed = "name\tcity\tzip\n";
    check({
        {"matchEnd find(word); loop", lines,
         hitsOf(lines, {{"one", 0},
                        {"two", 0},
                        {"three", 0},
                        {"four", 0},
                        {"five", 0},
                        {"six", 0},
                        {"seven", 0},
                        {"eight", 0},
                        {"nine", 0},
                        {"ten", 0},
                        {"eleven", 0}})},
        {"matchEnd find(isWord(~'error')); loop",
         errors,
         {hitOf(errors, "error", 0), hitOf(errors, "Error"), hitOf(errors, "ERROR"), hitOf(errors, "error", 1)}},
        {"matchEnd find(word); loop", tabbed, hitsOf(tabbed, {{"name", 0}, {"city", 0}, {"zip", 0}})},
        {"match find(bow 'c'); ifMatch matchEnd find(eow); loop", tabbed, {hitOf(tabbed, "city")}},
    });
}

TEST_F(Words, ASettingWithoutLineBreaksKeepsThemInsideWords) {
    // A list of its own (as an older settings file holds it) decides.
    config.separators = {" ", ".", "!", "?", ",", ";", ":", "/", "(", ")", "[", "]", "{", "}"};
    const std::string lines = "one two\nthree four";
    check({{"matchEnd find(word); loop", lines, {hitOf(lines, "one"), hitOf(lines, "four")}}});
}

TEST_F(Words, NearestSearchRatesWordsOnEveryLine) {
    const std::string text = "receive the mail\nwe receive\treceive\tx";
    std::unique_ptr<LxParlune> engine(new LxParlune("receive", 0.9, 2, 2));
    ASSERT_EQ(getErrorMsg(), "");
    engine->match(text, 2);
    EXPECT_EQ(getErrorMsg(), "");
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < engine->results.texts.size(); ++i)
        hits.push_back({engine->results.texts[i], engine->results.positions[i][0], engine->results.positions[i][1]});
    EXPECT_EQ(hits,
              (std::vector<Hit>{hitOf(text, "receive", 0), hitOf(text, "receive", 1), hitOf(text, "receive", 2)}));
}
