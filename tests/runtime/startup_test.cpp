/*
 * Exercises the start of the library and the conversion of files from one encoding to another.
 * initBase fills the shared syntax strings and statement masks, while initLibrary reads a settings
 * file, settles the log channel and then the encodings of the caller and the log. Encodings, error
 * text and config outlive a single test, so several tests end by loading plain settings again or
 * by putting a saved limit back. The fileConvert tests work in a scratch folder and look at the
 * target's bytes as well as the result, since a refused conversion has to leave the target
 * untouched.
 */
#include "runtime/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/LxConfig.h"
#include "runtime/error.h"
#include "runtime/state.h"
#include "support/scratch.h"
#include "text/encoding.h"
#include "text/textutil.h"

using namespace Parlune;
namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
    std::string out;
    // A fatal ASSERT cannot stand in a function that returns a value, so a failed read is only
    // recorded here and the caller goes on to compare whatever out holds.
    EXPECT_TRUE(readFromFile(path, out)) << path;
    return out;
}

// Settings file naming the settings these tests depend on, so that nothing
// of an earlier load carries over.
std::string settingsFile(const support::ScratchFolder& dir, int enc = 1, int logEnc = 1,
                         const std::string& channel = "default") {
    // The name is fixed, so a second call with the same folder replaces the earlier settings; load
    // them before calling again.
    const std::string path = dir.file("parlune.cnf");
    // The defaults give {"encoding": 1, "logEncoding": 1, "logChannel": "default"}. The channel
    // goes in unescaped, so it must not hold a quote or a backslash.
    EXPECT_TRUE(writeToFile(path, "{\"encoding\": " + std::to_string(enc) + ", \"logEncoding\": " +
                                      std::to_string(logEnc) + ", \"logChannel\": \"" + channel + "\"}"));
    return path;
}

}  // namespace

TEST(Startup, BaseFillsSyntaxStringsAndMasks) {
    initBase();
    EXPECT_TRUE(initialized.load());
    struct Case {
        const std::string* value;
        const char* want;
    };
    const std::vector<Case> cases = {
        {&ctrlInfinite, "@"}, {&ctrlRangeBegin, "["}, {&ctrlRangeEnd, "]"},  {&ctrlBlockBegin, "{"},
        {&ctrlBlockEnd, "}"}, {&ctrlName, "#"},       {&ctrlSemicolon, ";"}, {&ctrlNL, "\n"},
        {&ctrlCR, "\r"},      {&ctrlTempBegin, "<"},  {&ctrlTempEnd, ">"},   {&ctrlConfig, "%"},
    };
    for (const Case& c : cases) EXPECT_EQ(*c.value, c.want);
    EXPECT_EQ(ctrlEndPoints, (std::vector<char32_t>{U'\n', U'\r', U';'}));
    // Each mask is a set of bits: 0x6E has bits 1, 2, 3, 5 and 6, and 9 has bits 0 and 3. Bit 4,
    // worth 0x10, is in none of them, which the loop also checks by itself.
    const unsigned long masks[16] = {0x6E, 0x6E, 1, 1, 1, 1, 4, 4, 2, 1, 1, 1, 9, 9, 1, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(oprParms[i].to_ulong(), masks[i]) << i;
        EXPECT_FALSE(oprParms[i][4]) << "no statement takes a range, " << i;
    }
    EXPECT_TRUE(oprParms[12][0]);
    EXPECT_TRUE(oprParms[12][3]);
    // Running it again gives the same state.
    initBase();
    // Still three end points: a second run that appended instead of refilling would give six.
    EXPECT_EQ(ctrlEndPoints.size(), 3u);
    EXPECT_EQ(oprParms[0].to_ulong(), 0x6Eu);
    finalizeBase();
    finalizeLibrary();
    // The syntax strings stay filled after both finalize calls, so code that runs later can still
    // read them.
    EXPECT_EQ(ctrlConfig, "%");
}

