// The library's start-up, error, log, buffer, settings and template
// functions, called the way a client of libparlune.so calls them.
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <clocale>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <vector>

#include "interface/LxManagedMem.h"
#include "interface/client.h"
#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/state.h"
#include "text/globals.h"

using client::errMsg;
using client::len;
using client::onFreshThread;
using client::start;
using client::take;
using client::TempDir;
using client::WIN1252;
using Parlune::ENC_CP932;
using Parlune::ENC_DEFAULT;
using Parlune::ENC_LATIN2;
using Parlune::ENC_UTF16L;
using Parlune::ENC_UTF8;

namespace {

// Addresses differ from run to run, so expected messages are built with this instead of being
// written out.
std::string addressText(const void* address) {
    std::ostringstream out;
    out << address;
    return out.str();
}

// Counts released slots as well as used ones, so an unchanged count across a call means that no
// slot was added.
std::size_t slotCount() {
    std::lock_guard<std::mutex> guard(iMemory.slotsMutex);
    return iMemory.slots.size();
}

// The first member of a slot tells whether it is in use, the second is the block's address. Only
// addresses are compared and the block is not read, so a released pointer may be passed.
bool inUse(const char* block) {
    std::lock_guard<std::mutex> guard(iMemory.slotsMutex);
    for (const auto& slot : iMemory.slots)
        if (slot.first && slot.second == block) return true;
    return false;
}

bool someSlotReleased() {
    std::lock_guard<std::mutex> guard(iMemory.slotsMutex);
    for (const auto& slot : iMemory.slots)
        if (!slot.first) return true;
    return false;
}

// The pointer starts as null on each call, so in reuse mode no earlier block is offered for
// refilling.
std::string logBuf() {
    const char* out = nullptr;
    int length = 0;
    getLogBuf(&out, &length);
    return take(out, length);
}

// Upper-case hexadecimal of each byte, blank separated, as an independent
// reference for the printed lines.
std::string hexOf(const std::string& bytes) {
    std::string out;
    // Room for two digits and the terminator. %X has no width, so a byte below 16 gives a single
    // digit: 10 becomes "A", not "0A".
    char digits[4];
    // As a signed char, the byte C3 would be widened to a negative int and printed as FFFFFFC3.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        std::snprintf(digits, sizeof digits, "%X", c);
        out += digits;
    }
    return out;
}

// Poco throws if the text is not JSON or its top value is not an object, so a returned pointer
// refers to a parsed object.
Poco::JSON::Object::Ptr parseObject(const std::string& json) {
    Poco::JSON::Parser parser;
    return parser.parse(json).extract<Poco::JSON::Object::Ptr>();
}

// The keys are passed as one text, separated by commas. A refused call is recorded as a failure
// here, and the test goes on.
std::string configJSONVal(const std::string& keys) {
    const char* out = nullptr;
    int length = 0;
    EXPECT_TRUE(configToJSONVal(&out, &length, keys.data(), len(keys)));
    return take(out, length);
}

// Restores the process-wide log channel after a test moved it.
struct DefaultLogAfter {
    // The tests declare this outside the thread's body, so it also runs when an ASSERT leaves that
    // body early.
    ~DefaultLogAfter() { logInit("default", 7); }
};

}  // namespace

// ----- buffers -----

TEST(InterfaceBuffers, ReleasingTwiceOrUnknownAddressesSetsTheError) {
    // Encoding and reuse mode belong to the thread, so a new thread starts with their defaults
    // whatever earlier tests did. An ASSERT inside the lambda returns from the lambda only.
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const char* version = nullptr;
        int length = 0;
        getVersion(&version, &length);
        ASSERT_NE(version, nullptr);
        deletePtr(version);
        EXPECT_EQ(errMsg(), "");
        // deletePtr receives the pointer by value, so version still holds the released address and
        // the second call passes exactly that one.
        const void* stale = version;
        deletePtr(version);
        const std::string expected = "system error, address(" + addressText(stale) + ") not found in buffer";
        EXPECT_EQ(errMsg(), expected);
        // The address must follow the bracket directly and carry its 0x prefix: the leading text
        // has 22 characters, so "0x" is expected at index 22.
        EXPECT_EQ(expected.find("0x"), std::string("system error, address(").size());
        // This error does not come from a script, so there is no position to report and -1 stands
        // for none.
        EXPECT_EQ(getErrPos(), -1);
        clearErr();
        EXPECT_EQ(errMsg(), "");

        // An array on the stack is never in the slot table, so this takes the unknown-address path
        // without a release before it.
        const char local[] = "never handed out";
        deletePtr(local);
        EXPECT_EQ(errMsg(), "system error, address(" + addressText(local) + ") not found in buffer");
        clearErr();

        // A null address matches a released slot (there is one now) and
        // changes nothing.
        ASSERT_TRUE(someSlotReleased());
        // An equal count afterwards shows that the null call neither added nor removed a slot.
        const std::size_t before = slotCount();
        deletePtr(nullptr);
        EXPECT_EQ(errMsg(), "");
        EXPECT_EQ(slotCount(), before);
    });
}

