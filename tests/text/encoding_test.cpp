// Code-page layer: names, per-encoding codecs, dispatcher, transcoding and
// the default encoding.

#include "text/encoding.h"

#include <Poco/Latin1Encoding.h>
#include <Poco/Latin2Encoding.h>
#include <Poco/Latin9Encoding.h>
#include <Poco/UTF16Encoding.h>
#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1250Encoding.h>
#include <Poco/Windows1251Encoding.h>
#include <Poco/Windows1252Encoding.h>
#include <Poco/Windows1253Encoding.h>
#include <Poco/Windows1254Encoding.h>
#include <Poco/Windows1255Encoding.h>
#include <Poco/Windows1256Encoding.h>
#include <Poco/Windows1257Encoding.h>
#include <Poco/Windows1258Encoding.h>
#include <Poco/Windows874Encoding.h>
#include <Poco/Windows932Encoding.h>
#include <Poco/Windows936Encoding.h>
#include <Poco/Windows949Encoding.h>
#include <Poco/Windows950Encoding.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch.h"
#include "text/globals.h"

using namespace Parlune;

namespace {

// The value that stands for "no valid character" in these tests. It is -1 seen as an unsigned
// 32-bit number, so a negative int result from a POCO convert call, cast to char32_t, compares
// equal to it.
constexpr char32_t BAD = 0xFFFFFFFF;

// Takes ints so that byte lists need no casts; each is cut to its low eight bits. Bytes are pushed
// one at a time, so a zero byte is kept, where a string built from a C literal would end at it.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Makes byte strings readable in failure messages: C3 A9 becomes "C3 A9 ". The loop variable is
// unsigned char because a negative char would widen to a large value and print more than two
// digits. The buffer holds exactly two digits, the space and the terminating NUL.
std::string hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// One row per encoding, holding plain function pointers so that a test can run the same checks
// over every codec. The value and decode members take the two overloads of one function name: the
// first returns the code point, the second returns the byte length and hands the code point out by
// reference.
struct Codec {
    const char* name;
    int id;
    int (*size)(const std::string&, unsigned long);
    char32_t (*value)(const std::string&, unsigned long);
    int (*decode)(const std::string&, unsigned long, char32_t&);
    std::string (*encode)(char32_t);
};

// Builds a row from a name suffix and an id. The same getCP name is given twice on purpose: the
// type of the member being initialised picks the overload, so the order here must match the
// members of Codec. UTF8 has its row written out because its size function is getCPSize8, which
// does not follow the pattern.
#define CODEC(SUF, ID) \
    { #SUF, ID, getCPSize##SUF, getCP##SUF, getCP##SUF, toString##SUF }

// The table is a function-local static, built on the first call and then shared, so the references
// that codec() returns stay valid until the program ends.
const std::vector<Codec>& codecs() {
    static const std::vector<Codec> all = {{"UTF8", 2, getCPSize8, getCPUTF8, getCPUTF8, toStringUTF8},
                                           CODEC(UTF16L, 3),
                                           CODEC(UTF16B, 4),
                                           CODEC(UTF32L, 5),
                                           CODEC(UTF32B, 6),
                                           CODEC(ASCII, 10),
                                           CODEC(CP932, 11),
                                           CODEC(CP936, 12),
                                           CODEC(CP949, 13),
                                           CODEC(CP950, 14),
                                           CODEC(LATIN1, 30),
                                           CODEC(LATIN2, 31),
                                           CODEC(LATIN9, 32),
                                           CODEC(WIN874, 50),
                                           CODEC(WIN1250, 51),
                                           CODEC(WIN1251, 52),
                                           CODEC(WIN1252, 53),
                                           CODEC(WIN1253, 54),
                                           CODEC(WIN1254, 55),
                                           CODEC(WIN1255, 56),
                                           CODEC(WIN1256, 57),
                                           CODEC(WIN1257, 58),
                                           CODEC(WIN1258, 59)};
    return all;
}

// Linear search by id. An id without a row, such as 1 for the default encoding, throws, so a
// mistyped id in a test table fails the test instead of running the wrong codec.
const Codec& codec(int id) {
    for (const Codec& c : codecs())
        if (c.id == id) return c;
    throw std::invalid_argument("no codec");
}

// A fresh POCO object for a code page id, to compare the layer with.
std::unique_ptr<Poco::TextEncoding> pocoPage(int id) {
    // Only the code pages have a case here; the Unicode encodings and ASCII fall to the default
    // and yield null, so callers must pass ids that are listed in pageIds.
    switch (id) {
    case 11:
        return std::make_unique<Poco::Windows932Encoding>();
    case 12:
        return std::make_unique<Poco::Windows936Encoding>();
    case 13:
        return std::make_unique<Poco::Windows949Encoding>();
    case 14:
        return std::make_unique<Poco::Windows950Encoding>();
    case 30:
        return std::make_unique<Poco::Latin1Encoding>();
    case 31:
        return std::make_unique<Poco::Latin2Encoding>();
    case 32:
        return std::make_unique<Poco::Latin9Encoding>();
    case 50:
        return std::make_unique<Poco::Windows874Encoding>();
    case 51:
        return std::make_unique<Poco::Windows1250Encoding>();
    case 52:
        return std::make_unique<Poco::Windows1251Encoding>();
    case 53:
        return std::make_unique<Poco::Windows1252Encoding>();
    case 54:
        return std::make_unique<Poco::Windows1253Encoding>();
    case 55:
        return std::make_unique<Poco::Windows1254Encoding>();
    case 56:
        return std::make_unique<Poco::Windows1255Encoding>();
    case 57:
        return std::make_unique<Poco::Windows1256Encoding>();
    case 58:
        return std::make_unique<Poco::Windows1257Encoding>();
    case 59:
        return std::make_unique<Poco::Windows1258Encoding>();
    default:
        return nullptr;
    }
}

// Each id here needs a case in pocoPage and a row in codecs(): CodePagesAgreeWithPoco dereferences
// the POCO object without a null check.
const std::vector<int> pageIds = {11, 12, 13, 14, 30, 31, 32, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};

}  // namespace

// The code-page tables are built on first use; threads that race for that
// first use (when this test runs before any other use of cp949) all see the
// finished tables.
TEST(EncodingTranscode, ConcurrentUse) {
    const std::string utf8 = B({0xEA, 0xB0, 0x80, 'a', 0xEA, 0xB0, 0x81});  // U+AC00 a U+AC01
    // Both vectors have their full size before any thread starts, and each thread writes only the
    // elements at its own index. That is why no lock is needed and no reallocation can move an
    // element while another thread writes.
    std::vector<std::string> encoded(8), decoded(8);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes i while earlier threads may still be
    // running. Each thread encodes and then decodes, so the first use of the tables can be
    // contended in both directions.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            encoded[i] = utf8ToEnc(utf8, 13);
            decoded[i] = encToUtf8(encoded[i], 13);
        });
    // The joins must come before the checks: they make the writes of the threads visible to this
    // one.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hex(encoded[i]), hex(B({0xB0, 0xA1, 'a', 0xB0, 0xA2})));
        EXPECT_EQ(decoded[i], utf8);
    }
}