// A setting other than 1 beats the argument, and 1 leaves the choice to the argument. If both are
// 1, the best encoding is taken. A log setting of 1 follows the caller's result: 30/1/3 gives 30
// for both, while 1/4/3 gives 3 for the caller and 4 for the log.
TEST(Startup, CallerAndLogEncodings) {
    support::ScratchFolder dir;
    struct Case {
        int setting, logSetting, argument, caller, log;
    };
    // Asked for at run time because the result is not a fixed number the table could hold.
    const int best = getBestEncoding(1);
    const std::vector<Case> cases = {
        {1, 1, 1, best, best}, {1, 1, 3, 3, 3},    {30, 1, 3, 30, 30},
        {1, 4, 3, 3, 4},       {1, 4, 1, best, 4}, {51, 2, 5, 51, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + "/" + std::to_string(c.logSetting) + "/" + std::to_string(c.argument));
        const std::string path = settingsFile(dir, c.setting, c.logSetting);
        ASSERT_TRUE(initLibrary(path, c.argument)) << errorMsg;
        EXPECT_EQ(errorMsg, "");
        EXPECT_EQ(encoding, c.caller);
        EXPECT_EQ(logEncoding, c.log);
        // The value 1 means that the choice is still open, so it must not survive a successful
        // start; this also catches a best encoding that is itself 1.
        EXPECT_NE(encoding, 1);
        EXPECT_NE(logEncoding, 1);
    }
}