TEST(InterfaceBuffers, EmptyTextsAreOneByteBlocksAndSlotsAreTakenAgain) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const char* empty = nullptr;
        // Starting at -1 makes the later 0 proof that the call wrote the length.
        int length = -1;
        // No error is set yet, so the message is empty. The caller still gets a real block holding
        // just the terminator, and has to release it like any other.
        getErrMsg(&empty, &length);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(empty[0], '\0');
        EXPECT_TRUE(inUse(empty));

        const char* second = nullptr;
        getVersion(&second, &length);
        // Taken while both blocks are live. Releasing one frees a slot but keeps it in the table,
        // so the next request can fill a free slot and the count stays the same.
        const std::size_t slots = slotCount();
        deletePtr(empty);
        EXPECT_FALSE(inUse(empty));
        const char* third = nullptr;
        getVersion(&third, &length);
        EXPECT_EQ(slotCount(), slots);
        EXPECT_TRUE(inUse(third));
        // Both blocks hold the same five characters, so the length written for third also fits
        // second.
        EXPECT_EQ(take(third, length), "1.0.3");
        EXPECT_EQ(take(second, length), "1.0.3");
        EXPECT_EQ(errMsg(), "");
    });
}

TEST(InterfaceBuffers, ReuseModeRefillsTheCallersBlock) {
    onFreshThread([] {
        TempDir dir;
        // The third argument switches reuse on: a getter then looks at the pointer already in the
        // output place and refills that block if it is still in use.
        start(dir, ENC_UTF8, true);
        EXPECT_TRUE(Parlune::relocateBuffer);
        const char never[] = "x";
        deletePtr(never);  // leaves an error message to read
        const std::string message = "system error, address(" + addressText(never) + ") not found in buffer";

        const char* out = nullptr;
        int length = 0;
        getErrMsg(&out, &length);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), message);
        // From here one block carries three texts in turn: the long message, the empty text and
        // "1.0.3". The count must stay the same through all of them.
        const std::size_t slots = slotCount();
        // With the error cleared the next text is empty, which tests refilling a block with
        // something shorter than it held.
        clearErr();
        getErrMsg(&out, &length);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(out[0], '\0');
        EXPECT_EQ(slotCount(), slots);
        EXPECT_TRUE(inUse(out));
        getVersion(&out, &length);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), "1.0.3");
        EXPECT_EQ(slotCount(), slots);

        // A block that was released already is not refilled: a new one comes.
        deletePtr(out);
        const char* stale = out;
        getVersion(&out, &length);
        EXPECT_TRUE(inUse(out));
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), "1.0.3");
        (void)stale;

        // A later plain start does not switch reuse off.
        start(dir, ENC_UTF8, false);
        EXPECT_TRUE(Parlune::relocateBuffer);
        // The block in out is live at this point, so a getter that still reuses blocks adds no
        // slot.
        const std::size_t now = slotCount();
        getVersion(&out, &length);
        EXPECT_EQ(slotCount(), now);
        deletePtr(out);
        EXPECT_EQ(errMsg(), "");
    });
}

TEST(InterfaceBuffers, WithoutReuseEveryCallHandsOutANewBlock) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        // Holds even after another test switched reuse on, because the flag is the thread's own.
        EXPECT_FALSE(Parlune::relocateBuffer);
        const char* out = nullptr;
        int length = 0;
        getVersion(&out, &length);
        // The next call overwrites out. Without this copy the first block could no longer be
        // released.
        const char* first = out;
        getVersion(&out, &length);
        // Both blocks are live at the same time, so their addresses have to differ.
        EXPECT_NE(out, first);
        EXPECT_TRUE(inUse(first));
        EXPECT_TRUE(inUse(out));
        deletePtr(first);
        deletePtr(out);
        EXPECT_EQ(errMsg(), "");
    });
}

// ----- start-up, errors, log, encoding, version -----

TEST(InterfaceStart, VersionText) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const char* out = nullptr;
        int length = 0;
        getVersion(&out, &length);
        // The length leaves out the terminator, which follows the text all the same.
        EXPECT_EQ(length, 5);
        EXPECT_EQ(out[length], '\0');
        EXPECT_EQ(take(out, length), "1.0.3");
        // A new version has to be entered here and in the other tests of this file that expect the
        // text.
        EXPECT_EQ(Parlune::VERSION, "1.0.3");
    });
}

TEST(InterfaceStart, StartSettlesTheCallerEncodingAndWritesTheSettingsFile) {
    struct Case {
        int given;
        int expected;
    };
    for (const Case& c : {Case{ENC_UTF8, ENC_UTF8}, Case{WIN1252, WIN1252}, Case{ENC_UTF16L, ENC_UTF16L},
                          Case{ENC_LATIN2, ENC_LATIN2}}) {
        onFreshThread([&] {
            TempDir dir;
            // Before the start a new thread has no settled encoding, so the value found afterwards
            // comes from the start.
            EXPECT_EQ(Parlune::encoding, ENC_DEFAULT);
            start(dir, c.given);
            EXPECT_EQ(errMsg(), "");
            EXPECT_EQ(Parlune::encoding, c.expected) << c.given;
            // The start itself must have written the file, since nothing else in this body stores
            // settings.
            EXPECT_FALSE(support::readFile(dir.file("settings.json")).empty());
        });
    }
    // A settings file that names an encoding wins over the argument.
    onFreshThread([] {
        TempDir dir;
        start(dir, ENC_UTF8);
        // This changes the setting only; the thread goes on with UTF-8. The value takes effect
        // through the file: it is stored, then the second start reads it and ends with
        // Windows-1252 although UTF-8 is passed again.
        ASSERT_TRUE(configSetInt("encoding", 8, WIN1252));
        const std::string path = dir.file("settings.json");
        ASSERT_TRUE(configStore(path.data(), len(path)));
        start(dir, ENC_UTF8);
        EXPECT_EQ(Parlune::encoding, WIN1252);
    });
}