// Compares the whole map, so an added, missing or renumbered name fails alike. The key for id 50
// is pinned as "win847", and "win874" is pinned as absent, although the codec row is called
// WIN874; anything that looks encodings up by name depends on these exact keys.
TEST(EncodingNames, TableHoldsTheTwentyFourNames) {
    const std::map<std::string, int> want = {
        {"default", 1},  {"utf8", 2},     {"utf16l", 3},   {"utf16b", 4},   {"utf32l", 5},   {"utf32b", 6},
        {"ascii", 10},   {"cp932", 11},   {"cp936", 12},   {"cp949", 13},   {"cp950", 14},   {"latin1", 30},
        {"latin2", 31},  {"latin9", 32},  {"win847", 50},  {"win1250", 51}, {"win1251", 52}, {"win1252", 53},
        {"win1253", 54}, {"win1254", 55}, {"win1255", 56}, {"win1256", 57}, {"win1257", 58}, {"win1258", 59}};
    EXPECT_EQ(encNames, want);
    EXPECT_EQ(encNames.count("win874"), 0u);
    for (const auto& [name, id] : encNames) {
        // Id 1 has a name but does not count as an encoding itself: it has to be resolved by
        // getBestEncoding first.
        EXPECT_EQ(isEncodingId(id), id != 1) << name;
        EXPECT_EQ(name.find("874"), std::string::npos);
    }
}

TEST(EncodingNames, OnlyTableIdsAreEncodings) {
    int count = 0;
    // The range starts below zero and runs past the highest id, 59, so the gaps between the groups
    // of ids (7 to 9, 15 to 29, 33 to 49) are checked as well as both ends.
    for (int id = -5; id < 100; ++id) {
        const bool inTable = [&] {
            for (const auto& e : encNames)
                if (e.second == id) return id != 1;
            return false;
        }();
        EXPECT_EQ(isEncodingId(id), inTable) << id;
        count += inTable;
    }
    // Twenty-four names less "default". The count guards against the loop passing with an empty
    // table, where both sides would be false for every id.
    EXPECT_EQ(count, 23);
}

// Size function, out-argument decoder and value decoder on (id, bytes, pos).
TEST(EncodingCodecs, DecodeTable) {
    struct Case {
        int id;
        std::string bytes;
        unsigned long pos;
        int length;
        char32_t cp;     // out-argument value (unchanged marker 0x2222 when length 0)
        char32_t value;  // value decoder
    };
    // Put into the out-argument before each decode. A decoder that finds no character reports
    // length 0 and must leave the argument alone, which only a recognisable starting value can
    // show.
    const char32_t KEEP = 0x2222;
    // Length and validity are separate answers. E2 'A' 'B' has length 3 from its lead byte, yet
    // its value is BAD. In UTF-16, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a
    // high surrogate without its partner takes 4 bytes and gives BAD, while a lone low surrogate
    // passes through as DC00 with length 2. A byte that a code page does not define, such as AA in
    // id 54, has length 0.
    const std::vector<Case> cases = {
        // UTF-8: announced lengths, validity of the value
        {2, "A", 0, 1, U'A', U'A'},
        {2, B({0xC3, 0xA9}), 0, 2, 0xE9, 0xE9},
        {2, B({0xE2, 0x82, 0xAC}), 0, 3, 0x20AC, 0x20AC},
        {2, B({0xF0, 0x9F, 0x98, 0x80}), 0, 4, 0x1F600, 0x1F600},
        {2, B({0xE2, 'A', 'B'}), 0, 3, BAD, BAD},
        {2, B({0x80}), 0, 1, BAD, BAD},
        {2, B({0xC0, 0x80}), 0, 2, BAD, BAD},
        {2, B({0xED, 0xA0, 0x80}), 0, 3, BAD, BAD},
        {2, B({0xF4, 0x90, 0x80, 0x80}), 0, 4, BAD, BAD},
        {2, B({0xF8, 0x88, 0x80, 0x80}), 0, 1, BAD, BAD},
        {2, B({0xFF}), 0, 1, BAD, BAD},
        {2, B({'x', 0xC3, 0xA9}), 1, 2, 0xE9, 0xE9},
        // UTF-16
        {3, B({0x41, 0x00}), 0, 2, U'A', U'A'},
        {4, B({0x00, 0x41}), 0, 2, U'A', U'A'},
        {3, B({0x3D, 0xD8, 0x00, 0xDE}), 0, 4, 0x1F600, 0x1F600},
        {4, B({0xD8, 0x3D, 0xDE, 0x00}), 0, 4, 0x1F600, 0x1F600},
        {3, B({0x3D, 0xD8, 0x41, 0x00}), 0, 4, BAD, BAD},
        {3, B({0x00, 0xDC, 0x41, 0x00}), 0, 2, 0xDC00, 0xDC00},
        {4, B({0x41, 0x00, 0x42, 0x00}), 2, 2, 0x4200, 0x4200},
        // UTF-32
        {5, B({0x41, 0, 0, 0}), 0, 4, U'A', U'A'},
        {6, B({0x00, 0x01, 0xF6, 0x00}), 0, 4, 0x1F600, 0x1F600},
        {5, B({0x00, 0xF6, 0x01, 0x00}), 0, 4, 0x1F600, 0x1F600},
        {5, B({0x41, 0, 0, 0, 0x42, 0}), 4, 4, U'B', U'B'},
        {6, B({0xFF, 0xFF, 0xFF, 0xFF}), 0, 4, BAD, BAD},
        {6, B({0x12, 0x34, 0x56, 0x78}), 0, 4, 0x12345678, 0x12345678},
        // ASCII: any byte, no rejection
        {10, B({0xC3}), 0, 1, 0xC3, 0xC3},
        {10, B({0xFF}), 0, 1, 0xFF, 0xFF},
        // double-byte code pages
        {11, B({0x82, 0xA0}), 0, 2, 0x3042, 0x3042},
        {11, B({0x41}), 0, 1, U'A', U'A'},
        {11, B({0x82, 0x20}), 0, 2, BAD, BAD},
        {12, B({0xFF}), 0, 0, KEEP, BAD},
        {12, B({0xC4, 0xE3}), 0, 2, 0x4F60, 0x4F60},
        {13, B({0xB0, 0xA1}), 0, 2, 0xAC00, 0xAC00},
        {14, B({0xA4, 0x40}), 0, 2, 0x4E00, 0x4E00},
        // single-byte code pages
        {30, B({0xE9}), 0, 1, 0xE9, 0xE9},
        {31, B({0xA1}), 0, 1, 0x0104, 0x0104},
        {32, B({0xA4}), 0, 1, 0x20AC, 0x20AC},
        {50, B({0xA1}), 0, 1, 0x0E01, 0x0E01},
        {50, B({0xDB}), 0, 0, KEEP, BAD},
        {51, B({0x8A}), 0, 1, 0x0160, 0x0160},
        {52, B({0xC0}), 0, 1, 0x0410, 0x0410},
        {53, B({0x80}), 0, 1, 0x20AC, 0x20AC},
        {54, B({0xAA}), 0, 0, KEEP, BAD},
        {54, B({0xC1}), 0, 1, 0x0391, 0x0391},
        {55, B({0xD0}), 0, 1, 0x011E, 0x011E},
        {56, B({0xE0}), 0, 1, 0x05D0, 0x05D0},
        {57, B({0xC7}), 0, 1, 0x0627, 0x0627},
        {58, B({0xC0}), 0, 1, 0x0104, 0x0104},
        {59, B({0xC3}), 0, 1, 0x0102, 0x0102},
    };
    // Each row goes through the size function, both decoder overloads and the dispatcher getCP, so
    // the four ways to ask about the same bytes cannot drift apart.
    for (const Case& c : cases) {
        const Codec& k = codec(c.id);
        SCOPED_TRACE(std::string(k.name) + " " + hex(c.bytes) + "@" + std::to_string(c.pos));
        EXPECT_EQ(k.size(c.bytes, c.pos), c.length);
        char32_t cp = KEEP;
        EXPECT_EQ(k.decode(c.bytes, c.pos, cp), c.length);
        EXPECT_EQ(cp, c.cp);
        EXPECT_EQ(k.value(c.bytes, c.pos), c.value);
        char32_t viaId = KEEP;
        EXPECT_EQ(getCP(c.bytes, c.pos, viaId, c.id), c.length);
        EXPECT_EQ(viaId, c.cp);
    }
}