// An id the settings accept but that names no encoding would make every
// text of the thread empty, its error messages included: start-up refuses it
// and keeps the encodings it had.
TEST(Startup, SettingThatNamesNoEncodingIsRefused) {
    support::ScratchFolder dir;
    // Puts a known encoding in force, so that the checks in the loop can tell a kept 3 from the 5
    // passed as argument.
    ASSERT_TRUE(initLibrary(settingsFile(dir), 3));
    struct Case {
        int setting, logSetting;
        const char* message;
    };
    const std::vector<Case> cases = {
        {7, 1, "invalid config setting, wrong value for encoding: 7 names no encoding"},
        {20, 2, "invalid config setting, wrong value for encoding: 20 names no encoding"},
        {2, 9, "invalid config setting, wrong value for logEncoding: 9 names no encoding"},
        {1, 33, "invalid config setting, wrong value for logEncoding: 33 names no encoding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + "/" + std::to_string(c.logSetting));
        EXPECT_FALSE(initLibrary(settingsFile(dir, c.setting, c.logSetting), 5));
        EXPECT_EQ(errorMsg, c.message);
        // The rows with a bad logEncoding matter most: 2/9 has a usable caller encoding and 1/33
        // would take 5 from the argument, yet neither is adopted. Both settings have to be checked
        // before the first one is stored.
        EXPECT_EQ(encoding, 3);
    }
    // Ends with a start that succeeds, leaving a usable encoding and no error for later tests.
    ASSERT_TRUE(initLibrary(settingsFile(dir), 2));
}

TEST(Startup, ResetsErrorStateAndTemplateLevel) {
    support::ScratchFolder dir;
    setError("something failed", 3, "abcdef");
    // Any value other than 0 would do; it makes the reset by initLibrary visible.
    templateLevel = 17;
    ASSERT_TRUE(initLibrary(settingsFile(dir), 2));
    EXPECT_EQ(errorMsg, "");
    EXPECT_EQ(errorExp, "");
    EXPECT_EQ(errorPos, static_cast<unsigned long>(-1));
    EXPECT_EQ(templateLevel, 0u);
}

TEST(Startup, BadLogChannelStopsBeforeEncodings) {
    support::ScratchFolder dir;
    ASSERT_TRUE(initLibrary(settingsFile(dir), 3));
    ASSERT_EQ(encoding, 3);
    // The argument 5 would become the encoding if start-up got that far. Finding 3 afterwards
    // shows that the channel is settled first and that its failure ends the start.
    EXPECT_FALSE(initLibrary(settingsFile(dir, 1, 1, "nodotname"), 5));
    EXPECT_NE(errorMsg, "");
    EXPECT_EQ(encoding, 3);
    // Leave a sound channel for the tests after this one.
    ASSERT_TRUE(initLibrary(settingsFile(dir), 2));
}

TEST(Startup, ConvOverloads) {
    EXPECT_EQ(conv(std::wstring()), "");
    EXPECT_EQ(conv(std::u16string()), "");
    EXPECT_EQ(conv(std::u32string()), "");
    struct Case {
        std::u32string wide;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {U"abc", "abc"},
        {U"\u00e4\u20ac", "\xc3\xa4\xe2\x82\xac"},
        {U"\U0001F600", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conv(c.wide), c.utf8);
        // Copies one code point into each wchar_t, which needs a wchar_t of 32 bits, as on Linux;
        // U+1F600 would not fit into 16.
        EXPECT_EQ(conv(std::wstring(c.wide.begin(), c.wide.end())), c.utf8);
    }
    // In UTF-16 the last character is a surrogate pair, and it has to come out as one four-byte
    // sequence, not as two of three bytes.
    EXPECT_EQ(conv(std::u16string(u"\u00e4x\U0001F600")), "\xc3\xa4x\xf0\x9f\x98\x80");
    EXPECT_EQ(conv(std::string("\xe4\xf6"), 30), "\xc3\xa4\xc3\xb6");
    EXPECT_EQ(conv(std::string("abc"), 2), "abc");
    // Neither the open choice 1 nor the unknown id 999 is resolved here: the result is empty, not
    // the input passed through.
    EXPECT_EQ(conv(std::string("abc"), 1), "");
    EXPECT_EQ(conv(std::string("abc"), 999), "");
}

TEST(Startup, FileConvertBetweenEncodings) {
    support::ScratchFolder dir;
    struct Case {
        std::string bytes;
        int from, to;
        std::string want;
    };
    // Literals are split where a letter such as b would be read as one more digit of a \x escape,
    // and those holding zero bytes carry a length because they would otherwise end at the first
    // one. With a source encoding of 1 the byte order mark decides, so FF FE makes the fourth row
    // UTF-16. An empty source converts successfully to an empty target.
    const std::vector<Case> cases = {
        {"\xef\xbb\xbfhi \xc3\xa4", 1, 2, "\xef\xbb\xbfhi \xc3\xa4"},
        {"\xe4\xf6", 30, 2, "\xc3\xa4\xc3\xb6"},
        {"\xc3\xa4"
         "b",
         2, 30,
         "\xe4"
         "b"},
        {std::string("\xff\xfe"
                     "a\0",
                     4),
         1, 2,
         "\xef\xbb\xbf"
         "a"},
        {"plain", 2, 2, "plain"},
        {"", 2, 30, ""},
        // ASCII is one byte per code point: bytes 80 to FF are U+0080 to U+00FF.
        {"caf\xe9", 10, 2, "caf\xc3\xa9"},
        {"caf\xc3\xa9\xc2\x80", 2, 10, "caf\xe9\x80"},
        {"caf\xe9", 30, 10, "caf\xe9"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string source = dir.file("in" + std::to_string(n));
        const std::string target = dir.file("out" + std::to_string(n));
        // The counter moves on only after both names are built, so in0 belongs to out0.
        ++n;
        ASSERT_TRUE(writeToFile(source, c.bytes));
        ASSERT_TRUE(fileConvert(source, target, c.from, c.to)) << errorMsg;
        EXPECT_EQ(errorMsg, "");
        EXPECT_EQ(slurp(target), c.want);
        EXPECT_EQ(slurp(source), c.bytes);
    }
}

TEST(Startup, FileConvertLeavesTargetAloneOnFailure) {
    support::ScratchFolder dir;
    const std::string target = dir.file("target.txt");
    ASSERT_TRUE(writeToFile(target, "keep me"));

    EXPECT_FALSE(fileConvert(dir.file("missing.txt"), target, 2, 30));
    EXPECT_NE(errorMsg, "");
    EXPECT_EQ(slurp(target), "keep me");

    // The same file, also under another spelling of its path.
    const std::string same = dir.file("same.txt");
    ASSERT_TRUE(writeToFile(same, "\xc3\xa4"));
    // Comparing the path strings would miss the last two spellings, and converting in place would
    // overwrite the source; the check has to find that both paths lead to one file.
    for (const std::string& spelling : {same, dir.path() + "/./same.txt", dir.path() + "//same.txt"}) {
        SCOPED_TRACE(spelling);
        clearError();
        EXPECT_FALSE(fileConvert(same, spelling, 2, 30));
        EXPECT_EQ(errorMsg, "file error, in- and out file must differ");
        EXPECT_EQ(slurp(same), "\xc3\xa4");
    }
    const std::string link = dir.file("link.txt");
    // Here the names differ too, and only following the link shows that the target is the source.
    fs::create_symlink(same, link);
    clearError();
    EXPECT_FALSE(fileConvert(same, link, 2, 30));
    EXPECT_EQ(slurp(same), "\xc3\xa4");

    // Text that converts to nothing is no success.
    const std::string source = dir.file("src.txt");
    ASSERT_TRUE(writeToFile(source, "abc"));
    clearError();
    // No encoding has the id 999, so the conversion yields nothing. Taken as success, this would
    // replace the target with an empty file.
    EXPECT_FALSE(fileConvert(source, target, 2, 999));
    EXPECT_NE(errorMsg, "");
    EXPECT_EQ(slurp(target), "keep me");

    // A target in a missing folder.
    clearError();
    // Three folders are missing on this path. They are not created on the way, and the message
    // names the target, not the source.
    const std::string nowhere = dir.file("no/such/dir/out.txt");
    EXPECT_FALSE(fileConvert(source, nowhere, 2, 2));
    EXPECT_EQ(errorMsg, "file error, cannot open '" + nowhere + "'");
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST(Startup, FileConvertRefusesTooBigSource) {
    support::ScratchFolder dir;
    const std::string source = dir.file("big.txt");
    const std::string target = dir.file("out.txt");
    ASSERT_TRUE(writeToFile(target, "old"));
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        // The file has to exist before resize_file can stretch it, hence the empty file made
        // first.
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        fs::resize_file(source, 1000001);  // sparse: one byte above one megabyte
    }
    const int saved = config.maxFileSize;
    // The limit counts in units of 1000000 bytes, so 1 refuses a source of 1000001. config is
    // shared with the other tests; the call is checked with EXPECT, which does not leave the test,
    // so the saved limit is put back even when the check fails.
    config.maxFileSize = 1;
    EXPECT_FALSE(fileConvert(source, target, 2, 2));
    config.maxFileSize = saved;
    EXPECT_EQ(errorMsg, "file error, file too big to scan '" + source + "'");
    EXPECT_EQ(slurp(target), "old");
}

TEST(Startup, FileConvertKeepsTargetModeAndReplacesContent) {
    support::ScratchFolder dir;
    const std::string source = dir.file("s.txt");
    const std::string target = dir.file("t.txt");
    ASSERT_TRUE(writeToFile(source, "new"));
    ASSERT_TRUE(writeToFile(target, "older and longer"));
    // Replacing the target by a newly made file would lose these permission bits unless they are
    // carried over.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(fileConvert(source, target, 2, 2));
    // Three bytes replace sixteen; writing over the old content without cutting it would leave its
    // tail.
    EXPECT_EQ(slurp(target), "new");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No scratch file is left beside the target.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    // Only s.txt and t.txt: this test writes no settings file into the folder.
    EXPECT_EQ(files, 2);
}

TEST(Startup, FileConvertResolvesDefaultEncodingToTheThreads) {
    support::ScratchFolder dir;
    ASSERT_TRUE(initLibrary(settingsFile(dir), 30));
    ASSERT_EQ(encoding, 30);
    const std::string source = dir.file("s.txt");
    const std::string target = dir.file("t.txt");
    ASSERT_TRUE(writeToFile(source, "\xe4"));
    // The source has no byte order mark, so 1 falls back to the thread's encoding 30, and E4 is
    // read as U+00E4.
    ASSERT_TRUE(fileConvert(source, target, 1, 2)) << errorMsg;
    EXPECT_EQ(slurp(target), "\xc3\xa4");
    ASSERT_TRUE(writeToFile(source, "\xc3\xb6"));
    // The same holds for the target side: U+00F6 is written as the single byte F6.
    ASSERT_TRUE(fileConvert(source, target, 2, 1)) << errorMsg;
    EXPECT_EQ(slurp(target), "\xf6");
    ASSERT_TRUE(initLibrary(settingsFile(dir), 2));
}

// A conversion that would drop or replace a character fails, names the
// character's place in the source, and leaves the target as it was. Single-
// byte code pages, UTF-16 and a double-byte code page on either side.
TEST(Startup, FileConvertRefusesLossAndInvalidText) {
    support::ScratchFolder dir;
    struct Case {
        std::string bytes;
        int from, to;
        std::string why;
    };
    // A piece has 4194304 bytes, so the bad byte behind these 5000000 lies in the second one, at
    // 805696. The message must still count from the start of the source.
    const std::string big(5000000, 'a');  // more than one piece of the conversion
    // Offsets count source bytes from 0 and name the first byte of the first bad character: "price
    // 5" fills bytes 0 to 6, so the euro sign is at 7 and the later character goes unnamed. A
    // sequence cut off by the end of the text is reported at its lead byte, as in E2 82 at byte 2.
    // ED A0 80 would be a surrogate, which UTF-8 excludes, and the UTF-32 row holds 0x110000, one
    // above the highest code point.
    const std::vector<Case> cases = {
        {"price 5\xe2\x82\xac and \xe6\xbc\xa2 ok\n", 2, 30, "the character at byte 7 has no form in latin1"},
        {"ab\xff"
         "cd",
         2, 3, "the character at byte 2 is not valid utf8"},
        {"ab\xe2\x82", 2, 3, "the character at byte 2 is not valid utf8"},
        {"\xed\xa0\x80", 2, 4, "the character at byte 0 is not valid utf8"},
        {"caf\xc4\x80", 2, 10, "the character at byte 3 has no form in ascii"},
        {"ab\xa4", 32, 10, "the character at byte 2 has no form in ascii"},
        {"a\x81", 54, 2, "the character at byte 1 is not valid win1253"},
        {"ab\xdb", 50, 3, "the character at byte 2 is not valid win847"},
        {"a\xe4", 52, 30, "the character at byte 1 has no form in latin1"},
        {std::string("a\0\x00\xd8"
                     "b\0",
                     6),
         3, 2, "the character at byte 2 is not valid utf16l"},
        {std::string("\x00\xdc", 2), 3, 2, "the character at byte 0 is not valid utf16l"},
        {std::string("a\0b", 3), 3, 2, "the character at byte 2 is not valid utf16l"},
        {std::string("\0a\x20\xac", 4), 4, 30, "the character at byte 2 has no form in latin1"},
        {std::string("\x00\x00\x11\x00", 4), 5, 2, "the character at byte 0 is not valid utf32l"},
        {"a\x81\x20", 11, 2, "the character at byte 1 is not valid cp932"},
        {"ab\x82", 11, 2, "the character at byte 2 is not valid cp932"},
        {"x\xed\x95\x9c", 2, 11, "the character at byte 1 has no form in cp932"},
        {"x\xed\x95\x9c", 2, 30, "the character at byte 1 has no form in latin1"},
        {big + "\xff", 2, 3, "the character at byte 5000000 is not valid utf8"},
        {big + "\xc3", 2, 30, "the character at byte 5000000 is not valid utf8"},
    };
    const std::string target = dir.file("target.txt");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string source = dir.file("in" + std::to_string(n++));
        ASSERT_TRUE(writeToFile(source, c.bytes));
        // Written anew in each round, so that damage done by one case is not carried into the
        // next.
        ASSERT_TRUE(writeToFile(target, "keep me"));
        EXPECT_FALSE(fileConvert(source, target, c.from, c.to));
        EXPECT_EQ(errorMsg, "file error, cannot convert '" + source + "': " + c.why);
        EXPECT_EQ(slurp(target), "keep me");
    }
    // No piece of a failed conversion is left beside the target.
    int files = 0;
    // Adds 1 for each name that starts with a dot. The iterator itself skips the entries . and ..,
    // so an untouched folder counts 0.
    for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0);
}

