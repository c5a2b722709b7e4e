/*
 * Checks that settings, caller encodings, error state and template level belong to the thread that
 * uses them. The first test ties the plain names to the record that threadState() returns; the
 * others set values on one thread and look at what another one sees. Worker threads copy their
 * findings into locals of the test, which are compared only after join, so no lock is needed.
 * Where the test thread's own values are checked at the end, they must still be what that thread
 * itself set.
 */
#include "runtime/state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "support/scratch.h"

using namespace Parlune;

namespace {

constexpr unsigned long noPos = static_cast<unsigned long>(-1);

// What a thread sees of its state before anything touched it.
struct Fresh {
    // The starting values differ from what a new thread should show (encoding 0 against 1, message
    // "x" against empty, level 9 against 0), so a field left unfilled fails the test.
    std::string document;
    int encoding = 0;
    int logEncoding = 0;
    std::string errorMsg = "x";
    std::string errorExp = "x";
    unsigned long errorPos = 0;
    unsigned long templateLevel = 9;
    bool relocateBuffer = true;
    bool stripped = true;
};

Fresh lookAtFreshThread() {
    Fresh f;
    std::thread t([&f] {
        // Inside the lambda these names mean the new thread's record; read outside it, they would
        // give the caller's values.
        f.document = config.toJSON({"all"});
        f.encoding = encoding;
        f.logEncoding = logEncoding;
        f.errorMsg = errorMsg;
        f.errorExp = errorExp;
        f.errorPos = errorPos;
        f.templateLevel = templateLevel;
        f.relocateBuffer = relocateBuffer;
        f.stripped = threadState().logBufferStrip;
    });
    t.join();
    return f;
}

}  // namespace

TEST(RuntimeState, NamesAreFieldsOfTheThreadRecord) {
    LxThreadState& st = threadState();
    // Addresses are compared because equal values could also come from two separate copies.
    EXPECT_EQ(&config, &st.config);
    EXPECT_EQ(&encoding, &st.encoding);
    EXPECT_EQ(&logEncoding, &st.logEncoding);
    EXPECT_EQ(&templateLevel, &st.templateLevel);
    EXPECT_EQ(&relocateBuffer, &st.relocateBuffer);
    EXPECT_EQ(&errorMsg, &st.errorMsg);
    EXPECT_EQ(&errorExp, &st.errorExp);
    EXPECT_EQ(&errorPos, &st.errorPos);
    EXPECT_EQ(&threadState(), &st);
    // The thread's caller encoding is not the setting of the same name.
    EXPECT_NE(&encoding, &config.encoding);
}

TEST(RuntimeState, NewThreadStartsWithDefaults) {
    // Change everything on this thread first: none of it may leak.
    config.debugRun = true;
    config.encoding = 30;
    encoding = 3;
    logEncoding = 4;
    setError("m", 2, "abc");
    templateLevel = 5;
    relocateBuffer = true;

    const Fresh f = lookAtFreshThread();
    // Comparing the full settings text catches a leaked debugRun or encoding 30 without a check
    // for each setting.
    EXPECT_EQ(f.document, LxConfig().toJSON({"all"}));
    EXPECT_EQ(f.encoding, 1);
    EXPECT_EQ(f.logEncoding, 1);
    EXPECT_EQ(f.errorMsg, "");
    EXPECT_EQ(f.errorExp, "");
    EXPECT_EQ(f.errorPos, noPos);
    EXPECT_EQ(f.templateLevel, 0u);
    EXPECT_FALSE(f.relocateBuffer);
    EXPECT_FALSE(f.stripped);

    EXPECT_TRUE(config.debugRun);
    EXPECT_EQ(encoding, 3);
    EXPECT_EQ(errorMsg, "m");

    // The tests below run on this same thread and expect defaults such as patternBlock 100, so the
    // changes are undone here.
    config = LxConfig();
    encoding = 1;
    logEncoding = 1;
    templateLevel = 0;
    relocateBuffer = false;
    clearError();
}

TEST(RuntimeState, TwoThreadsKeepTheirOwnSettings) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    struct Seen {
        int patternBlock = 0;
        bool debugRun = false;
        std::string logChannel;
        std::string error;
        int encoding = 0;
    };
    Seen seen[2];
    auto work = [&](int i) {
        // Each thread writes its own values, waits until the other one has
        // written too, then reads back.
        config.patternBlock = 10 + i;
        // False for thread 0 and true for thread 1: one shared flag could match only one of them.
        config.set("debugRun", i == 1);
        config.set("logChannel", "chan" + std::to_string(i));
        encoding = 30 + i;
        setError("error " + std::to_string(i));
        // Counted after the last write, so a count of 2 means that both sets of values are in
        // place.
        ++ready;
        while (ready.load() < 2 || !go.load()) std::this_thread::yield();
        seen[i].patternBlock = config.patternBlock;
        seen[i].debugRun = config.debugRun;
        seen[i].logChannel = config.logChannel;
        seen[i].error = errorMsg;
        seen[i].encoding = encoding;
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    while (ready.load() < 2) std::this_thread::yield();
    go = true;
    a.join();
    b.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].patternBlock, 10 + i);
        EXPECT_EQ(seen[i].debugRun, i == 1);
        EXPECT_EQ(seen[i].logChannel, "chan" + std::to_string(i));
        EXPECT_EQ(seen[i].error, "error " + std::to_string(i));
        EXPECT_EQ(seen[i].encoding, 30 + i);
    }
    // This thread saw none of it.
    EXPECT_EQ(config.patternBlock, 100);
    EXPECT_FALSE(config.debugRun);
    EXPECT_EQ(errorMsg, ERR_NONE);
}

TEST(RuntimeState, ThreadSettingsFromTheirOwnFiles) {
    // Each thread loads its own settings file; neither sees the other's.
    const support::ScratchFolder folder("parlune-state-");
    ASSERT_FALSE(folder.path().empty());
    struct Result {
        int positionType = 0;
        std::string error;
    };
    Result results[2];
    auto work = [&](int i) {
        const std::string path = folder.file(std::to_string(i) + ".cnf");
        // Thread 0 loads positionType 2 and thread 1 loads 3, both different from the 1 that the
        // test thread must keep.
        support::writeFile(path, "{\"positionType\": " + std::to_string(i + 2) + "}");
        initConfig(path, 2);
        results[i].positionType = config.positionType;
        // The message has to be copied here, since errorMsg read after join would be the test
        // thread's own.
        results[i].error = errorMsg;
        std::remove(path.c_str());
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(results[0].positionType, 2);
    EXPECT_EQ(results[1].positionType, 3);
    EXPECT_EQ(results[0].error, "");
    EXPECT_EQ(results[1].error, "");
    EXPECT_EQ(config.positionType, 1);
}