TEST(EncodingCodecs, FixedWidthSizesIgnoreTheBytes) {
    // Every first byte is tried and the second varies with it, so a size function that looked at
    // the bytes would be caught. For ASCII the code point is the byte itself, even above 7F: byte
    // C3 gives U+00C3.
    for (int b = 0; b < 256; ++b) {
        const std::string s = B({b, b ^ 0x5A, 0xD8, 0xFF});
        EXPECT_EQ(getCPSizeUTF32L(s, 0), 4);
        EXPECT_EQ(getCPSizeUTF32B(s, 0), 4);
        EXPECT_EQ(getCPSizeASCII(s, 0), 1);
        char32_t cp = 0;
        EXPECT_EQ(getCP(s, 0, cp, 10), 1);
        EXPECT_EQ(cp, static_cast<char32_t>(b));
    }
}

TEST(EncodingCodecs, EncodeTable) {
    struct Case {
        int id;
        char32_t cp;
        std::string bytes;
    };
    // An empty result means that the encoding has no form for the code point. The encoders are
    // looser than the decoders: UTF-8 writes the surrogate D800 as ED A0 80, which its decoder
    // answers with BAD, and it writes BAD as the single byte FF. ASCII keeps the low byte only, so
    // 0x20AC becomes AC and 0x4E00 becomes 00.
    const std::vector<Case> cases = {
        {2, U'A', "A"},
        {2, 0xE9, B({0xC3, 0xA9})},
        {2, 0xD800, B({0xED, 0xA0, 0x80})},
        {2, 0x10FFFF, B({0xF4, 0x8F, 0xBF, 0xBF})},
        {2, 0x110000, ""},
        {2, 0x7FFFFFFF, ""},
        {2, BAD, B({0xFF})},
        {3, U'A', B({0x41, 0x00})},
        {4, U'A', B({0x00, 0x41})},
        {3, 0x1F600, B({0x3D, 0xD8, 0x00, 0xDE})},
        {4, 0x1F600, B({0xD8, 0x3D, 0xDE, 0x00})},
        {3, BAD, B({0xFF, 0xFF})},
        {3, 0xDC00, B({0x00, 0xDC})},
        {5, 0x1F600, B({0x00, 0xF6, 0x01, 0x00})},
        {6, 0x1F600, B({0x00, 0x01, 0xF6, 0x00})},
        {6, BAD, B({0xFF, 0xFF, 0xFF, 0xFF})},
        {10, 0xE9, B({0xE9})},
        {10, 0x20AC, B({0xAC})},
        {10, 0x4E00, B({0x00})},
        {11, 0x3042, B({0x82, 0xA0})},
        {11, U'A', "A"},
        {11, 0x20AC, ""},
        {11, BAD, ""},
        {12, 0x4F60, B({0xC4, 0xE3})},
        {13, 0xAC00, B({0xB0, 0xA1})},
        {14, 0x4E00, B({0xA4, 0x40})},
        {30, 0x20AC, ""},
        {30, 0xE9, B({0xE9})},
        {30, 0x1F600, ""},
        {30, BAD, ""},
        {31, 0x0104, B({0xA1})},
        {32, 0x20AC, B({0xA4})},
        {50, 0x0E01, B({0xA1})},
        {51, 0x0160, B({0x8A})},
        {52, 0x0410, B({0xC0})},
        {53, 0x20AC, B({0x80})},
        {54, 0x0391, B({0xC1})},
        {55, 0x011E, B({0xD0})},
        {56, 0x05D0, B({0xE0})},
        {57, 0x0627, B({0xC7})},
        {58, 0x0104, B({0xC0})},
        {59, 0x0102, B({0xC3})},
        {59, 0x3042, ""},
    };
    for (const Case& c : cases) {
        const Codec& k = codec(c.id);
        SCOPED_TRACE(std::string(k.name) + " U+" + std::to_string(c.cp));
        // Compared as hex so that a failure shows the bytes, many of which are not printable.
        EXPECT_EQ(hex(k.encode(c.cp)), hex(c.bytes));
    }
}

TEST(EncodingCodecs, DispatcherRejectsUnknownIds) {
    const std::string s = B({0x41, 0, 0, 0});
    // Holds the default id 1, which the dispatcher does not resolve, and values from the gaps
    // between the groups of ids. Each must give length 0 and leave the out-argument as it was.
    for (int id : {1, 0, 7, 8, 9, 15, 29, 33, 49, 60, 99, -3}) {
        char32_t cp = 0x1234;
        EXPECT_EQ(getCP(s, 0, cp, id), 0) << id;
        EXPECT_EQ(cp, 0x1234u) << id;
    }
}