// The source is converted in pieces: characters cut by the end of a piece
// come out whole, in every kind of source.
TEST(Startup, FileConvertJoinsCharactersAcrossPieces) {
    support::ScratchFolder dir;
    // Must equal the piece size of the conversion, 4194304 bytes, or the characters below no
    // longer sit on a seam.
    const std::size_t piece = std::size_t(4) << 20;
    struct Case {
        std::string bytes;
        int from, to;
        std::string want;
    };
    std::vector<Case> cases;
    for (std::size_t shift = 1; shift <= 3; ++shift) {
        // Leaves room for shift bytes before the seam. With shift 1 the euro sign is split into E2
        // and 82 AC, with shift 2 into E2 82 and AC, and with shift 3 it ends exactly at the seam.
        // The four-byte character is cut in each of the three rounds.
        const std::string lead(piece - shift, 'a');
        // U+00E9, U+20AC, U+1F600 in UTF-8 across the seam.
        cases.push_back({lead + "\xc3\xa9z", 2, 30, lead + "\xe9z"});
        cases.push_back({lead + "\xe2\x82\xacz", 2, 53, lead + "\x80z"});
        // The empty result is a mark for the loop below, which works out the UTF-32 text itself.
        cases.push_back({lead + "\xf0\x9f\x98\x80z", 2, 5, ""});
        // A double-byte character of code page 932 (U+3042).
        cases.push_back({lead + "\x82\xa0z", 11, 2, lead + "\xe3\x81\x82z"});
    }
    // A UTF-16 surrogate pair across the seam.
    std::string units;
    // Makes 2097151 units, or 4194302 bytes. The high surrogate D83D fills the last two bytes of
    // the first piece and the low one, DE00, opens the second.
    for (std::size_t i = 0; i < piece / 2 - 1; ++i) units += std::string("a\0", 2);
    cases.push_back(
        {units + std::string("\x3d\xd8\x00\xde", 4), 3, 2, std::string(piece / 2 - 1, 'a') + "\xf0\x9f\x98\x80"});
    int n = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(n);
        // Converts the text in one go as the reference, so the check is that cutting into pieces
        // makes no difference.
        if (c.want.empty()) c.want = encSrcToDst(c.bytes, c.from, c.to);
        const std::string source = dir.file("in");
        const std::string target = dir.file("out" + std::to_string(n++));
        ASSERT_TRUE(writeToFile(source, c.bytes));
        ASSERT_TRUE(fileConvert(source, target, c.from, c.to)) << errorMsg;
        const std::string got = slurp(target);
        EXPECT_EQ(got.size(), c.want.size());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of about four
        // megabytes on a mismatch.
        EXPECT_TRUE(got == c.want);
    }
}

