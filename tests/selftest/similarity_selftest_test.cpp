// The similarity self-tests: the printed Levenshtein figures, the nearest
// searches with their four measures and the block ratings.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/algos.h"
#include "runtime/state.h"
#include "selftest/selfTests.h"
#include "selftest/selftest_fixture.h"

namespace {

using selftest::SelfTestFixture;

// Gives a rating as "%f" prints it, with six digits after the point. Comparing in this form lets a
// computed value be held against printed text, which has already lost its later digits: 4.0/7
// becomes "0.571429".
std::string fixed6(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// Adds nothing to the fixture but a suite name. The tests below change settings freely because the
// fixture's TearDown puts the thread's configuration back.
class SimilaritySelfTest : public SelfTestFixture {};

TEST_F(SimilaritySelfTest, MeasureTestPrintsEveryPairWithBothRatings) {
    // The expected figures are strings, so they are compared digit for digit with the printed
    // line.
    struct Pair {
        const char* a;
        const char* b;
        const char* leven;
        const char* levenPlus;
    };
    // The first figure is 1 minus edits over the longer length, ignoring case: "test" and "tests"
    // differ by one edit in five characters, giving 0.8. The second equals it where one word
    // contains the other, and is 0.8 times it in the remaining rows: "test" and "best" give 0.75,
    // then 0.6.
    const std::vector<Pair> pairs = {
        {"test", "test", "1.000000", "1.000000"},        {"test", "tests", "0.800000", "0.800000"},
        {"test", "TEST", "1.000000", "1.000000"},        {"test", "testing", "0.571429", "0.571429"},
        {"test", "besting", "0.428571", "0.342857"},     {"test", "best", "0.750000", "0.600000"},
        {"best", "test", "0.750000", "0.600000"},        {"test", "temp", "0.500000", "0.400000"},
        {"testing", "testings", "0.875000", "0.875000"},
    };
    std::string want =
        "nearest algorithms test\n\nshow distances for two strings: levensthein and levensthein plus\n\n";
    for (const Pair& p : pairs)
        want += std::string("'") + p.a + "' , '" + p.b + "' : " + p.leven + " , " + p.levenPlus + "\n";
    want += "\n";
    // The whole output is compared, so the order of the pairs, the spelling in the heading and the
    // closing blank line all count.
    EXPECT_EQ(capture(Parlune::unitTestNearestAlgo), want);
}

// One printed search: its label, then the source and text lines, then one
// line per result.
struct PrintedSearch {
    std::string source;
    std::string text;
    struct Line {
        std::string rating;
        std::string result;
        unsigned long begin;
        unsigned long end;
    };
    std::vector<Line> lines;
};

TEST_F(SimilaritySelfTest, NearestTestRunsFourSearchesWithTheirMeasures) {
    const std::string out = capture(Parlune::unitTestNearest);
    // Searching backwards from position 0 can only match at the start, so this is a prefix check.
    ASSERT_EQ(out.rfind("nearest match test\n\nfind best matches dist >= 0.6\n\n", 0), 0u) << out;

    struct Want {
        const char* label;
        double (*measure)(const std::string&, std::string);
        double threshold;
    };
    // Wraps the call in the signature that Want::measure needs. The lambda captures nothing, so
    // the unary plus in the table can turn it into a plain function pointer.
    auto jaro = [](const std::string& a, std::string b) { return Parlune::jaroDistance(a, b); };
    const std::vector<Want> wants = {
        {"pattern levensthein plus word\n", Parlune::levenPlusDistance, 0.6},
        {"\npattern levensthein word\n", Parlune::levenDistance, 0.7},
        {"\npattern leven (phrase)\n", Parlune::levenDistance, 0.7},
        {"\npattern Jaro (phrase)\n", +jaro, 0.7},
    };

    // Cut the output at the labels, in order.
    std::vector<std::string> sections;
    std::size_t at = std::string("nearest match test\n\nfind best matches dist >= 0.6\n\n").size();
    for (std::size_t i = 0; i < wants.size(); ++i) {
        ASSERT_EQ(out.compare(at, std::string(wants[i].label).size(), wants[i].label), 0)
            << "label " << i << " at " << at << " in:\n"
            << out;
        at += std::string(wants[i].label).size();
        // Labels after the first begin with a line break, so the blank line between two searches
        // belongs to the next label and a section ends with its last result line. The last section
        // has no label behind it and runs to the end of the output.
        const std::size_t next = i + 1 < wants.size() ? out.find(wants[i + 1].label, at) : std::string::npos;
        ASSERT_TRUE(i + 1 == wants.size() || next != std::string::npos) << out;
        sections.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }

    // Both expressions are used with match_continuous, which ties a match to the start of the
    // remaining text. An unexpected line therefore fails the test instead of being skipped.
    const std::regex head("source :'([^']*)'\ntext   :'([^']*)'\n\n");
    const std::regex line("rating : ([0-9]\\.[0-9]{6}) , '([^']*)' \\[([0-9]+),([0-9]+)\\]\n");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(wants[i].label);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(sections[i], m, head, std::regex_constants::match_continuous)) << sections[i];
        const std::string pattern = m[1];
        const std::string text = m[2];
        std::string rest = m.suffix();
        std::size_t count = 0;
        bool sawWholePattern = false;
        while (!rest.empty()) {
            ASSERT_TRUE(std::regex_search(rest, m, line, std::regex_constants::match_continuous)) << rest;
            const std::string result = m[2];
            const unsigned long begin = std::stoul(m[3]);
            const unsigned long end = std::stoul(m[4]);
            // The end is the last byte of the result, not the one behind it: "tests" in "find any
            // tests" is [9,13], and 13 - 9 + 1 gives its five bytes.
            ASSERT_LE(begin, end);
            ASSERT_LT(end, text.size());
            // Positions are the result's bytes in the text, and the rating
            // is the row's measure of pattern and result.
            EXPECT_EQ(text.substr(begin, end - begin + 1), result);
            EXPECT_EQ(m[1].str(), fixed6(wants[i].measure(pattern, result))) << result;
            // The small slack keeps floating-point noise from failing a result that lies right on
            // the threshold.
            EXPECT_GE(std::stod(m[1]) + 1e-9, wants[i].threshold) << result;
            if (m[1].str() == "1.000000") sawWholePattern = true;
            ++count;
            // The match refers to the characters of rest, so its groups must be read before rest
            // is replaced here.
            rest = m.suffix();
        }
        // Without this check a search that printed no results would pass, since the loop would
        // never run.
        EXPECT_GT(count, 0u);
        // Every text holds the pattern itself (up to case).
        EXPECT_TRUE(sawWholePattern);
    }
    // The searches use different measures, but the setting must read 100 once they are done.
    EXPECT_EQ(Parlune::config.patternNearest, 100);
}