// Each code page answers as a fresh POCO object does, for every byte and
// byte pair, and encodes every BMP code point as it does.
TEST(EncodingCodecs, CodePagesAgreeWithPoco) {
    for (int id : pageIds) {
        const Codec& k = codec(id);
        SCOPED_TRACE(k.name);
        auto poco = pocoPage(id);
        // Shared by the decode and encode loops of one code page. Five disagreements end both, so
        // a broken table does not flood the log with up to 65536 failures per loop.
        int mismatches = 0;
        for (int b0 = 0; b0 < 256 && mismatches < 5; ++b0) {
            for (int b1 = 0; b1 < 256 && mismatches < 5; ++b1) {
                const std::string s = B({b0, b1});
                // POCO gets four bytes padded with zeros so that it may look ahead within the
                // array, while the codec under test sees only the two bytes of the string.
                const unsigned char raw[4] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1), 0, 0};
                int n = poco->sequenceLength(raw, 4);
                // A negative length from POCO is folded to 0, the layer's own answer for bytes
                // that start no character.
                if (n < 0) n = 0;
                const char32_t want = static_cast<char32_t>(poco->convert(raw));
                char32_t cp = 0x2222;
                const int got = k.decode(s, 0, cp);
                // With length 0 the out-argument keeps its marker, while the value overload still
                // returns BAD. The two expectations therefore differ for undefined bytes and are
                // compared separately below.
                const char32_t expectCp = n >= 1 ? want : 0x2222;
                if (got != n || cp != expectCp || k.value(s, 0) != want || k.size(s, 0) != n) {
                    ++mismatches;
                    ADD_FAILURE() << hex(s) << " len " << got << "/" << n << " cp " << cp << "/" << expectCp;
                }
            }
        }
        for (int cp = 0; cp < 0x10000 && mismatches < 5; ++cp) {
            unsigned char buf[4];
            const int n = poco->convert(cp, buf, 4);
            // When POCO writes nothing, n is 0 or less and the expected string is empty, which is
            // how the encoders report a code point without a form.
            const std::string want(reinterpret_cast<char*>(buf), n > 0 ? n : 0);
            if (k.encode(static_cast<char32_t>(cp)) != want) {
                ++mismatches;
                ADD_FAILURE() << "encode " << cp;
            }
        }
        // Samples beyond the BMP, plus two values that turn negative when cast to int for POCO.
        // They check that an encoder does not cut a large value to 16 bits and find some unrelated
        // character in its table.
        for (char32_t cp : {char32_t(0x10000), char32_t(0x1F600), char32_t(0x10FFFF), BAD, char32_t(0x80000000)}) {
            unsigned char buf[4];
            const int n = poco->convert(static_cast<int>(cp), buf, 4);
            EXPECT_EQ(k.encode(cp), std::string(reinterpret_cast<char*>(buf), n > 0 ? n : 0));
        }
    }
}

// The own UTF-8 rules answer as Poco::UTF8Encoding for every 1-, 2- and
// 3-byte sequence and for 4-byte sequences over the boundary bytes.
TEST(EncodingCodecs, Utf8AgreesWithPoco) {
    Poco::UTF8Encoding poco;
    int mismatches = 0;
    // Counts every disagreement but reports only the first five. The check on the counter at the
    // end of the test still fails however many were left unreported.
    auto check = [&](const unsigned char* raw) {
        const std::string s(reinterpret_cast<const char*>(raw), 4);
        const char32_t want = static_cast<char32_t>(poco.convert(raw));
        char32_t cp = 0;
        getCPUTF8(s, 0, cp);
        if (cp != want && mismatches++ < 5) ADD_FAILURE() << hex(s) << " " << cp << " != " << want;
    };
    // Lead bytes below E0 need at most two bytes, so the third loop runs once for them with a
    // zero; for E0 to EF it takes all 256 values. That makes 224 * 256 + 16 * 65536 = 1,105,920
    // sequences.
    for (int b0 = 0; b0 < 0xF0; ++b0)
        for (int b1 = 0; b1 < 256; ++b1)
            for (int b2 = 0; b2 < (b0 >= 0xE0 ? 256 : 1); ++b2) {
                const unsigned char raw[4] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                              static_cast<unsigned char>(b2), 0};
                check(raw);
            }
    // Continuation bytes run from 80 to BF, so the values on both sides of each end matter most:
    // 7F and 80, BF and C0. Using ten values for the last two bytes keeps this at 16 * 256 * 100 =
    // 409,600 sequences instead of more than 268 million.
    const int edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int b0 = 0xF0; b0 < 256; ++b0)
        for (int b1 = 0; b1 < 256; ++b1)
            for (int b2 : edges)
                for (int b3 : edges) {
                    const unsigned char raw[4] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                                  static_cast<unsigned char>(b2), static_cast<unsigned char>(b3)};
                    check(raw);
                }
    // The decode checks above compare values only. This loop compares the announced length for
    // every lead byte, with valid continuation bytes behind it.
    for (int b0 = 0; b0 < 256; ++b0) {
        const std::string s = B({b0, 0x80, 0x80, 0x80});
        int want = poco.sequenceLength(reinterpret_cast<const unsigned char*>(s.data()), 4);
        EXPECT_EQ(getCPSize8(s, 0), want) << b0;
    }
    EXPECT_EQ(mismatches, 0);
}

// Runs both byte orders through one body, choosing the POCO object, the codec row and the layout
// of the test bytes from the same flag.
TEST(EncodingCodecs, Utf16AgreesWithPoco) {
    for (bool big : {false, true}) {
        Poco::UTF16Encoding poco(big ? Poco::UTF16Encoding::BIG_ENDIAN_BYTE_ORDER
                                     : Poco::UTF16Encoding::LITTLE_ENDIAN_BYTE_ORDER);
        const Codec& k = codec(big ? 4 : 3);
        int mismatches = 0;
        for (int u = 0; u < 0x10000 && mismatches < 5; ++u) {
            // The second unit is taken from the edges of the surrogate ranges, so every first unit
            // meets a low surrogate, a high one and the ordinary values next to them. Only a high
            // surrogate followed by DC00 to DFFF forms a pair.
            for (int u2 : {0x0041, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDE00, 0xDFFF, 0xE000}) {
                const std::string s =
                    big ? B({u >> 8, u & 0xFF, u2 >> 8, u2 & 0xFF}) : B({u & 0xFF, u >> 8, u2 & 0xFF, u2 >> 8});
                const auto* raw = reinterpret_cast<const unsigned char*>(s.data());
                char32_t cp = 0;
                const int n = k.decode(s, 0, cp);
                if (n != poco.sequenceLength(raw, 4) || cp != static_cast<char32_t>(poco.convert(raw))) {
                    ++mismatches;
                    ADD_FAILURE() << hex(s);
                }
            }
        }
        std::vector<char32_t> cps = {0,        0x41,     0xD800,     0xDFFF,     0xFFFF, 0x10000,
                                     0x10FFFF, 0x110000, 0x7FFFFFFF, 0x80000000, BAD,    0xFFFF0000};
        // The odd stride changes the low and the high bits together and runs past 0x10FFFF, so
        // values that are too large are sampled as well: 288 values in all.
        for (char32_t c = 0; c < 0x120000; c += 0x1001) cps.push_back(c);
        for (char32_t c : cps) {
            unsigned char buf[4];
            const int n = poco.convert(static_cast<int>(c), buf, 4);
            EXPECT_EQ(hex(k.encode(c)), hex(std::string(reinterpret_cast<char*>(buf), n))) << c;
        }
    }
}