TEST(InterfaceStart, RefusedTextArgumentsStartNothing) {
    struct Case {
        const char* text;
        int length;
    };
    // A null text with a positive length, a negative length with a real text, and both at once.
    for (const Case& c : {Case{nullptr, 4}, Case{"abc", -1}, Case{nullptr, -3}}) {
        onFreshThread([&] {
            libInitC(c.text, c.length, WIN1252);
            // The encoding passed was Windows-1252, so finding the default shows that the call
            // gave up before it applied its arguments.
            EXPECT_EQ(Parlune::encoding, ENC_DEFAULT);
            EXPECT_FALSE(Parlune::relocateBuffer);
            // rfind with start 0 can match only at the very beginning, so a result of 0 means that
            // the message starts with this text. The tests below use the same form.
            EXPECT_EQ(Parlune::errorMsg.rfind("invalid parameter", 0), 0u) << Parlune::errorMsg;
            // Otherwise the message left by libInitC would satisfy the check after libInit.
            Parlune::clearError();
            libInit(c.text, c.length, WIN1252);
            EXPECT_EQ(Parlune::encoding, ENC_DEFAULT);
            EXPECT_EQ(Parlune::errorMsg.rfind("invalid parameter", 0), 0u) << Parlune::errorMsg;
            // The channel is shared by the process, so its current value is compared instead of a
            // fixed one.
            const int channel = Parlune::logChannel;
            logInit(c.text, c.length);
            EXPECT_EQ(Parlune::logChannel, channel);
        });
    }
}

TEST(InterfaceStart, LogBufferCollectsLinesUntilCleared) {
    DefaultLogAfter restore;
    onFreshThread([] {
        TempDir dir;
        start(dir, ENC_UTF8, true);
        // The length is passed separately, here 6 for "buffer"; the name is not measured by its
        // terminator.
        logInit("buffer", 6);
        EXPECT_EQ(logBuf(), "");
        const char never[] = "n";
        deletePtr(never);
        // A log line is the message with "error: " in front and a newline at the end.
        const std::string line = "error: system error, address(" + addressText(never) + ") not found in buffer\n";
        EXPECT_EQ(logBuf(), line);
        // Reading does not empty it.
        EXPECT_EQ(logBuf(), line);
        // Only this call empties the buffer.
        clearLogBuf();
        EXPECT_EQ(logBuf(), "");

        // Names are compared exactly; others without a dot are refused and the
        // channel stays the buffer.
        for (const std::string name : {"nodot", "Buffer", "STDOUT", ""}) {
            // Each round has to produce its own message, not find the one from the round before.
            clearErr();
            logInit(name.data(), len(name));
            // Here the message itself ends with a newline, unlike the address message above.
            EXPECT_EQ(errMsg(), "file error, invalid log file name " + name + "\n");
            // 2 is the buffer's channel number, so a refused name leaves the earlier choice in
            // force.
            EXPECT_EQ(Parlune::logChannel, 2) << name;
        }
        // Since the channel did not move, the refusals were themselves logged to the buffer.
        EXPECT_NE(logBuf().find("error: file error, invalid log file name nodot"), std::string::npos);
    });
}

TEST(InterfaceStart, LogBufferComesOutInTheCallerEncoding) {
    DefaultLogAfter restore;
    onFreshThread([] {
        TempDir dir;
        start(dir, WIN1252);
        logInit("buffer", 6);
        // A refused log name (taken as given, here UTF-8) carries a character
        // that Windows-1252 holds.
        const std::string name = "caf\xC3\xA9";
        // The name goes in as the two bytes C3 A9 for the last letter and is not converted on the
        // way in.
        logInit(name.data(), len(name));
        // The letter comes out as the single byte E9. Of the two newlines one belongs to the
        // message and the other is added by the log.
        const std::string expected = "error: file error, invalid log file name caf\xE9\n\n";
        EXPECT_EQ(logBuf(), expected);
    });
}

TEST(InterfaceStart, LogFileReceivesTheLines) {
    DefaultLogAfter restore;
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::string path = dir.file("run.log");
        // The path contains a dot, so it is taken as a file name and not refused as an unknown
        // channel.
        logInit(path.data(), len(path));
        EXPECT_EQ(errMsg(), "");
        const char never[] = "n";
        deletePtr(never);
        // Moving to another log file closes the first one.
        const std::string next = dir.file("next.log");
        // The first file is read only after this switch, because lines may still be buffered while
        // it is open.
        logInit(next.data(), len(next));
        EXPECT_EQ(support::readFile(path),
                  "error: system error, address(" + addressText(never) + ") not found in buffer\n");
        // Leaves next.log while its folder still exists, since dir is destroyed at the end of this
        // body.
        logInit("default", 7);
    });
}

