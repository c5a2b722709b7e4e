// The program's held results: results taken in batches and written with the
// rest of the set give the document of the whole set, byte for byte, for
// every form and every kind of result the set can hold.
#include "cli/heldResults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/writers.h"
#include "text/globals.h"

using namespace Parlune;

namespace {

// A set of `count` results of one kind whose fields take every shape the
// compact form tells apart: files and tags present or not, ratings 0, -0 and
// others, positions unset, not reported, large, and lists of 0 to 3 of them,
// texts empty, with a NUL byte, in UTF-8, and every 97th one long. Every
// period is odd, so that no internal batch (a power of two) holds the same
// shapes at the same places: a field left over from the result before shows.
LxResults variedResults(int kind, std::size_t count) {
    const std::vector<std::string> texts = {"", "plain", std::string("nul \0 in", 8), "K\xC3\xA4se, \"q\"\nline",
                                            "\xF0\x9F\x98\x80"};
    const std::vector<std::vector<std::uint64_t>> ranges = {
        {0, 1}, {NPOS, 5}, {7, NPOS}, {NOT_REPORTED, NOT_REPORTED}, {std::uint64_t(1) << 40, ~std::uint64_t(0) - 7}, {},
        {3},    {1, 2, 3}, {9, 8}};
    const std::vector<double> ratings = {0.0, -0.0, 0.5, 1.0 / 3.0, -2.25};
    LxResults results;
    results.kind = kind;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = texts[i % texts.size()];
        if (i % 97 == 0) text += std::string(3000, static_cast<char>('a' + i % 26));
        results.append(i % 3 == 0 ? "dir/f" + std::to_string(i % 11) + ".txt" : "", text, ranges[i % ranges.size()],
                       ratings[i % ratings.size()], i % 7 == 1 ? "tag " + texts[i % texts.size()] : "");
    }
    return results;
}

// The first `count` results of the set, from `from` on.
LxResults slice(const LxResults& all, std::size_t from, std::size_t count) {
    LxResults part;
    part.kind = all.kind;
    for (std::size_t i = from; i < from + count && i < all.size(); ++i)
        part.append(all.files[i], all.texts[i], all.positions[i], all.distances[i], all.tags[i]);
    return part;
}

}  // namespace

TEST(HeldResults, TakenAndLeftResultsMakeTheWholeDocument) {
    for (int kind : {1, 2}) {
        // About 6 MB of records: more than one piece.
        const LxResults all = variedResults(kind, 6000);
        for (int form : {FORM_TEXT, FORM_CSV, FORM_JSON}) {
            std::ostringstream expected;
            writeResults(all, form, 2, expected);
            for (std::size_t batch : {std::size_t(1), std::size_t(7), std::size_t(2500), std::size_t(6000)}) {
                SCOPED_TRACE("kind " + std::to_string(kind) + ", form " + std::to_string(form) + ", batch " +
                             std::to_string(batch));
                HeldResults held;
                // As the engine hands them out: the first `batch` of a set
                // whose last result stays; what is left goes in whole.
                std::size_t from = 0;
                for (; from + batch < all.size(); from += batch) {
                    const LxResults stored = slice(all, from, batch + 1);
                    held.take(stored, batch);
                }
                EXPECT_EQ(held.count(), from);
                std::ostringstream written;
                held.write(slice(all, from, all.size() - from), form, written);
                EXPECT_TRUE(written.str() == expected.str());
            }
        }
    }
}

TEST(HeldResults, NothingTakenWritesTheSetAsTheWriterDoes) {
    for (int form : {FORM_TEXT, FORM_CSV, FORM_JSON}) {
        for (std::size_t count : {0, 1, 5}) {
            const LxResults all = variedResults(1, count);
            std::ostringstream expected;
            writeResults(all, form, 2, expected);
            HeldResults held;
            std::ostringstream written;
            held.write(all, form, written);
            EXPECT_EQ(held.count(), 0u);
            EXPECT_EQ(written.str(), expected.str()) << form << " " << count;
        }
    }
}