TEST(EncodingCodecs, Utf8EncoderAgreesWithPoco) {
    Poco::UTF8Encoding poco;
    // The pairs 7F/80, 7FF/800 and FFFF/10000 are the points where the UTF-8 form grows by a byte.
    // The values from 0x80000000 up are negative as an int, which is what POCO takes; 0xFFFFFF38
    // is -200.
    std::vector<char32_t> cps = {0x7F,     0x80,     0x7FF,      0x800,      0xFFFF, 0x10000,
                                 0x10FFFF, 0x110000, 0x7FFFFFFF, 0x80000000, BAD,    0xFFFFFF38};
    for (char32_t c = 0; c < 0x120000; c += 0x1F) cps.push_back(c);
    for (char32_t c : cps) {
        unsigned char buf[4];
        const int n = poco.convert(static_cast<int>(c), buf, 4);
        ASSERT_EQ(hex(toStringUTF8(c)), hex(std::string(reinterpret_cast<char*>(buf), n))) << c;
    }
}

// Every code point an encoding can write reads back as itself, with the
// length of its bytes; the same holds through the transcoder.
TEST(EncodingCodecs, RoundTripEveryEncoding) {
    for (const Codec& k : codecs()) {
        SCOPED_TRACE(k.name);
        std::vector<char32_t> cps;
        // ASCII writes only the low byte of a code point, so only U+0000 to U+00FF can read back:
        // 0x20AC would be written as AC and return as U+00AC.
        if (k.id == 10) {
            for (char32_t c = 0; c < 256; ++c) cps.push_back(c);
        } else if (k.id == 5 || k.id == 6) {
            // UTF-32 writes any 32-bit value, so a few samples stand for the rest, including two
            // that are not Unicode characters.
            for (char32_t c : {char32_t(0), char32_t(0x41), char32_t(0x1F600), BAD, char32_t(0x12345678)})
                cps.push_back(c);
        } else {
            for (char32_t c = 0; c < 0x110000; ++c) {
                // Surrogates are left out because they do not survive the trip: UTF-8 writes D800
                // as ED A0 80 and reads those bytes as BAD.
                if (c >= 0xD800 && c < 0xE000) continue;
                // Above the BMP only multiples of 97 are kept, with the last code point added by
                // hand, to hold down the run time.
                if (c > 0xFFFF && c % 97 != 0 && c != 0x10FFFF) continue;
                cps.push_back(c);
            }
        }
        std::string utf8;
        std::string encoded;
        int written = 0;
        int failures = 0;
        for (char32_t c : cps) {
            const std::string bytes = k.encode(c);
            if (bytes.empty()) continue;  // not in this encoding
            ++written;
            // Both strings grow by the same character in the same step, and only for characters
            // the encoding can write. Together they become one long text in two encodings, for the
            // transcoder checks after the loop.
            encoded += bytes;
            utf8 += toStringUTF8(c);
            char32_t back = 0;
            const int n = k.decode(bytes, 0, back);
            if ((n != static_cast<int>(bytes.size()) || back != c) && failures++ < 5)
                ADD_FAILURE() << "U+" << std::hex << c << " -> " << hex(bytes) << " -> " << back << " len " << n;
        }
        // A lower bound on how much was tested, since an encoder that always returned an empty
        // string would skip every code point and otherwise pass. The bound is 5 for UTF-32, which
        // is all its samples, 120 for the single-byte pages and 200 for the others.
        EXPECT_GE(written, k.id == 5 || k.id == 6 ? 5 : k.id >= 30 ? 120 : 200);
        // UTF-32 is left out here because its samples include 0x12345678, which lies above
        // U+10FFFF and so cannot be carried through UTF-8.
        if (k.id != 5 && k.id != 6) {
            EXPECT_EQ(utf8ToEnc(utf8, k.id), encoded);
            EXPECT_EQ(encToUtf8(encoded, k.id), utf8);
        }
    }
}

TEST(EncodingTranscode, Table) {
    struct Case {
        std::string text;
        int src;
        int dst;
        std::string want;
    };
    const std::string e = B({0xC3, 0xA9});
    const std::string euro = B({0xE2, 0x82, 0xAC});
    // Equal ids return the text untouched, even for invalid bytes or the unknown id 99; otherwise
    // an unknown or unresolved id on either side gives an empty result. Characters without a form
    // in the target are dropped, so "a", euro, "b" becomes "ab" in id 30. A malformed sequence is
    // dropped as a whole: E2 'A' 'B' 'C' leaves only "C", because E2 claims three bytes. Targets
    // that can write BAD keep a trace of it, such as FF in UTF-8 or FF FF in UTF-16.
    const std::vector<Case> cases = {
        {"abc", 2, 2, "abc"},
        {"abc", 1, 1, "abc"},
        {"abc", 99, 99, "abc"},
        {B({0xFF, 0xFE}), 2, 2, B({0xFF, 0xFE})},
        {"abc", 1, 2, ""},
        {"abc", 2, 1, ""},
        {"abc", 2, 7, ""},
        {"abc", 60, 2, ""},
        {"", 2, 99, ""},
        {"", 99, 2, ""},
        {e, 2, 30, B({0xE9})},
        {e, 2, 10, B({0xE9})},
        {e, 2, 3, B({0xE9, 0x00})},
        {e, 2, 4, B({0x00, 0xE9})},
        {e, 2, 5, B({0xE9, 0, 0, 0})},
        {e, 2, 6, B({0, 0, 0, 0xE9})},
        {euro, 2, 30, ""},
        {euro, 2, 32, B({0xA4})},
        {euro, 2, 53, B({0x80})},
        {"a" + euro + "b", 2, 30, "ab"},
        {B({0xE3, 0x81, 0x82}), 2, 11, B({0x82, 0xA0})},
        {B({0x82, 0xA0}), 11, 2, B({0xE3, 0x81, 0x82})},
        {B({0x41, 0xAA, 0x42}), 54, 2, "AB"},
        {B({0x41, 0xFF, 0x42}), 12, 2, "AB"},
        {B({0x41, 0x00, 0x42, 0x00}), 3, 2, "AB"},
        {B({0x41, 0x00, 0x42, 0x00}), 4, 2, B({0xE4, 0x84, 0x80, 0xE4, 0x88, 0x80})},
        {B({0x41, 0, 0, 0, 0x42, 0}), 5, 2, "AB"},
        {B({0xFF}), 2, 30, ""},
        {B({0xFF}), 2, 3, B({0xFF, 0xFF})},
        {B({0xFF}), 2, 5, B({0xFF, 0xFF, 0xFF, 0xFF})},
        {B({0xFF}), 2, 10, B({0xFF})},
        {B({0xE2, 'A', 'B', 'C'}), 2, 30, "C"},
        {B({0xE9, 0xA4}), 30, 32, B({0xE9})},
        {B({0x80, 0xE9}), 53, 32, B({0xA4, 0xE9})},
        {B({0x82}), 11, 2, B({0xFF})},
        {B({'x', 0x82}), 11, 3, B({'x', 0x00, 0xFF, 0xFF})},
        {B({'x', 0x82}), 11, 30, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.text) + " " + std::to_string(c.src) + "->" + std::to_string(c.dst));
        EXPECT_EQ(hex(encSrcToDst(c.text, c.src, c.dst)), hex(c.want));
        // The pointer and length form must agree with the string form. The two shorthand functions
        // are checked only in rows where UTF-8 is the side they fix.
        EXPECT_EQ(hex(encSrcToDst(c.text.data(), c.text.size(), c.src, c.dst)), hex(c.want));
        if (c.src == 2) {
            EXPECT_EQ(hex(utf8ToEnc(c.text, c.dst)), hex(c.want));
        }
        if (c.dst == 2) {
            EXPECT_EQ(hex(encToUtf8(c.text, c.src)), hex(c.want));
        }
    }
}