TEST(InterfaceStart, PrintTextShowsTheTextAndItsBytes) {
    struct Case {
        int caller;
        std::string text;
        int encoding;
        std::string utf8;  // the text as UTF-8
    };
    // In the UTF-16 row the text holds null bytes, so it is built with an explicit length: 61 00
    // E4 00 are four bytes and two characters.
    const std::vector<Case> cases{
        {ENC_UTF8, "ab", ENC_UTF8, "ab"},
        {ENC_UTF8, "", ENC_UTF8, ""},
        {ENC_UTF8, "\xE9t\xE9", WIN1252, "\xC3\xA9t\xC3\xA9"},
        {ENC_UTF8, std::string("a\0\xE4\0", 4), ENC_UTF16L, "a\xC3\xA4"},
        {WIN1252, "\xE9", WIN1252, "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        onFreshThread([&] {
            TempDir dir;
            start(dir, c.caller);
            const std::string printed =
                support::captureStdout([&] { printText(c.text.data(), len(c.text), c.encoding); });
            // The hexadecimal part shows the UTF-8 form of the text, whatever encoding it was
            // passed in.
            std::string line = "'" + c.utf8 + "': '" + hexOf(c.utf8) + "'\n";
            // For a Windows-1252 caller the two halves differ: the text is printed as the byte E9,
            // while the hexadecimal part still reads C3 A9.
            if (c.caller == WIN1252) line = "'\xE9': '" + hexOf(c.utf8) + "'\n";
            EXPECT_EQ(printed, line);
        });
    }
    onFreshThread([] {
        TempDir dir;
        start(dir);
        // A literal expectation, so the format is also checked without hexOf.
        EXPECT_EQ(support::captureStdout([] { printText("ab", 2, ENC_UTF8); }), "'ab': '61 62'\n");
        // A null text prints a line of its own and also sets the error.
        EXPECT_EQ(support::captureStdout([] { printText(nullptr, 2, ENC_UTF8); }), "error\n");
        EXPECT_EQ(errMsg().rfind("invalid parameter", 0), 0u);
    });
}

TEST(InterfaceStart, SetEncodingTakesIdsAndResolvesDefault) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        // 999 is kept as it is: setEncoding does not check the range, while configSetInt refuses
        // 60 for the "encoding" setting.
        for (int id : {WIN1252, ENC_UTF16L, ENC_UTF8, ENC_CP932, 999}) {
            setEncoding(id);
            EXPECT_EQ(Parlune::encoding, id);
        }
        // ENC_DEFAULT is resolved from the locale in the environment, so the variable is fixed to
        // make the result the same on each machine.
        const support::ScopedEnv locale("LC_ALL", "C.UTF-8");
        // Moves away from UTF-8 first, so that the final value cannot be a leftover.
        setEncoding(WIN1252);
        setEncoding(ENC_DEFAULT);
        EXPECT_EQ(Parlune::encoding, ENC_UTF8);
    });
}

TEST(InterfaceStart, ErrorExpressionAndPositionOfACompileError) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        // The bracket after find is never closed, so compiling has to fail.
        const std::string script = "match find('a'; end;";
        // Valid ids are positive; -1 tells that no object was made, so there is nothing to delete
        // afterwards.
        EXPECT_EQ(newCodeObj(script.data(), len(script)), -1);
        const std::string message = errMsg();
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message, Parlune::errorMsg);
        const char* out = nullptr;
        int length = 0;
        getErrExp(&out, &length);
        EXPECT_EQ(take(out, length), Parlune::errorExp);
        // The internal position is converted for the caller by posToInt, so the test compares with
        // the converted value.
        EXPECT_EQ(getErrPos(), Parlune::posToInt(Parlune::errorPos));
        clearErr();
        EXPECT_EQ(getErrPos(), -1);
        getErrExp(&out, &length);
        EXPECT_EQ(take(out, length), "");
    });
}

TEST(InterfaceStart, GettersHandOutInTheCallerEncoding) {
    onFreshThread([] {
        TempDir dir;
        start(dir, ENC_UTF16L);
        const char* out = nullptr;
        int length = 0;
        getVersion(&out, &length);
        // Length counts bytes, not characters: five characters make ten bytes. The literal is
        // split because \0 followed directly by the digit 0 or 3 would be read as one octal
        // escape.
        EXPECT_EQ(take(out, length), std::string("1\0.\0"
                                                 "0\0.\0"
                                                 "3\0",
                                                 10));
    });
}