// A byte order mark names the source's encoding; a code page that cannot
// hold it gets the text without it, a UTF target gets it in its own form.
TEST(Startup, FileConvertByteOrderMark) {
    support::ScratchFolder dir;
    struct Case {
        std::string bytes;
        int from, to;
        std::string want;
    };
    // An empty want stands for a refusal. The UTF-16 result has 10 bytes: two for the mark and two
    // for each of the four letters. In the rows from ASCII, FF and FE are plain characters, so FF
    // FE does not turn the source into UTF-16.
    const std::vector<Case> cases = {
        {"\xef\xbb\xbf"
         "caf\xc3\xa9",
         1, 30, "caf\xe9"},
        {"\xef\xbb\xbf"
         "caf\xc3\xa9",
         2, 3,
         std::string("\xff\xfe"
                     "c\0a\0f\0\xe9\0",
                     10)},
        {std::string("\xff\xfe"
                     "a\0",
                     4),
         1, 53, "a"},
        // Only a mark at the start is one; inside the text it is a character.
        {"a\xef\xbb\xbf", 2, 30, ""},
        // ASCII has no mark: its byte FF is the letter U+00FF.
        {"\xff"
         "abc",
         10, 30,
         "\xff"
         "abc"},
        {"\xff\xfe"
         "ab",
         10, 2,
         "\xc3\xbf\xc3\xbe"
         "ab"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string source = dir.file("in" + std::to_string(n));
        const std::string target = dir.file("out" + std::to_string(n++));
        ASSERT_TRUE(writeToFile(source, c.bytes));
        // The message can be fixed because a single row ends here: its mark follows the letter a,
        // at byte 1, where it is a character that latin1 lacks.
        if (c.want.empty()) {
            EXPECT_FALSE(fileConvert(source, target, c.from, c.to));
            EXPECT_EQ(errorMsg,
                      "file error, cannot convert '" + source + "': the character at byte 1 has no form in latin1");
            continue;
        }
        ASSERT_TRUE(fileConvert(source, target, c.from, c.to)) << errorMsg;
        EXPECT_EQ(slurp(target), c.want);
    }
}

TEST(Startup, FileConvertSourceThatCannotBeRead) {
    support::ScratchFolder dir;
    const std::string target = dir.file("target.txt");
    ASSERT_TRUE(writeToFile(target, "keep me"));
    const std::string missing = dir.file("missing.txt");
    EXPECT_FALSE(fileConvert(missing, target, 2, 30));
    EXPECT_EQ(errorMsg, "file error, cannot open '" + missing + "'");
    // A folder as source gets the same message as a missing file.
    EXPECT_FALSE(fileConvert(dir.path(), target, 2, 30));
    EXPECT_EQ(errorMsg, "file error, cannot open '" + dir.path() + "'");
    // A pipe is never waited on.
    const std::string fifo = dir.file("pipe");
    // Nobody writes to this pipe, and an ordinary open for reading would block until someone did.
    // A conversion that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(fileConvert(fifo, target, 2, 30));
    EXPECT_EQ(errorMsg, "file error, not a regular file '" + fifo + "'");
    // One look at the end covers the three refusals, since the target is not rewritten between
    // them.
    EXPECT_EQ(slurp(target), "keep me");
}

// Two threads that start the library at the same moment in a fresh process:
// the process start runs once and both threads see its tables complete.
// tests/tsan/run.sh runs this test under ThreadSanitizer.
TEST(StartupThreads, TwoThreadsInitLibraryAtOnce) {
    support::ScratchFolder dir;
    const std::string path = settingsFile(dir);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    struct Seen {
        bool ok = false;
        std::string config, block;
        std::size_t endPoints = 0;
        unsigned long mask = 0;
        std::string error;
    };
    // Sized before the first thread starts and not changed afterwards, so the references the
    // workers take stay valid. Each worker writes only its own element, which needs no lock.
    std::vector<Seen> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            // Each worker reports in and then spins until go is set. This brings the calls of
            // initLibrary close together; without it the first thread could be done before the
            // last one exists.
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            Seen& s = seen[t];
            s.ok = initLibrary(path, 2);
            // Copied inside the worker, so that the main thread can show the error this worker
            // saw.
            s.error = errorMsg;
            s.config = ctrlConfig;
            // Reads the shared tables straight after its own initLibrary returns, when a start
            // still running in another thread would show up as missing text.
            s.block = ctrlBlockBegin + ctrlBlockEnd;
            s.endPoints = ctrlEndPoints.size();
            s.mask = oprParms[12].to_ulong();
        });
    }
    while (ready.load() < static_cast<int>(seen.size())) std::this_thread::yield();
    go.store(true);
    // The results may be read only after the joins, which order the workers' writes before the
    // checks.
    for (auto& th : threads) th.join();
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.ok) << s.error;
        EXPECT_EQ(s.config, "%");
        EXPECT_EQ(s.block, "{}");
        EXPECT_EQ(s.endPoints, 3u);
        EXPECT_EQ(s.mask, 0x09u);
    }
    EXPECT_TRUE(initialized.load());
}