// A null pointer is accepted only together with length 0, where it means empty text. With any
// other length the call must throw before it reads, and the string_view form follows the same
// rule.
TEST(EncodingTranscode, NullTextWithLengthThrows) {
    EXPECT_THROW(encSrcToDst(nullptr, 3, 2, 30), std::logic_error);
    EXPECT_EQ(encSrcToDst(nullptr, 0, 2, 30), "");
    EXPECT_THROW(encSrcToDst(std::string_view(nullptr, 2), 2, 3), std::logic_error);
}

// Sequences cut short by the end of the text: the bytes that follow the text
// in memory must not be read. The texts sit in exactly sized heap blocks (the
// sanitizer build catches any read past them), and the string forms hold
// bytes after their terminating NUL that would change the result if read.
TEST(EncodingTranscode, TruncatedInputStaysInBounds) {
    struct Case {
        std::string text;
        int src;
        int dst;
        std::string want;
    };
    // A missing byte counts as zero where that can still complete a unit: 42 alone at the end of
    // little-endian UTF-16 is U+0042. A cut multi-byte sequence gives BAD instead, which shows as
    // FF in UTF-8 and vanishes in id 30. In the id 6 row, 41 00 00 00 is too large for UTF-8 and
    // is dropped, and the tail 00 00 42 reads as 0x4200, written E4 88 80.
    const std::vector<Case> cases = {
        {B({'a', 0xE2, 0x82}), 2, 3, B({'a', 0, 0xFF, 0xFF})},
        {B({'a', 0xF0}), 2, 3, B({'a', 0, 0xFF, 0xFF})},
        {B({'a', 0xC3}), 2, 30, "a"},
        {B({0x41, 0x00, 0x3D, 0xD8}), 3, 2, B({'A', 0xFF})},
        {B({0x41, 0x00, 0x42}), 3, 2, "AB"},
        {B({0x00, 0x41, 0xD8}), 4, 2, B({'A', 0xFF})},
        {B({0x41, 0, 0, 0, 0x42}), 5, 2, "AB"},
        {B({0x41, 0, 0, 0, 0, 0, 0x42}), 6, 2, B({0xE4, 0x88, 0x80})},
        {B({0x41, 0x82}), 11, 2, B({'A', 0xFF})},
        {B({0x41, 0xB0}), 13, 2, B({'A', 0xFF})},
        {B({0x41, 0xB0}), 13, 30, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.text) + " " + std::to_string(c.src) + "->" + std::to_string(c.dst));
        // Allocated without room for a terminating NUL, so even one byte read past the text leaves
        // the block.
        std::unique_ptr<char[]> exact(new char[c.text.size()]);
        std::memcpy(exact.get(), c.text.data(), c.text.size());
        EXPECT_EQ(hex(encSrcToDst(exact.get(), c.text.size(), c.src, c.dst)), hex(c.want));
    }

    // A UTF-16 high surrogate at the end, with a low surrogate lying after the
    // terminating NUL: read, it would complete a valid pair.
    std::string s16 = B({0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDE});
    s16.resize(2);
    char32_t cp = 0;
    // The reported length is 4 although only two bytes are left. A caller that advances by it
    // lands beyond the end, so loops must test for position below size, not for equality with it.
    EXPECT_EQ(getCPUTF16L(s16, 0, cp), 4);
    EXPECT_EQ(cp, BAD);
    EXPECT_EQ(getCPUTF16L(s16, 0), BAD);

    std::string s32 = B({0x41, 0, 0, 0, 0x42, 0, 0x11, 0x22});
    // Shrinking puts a NUL at index 6 and leaves 22 at index 7. Read as part of the unit at
    // position 4, those bytes would give 0x22000042 instead of U+0042.
    s32.resize(6);
    EXPECT_EQ(getCPUTF32L(s32, 4), U'B');
    EXPECT_EQ(getCP(s32, 4, cp, 5), 4);
    EXPECT_EQ(cp, U'B');
    std::string s32b = B({0, 0, 0x42, 0x11});
    // Leaves two zero bytes, with 11 still lying at index 3. A decoder that read all four places
    // would return 0x11 rather than 0.
    s32b.resize(2);
    EXPECT_EQ(getCPUTF32B(s32b, 0), 0u);

    std::string s8 = B({'a', 0xE2, 0x82, 0xAC, 0xAC});
    s8.resize(2);
    // The lead byte alone sets the length: E2 announces 3 although it is the last byte of the
    // text, and the value is then BAD.
    EXPECT_EQ(getCPSize8(s8, 1), 3);
    EXPECT_EQ(getCPUTF8(s8, 1), BAD);

    std::string dbcs = B({0x82, 0xA0});
    dbcs.resize(1);
    // A lead byte cut off from its trail byte still counts as two bytes with the value BAD. It is
    // not treated like an undefined byte, which would have length 0 and be skipped.
    EXPECT_EQ(getCPCP932(dbcs, 0, cp), 2);
    EXPECT_EQ(getCPCP932(dbcs, 0), BAD);
}

TEST(EncodingTranscode, Utf8ToUtf32) {
    struct Case {
        std::string text;
        std::u32string want;
    };
    // Unlike conversion to a code page, nothing is dropped here: each malformed or cut-off
    // sequence leaves one BAD unit, so FF 'a' gives two units and 'a' E2 82 gives two as well.
    const std::vector<Case> cases = {
        {"", U""},
        {"a" + B({0xC3, 0xA9}), U"a\u00E9"},
        {B({0xF0, 0x9F, 0x98, 0x80, 'z'}), U"\U0001F600z"},
        {B({0xFF, 'a'}), std::u32string{BAD, U'a'}},
        {B({'a', 0xE2, 0x82}), std::u32string{U'a', BAD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.text));
        EXPECT_EQ(utf8ToUtf32(c.text), c.want);
        // the same units as going through the UTF-32 bytes of the host's order
        const std::string bytes = encSrcToDst(c.text, 2, isBigEndian ? 6 : 5);
        // An ASSERT, because memcmp below reads bytes.size() bytes from both buffers and would run
        // past the expected one if the sizes differed.
        ASSERT_EQ(bytes.size(), c.want.size() * 4);
        EXPECT_EQ(std::memcmp(bytes.data(), c.want.data(), bytes.size()), 0);
    }
}