TEST_F(SimilaritySelfTest, NearestTestTextsAreThoseOfTheRows) {
    const std::string out = capture(Parlune::unitTestNearest);
    const std::string t1 = "find any tests where a test might be testing and tested stuff is the best of the rest";
    const std::string t4 =
        "tests where we find occurrences in any tests what might be successful and Tests where tests when and why fail";
    // Joined without a blank, so this text ends in "failtests where".
    const std::string t3 = t4 + "tests where";
    EXPECT_EQ(selftest::occurrences(out, "source :'Test'\ntext   :'" + t1 + "'\n\n"), 2u) << out;
    EXPECT_EQ(selftest::occurrences(out, "source :'tests where'\ntext   :'" + t3 + "'\n\n"), 1u) << out;
    // The closing quote is part of what is counted, so the longer text, which starts with the same
    // words, is not counted here as well.
    EXPECT_EQ(selftest::occurrences(out, "source :'tests where'\ntext   :'" + t4 + "'\n\n"), 1u) << out;
}

TEST_F(SimilaritySelfTest, BlockTestRatesTheFourVariantsWithTheBlockMeasure) {
    // 100 Jaro, 101 Jaro-Winkler; 5 is no measure and rates every text 0,
    // which the threshold 0 of the test still stores and prints.
    for (int measure : {100, 101, 5}) {
        SCOPED_TRACE(measure);
        Parlune::config.patternBlock = measure;
        const std::string out = capture(Parlune::unitTestBlock);
        const std::regex line("rating for '([^']*)' is ([0-9]\\.[0-9]{6})\n");
        const std::string head = "block match, source is 'Match block1'\n\n";
        ASSERT_EQ(out.rfind(head, 0), 0u) << out;
        std::string rest = out.substr(head.size());
        std::vector<std::string> texts;
        std::vector<double> ratings;
        std::smatch m;
        while (std::regex_search(rest, m, line, std::regex_constants::match_continuous)) {
            texts.push_back(m[1]);
            ratings.push_back(std::stod(m[2]));
            rest = m.suffix();
        }
        // The loop stops at the first line that is no rating, so anything left over shows up here.
        EXPECT_EQ(rest, "");
        EXPECT_EQ(texts,
                  (std::vector<std::string>{"Match block1", "Matched block1", "Match block2", "Matches blocks1"}));
        // Stops the test on a wrong count, because the checks below index into the ratings.
        ASSERT_EQ(ratings.size(), 4u);
        if (measure == 5) {
            EXPECT_EQ(ratings, std::vector<double>(4, 0.0));
        } else {
            // The same text rates 1, every variant less.
            EXPECT_EQ(ratings[0], 1.0);
            for (std::size_t i = 1; i < ratings.size(); ++i) {
                EXPECT_GT(ratings[i], 0.0);
                EXPECT_LT(ratings[i], 1.0);
            }
        }
        // The block test changes no setting.
        EXPECT_EQ(Parlune::config.patternBlock, measure);
    }
}

TEST_F(SimilaritySelfTest, BlockRatingsFollowTheSelectedMeasure) {
    Parlune::config.patternBlock = 100;
    const std::string jaro = capture(Parlune::unitTestBlock);
    // Ties the printed figure to jaroDistance itself, where the test before only checks that it
    // lies between 0 and 1.
    const std::string want = "rating for 'Matched block1' is " +
                             fixed6(Parlune::jaroDistance(std::string("Match block1"), std::string("Matched block1")));
    EXPECT_NE(jaro.find(want), std::string::npos) << jaro;
}

}  // namespace
