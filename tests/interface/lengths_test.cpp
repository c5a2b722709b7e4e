// Lengths go out as int: a text longer than an int can say is not handed
// out, whichever function would hand it out. The texts here are just over
// 2^31 bytes, so the tests run where the memory allows and not under the
// address sanitizer, whose shadow memory and checked copies make them too
// slow and too large.
#include <climits>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/LxParlune.h"
#include "interface/LxManagedMem.h"
#include "interface/LxManagedObj.h"
#include "interface/client.h"
#include "runtime/error.h"
#include "runtime/state.h"

#if defined(__SANITIZE_ADDRESS__)
#define LENGTHS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LENGTHS_UNDER_ASAN 1
#endif
#endif

using client::errMsg;
using client::len;
using client::onFreshThread;
using client::start;
using client::TempDir;

namespace {

// One byte more than an int length can carry, and one more again.
constexpr std::size_t TOO_LONG = static_cast<std::size_t>(INT_MAX) + 2;

#ifndef LENGTHS_UNDER_ASAN
// The memory the kernel can still give without swapping, in bytes; 0 when
// it does not say.
std::size_t availableMemory() {
    std::ifstream info("/proc/meminfo");
    for (std::string line; std::getline(info, line);) {
        std::istringstream fields(line);
        std::string key;
        std::size_t kilobytes = 0;
        if (fields >> key >> kilobytes && key == "MemAvailable:") return kilobytes * 1024;
    }
    return 0;
}
#endif

// Why a test with texts of the given total size cannot run here, or nothing.
std::string cannotHold(std::size_t bytes) {
#ifdef LENGTHS_UNDER_ASAN
    (void)bytes;
    return "texts over 2 GB are too slow and too large under the address sanitizer";
#else
    const std::size_t available = availableMemory();
    if (available < bytes + (std::size_t{1} << 30))
        return "needs " + std::to_string(bytes >> 20) + " MB of free memory, " + std::to_string(available >> 20) +
               " MB available";
    return "";
#endif
}

std::string tooLong(std::size_t bytes) {
    return "text too long for the interface: " + std::to_string(bytes) + " bytes, at most " + std::to_string(INT_MAX);
}

std::size_t slotCount() {
    std::lock_guard<std::mutex> guard(iMemory.slotsMutex);
    return iMemory.slots.size();
}

}  // namespace

// One text just over the limit serves every case, since making it is what
// takes the time: the table itself, in both of its ways to hand out, then
// the result accessors. Texts, tags and file names go out as stored, the
// whole set through a writer; each refuses a text over the limit with the
// engine's failure and hands out nothing.
TEST(InterfaceLengths, TextsTooLongForAnIntAreNotHandedOut) {
    // The text, and the JSON document made of it.
    const std::string reason = cannotHold(2 * TOO_LONG);
    if (!reason.empty()) GTEST_SKIP() << reason;
    std::string big(TOO_LONG, 'a');
    for (const bool reuse : {false, true}) {
        SCOPED_TRACE(reuse ? "reuse mode" : "new block");
        Parlune::relocateBuffer = reuse;
        Parlune::LxManagedMem table;
        const char* held = nullptr;
        int heldLength = 0;
        table.addBuffer("held", &held, &heldLength);
        // In reuse mode the held block is the one the text would refill.
        const char* out = reuse ? held : nullptr;
        int length = -7;
        try {
            table.addBuffer(big, &out, &length);
            ADD_FAILURE() << "handed out with length " << length;
        } catch (const std::length_error& e) {
            EXPECT_EQ(e.what(), tooLong(TOO_LONG));
        }
        EXPECT_EQ(out, reuse ? held : nullptr);
        EXPECT_EQ(length, -7);
        EXPECT_EQ(table.slots.size(), 1u);
        EXPECT_STREQ(held, "held");
        table.clearBuffer(held);
    }
    Parlune::relocateBuffer = false;
    onFreshThread([&big] {
        TempDir dir;
        start(dir);
        const std::string script = "matchEnd find('a'); loop;";
        const int id = newCodeObj(script.data(), len(script));
        ASSERT_TRUE(match(id, "a", 1));
        Parlune::LxResults& results = Parlune::engineTable().objects.at(id)->engine->results;
        const std::string failure = Parlune::ERR_SYSTEM + ", object ID " + std::to_string(id) + ", error: ";
        struct Case {
            const char* name;
            std::vector<std::string>* field;  // where the long text is stored for the call
            std::function<bool(const char**, int*)> call;
            bool document;  // the text goes out inside a longer document
        };
        const std::vector<Case> cases{
            {"getResultStr", &results.texts, [&](const char** out, int* n) { return getResultStr(id, 0, out, n); },
             false},
            {"getResultTag", &results.tags, [&](const char** out, int* n) { return getResultTag(id, 0, out, n); },
             false},
            {"getResultFileName", &results.files,
             [&](const char** out, int* n) { return getResultFileName(id, 0, out, n); }, false},
            {"getResultJSON", &results.texts, [&](const char** out, int* n) { return getResultJSON(id, out, n); },
             true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string& stored = c.field->at(0);
            stored.swap(big);
            const std::size_t slots = slotCount();
            const char* out = nullptr;
            int length = -7;
            clearErr();
            EXPECT_FALSE(c.call(&out, &length));
            stored.swap(big);
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, -7);
            EXPECT_EQ(slotCount(), slots);
            const std::string message = errMsg();
            if (!c.document) {
                EXPECT_EQ(message, failure + tooLong(TOO_LONG));
            } else {
                // The document's length is the writer's: only the frame of the message is fixed.
                const std::string lead = failure + "text too long for the interface: ";
                const std::string tail = " bytes, at most " + std::to_string(INT_MAX);
                EXPECT_EQ(message.substr(0, lead.size()), lead) << message;
                ASSERT_GT(message.size(), lead.size() + tail.size()) << message;
                EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
                EXPECT_GT(std::stoull(message.substr(lead.size())), TOO_LONG) << message;
            }
        }
        deleteObj(id);
    });
}
