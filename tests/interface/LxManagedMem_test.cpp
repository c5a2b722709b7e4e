/*
 * Checks the table that hands out text blocks to callers and takes them back by address. The
 * fixture gives each test a table of its own, while the last message and the reuse switch live
 * outside the table and have to be reset around it. The tests read the slots directly: first tells
 * whether a slot is in use, second holds its block. A release returns nothing, so its outcome is
 * read from errorMsg afterwards. The closing tests share one table between threads and go through
 * the table of the whole process.
 */
#include "interface/LxManagedMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/error.h"
#include "runtime/state.h"

using namespace Parlune;

namespace {

// The address is printed through a stream as a const void*, so the expected text gets the
// platform's own form of a pointer. The check with null spells its address out as 0 instead.
std::string notFound(const void* address) {
    std::ostringstream out;
    out << address;
    return ERR_SYSTEM + ", address(" + out.str() + ") not found in buffer";
}

class ManagedMem : public ::testing::Test {
protected:
    void SetUp() override {
        clearError();
        relocateBuffer = false;
    }
    // The test of the process table below does not use this fixture, so reuse mode must not stay
    // switched on after a test here.
    void TearDown() override { relocateBuffer = false; }
    LxManagedMem table;
};

}  // namespace

TEST_F(ManagedMem, HandsOutNulTerminatedCopies) {
    // The third text needs its explicit length 3, or the string would end at the inner zero byte.
    // It shows that the length, not the terminator, tells where a text ends.
    for (const std::string& text :
         {std::string(""), std::string("abc"), std::string("a\0b", 3), std::string(5000, 'x')}) {
        const char* out = nullptr;
        int length = -7;
        table.addBuffer(text, &out, &length);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(length, static_cast<int>(text.size()));
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), text);
        EXPECT_EQ(out[length], '\0');
        // Released inside the loop, so each of the four texts finds slot 0 free again and the list
        // ends with one slot.
        table.clearBuffer(out);
        EXPECT_EQ(errorMsg, "");
    }
    // Released slots are taken again; the list never shrinks.
    EXPECT_EQ(table.slots.size(), 1u);
}

TEST_F(ManagedMem, SlotsAreReusedFirstFree) {
    const char* a = nullptr;
    const char* b = nullptr;
    const char* c = nullptr;
    int n = 0;
    table.addBuffer("a", &a, &n);
    table.addBuffer("b", &b, &n);
    table.addBuffer("c", &c, &n);
    ASSERT_EQ(table.slots.size(), 3u);
    // Releasing b leaves slot 1 as {false, null}. The next block goes there, the size stays 3, and
    // the blocks of a and c on both sides keep their text.
    table.clearBuffer(b);
    EXPECT_FALSE(table.slots[1].first);
    EXPECT_EQ(table.slots[1].second, nullptr);
    const char* d = nullptr;
    table.addBuffer("d", &d, &n);
    EXPECT_EQ(table.slots.size(), 3u);
    EXPECT_EQ(table.slots[1].second, d);
    EXPECT_STREQ(a, "a");
    EXPECT_STREQ(c, "c");
    table.clearBuffer(a);
    table.clearBuffer(c);
    table.clearBuffer(d);
    EXPECT_EQ(errorMsg, "");
}

// Blocks are found by address, and a new block takes the lowest released
// slot, in whatever order the slots were released.
TEST_F(ManagedMem, ReleasedSlotsAreTakenLowestFirst) {
    std::vector<const char*> blocks(8, nullptr);
    int n = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) table.addBuffer(std::to_string(i), &blocks[i], &n);
    // The release order 6, 1, 4 differs from the expected order of reuse 1, 4, 6, so taking the
    // slot released last or first would fail below.
    for (const std::size_t i : {6u, 1u, 4u}) {
        table.clearBuffer(blocks[i]);
        EXPECT_EQ(errorMsg, "");
        EXPECT_EQ(table.slots[i].second, nullptr);
    }
    for (const std::size_t i : {1u, 4u, 6u}) {
        table.addBuffer("again " + std::to_string(i), &blocks[i], &n);
        EXPECT_EQ(table.slots[i].second, blocks[i]) << i;
        EXPECT_TRUE(table.slots[i].first) << i;
    }
    EXPECT_EQ(table.slots.size(), 8u);
    // All eight slots are in use again here, so the list has to grow by one at its end.
    const char* ninth = nullptr;
    table.addBuffer("8", &ninth, &n);
    EXPECT_EQ(table.slots.size(), 9u);
    EXPECT_EQ(table.slots[8].second, ninth);
    blocks.push_back(ninth);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const bool again = i == 1 || i == 4 || i == 6;
        EXPECT_EQ(std::string(blocks[i]), (again ? "again " : "") + std::to_string(i));
    }
    // Released in reverse, each is found once and then no more.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        table.clearBuffer(*it);
        EXPECT_EQ(errorMsg, "");
    }
    // Block 3 was released in the loop above. Its old address is only looked up and printed here,
    // its memory is not read.
    const void* stale = blocks[3];
    table.clearBuffer(blocks[3]);
    EXPECT_EQ(errorMsg, notFound(stale));
    for (const auto& slot : table.slots) EXPECT_FALSE(slot.first);
}