TEST(InterfaceStart, NullOutputPlacesAreRefused) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        int length = 0;
        const char* out = nullptr;
        getVersion(nullptr, &length);
        EXPECT_EQ(Parlune::errorMsg.rfind("invalid parameter", 0), 0u);
        Parlune::clearError();
        getErrMsg(&out, nullptr);
        // The call is refused before it hands out a block, so the caller has nothing to release.
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(Parlune::errorMsg.rfind("invalid parameter", 0), 0u);
        Parlune::clearError();
        // Each of these four calls shows its refusal by returning false; the message is looked at
        // once, after the last.
        EXPECT_FALSE(configToJSON(nullptr, nullptr));
        EXPECT_FALSE(configGetBool("showCode", 8, nullptr));
        EXPECT_FALSE(configGetInt("encoding", 8, nullptr));
        EXPECT_FALSE(configGetChar("negSign", 7, nullptr));
        EXPECT_EQ(Parlune::errorMsg.rfind("invalid parameter", 0), 0u);
    });
}

// ----- settings -----

TEST(InterfaceSettings, FlagsRoundTripAndOtherKindsAreRefused) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::vector<std::string> flags{"debugCompile", "debugRun",        "showCode",     "measureTime",
                                             "useEmpty",     "translateDigits", "verboseResult"};
        for (const std::string& key : flags) {
            // Each value is written over its opposite, and the last one leaves the flag true for
            // the check through the upper-case key.
            for (bool value : {true, false, true}) {
                ASSERT_TRUE(configSetBool(key.data(), len(key), value)) << key;
                // Starts as the opposite of the expected value, so a call that returns true
                // without writing is noticed.
                bool read = !value;
                ASSERT_TRUE(configGetBool(key.data(), len(key), &read)) << key;
                EXPECT_EQ(read, value) << key;
            }
            // Keys of the settings accessors are matched without regard to case; showCode stands
            // in for the others here.
            const std::string upper = key == "showCode" ? "SHOWCODE" : key;
            bool read = false;
            EXPECT_TRUE(configGetBool(upper.data(), len(upper), &read));
            EXPECT_TRUE(read);
        }
        // verboseResult is the last flag set, so this shows that the accessors work on
        // Parlune::config itself.
        EXPECT_TRUE(Parlune::config.verboseResult);
        // Settings of other kinds, an unknown key and an empty one are all refused alike.
        for (const std::string key : {"decimalPoint", "encoding", "logChannel", "separators", "nokey", ""}) {
            bool read = true;
            EXPECT_FALSE(configGetBool(key.data(), len(key), &read)) << key;
            // A refused read leaves the caller's variable as it was.
            EXPECT_TRUE(read);
            EXPECT_FALSE(configSetBool(key.data(), len(key), false)) << key;
        }
        // Refusals over a wrong key or kind are told by the result alone and set no error message.
        EXPECT_EQ(errMsg(), "");
    });
}

TEST(InterfaceSettings, IntegersKeepTheirRanges) {
    struct Case {
        std::string key;
        int value;
        bool accepted;
    };
    // The rows run in order on the same settings, so values carry over: after 53 is accepted for
    // ENCODING, 60 is refused and encoding must still read 53. The pairs 102 and 103, 1 and 0, and
    // 3 and 4 sit on both sides of a limit. The last two keys are not integers.
    const std::vector<Case> cases{
        {"encoding", 2, true},          {"ENCODING", 53, true},         {"encoding", 60, false},
        {"encoding", 0, false},         {"logEncoding", 59, true},      {"logEncoding", 1, true},
        {"maxFileSize", -5, true},      {"maxFileSize", 1 << 30, true}, {"patternNearest", 102, true},
        {"patternNearest", 103, false}, {"patternBlock", 1, true},      {"patternBlock", 0, false},
        {"positionType", 3, true},      {"positionType", 4, false},     {"showCode", 1, false},
        {"negSign", 45, false},
    };
    onFreshThread([&] {
        TempDir dir;
        start(dir);
        for (const Case& c : cases) {
            // For a key that is not an integer nothing is written, so both before and after stay
            // at -77 and the comparison still holds.
            int before = -77;
            const bool known = configGetInt(c.key.data(), len(c.key), &before);
            EXPECT_EQ(configSetInt(c.key.data(), len(c.key), c.value), c.accepted) << c.key << " " << c.value;
            int after = -77;
            EXPECT_EQ(configGetInt(c.key.data(), len(c.key), &after), known);
            EXPECT_EQ(after, c.accepted ? c.value : before) << c.key << " " << c.value;
        }
        // Changing the setting does not change the thread's caller encoding.
        EXPECT_EQ(Parlune::encoding, ENC_UTF8);
    });
}