TEST(EncodingDefault, LocaleNames) {
    // Names that give no byte order resolve to the order of the host, so the expected ids have to
    // be worked out at run time.
    const int utf16 = isBigEndian ? 4 : 3;
    const int utf32 = isBigEndian ? 6 : 5;
    // Names without a recognised Unicode encoding, among them "C", "POSIX", the empty string and
    // "de_DE.ISO-8859-1", fall back to UTF-8. When a name contains more than one encoding, as
    // "xx.utf-8.utf16l" does, UTF-8 wins.
    const std::vector<std::pair<const char*, int>> cases = {
        {"en_US.UTF-8", 2},
        {"en_US.utf8", 2},
        {"C.UTF-8", 2},
        {"C", 2},
        {"POSIX", 2},
        {"de_DE.ISO-8859-1", 2},
        {"", 2},
        {"xx.utf16le", 3},
        {"xx.UTF-16LE", 3},
        {"xx.utf16be", 4},
        {"xx.UTF-16BE", 4},
        {"xx.utf16", utf16},
        {"xx.UTF-16", 2},
        {"xx.utf32", utf32},
        {"xx.UTF-32", utf32},
        {"xx.utf-8.utf16l", 2},
        {"LC_CTYPE=en_US.UTF-8;LC_NUMERIC=C", 2},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(encodingOfLocaleName(name), want) << name;
}

// Only id 1 is resolved. Every other id comes back unchanged, even one that names no encoding,
// such as 7 or -1, so the result still has to be checked with isEncodingId where that matters.
TEST(EncodingDefault, IdsOtherThanDefaultPassThrough) {
    for (int id : {2, 7, 0, -1, 30, 99}) EXPECT_EQ(getBestEncoding(id), id);
}

TEST(EncodingDefault, MissingLocaleGivesUtf8) {
    const support::ScopedEnv locale("LC_ALL");
    for (const char* name : {"C.UTF-8", "C", "zz_ZZ.UTF-16", "no_such_locale"}) {
        locale.set(name);
        // Starts at a value that no encoding has. If the call throws, got keeps it and the second
        // check fails too, instead of passing on a leftover result.
        int got = -1;
        EXPECT_NO_THROW(got = getBestEncoding(1)) << name;
        EXPECT_EQ(got, 2) << name;
    }
}

namespace {

// The conversion loop written plainly with the per-code-point codecs: decode
// with the dispatcher, skip one byte where nothing decodes, append the
// target's encoding of each code point.
std::string stepwise(const std::string& text, int src, int dst) {
    // Serves as the reference for the faster paths of encSrcToDst, so it must stay this simple and
    // must not call the transcoder itself.
    std::string out;
    unsigned long pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        const int n = getCP(text, pos, cp, src);
        // Without the one-byte step, an undefined byte would keep the loop at the same position
        // for ever.
        if (n == 0) {
            ++pos;
            continue;
        }
        out += codec(dst).encode(cp);
        // The length of a cut-off last sequence can carry pos past the end of the text; the loop
        // condition then simply ends the loop.
        pos += static_cast<unsigned long>(n);
    }
    return out;
}

// A linear congruential generator in unsigned 32-bit arithmetic, where wrapping is well defined.
// The same seed therefore gives the same text on every platform, and a failure can be repeated.
std::string randomBytes(std::size_t n, std::uint32_t seed) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top eight bits, since the low bits of such a generator repeat with short
        // periods. When the test below picks the raw byte it can be anything from 00 to FF;
        // otherwise 0x20 + v % 0x5F keeps it within printable ASCII, 20 to 7E.
        const std::uint32_t v = seed >> 24;
        // mostly ASCII runs, so the fast paths for runs get their share
        s.push_back(static_cast<char>((seed >> 8) % 3 == 0 ? v : 0x20 + v % 0x5F));
    }
    return s;
}

}  // namespace

// Long texts take the table-driven paths of the transcoder, short ones the
// general loop; both must give what the codecs give one code point at a time,
// for every pair of encodings and for texts with invalid bytes and cut-off
// ends.
TEST(EncodingTranscode, AgreesWithStepwiseCodecs) {
    // The lengths cover both the short and the long way through the transcoder. All are odd, so a
    // UTF-16 or UTF-32 source ends in the middle of a unit.
    const std::vector<std::string> texts = {randomBytes(37, 1), randomBytes(3001, 2), randomBytes(4099, 3)};
    for (const Codec& from : codecs()) {
        // a text that is valid in the source encoding: many code points encoded
        std::string valid;
        // The code point grows by about half each time, 0x20, 0x31, 0x4A, 0x70 and so on, and
        // starts again at 0x21 once it has reached 0x3000. Code points that the source cannot
        // write add nothing, but each round passes through ASCII again, so the text keeps growing
        // until it reaches 3000 bytes.
        for (char32_t c = 0x20; valid.size() < 3000; c = c < 0x3000 ? c * 3 / 2 + 1 : 0x21) valid += from.encode(c);
        for (const Codec& to : codecs()) {
            // For equal ids encSrcToDst returns the text as it is, invalid bytes included, while
            // stepwise would decode it and drop or rewrite them.
            if (from.id == to.id) continue;
            for (const std::string& text : {texts[0], texts[1], texts[2], valid}) {
                SCOPED_TRACE(std::string(from.name) + " -> " + to.name + " size " + std::to_string(text.size()));
                const std::string got = encSrcToDst(text, from.id, to.id);
                const std::string want = stepwise(text, from.id, to.id);
                ASSERT_EQ(got.size(), want.size());
                // Compared inside ASSERT_TRUE so that a mismatch does not print thousands of
                // unreadable bytes; the trace line names the pair and the size.
                ASSERT_TRUE(got == want);
            }
        }
    }
}