TEST_F(ManagedMem, ReleasingTwiceOrUnknownIsAnError) {
    const char* a = nullptr;
    int n = 0;
    table.addBuffer("x", &a, &n);
    // Null before any slot was released: no slot holds it.
    table.clearBuffer(nullptr);
    EXPECT_EQ(errorMsg, ERR_SYSTEM + ", address(0) not found in buffer");
    clearError();
    table.clearBuffer(a);
    EXPECT_EQ(errorMsg, "");
    const void* stale = a;
    table.clearBuffer(a);
    // The released slot now holds null, so the stale address is unknown.
    EXPECT_EQ(errorMsg, notFound(stale));
    // The address has to start right behind the opening bracket, in hexadecimal form.
    EXPECT_EQ(errorMsg.find("0x"), ERR_SYSTEM.size() + std::strlen(", address("));
    clearError();
    // Null now matches the released slot: nothing happens.
    table.clearBuffer(nullptr);
    EXPECT_EQ(errorMsg, "");
    // An address the table never handed out is reported like a stale one.
    const char local[] = "not ours";
    table.clearBuffer(local);
    EXPECT_EQ(errorMsg, notFound(local));
}

TEST_F(ManagedMem, ReuseModeRefillsTheCallersBlock) {
    relocateBuffer = true;
    const char* out = nullptr;
    int n = 0;
    // The first call gets a null pointer and makes a block. The second gets that block back
    // through out and fills it with the longer text. The block may move when it grows, so slot 0
    // is compared with the new value of out and not with the old address.
    table.addBuffer("first", &out, &n);
    ASSERT_NE(out, nullptr);
    table.addBuffer(std::string(10000, 'y'), &out, &n);
    EXPECT_EQ(n, 10000);
    EXPECT_EQ(std::string(out, 10000), std::string(10000, 'y'));
    EXPECT_EQ(table.slots.size(), 1u);
    EXPECT_EQ(table.slots[0].second, out);
    // Without reuse mode a new block is handed out.
    relocateBuffer = false;
    // The next call overwrites out, so the first block needs a second pointer to be released
    // later.
    const char* kept = out;
    table.addBuffer("z", &out, &n);
    EXPECT_EQ(table.slots.size(), 2u);
    EXPECT_NE(out, kept);
    table.clearBuffer(out);
    table.clearBuffer(kept);
    EXPECT_EQ(errorMsg, "");
}

TEST_F(ManagedMem, ThreadsHandOutAndReleaseTogether) {
    std::vector<std::thread> threads;
    // One element per thread, so the threads write without a lock; the test reads them only after
    // the joins.
    std::vector<std::string> failures(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &failures] {
            for (int i = 0; i < 500; ++i) {
                const std::string text = std::to_string(t) + ":" + std::to_string(i);
                const char* out = nullptr;
                int n = 0;
                table.addBuffer(text, &out, &n);
                if (std::string(out, static_cast<std::size_t>(n)) != text) failures[t] = "wrong text " + text;
                table.clearBuffer(out);
                if (!errorMsg.empty()) failures[t] = errorMsg;
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const std::string& f : failures) EXPECT_EQ(f, "");
    // A thread holds at most one block at a time, so four threads never need more than four slots,
    // however their calls interleave.
    EXPECT_LE(table.slots.size(), 4u);
    for (const auto& slot : table.slots) EXPECT_FALSE(slot.first);
}

TEST(ManagedMemGlobal, ProcessTableHandsOutAndReleases) {
    clearError();
    const char* out = nullptr;
    int n = -1;
    iMemory.addBuffer("version", &out, &n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(out, "version");
    iMemory.clearBuffer(out);
    EXPECT_EQ(errorMsg, "");
    // The slots are read under the table's own mutex. The loop covers the whole process, so a
    // block another test in it took from this table and did not release would fail here.
    std::lock_guard<std::mutex> guard(iMemory.slotsMutex);
    ASSERT_FALSE(iMemory.slots.empty());
    for (const auto& slot : iMemory.slots) EXPECT_FALSE(slot.first);
}