TEST(InterfaceSettings, CharactersTextsAndLists) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        for (const std::string key : {"decimalPoint", "thousandsSep", "posSign", "negSign"}) {
            // One character from ASCII, one that takes two bytes in UTF-8, and one above U+FFFF,
            // which would be cut if it passed through 16 bits.
            for (char32_t value : {U',', U'\u00B7', U'\U0001F600'}) {
                ASSERT_TRUE(configSetChar(key.data(), len(key), value));
                char32_t read = 0;
                ASSERT_TRUE(configGetChar(key.data(), len(key), &read));
                EXPECT_EQ(read, value);
            }
        }
        // Any value would do, as long as a refused read can be seen to leave it alone.
        char32_t untouched = U'q';
        EXPECT_FALSE(configGetChar("encoding", 8, &untouched));
        EXPECT_EQ(untouched, U'q');
        EXPECT_FALSE(configSetChar("showCode", 8, U'x'));

        const int channel = Parlune::logChannel;
        for (const std::string key : {"logChannel", "pdfReader", "frmReader", "appPath"}) {
            const std::string value = "value of " + key;
            ASSERT_TRUE(configSetStr(key.data(), len(key), value.data(), len(value)));
            const char* out = nullptr;
            int length = 0;
            ASSERT_TRUE(configGetStr(key.data(), len(key), &out, &length));
            EXPECT_EQ(take(out, length), value);
        }
        // Storing the channel's name does not reopen the channel.
        EXPECT_EQ(Parlune::logChannel, channel);
        const char* out = nullptr;
        // Null and 3 are marks: a refused configGetStr must change neither.
        int length = 3;
        EXPECT_FALSE(configGetStr("encoding", 8, &out, &length));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(length, 3);
        // separators is a list, so it is filled with configAddPart and not as a single text.
        EXPECT_FALSE(configSetStr("separators", 10, "x", 1));

        for (const std::string key : {"sentenceEnd", "separators", "abbreviations"}) {
            // The lists may already hold parts from the settings, and the indexes below count from
            // 0.
            ASSERT_TRUE(configClear(key.data(), len(key)));
            // On an empty list even index 0 is out of range.
            EXPECT_FALSE(configGetPart(key.data(), len(key), 0, &out, &length)) << key;
            const std::vector<std::string> parts{"one", "two", "three"};
            for (const std::string& part : parts)
                ASSERT_TRUE(configAddPart(key.data(), len(key), part.data(), len(part)));
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(configGetPart(key.data(), len(key), i, &out, &length));
                EXPECT_EQ(take(out, length), parts[static_cast<std::size_t>(i)]);
            }
            // Clears the values of the last good read, so that the two refused reads can be seen
            // to leave both alone.
            out = nullptr;
            length = 9;
            // With three parts the valid indexes are 0 to 2; -1 and 3 are the nearest ones
            // outside.
            EXPECT_FALSE(configGetPart(key.data(), len(key), -1, &out, &length));
            EXPECT_FALSE(configGetPart(key.data(), len(key), 3, &out, &length));
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 9);
        }
        EXPECT_FALSE(configAddPart("encoding", 8, "x", 1));
        EXPECT_FALSE(configGetPart("encoding", 8, 0, &out, &length));
        // configClear returns true even when there is nothing to clear, for another kind of
        // setting or an unknown key. Its result does not tell whether the key exists.
        EXPECT_TRUE(configClear("encoding", 8));
        EXPECT_TRUE(configClear("nokey", 5));
        EXPECT_EQ(errMsg(), "");
    });
}

TEST(InterfaceSettings, TextsComeInAndGoOutInTheCallerEncoding) {
    onFreshThread([] {
        TempDir dir;
        start(dir, WIN1252);
        const std::string part = "\xA7\xE9";  // section sign and e acute in Windows-1252
        ASSERT_TRUE(configAddPart("separators", 10, part.data(), len(part)));
        // Texts are stored as UTF-8: the two bytes A7 E9 become the four bytes C2 A7 C3 A9.
        EXPECT_EQ(Parlune::config.separators.back(), "\xC2\xA7\xC3\xA9");
        // New parts go to the end, behind those already there, so the index is worked out from the
        // size.
        const int last = static_cast<int>(Parlune::config.separators.size()) - 1;
        const char* out = nullptr;
        int length = 0;
        ASSERT_TRUE(configGetPart("separators", 10, last, &out, &length));
        // The way out converts back, and the length is again that of the caller's two bytes.
        EXPECT_EQ(take(out, length), part);

        const std::string path = "/tmp/caf\xE9";
        ASSERT_TRUE(configSetStr("appPath", 7, path.data(), len(path)));
        EXPECT_EQ(Parlune::config.appPath, "/tmp/caf\xC3\xA9");
        ASSERT_TRUE(configGetStr("appPath", 7, &out, &length));
        EXPECT_EQ(take(out, length), path);
    });
}

TEST(InterfaceSettings, JSONOfChosenKeys) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::string json = "{\"negSign\": \"+\"}";
        ASSERT_TRUE(configFromJSON(json.data(), len(json)));
        char32_t sign = 0;
        ASSERT_TRUE(configGetChar("negSign", 7, &sign));
        EXPECT_EQ(sign, U'+');

        Poco::JSON::Object::Ptr one = parseObject(configJSONVal("negSign"));
        // The result holds the chosen key and no others.
        EXPECT_EQ(one->size(), 1u);
        EXPECT_EQ(one->getValue<std::string>("negSign"), "+");

        const char* out = nullptr;
        int length = 0;
        ASSERT_TRUE(configToJSON(&out, &length));
        const std::string all = take(out, length);
        // The full object has 24 settings, so a new setting needs this count raised.
        EXPECT_EQ(parseObject(all)->size(), 24u);
        // The order of keys in the full text is recorded here instead of assumed, and the shorter
        // text must follow it.
        const bool negFirst = all.find("\"negSign\"") < all.find("\"encoding\"");

        const std::string both = configJSONVal("negSign,encoding");
        Poco::JSON::Object::Ptr two = parseObject(both);
        EXPECT_EQ(two->size(), 2u);
        EXPECT_EQ(both.find("\"negSign\"") < both.find("\"encoding\""), negFirst);
        // The order in which keys are asked for has no influence on the text.
        EXPECT_EQ(configJSONVal("encoding,negSign"), both);
        // Blanks around a key are dropped.
        EXPECT_EQ(configJSONVal("  negSign ,  encoding "), both);
        // Unlike in the accessors, case counts here: a key in upper case selects nothing and is
        // skipped without an error.
        EXPECT_EQ(parseObject(configJSONVal("NEGSIGN"))->size(), 0u);
        EXPECT_EQ(parseObject(configJSONVal(""))->size(), 0u);
        // The word "all" stands for the whole object, byte for byte.
        EXPECT_EQ(configJSONVal("all"), all);
    });
}