// Results of several hundred KB are filled chunk by chunk.
TEST(EncodingTranscode, LongTextsAgreeWithStepwiseCodecs) {
    const std::string text = randomBytes(700001, 7);
    for (const auto& [src, dst] : std::vector<std::pair<int, int>>{{2, 3}, {30, 2}, {11, 6}, {3, 2}, {54, 5}}) {
        SCOPED_TRACE(std::to_string(src) + " -> " + std::to_string(dst));
        const std::string got = encSrcToDst(text, src, dst);
        const std::string want = stepwise(text, src, dst);
        // Makes sure the result really is long enough to need several chunks. If the text were
        // shortened, the comparison below could pass without reaching that code.
        EXPECT_GT(want.size(), 300000u);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

// The strict conversion of one-byte sources takes runs of ASCII eight bytes
// at a time: at every offset of a high byte within those eight, and for a
// byte without a character or a target without a form for one, it converts
// what converting byte by byte gives and stops where that stops.
TEST(EncodingStrict, ByteSourcesAgreeWithByteByByteAtEveryOffset) {
    // A fixed seed, so repeated runs with the same C library build the same texts.
    std::srand(88);
    const unsigned char high[] = {0xE9, 0xFC, 0x81, 0xA4, 0x80};
    for (const auto& [src, dst] : std::vector<std::pair<int, int>>{
             {ENC_LATIN1, ENC_UTF8}, {ENC_WIN1250 + 2, ENC_UTF8}, {ENC_LATIN1, ENC_UTF16L}, {ENC_LATIN1, ENC_ASCII}}) {
        for (int round = 0; round < 300; ++round) {
            // Lengths run from 0 to 39, which covers empty text, texts shorter than one group of
            // eight, and several groups with a remainder.
            std::string text(static_cast<std::size_t>(std::rand() % 40), 'a');
            for (char& ch : text) {
                const int pick = std::rand() % 10;
                // About one byte in ten is high; the rest are 'b' to 'j'. High bytes thus fall at
                // changing offsets, with ASCII runs of different lengths between them.
                ch = pick == 0 ? static_cast<char>(high[std::rand() % 5]) : static_cast<char>('a' + pick);
            }
            SCOPED_TRACE(std::to_string(src) + " -> " + std::to_string(dst) + " of " + std::to_string(text.size()));
            std::string want;
            std::size_t wantUsed = 0;
            ConvertStop wantStop = ConvertStop::Done;
            // Builds the expected result by converting each byte in a call of its own. The first
            // byte that does not convert ends the loop and sets the stop reason, and wantUsed then
            // counts the bytes before it.
            for (char ch : text) {
                char one[16];
                const ConvertStep step = convertStrict(std::string_view(&ch, 1), src, dst, true, one);
                if (step.stop != ConvertStop::Done) {
                    wantStop = step.stop;
                    break;
                }
                want.append(one, step.written);
                ++wantUsed;
            }
            // strictRoom gives the buffer size for a source, a target and a length; convertStrict
            // is handed only a bare pointer, so the caller has to allocate by it.
            std::vector<char> room(strictRoom(src, dst, text.size()));
            const ConvertStep got = convertStrict(text, src, dst, true, room.data());
            EXPECT_EQ(got.stop, wantStop);
            EXPECT_EQ(got.used, wantUsed);
            // Checked after an early stop too: whatever was converted before the stop must already
            // be in the buffer and counted in written.
            EXPECT_EQ(std::string(room.data(), got.written), want);
        }
    }
}

// The strict conversion takes a character exactly when the target carries it
// unchanged: its bytes in the target read back as the same character (ASCII:
// U+0000 to U+00FF, the bytes of the same value). Every code point of the
// BMP and samples above it go from UTF-32 into each encoding, and back from
// each encoding where they have a form. Surrogates and values above U+10FFFF
// are no characters of the source.
TEST(EncodingStrict, AcceptsExactlyWhatReadsBackUnchanged) {
    std::vector<char32_t> points;
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) points.push_back(cp);
    for (char32_t cp : {0x10000u, 0x1F600u, 0x20000u, 0x2A6D6u, 0xE0001u, 0xFFFFDu, 0x10FFFFu, 0x110000u, 0xFFFFFFFEu})
        points.push_back(cp);
    // One small buffer is enough for all calls, because each converts a single character.
    char out[64];
    for (const Codec& to : codecs()) {
        SCOPED_TRACE(to.name);
        std::size_t accepted = 0;
        for (char32_t cp : points) {
            const std::string form = to.encode(cp);
            char32_t back = 0xFFFFFFFF;
            // The test for "unchanged": the target has a form, decoding uses all of its bytes, and
            // the same code point returns. U+20AC in ASCII fails the last part, since it is
            // written as AC and reads back as U+00AC.
            const bool exact = !form.empty() && to.decode(form, 0, back) == static_cast<int>(form.size()) && back == cp;
            const bool scalar = cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
            // When the target is UTF-32 little-endian as well, source and target are equal, yet
            // surrogates and values that are too large must still be refused. The strict
            // conversion checks its input even where encSrcToDst would return it untouched.
            const ConvertStep there = convertStrict(toStringUTF32L(cp), ENC_UTF32L, to.id, true, out);
            // An invalid source comes before the question of a form. D800 has a UTF-8 form in the
            // encoder, and UTF-32 can write 0x110000, but both must be reported as Invalid, not as
            // Done or NoForm.
            const ConvertStop want = !scalar ? ConvertStop::Invalid : exact ? ConvertStop::Done : ConvertStop::NoForm;
            ASSERT_EQ(there.stop, want) << "U+" << std::hex << cp;
            if (want != ConvertStop::Done) {
                // The rejected character is not counted as used, so the caller can tell where in
                // the source the conversion stopped.
                EXPECT_EQ(there.used, 0u);
                continue;
            }
            ++accepted;
            ASSERT_EQ(there.used, 4u);
            ASSERT_EQ(std::string(out, there.written), form) << "U+" << std::hex << cp;
            // The way back starts from the codec's own bytes, so both directions are held to the
            // same form and not merely to each other.
            const ConvertStep home = convertStrict(form, to.id, ENC_UTF32L, true, out);
            ASSERT_EQ(home.stop, ConvertStop::Done) << "U+" << std::hex << cp;
            ASSERT_EQ(home.used, form.size());
            ASSERT_EQ(std::string(out, home.written), toStringUTF32L(cp)) << "U+" << std::hex << cp;
        }
        // Every encoding carries ASCII; the one-byte ones at most 256 characters.
        EXPECT_GE(accepted, 128u);
        if (to.id == ENC_ASCII) {
            EXPECT_EQ(accepted, 256u);
        }
    }
}

// ASCII is one byte per code point both ways: bytes 80 to FF are U+0080 to
// U+00FF, so text with them converts to and from ASCII unchanged, whatever
// the length (the long form takes the byte table, the short one the loop).
TEST(EncodingStrict, AsciiCarriesEveryByte) {
    // Holds all 256 byte values, with the NUL first, so a conversion that stopped at a zero byte
    // would fail at once. The last text below repeats them four times, 1024 bytes, to reach the
    // long form.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    for (const std::string& text : {std::string("caf\xE9\n"), bytes, bytes + bytes + bytes + bytes}) {
        // The UTF-8 side needs more room than the source: each byte from 80 up becomes two, as E9
        // becomes C3 A9.
        std::vector<char> room(strictRoom(ENC_ASCII, ENC_UTF8, text.size()));
        const ConvertStep up = convertStrict(text, ENC_ASCII, ENC_UTF8, true, room.data());
        ASSERT_EQ(up.stop, ConvertStop::Done);
        const std::string utf8(room.data(), up.written);
        // Where every character has a form, the strict and the lenient conversion must give the
        // same bytes.
        EXPECT_EQ(utf8, encSrcToDst(text, ENC_ASCII, ENC_UTF8));
        std::vector<char> back(strictRoom(ENC_UTF8, ENC_ASCII, utf8.size()));
        const ConvertStep down = convertStrict(utf8, ENC_UTF8, ENC_ASCII, true, back.data());
        ASSERT_EQ(down.stop, ConvertStop::Done);
        EXPECT_EQ(std::string(back.data(), down.written), text);
    }
    char out[16];
    // The plain ASCII encoder would keep the low byte and write 00 here. The strict conversion
    // refuses instead, and its used count of 1 covers the 'a' that was converted before the stop.
    const ConvertStep wide = convertStrict("a\xC4\x80", ENC_UTF8, ENC_ASCII, true, out);  // U+0100
    EXPECT_EQ(wide.stop, ConvertStop::NoForm);
    EXPECT_EQ(wide.used, 1u);
}