// A source that reports size 0 (the files of /proc make their content as
// they are read) is read to its end and converted; the size limit holds for
// what was read.
TEST(Startup, FileConvertReadsASourceWithoutASize) {
    std::error_code ec;
    // On failure file_size returns the highest value and sets ec, so a system without this file
    // skips the test just like one that reports a real size.
    if (fs::file_size("/proc/version", ec) != 0 || ec) GTEST_SKIP() << "no /proc/version that reports size 0";
    support::ScratchFolder dir;
    const std::string target = dir.file("out.txt");
    // Read by another helper, so that the expected text does not come from fileConvert itself.
    const std::string content = support::readFile("/proc/version");
    ASSERT_GT(content.size(), 14u);
    clearError();
    EXPECT_TRUE(fileConvert("/proc/version", target, ENC_UTF8, ENC_UTF16L)) << errorMsg;
    EXPECT_EQ(slurp(target), encSrcToDst(content, ENC_UTF8, ENC_UTF16L));
    EXPECT_TRUE(fileConvert("/proc/version", target, ENC_ASCII, ENC_UTF8)) << errorMsg;
    // The bytes come back unchanged as long as the text stays below 80; a higher byte would turn
    // into two in UTF-8.
    EXPECT_EQ(slurp(target), content);

    ASSERT_TRUE(writeToFile(target, "old"));
    const int saved = config.maxFileSize;
    // The reported size 0 does not exceed a limit of 0, so the refusal can only come from counting
    // the bytes actually read.
    config.maxFileSize = 0;
    EXPECT_FALSE(fileConvert("/proc/version", target, ENC_UTF8, ENC_UTF8));
    config.maxFileSize = saved;
    EXPECT_EQ(errorMsg, "file error, file too big to scan '/proc/version'");
    EXPECT_EQ(slurp(target), "old");
}