TEST(InterfaceSettings, BadJSONAndFilesAreReported) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        struct Case {
            std::string json;
            std::string messageStart;
        };
        // A value out of range, a text that breaks off, and valid JSON that is not an object. Only
        // the first can name the setting at fault.
        for (const Case& c :
             {Case{"{\"encoding\": 99}", "invalid config setting, wrong value for encoding"},
              Case{"{\"encoding\": ", "invalid config setting"}, Case{"[1, 2]", "invalid config setting"}}) {
            clearErr();
            EXPECT_FALSE(configFromJSON(c.json.data(), len(c.json))) << c.json;
            EXPECT_EQ(errMsg().rfind(c.messageStart, 0), 0u) << c.json;
        }
        int value = 0;
        ASSERT_TRUE(configGetInt("encoding", 8, &value));
        // The refused value must not have reached the settings.
        EXPECT_NE(value, 99);

        // The folders do not exist, so the file can be opened neither for writing nor for reading.
        const std::string missing = dir.file("no/such/folder/settings.json");
        clearErr();
        EXPECT_FALSE(configStore(missing.data(), len(missing)));
        EXPECT_EQ(errMsg(), "file error, cannot open file '" + missing + "'");
        // Both calls give the same message, so the one from configStore has to be gone before
        // configRestore is checked.
        clearErr();
        EXPECT_FALSE(configRestore(missing.data(), len(missing)));
        EXPECT_EQ(errMsg(), "file error, cannot open file '" + missing + "'");

        EXPECT_FALSE(configFromJSON(nullptr, 5));
        EXPECT_EQ(errMsg().rfind("invalid parameter", 0), 0u);
    });
}

TEST(InterfaceSettings, StoreAndRestoreRoundTrip) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        const std::string path = dir.file("saved.json");
        ASSERT_TRUE(configSetInt("patternNearest", 14, 42));
        ASSERT_TRUE(configAddPart("abbreviations", 13, "etc.", 4));
        ASSERT_TRUE(configStore(path.data(), len(path)));
        // Moves both settings away from what was stored, so the values found later can only come
        // from the file: 42, then 7, then 42 again.
        ASSERT_TRUE(configSetInt("patternNearest", 14, 7));
        ASSERT_TRUE(configClear("abbreviations", 13));
        ASSERT_TRUE(configRestore(path.data(), len(path)));
        int value = 0;
        ASSERT_TRUE(configGetInt("patternNearest", 14, &value));
        EXPECT_EQ(value, 42);
        const char* out = nullptr;
        int length = 0;
        // The list was emptied just before, so the part at index 0 was brought back by the
        // restore.
        ASSERT_TRUE(configGetPart("abbreviations", 13, 0, &out, &length));
        EXPECT_EQ(take(out, length), "etc.");
    });
}

TEST(InterfaceSettings, LocaleSetsTheNumberPunctuationOfStandardOutput) {
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    onFreshThread([] {
        TempDir dir;
        start(dir);
        for (const std::string name : {"xx_NOWHERE", "C", ""}) {
            // Both characters are set to something else in each round, so the call has to write
            // them anew every time.
            ASSERT_TRUE(configSetChar("decimalPoint", 12, U';'));
            ASSERT_TRUE(configSetChar("thousandsSep", 12, U'_'));
            // Succeeds even for a locale that does not exist; all three names end with the same
            // point and comma.
            EXPECT_TRUE(configSetLocale(name.data(), len(name)));
            char32_t point = 0;
            char32_t separator = 0;
            ASSERT_TRUE(configGetChar("decimalPoint", 12, &point));
            ASSERT_TRUE(configGetChar("thousandsSep", 12, &separator));
            EXPECT_EQ(point, U'.') << name;
            EXPECT_EQ(separator, U',') << name;
        }
    });
    // The locale belongs to the process, so changing it would also reach the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

// ----- templates -----

TEST(InterfaceTemplates, SetGetClear) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        // Templates outlive the thread that defined them, so each template test empties the table
        // before and after its work.
        templateReset();
        const std::string body = "match find('test')";
        ASSERT_TRUE(templateSet("findtest", 8, body.data(), len(body)));
        // Names are looked up without regard to case or to blanks around them.
        for (const std::string name : {"findtest", "FindTest ", "  FINDTEST"}) {
            const char* out = nullptr;
            int length = 0;
            ASSERT_TRUE(templateGet(name.data(), len(name), &out, &length)) << name;
            EXPECT_EQ(take(out, length), body);
        }
        clearErr();
        // An existing template is never overwritten by templateSet; it has to be cleared first.
        EXPECT_FALSE(templateSet("findtest", 8, "other", 5));
        EXPECT_NE(errMsg().find("duplicate template name"), std::string::npos);
        clearErr();
        // A name made of digits is refused.
        EXPECT_FALSE(templateSet("123", 3, "x", 1));
        EXPECT_NE(errMsg(), "");

        EXPECT_TRUE(templateClear("findtest", 8));
        // The second call finds nothing, so unlike configClear this result does tell whether the
        // name existed.
        EXPECT_FALSE(templateClear("findtest", 8));
        // Starts as a real pointer, so that the null written on failure can be seen.
        const char* out = "untouched";
        int length = 77;
        EXPECT_FALSE(templateGet("findtest", 8, &out, &length));
        EXPECT_EQ(out, nullptr);
        // A failed lookup sets the pointer to null but leaves the length, so a caller must not
        // rely on the length after false.
        EXPECT_EQ(length, 77);
        templateReset();
    });
}

TEST(InterfaceTemplates, JSONInAndOut) {
    onFreshThread([] {
        TempDir dir;
        start(dir);
        templateReset();
        const char* out = nullptr;
        int length = 0;
        ASSERT_TRUE(templatesToJSON(&out, &length));
        EXPECT_EQ(parseObject(take(out, length))->size(), 0u);

        // The name "7" is not allowed. It is left out without spoiling the call, so true is
        // returned and two templates remain.
        const std::string json = "{\"alpha\": \"find('a')\", \"beta\": \"find('b')\", \"7\": \"x\"}";
        EXPECT_TRUE(templatesFromJSON(json.data(), len(json)));
        ASSERT_TRUE(templatesToJSON(&out, &length));
        Poco::JSON::Object::Ptr all = parseObject(take(out, length));
        EXPECT_EQ(all->size(), 2u);
        EXPECT_EQ(all->getValue<std::string>("alpha"), "find('a')");
        EXPECT_EQ(all->getValue<std::string>("beta"), "find('b')");

        // Blanks, an unknown name and the empty piece after the last comma are all passed over,
        // which leaves beta alone.
        const std::string names = " beta , nothere,";
        ASSERT_TRUE(templatesToJSONVal(&out, &length, names.data(), len(names)));
        Poco::JSON::Object::Ptr some = parseObject(take(out, length));
        EXPECT_EQ(some->size(), 1u);
        EXPECT_TRUE(some->has("beta"));

        // An existing name inside the object is skipped, the rest defined.
        const std::string again = "{\"alpha\": \"other\", \"gamma\": \"find('c')\"}";
        // The result is true although alpha was skipped, so it does not say that every member was
        // defined.
        EXPECT_TRUE(templatesFromJSON(again.data(), len(again)));
        ASSERT_TRUE(templateGet("alpha", 5, &out, &length));
        EXPECT_EQ(take(out, length), "find('a')");
        ASSERT_TRUE(templateGet("gamma", 5, &out, &length));
        EXPECT_EQ(take(out, length), "find('c')");

        clearErr();
        for (const std::string bad : {"not json", "[\"a\"]", "{\"x\": "}) {
            EXPECT_FALSE(templatesFromJSON(bad.data(), len(bad))) << bad;
            // Unlike configFromJSON, this function reports bad JSON only through its result and
            // leaves the message empty.
            EXPECT_EQ(errMsg(), "") << bad;
        }
        templateReset();
    });
}

TEST(InterfaceTemplates, StoreRestoreAndUseOnAnotherThread) {
    TempDir dir;
    const std::string path = dir.file("templates.json");
    onFreshThread([&] {
        start(dir);
        templateReset();
        ASSERT_TRUE(templateSet("fa", 2, "find('a')", 9));
        ASSERT_TRUE(templateStore(path.data(), len(path)));
        // Empties the table, so that what the second thread finds was read from the file.
        templateReset();
        ASSERT_TRUE(templateRestore(path.data(), len(path)));
        const std::string missing = dir.file("none/t.json");
        EXPECT_FALSE(templateRestore(missing.data(), len(missing)));
        EXPECT_EQ(errMsg(), "file error, cannot open file '" + missing + "'");
        EXPECT_FALSE(templateStore(missing.data(), len(missing)));
        EXPECT_EQ(errMsg(), "file error, cannot open file '" + missing + "'");
    });
    // Templates belong to the process: another thread's script uses it.
    onFreshThread([&] {
        // A new thread has to be started before use. The folder is the same, but fa is already in
        // memory and is not read again here.
        start(dir);
        const std::string script = "match <fa>; end; loop;";
        const int id = newCodeObj(script.data(), len(script));
        // The first object made on a new thread gets the id 1.
        ASSERT_EQ(id, 1) << errMsg();
        EXPECT_TRUE(match(id, "banana", 6));
        // "banana" has an a at offsets 1, 3 and 5, and loop goes on after each hit, so three
        // results are expected.
        EXPECT_EQ(getResultSize(id), 3);
        deleteObj(id);
        // Done last, since the script above needs the template while it is compiled.
        templateReset();
    });
}
