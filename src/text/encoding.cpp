// The code-page layer: one-code-point codecs for every supported encoding
// and the transcoder built from them.
//
// The character sets come from POCO's encoding classes. Asking a POCO object
// for every code point is slow (virtual calls, binary searches in the
// double-byte tables), so each code page is asked once, on its first use, for
// every byte, byte pair and BMP code point, and the answers are kept in
// tables. The tables hold exactly what the POCO objects answer, so the
// results are the same as asking them each time. Values outside the tables
// (code points above U+FFFF, negative values) still go to the POCO object.
// UTF-8, UTF-16, UTF-32 and ASCII are plain arithmetic; the UTF-8 and UTF-16
// rules agree with Poco::UTF8Encoding and Poco::UTF16Encoding (the tests
// compare them).
//
// Bounds: every decoder reads 4 bytes from a pointer. Where fewer than 4
// bytes of the text are left, it reads from a zero-padded copy instead, so a
// sequence cut short by the end of the text is completed with zero bytes and
// nothing past the end is read.

#include "text/encoding.h"

#include <Poco/Latin1Encoding.h>
#include <Poco/Latin2Encoding.h>
#include <Poco/Latin9Encoding.h>
#include <Poco/TextEncoding.h>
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
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <locale>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "text/globals.h"
#include "text/textutil.h"
#include "text/utf8.h"

namespace Parlune {

const std::map<std::string, int> encNames = {
    {"default", 1},  {"utf8", 2},     {"utf16l", 3},   {"utf16b", 4},   {"utf32l", 5},   {"utf32b", 6},
    {"ascii", 10},   {"cp932", 11},   {"cp936", 12},   {"cp949", 13},   {"cp950", 14},   {"latin1", 30},
    {"latin2", 31},  {"latin9", 32},  {"win847", 50},  {"win1250", 51}, {"win1251", 52}, {"win1252", 53},
    {"win1253", 54}, {"win1254", 55}, {"win1255", 56}, {"win1256", 57}, {"win1257", 58}, {"win1258", 59}};

// The per-code-point workers sit in the inner loop of the transcoder.
#define PARLUNE_INLINE __attribute__((always_inline)) inline
#define PARLUNE_INLINE_LAMBDA __attribute__((always_inline))

namespace {

constexpr char32_t INVALID = 0xFFFFFFFF;

bool isPageId(int id) {
    return (id >= ENC_CP932 && id <= ENC_CP950) || (id >= ENC_LATIN1 && id <= ENC_LATIN9) ||
           (id >= ENC_WIN874 && id <= ENC_WIN1258);
}

// ---------------------------------------------------------------------------
// Bounded reading: a pointer to 4 readable bytes at pos.

struct Window {
    unsigned char pad[4];
    const unsigned char* p;
    Window(const std::string& text, unsigned long pos) {
        const std::size_t size = text.size();
        if (pos < size && size - pos >= 4) {
            p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        } else {
            std::memset(pad, 0, sizeof pad);
            if (pos < size) std::memcpy(pad, text.data() + pos, size - pos);
            p = pad;
        }
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

// ---------------------------------------------------------------------------
// UTF-8

// Length that a byte in lead position announces.
constexpr std::array<unsigned char, 256> makeUtf8Len() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[b] = b >= 0xC0 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF7 ? 4 : 1;
    }
    return t;
}
constexpr std::array<unsigned char, 256> utf8Len = makeUtf8Len();

inline bool cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Well-formed UTF-8 in the sense of the Unicode standard (no overlong forms,
// no surrogates, nothing above U+10FFFF), as Poco::UTF8Encoding::isLegal.
struct DecUtf8 {
    PARLUNE_INLINE int operator()(const unsigned char* p, char32_t& cp) const {
        const unsigned b0 = p[0];
        if (b0 < 0x80) {
            cp = b0;
            return 1;
        }
        const int n = utf8Len[b0];
        switch (n) {
        case 2:
            cp = (b0 >= 0xC2 && cont(p[1])) ? ((b0 & 0x1F) << 6) | (p[1] & 0x3F) : INVALID;
            break;
        case 3: {
            const unsigned b1 = p[1];
            const bool ok = (b0 == 0xE0   ? b1 >= 0xA0 && b1 <= 0xBF
                             : b0 == 0xED ? b1 >= 0x80 && b1 <= 0x9F
                                          : cont(b1)) &&
                            cont(p[2]);
            cp = ok ? ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (p[2] & 0x3F) : INVALID;
            break;
        }
        case 4: {
            const unsigned b1 = p[1];
            const bool ok = (b0 == 0xF0   ? b1 >= 0x90 && b1 <= 0xBF
                             : b0 == 0xF4 ? b1 >= 0x80 && b1 <= 0x8F
                             : b0 < 0xF4  ? cont(b1)
                                          : false) &&
                            cont(p[2]) && cont(p[3]);
            cp = ok ? ((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F) : INVALID;
            break;
        }
        default:  // continuation byte or F8-FF in lead position
            cp = INVALID;
            break;
        }
        return n;
    }
};

// As Poco::UTF8Encoding::convert(int, buffer, 4): the value read as a signed
// int; negative values give their low byte, values above U+10FFFF nothing.
struct EncUtf8 {
    PARLUNE_INLINE int operator()(char32_t cp, unsigned char* out) const {
        if (static_cast<std::int32_t>(cp) < 0) {
            out[0] = static_cast<unsigned char>(cp & 0xFF);
            return 1;
        }
        return encodeCP(cp, reinterpret_cast<char*>(out));
    }
};

// ---------------------------------------------------------------------------
// UTF-16, as Poco::UTF16Encoding: a high surrogate takes the next unit with
// it (a pair, or the invalid value when the next unit is no low surrogate);
// any other unit stands for itself.

template <bool Big>
inline unsigned unit16(const unsigned char* p) {
    return Big ? (unsigned(p[0]) << 8) | p[1] : (unsigned(p[1]) << 8) | p[0];
}

template <bool Big>
struct DecUtf16 {
    PARLUNE_INLINE int operator()(const unsigned char* p, char32_t& cp) const {
        const unsigned u = unit16<Big>(p);
        if (u < 0xD800 || u >= 0xDC00) {
            cp = u;
            return 2;
        }
        const unsigned u2 = unit16<Big>(p + 2);
        cp = (u2 >= 0xDC00 && u2 < 0xE000) ? (((u & 0x3FF) << 10) | (u2 & 0x3FF)) + 0x10000 : INVALID;
        return 4;
    }
};

template <bool Big>
inline void putUnit16(unsigned u, unsigned char* out) {
    out[Big ? 0 : 1] = static_cast<unsigned char>((u >> 8) & 0xFF);
    out[Big ? 1 : 0] = static_cast<unsigned char>(u & 0xFF);
}

// Values up to U+FFFF (negative ones included) are one unit of their low 16
// bits; larger values a surrogate pair of their low 20 bits above 0x10000.
template <bool Big>
struct EncUtf16 {
    PARLUNE_INLINE int operator()(char32_t cp, unsigned char* out) const {
        const std::int32_t v = static_cast<std::int32_t>(cp);
        if (v <= 0xFFFF) {
            putUnit16<Big>(static_cast<unsigned>(v) & 0xFFFF, out);
            return 2;
        }
        const std::uint32_t c = static_cast<std::uint32_t>(v) - 0x10000;
        putUnit16<Big>(0xD800 + ((c >> 10) & 0x3FF), out);
        putUnit16<Big>(0xDC00 + (c & 0x3FF), out + 2);
        return 4;
    }
};

// ---------------------------------------------------------------------------
// UTF-32 and ASCII: the bytes as they are, in the named order on every host.
// The units are put together and taken apart by shifts, which gives the
// same values on hosts of either byte order without testing which one runs.

template <bool Big>
struct DecUtf32 {
    PARLUNE_INLINE int operator()(const unsigned char* p, char32_t& cp) const {
        cp = Big ? (char32_t(p[0]) << 24) | (char32_t(p[1]) << 16) | (char32_t(p[2]) << 8) | p[3]
                 : (char32_t(p[3]) << 24) | (char32_t(p[2]) << 16) | (char32_t(p[1]) << 8) | p[0];
        return 4;
    }
};

template <bool Big>
struct EncUtf32 {
    PARLUNE_INLINE int operator()(char32_t cp, unsigned char* out) const {
        for (int i = 0; i < 4; ++i) {
            out[Big ? 3 - i : i] = static_cast<unsigned char>((cp >> (8 * i)) & 0xFF);
        }
        return 4;
    }
};

struct DecAscii {
    PARLUNE_INLINE int operator()(const unsigned char* p, char32_t& cp) const {
        cp = p[0];
        return 1;
    }
};

struct EncAscii {
    PARLUNE_INLINE int operator()(char32_t cp, unsigned char* out) const {
        out[0] = static_cast<unsigned char>(cp & 0xFF);
        return 1;
    }
};

// ---------------------------------------------------------------------------
// Code pages: the answers of the POCO object, taken once.

struct PageTables {
    std::unique_ptr<Poco::TextEncoding> worker;
    std::array<unsigned char, 256> len{};  // sequenceLength at a first byte, below 0 as 0
    std::array<char32_t, 256> single{};    // convert of a byte that is no lead byte
    std::vector<char32_t> pair;            // convert of lead * 256 + trail (double-byte pages)
    std::vector<unsigned char> encLen;     // bytes written for each BMP code point
    std::vector<std::uint16_t> encBytes;   // those bytes, first byte in the low half
    bool singleByte = true;                // no byte starts a longer sequence
};

std::unique_ptr<Poco::TextEncoding> makeWorker(int id) {
    switch (id) {
    case ENC_CP932:
        return std::make_unique<Poco::Windows932Encoding>();
    case ENC_CP936:
        return std::make_unique<Poco::Windows936Encoding>();
    case ENC_CP949:
        return std::make_unique<Poco::Windows949Encoding>();
    case ENC_CP950:
        return std::make_unique<Poco::Windows950Encoding>();
    case ENC_LATIN1:
        return std::make_unique<Poco::Latin1Encoding>();
    case ENC_LATIN2:
        return std::make_unique<Poco::Latin2Encoding>();
    case ENC_LATIN9:
        return std::make_unique<Poco::Latin9Encoding>();
    case ENC_WIN874:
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

std::unique_ptr<PageTables> buildTables(int id) {
    auto t = std::make_unique<PageTables>();
    t->worker = makeWorker(id);
    const Poco::TextEncoding& w = *t->worker;
    bool anyLead = false;
    for (int b = 0; b < 256; ++b) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(b), 0, 0, 0};
        const int n = w.sequenceLength(bytes, 4);
        t->len[b] = static_cast<unsigned char>(n < 0 ? 0 : n);
        t->single[b] = static_cast<char32_t>(w.convert(bytes));
        if (n >= 2) anyLead = true;
    }
    t->singleByte = !anyLead;
    if (anyLead) {
        t->pair.assign(65536, INVALID);
        for (int b = 0; b < 256; ++b) {
            if (t->len[b] < 2) continue;
            for (int c = 0; c < 256; ++c) {
                const unsigned char bytes[4] = {static_cast<unsigned char>(b), static_cast<unsigned char>(c), 0, 0};
                t->pair[(b << 8) | c] = static_cast<char32_t>(w.convert(bytes));
            }
        }
    }
    t->encLen.assign(65536, 0);
    t->encBytes.assign(65536, 0);
    for (int cp = 0; cp < 65536; ++cp) {
        unsigned char buf[4] = {0, 0, 0, 0};
        const int n = w.convert(cp, buf, 4);
        if (n >= 1 && n <= 2) {
            t->encLen[cp] = static_cast<unsigned char>(n);
            t->encBytes[cp] = static_cast<std::uint16_t>(buf[0] | (buf[1] << 8));
        } else if (n > 2) {
            t->encLen[cp] = 0xFF;  // longer than the table holds: ask the worker
        }
    }
    return t;
}

// Tables of a code page id (isPageId), built on first use, once per process.
// They are never destroyed: code that runs while the process shuts down (a
// last log line, say) may still convert text after this file's statics are
// gone.
const PageTables& pageTables(int id) {
    static std::array<std::once_flag, 60> once;
    static std::array<const PageTables*, 60> tables{};
    std::call_once(once[id], [id] { tables[id] = buildTables(id).release(); });
    return *tables[id];
}

struct DecPage {
    const PageTables* t;
    PARLUNE_INLINE int operator()(const unsigned char* p, char32_t& cp) const {
        const unsigned b = p[0];
        const int n = t->len[b];
        if (n == 1) {
            cp = t->single[b];
        } else if (n == 2) {
            cp = t->pair[(b << 8) | p[1]];
        } else if (n > 2) {
            cp = static_cast<char32_t>(t->worker->convert(p));
        }
        return n;
    }
    // The value without asking for the length first: undefined bytes give the
    // invalid value, as the worker's convert does.
    char32_t value(const unsigned char* p) const {
        const unsigned b = p[0];
        const int n = t->len[b];
        if (n == 2) return t->pair[(b << 8) | p[1]];
        if (n > 2) return static_cast<char32_t>(t->worker->convert(p));
        return t->single[b];
    }
};

struct EncPage {
    const PageTables* t;
    PARLUNE_INLINE int operator()(char32_t cp, unsigned char* out) const {
        if (cp <= 0xFFFF && t->encLen[cp] != 0xFF) {
            const int n = t->encLen[cp];
            const std::uint16_t bytes = t->encBytes[cp];
            out[0] = static_cast<unsigned char>(bytes & 0xFF);
            out[1] = static_cast<unsigned char>(bytes >> 8);
            return n;
        }
        const int n = t->worker->convert(static_cast<int>(cp), out, 4);
        return n < 0 ? 0 : n > 4 ? 4 : n;
    }
};

// ---------------------------------------------------------------------------
// Codec functions from the workers.

template <class Dec>
int decodeAt(const Dec& dec, const std::string& text, unsigned long pos, char32_t& cp) {
    Window w(text, pos);
    char32_t value = 0;
    const int n = dec(w.p, value);
    if (n >= 1) cp = value;
    return n;
}

template <class Dec>
char32_t valueAt(const Dec& dec, const std::string& text, unsigned long pos) {
    Window w(text, pos);
    char32_t value = INVALID;
    dec(w.p, value);
    return value;
}

template <class Enc>
std::string encodeOne(const Enc& enc, char32_t cp) {
    unsigned char buf[4] = {0, 0, 0, 0};
    const int n = enc(cp, buf);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

int pageSize(int id, const std::string& text, unsigned long pos) {
    Window w(text, pos);
    return pageTables(id).len[w.p[0]];
}

char32_t pageValue(int id, const std::string& text, unsigned long pos) {
    Window w(text, pos);
    return DecPage{&pageTables(id)}.value(w.p);
}

int pageDecode(int id, const std::string& text, unsigned long pos, char32_t& cp) {
    return decodeAt(DecPage{&pageTables(id)}, text, pos, cp);
}

std::string pageEncode(int id, char32_t cp) { return encodeOne(EncPage{&pageTables(id)}, cp); }

// ---------------------------------------------------------------------------
// The transcoding loop, one instance per pair of worker kinds.

// Most bytes one input byte can turn into, for reserving the result.
std::size_t outPerInByte(int src, int dst) {
    const bool wideSrc = src == ENC_UTF16L || src == ENC_UTF16B || src == ENC_UTF32L || src == ENC_UTF32B;
    switch (dst) {
    case ENC_UTF8:
        return wideSrc ? 2 : src == ENC_UTF8 ? 1 : 3;
    case ENC_UTF16L:
    case ENC_UTF16B:
        return wideSrc ? 1 : 2;
    case ENC_UTF32L:
    case ENC_UTF32B:
        return wideSrc ? 2 : 4;
    default:
        return wideSrc ? 1 : 2;
    }
}

// The result is reserved for its largest size and grown chunk by chunk
// inside that room, so only the pages that get written are touched. Large
// results ask for transparent huge pages: filling a fresh 100 MB buffer
// page by page costs more than the conversion itself.
class OutBuffer {
public:
    explicit OutBuffer(std::size_t reserve) {
        out_.reserve(reserve);
        adviseHugePages();
    }
    // Makes room for at least 4 more bytes at offset o.
    void grow(std::size_t o) {
        std::size_t want = std::min(o + CHUNK, out_.capacity());
        if (want < o + 32) {  // the reserved room is used up
            want = o + CHUNK;
            out_.reserve(std::max(want, out_.capacity() + out_.capacity() / 2));
            adviseHugePages();
        }
        out_.resize(want);
    }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(&out_[0]); }
    std::size_t size() const { return out_.size(); }
    std::string finish(std::size_t o) {
        out_.resize(o);
        return std::move(out_);
    }

private:
    static constexpr std::size_t CHUNK = 1u << 18;  // zeroed ahead of the writes, well above 32 bytes
    void adviseHugePages() {
#ifdef MADV_HUGEPAGE
        constexpr std::uintptr_t HUGE_PAGE = 2u << 20;
        if (out_.capacity() < 4 * HUGE_PAGE) return;
        const auto begin = reinterpret_cast<std::uintptr_t>(out_.data());
        const std::uintptr_t first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        const std::uintptr_t last = (begin + out_.capacity()) & ~(HUGE_PAGE - 1);
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    }
    std::string out_;
};

// A word read from memory with its first byte in the lowest bits.
inline std::uint64_t littleEndianWord(std::uint64_t w) { return isBigEndian ? __builtin_bswap64(w) : w; }

// The workers are copied into locals, and the write position is kept in
// locals, so that the byte stores into the result (which may alias anything)
// do not force them to be reloaded for every code point.
template <class Dec, class Enc>
std::string convertLoop(std::string_view in, std::size_t reserve, const Dec& decoder, const Enc& encoder) {
    const Dec dec = decoder;
    const Enc enc = encoder;
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    OutBuffer out(reserve);
    unsigned char* base = nullptr;
    std::size_t have = 0;
    std::size_t o = 0;
    std::size_t pos = 0;
    // Room for 8 more code points of up to 4 bytes.
    auto room = [&]() PARLUNE_INLINE_LAMBDA {
        if (o + 32 > have) {
            out.grow(o);
            base = out.data();
            have = out.size();
        }
    };
    auto put = [&](char32_t cp) PARLUNE_INLINE_LAMBDA {
        room();
        o += static_cast<std::size_t>(enc(cp, base + o));
    };
    // All but the last 3 bytes: the decoder may read 4 bytes in place.
    const std::size_t safeEnd = size >= 4 ? size - 3 : 0;
    while (pos < safeEnd) {
        if constexpr (std::is_same_v<Dec, DecUtf8>) {
            // ASCII, eight bytes at a time: the bytes before the first one with
            // the high bit set stand for themselves.
            if (pos + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, src + pos, 8);
                word = littleEndianWord(word) & 0x8080808080808080ull;
                const int ascii = word == 0 ? 8 : __builtin_ctzll(word) / 8;
                room();
                for (int i = 0; i < ascii; ++i) o += static_cast<std::size_t>(enc(src[pos + i], base + o));
                pos += static_cast<std::size_t>(ascii);
                if (ascii == 8 || pos >= safeEnd) continue;
            }
        }
        char32_t cp = 0;
        const int n = dec(src + pos, cp);
        if (n == 0) {  // a byte the code page leaves undefined: dropped
            ++pos;
            continue;
        }
        put(cp);
        pos += static_cast<std::size_t>(n);
    }
    // The tail: from a zero-padded copy, never past the end of the text.
    while (pos < size) {
        unsigned char pad[4] = {0, 0, 0, 0};
        std::memcpy(pad, src + pos, std::min<std::size_t>(4, size - pos));
        char32_t cp = 0;
        const int n = dec(pad, cp);
        if (n == 0) {
            ++pos;
            continue;
        }
        put(cp);
        pos += static_cast<std::size_t>(n);
    }
    return out.finish(o);
}

// Sources of one byte per code point (ASCII and the single-byte code pages)
// into any target, for texts long enough to pay for it: the bytes each of
// the 256 input bytes turns into are worked out once, then every input byte
// is one table copy. Undefined bytes and code points the target lacks map
// to nothing, as in the general loop.
constexpr std::size_t BYTE_MAP_MIN = 2048;

template <class Enc>
std::string convertByteMapped(std::string_view in, std::size_t reserve, const PageTables* page, const Enc& encoder) {
    const Enc enc = encoder;
    std::array<std::uint32_t, 256> bytes{};
    std::array<unsigned char, 256> count{};
    for (int b = 0; b < 256; ++b) {
        unsigned char buf[4] = {0, 0, 0, 0};
        if (page == nullptr || page->len[b] == 1) {
            count[b] = static_cast<unsigned char>(enc(page == nullptr ? char32_t(b) : page->single[b], buf));
        }
        std::memcpy(&bytes[b], buf, 4);
    }
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    OutBuffer out(reserve);
    unsigned char* base = nullptr;
    std::size_t have = 0;
    std::size_t o = 0;
    for (std::size_t pos = 0; pos < size; ++pos) {
        if (o + 32 > have) {
            out.grow(o);
            base = out.data();
            have = out.size();
        }
        const unsigned b = src[pos];
        std::memcpy(base + o, &bytes[b], 4);
        o += count[b];
    }
    return out.finish(o);
}

template <class F>
std::string withEncoder(int id, F&& f) {
    switch (id) {
    case ENC_UTF8:
        return f(EncUtf8{});
    case ENC_UTF16L:
        return f(EncUtf16<false>{});
    case ENC_UTF16B:
        return f(EncUtf16<true>{});
    case ENC_UTF32L:
        return f(EncUtf32<false>{});
    case ENC_UTF32B:
        return f(EncUtf32<true>{});
    case ENC_ASCII:
        return f(EncAscii{});
    default:
        return f(EncPage{&pageTables(id)});
    }
}

// Calls f with the decoder of the encoding (both conversions use it).
template <class F>
auto withDecoder(int id, F&& f) {
    switch (id) {
    case ENC_UTF8:
        return f(DecUtf8{});
    case ENC_UTF16L:
        return f(DecUtf16<false>{});
    case ENC_UTF16B:
        return f(DecUtf16<true>{});
    case ENC_UTF32L:
        return f(DecUtf32<false>{});
    case ENC_UTF32B:
        return f(DecUtf32<true>{});
    case ENC_ASCII:
        return f(DecAscii{});
    default:
        return f(DecPage{&pageTables(id)});
    }
}

}  // namespace

bool isEncodingId(int encoding) {
    return (encoding >= ENC_UTF8 && encoding <= ENC_UTF32B) || encoding == ENC_ASCII || isPageId(encoding);
}

// ---------------------------------------------------------------------------
// UTF-8

int getCPSize8(const std::string& text, unsigned long pos) {
    Window w(text, pos);
    return utf8Len[w.p[0]];
}
char32_t getCPUTF8(const std::string& text, unsigned long pos) { return valueAt(DecUtf8{}, text, pos); }
int getCPUTF8(const std::string& text, unsigned long pos, char32_t& cp) { return decodeAt(DecUtf8{}, text, pos, cp); }
std::string toStringUTF8(char32_t cp) { return encodeOne(EncUtf8{}, cp); }

// ---------------------------------------------------------------------------
// UTF-16, UTF-32, ASCII

#define PARLUNE_OWN_CODEC(SUF, DEC, ENC, SIZE)                                                                        \
    int getCPSize##SUF(const std::string& text, unsigned long pos) { return SIZE; }                                   \
    char32_t getCP##SUF(const std::string& text, unsigned long pos) { return valueAt(DEC, text, pos); }               \
    int getCP##SUF(const std::string& text, unsigned long pos, char32_t& cp) { return decodeAt(DEC, text, pos, cp); } \
    std::string toString##SUF(char32_t cp) { return encodeOne(ENC, cp); }

namespace {
template <bool Big>
int utf16Size(const std::string& text, unsigned long pos) {
    Window w(text, pos);
    const unsigned u = unit16<Big>(w.p);
    return (u >= 0xD800 && u < 0xDC00) ? 4 : 2;
}
}  // namespace

PARLUNE_OWN_CODEC(UTF16L, DecUtf16<false>{}, EncUtf16<false>{}, utf16Size<false>(text, pos))
PARLUNE_OWN_CODEC(UTF16B, DecUtf16<true>{}, EncUtf16<true>{}, utf16Size<true>(text, pos))
PARLUNE_OWN_CODEC(UTF32L, DecUtf32<false>{}, EncUtf32<false>{}, ((void)text, (void)pos, 4))
PARLUNE_OWN_CODEC(UTF32B, DecUtf32<true>{}, EncUtf32<true>{}, ((void)text, (void)pos, 4))
PARLUNE_OWN_CODEC(ASCII, DecAscii{}, EncAscii{}, ((void)text, (void)pos, 1))

#undef PARLUNE_OWN_CODEC

// ---------------------------------------------------------------------------
// Code pages

#define PARLUNE_PAGE_CODEC(SUF, ID)                                                                                    \
    int getCPSize##SUF(const std::string& text, unsigned long pos) { return pageSize(ID, text, pos); }                 \
    char32_t getCP##SUF(const std::string& text, unsigned long pos) { return pageValue(ID, text, pos); }               \
    int getCP##SUF(const std::string& text, unsigned long pos, char32_t& cp) { return pageDecode(ID, text, pos, cp); } \
    std::string toString##SUF(char32_t cp) { return pageEncode(ID, cp); }

PARLUNE_PAGE_CODEC(CP932, 11)
PARLUNE_PAGE_CODEC(CP936, 12)
PARLUNE_PAGE_CODEC(CP949, 13)
PARLUNE_PAGE_CODEC(CP950, 14)
PARLUNE_PAGE_CODEC(LATIN1, 30)
PARLUNE_PAGE_CODEC(LATIN2, 31)
PARLUNE_PAGE_CODEC(LATIN9, 32)
PARLUNE_PAGE_CODEC(WIN874, 50)
PARLUNE_PAGE_CODEC(WIN1250, 51)
PARLUNE_PAGE_CODEC(WIN1251, 52)
PARLUNE_PAGE_CODEC(WIN1252, 53)
PARLUNE_PAGE_CODEC(WIN1253, 54)
PARLUNE_PAGE_CODEC(WIN1254, 55)
PARLUNE_PAGE_CODEC(WIN1255, 56)
PARLUNE_PAGE_CODEC(WIN1256, 57)
PARLUNE_PAGE_CODEC(WIN1257, 58)
PARLUNE_PAGE_CODEC(WIN1258, 59)

#undef PARLUNE_PAGE_CODEC

// ---------------------------------------------------------------------------
// Dispatcher and transcoding

int getCP(const std::string& text, unsigned long pos, char32_t& cp, int encoding) {
    switch (encoding) {
    case ENC_UTF8:
        return getCPUTF8(text, pos, cp);
    case ENC_UTF16L:
        return getCPUTF16L(text, pos, cp);
    case ENC_UTF16B:
        return getCPUTF16B(text, pos, cp);
    case ENC_UTF32L:
        return getCPUTF32L(text, pos, cp);
    case ENC_UTF32B:
        return getCPUTF32B(text, pos, cp);
    case ENC_ASCII:
        return getCPASCII(text, pos, cp);
    default:
        if (!isPageId(encoding)) return 0;
        return pageDecode(encoding, text, pos, cp);
    }
}

std::string encSrcToDst(std::string_view text, int src, int dst) {
    if (text.data() == nullptr && !text.empty()) throw std::logic_error("encSrcToDst: null text");
    if (text.empty()) return std::string();
    if (src == dst) return std::string(text);
    if (!isEncodingId(src) || !isEncodingId(dst)) return std::string();
    // the loops ask for 32 bytes of room ahead of the last write
    const std::size_t reserve = text.size() * outPerInByte(src, dst) + 32;
    if (text.size() >= BYTE_MAP_MIN && (src == ENC_ASCII || (isPageId(src) && pageTables(src).singleByte))) {
        const PageTables* page = src == ENC_ASCII ? nullptr : &pageTables(src);
        return withEncoder(dst, [&](const auto& enc) { return convertByteMapped(text, reserve, page, enc); });
    }
    return withDecoder(src, [&](const auto& dec) {
        return withEncoder(dst, [&](const auto& enc) { return convertLoop(text, reserve, dec, enc); });
    });
}

std::string encSrcToDst(const char* text, unsigned long length, int src, int dst) {
    if (text == nullptr && length != 0) throw std::logic_error("encSrcToDst: null text");
    if (length == 0) return std::string();
    return encSrcToDst(std::string_view(text, length), src, dst);
}

std::string encToUtf8(std::string_view text, int encoding) { return encSrcToDst(text, encoding, ENC_UTF8); }

std::string utf8ToEnc(std::string_view text, int encoding) { return encSrcToDst(text, ENC_UTF8, encoding); }

std::u32string utf8ToUtf32(const std::string& text) {
    // Decoding straight into code units gives what going through the UTF-32
    // bytes of the host's order would give.
    std::u32string out;
    out.reserve(text.size());
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0;
    unsigned char pad[4];
    const DecUtf8 dec;
    while (pos < size) {
        const unsigned char* p = src + pos;
        if (size - pos < 4) {
            std::memset(pad, 0, sizeof pad);
            std::memcpy(pad, p, size - pos);
            p = pad;
        }
        char32_t cp = 0;
        pos += static_cast<std::size_t>(dec(p, cp));
        out.push_back(cp);
    }
    return out;
}

int encodingOfLocaleName(const std::string& name) {
    const std::string n = upperText(name);
    auto has = [&n](const char* s) { return n.find(s) != std::string::npos; };
    if (has("UTF8") || has("UTF-8")) return ENC_UTF8;
    if (has("UTF16L") || has("UTF-16L")) return ENC_UTF16L;
    if (has("UTF16B") || has("UTF-16B")) return ENC_UTF16B;
    if (has("UTF16")) return isBigEndian ? ENC_UTF16B : ENC_UTF16L;
    if (has("UTF32") || has("UTF-32")) return isBigEndian ? ENC_UTF32B : ENC_UTF32L;
    return ENC_UTF8;
}

int getBestEncoding(int encoding) {
    if (encoding != ENC_DEFAULT) return encoding;
    try {
        return encodingOfLocaleName(std::locale("").name());
    } catch (...) {
        // The environment names a locale this machine does not have.
        return ENC_UTF8;
    }
}

}  // namespace Parlune

// ---------------------------------------------------------------------------
// Strict transcoding of whole files, piece by piece.

namespace Parlune {

namespace {

bool isScalarValue(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Per code page: whether each BMP code point has bytes in the page that read
// back as the same code point. A page that writes a near-by character for
// one it lacks (a best fit) would change the text.
const unsigned char* exactForms(int id) {
    static std::array<std::once_flag, 60> once;
    static std::array<const std::vector<unsigned char>*, 60> tables{};
    std::call_once(once[id], [id] {
        auto* exact = new std::vector<unsigned char>(65536, 0);
        const PageTables& t = pageTables(id);
        const DecPage dec{&t};
        for (std::uint32_t cp = 0; cp < 65536; ++cp) {
            int n = t.encLen[cp];
            unsigned char bytes[4] = {0, 0, 0, 0};
            if (n == 0) continue;
            if (n == 0xFF) {
                n = t.worker->convert(static_cast<int>(cp), bytes, 4);
                if (n <= 0 || n > 4) continue;
            } else {
                bytes[0] = static_cast<unsigned char>(t.encBytes[cp] & 0xFF);
                bytes[1] = static_cast<unsigned char>(t.encBytes[cp] >> 8);
            }
            char32_t back = INVALID;
            (*exact)[cp] = dec(bytes, back) == n && back == cp;
        }
        tables[id] = exact;
    });
    return tables[id]->data();
}

// Target workers that write nothing (0 bytes) for a code point without an
// exact form. Every Unicode scalar value has one in UTF-8, UTF-16 and UTF-32.
// ASCII is this system's one byte per code point: U+0000 to U+00FF are the
// bytes of the same value (as its decoder reads them); above that the low
// 8 bits would stand for another character.
struct StrictAscii {
    PARLUNE_INLINE int operator()(char32_t cp, unsigned char* out) const {
        if (cp > 0xFF) return 0;
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
};

struct StrictPage {
    const PageTables* t;
    const unsigned char* exact;
    PARLUNE_INLINE int operator()(char32_t cp, unsigned char* out) const {
        if (cp <= 0xFFFF) {
            if (!exact[cp]) return 0;
            const int n = t->encLen[cp];
            if (n != 0xFF) {
                out[0] = static_cast<unsigned char>(t->encBytes[cp] & 0xFF);
                out[1] = static_cast<unsigned char>(t->encBytes[cp] >> 8);
                return n;
            }
        }
        unsigned char bytes[4] = {0, 0, 0, 0};
        const int n = t->worker->convert(static_cast<int>(cp), bytes, 4);
        if (n <= 0 || n > 4) return 0;
        char32_t back = INVALID;
        if (DecPage{t}(bytes, back) != n || back != cp) return 0;
        std::memcpy(out, bytes, static_cast<std::size_t>(n));
        return n;
    }
};

template <class F>
ConvertStep withStrictEncoder(int id, F&& f) {
    switch (id) {
    case ENC_UTF8:
        return f(EncUtf8{});
    case ENC_UTF16L:
        return f(EncUtf16<false>{});
    case ENC_UTF16B:
        return f(EncUtf16<true>{});
    case ENC_UTF32L:
        return f(EncUtf32<false>{});
    case ENC_UTF32B:
        return f(EncUtf32<true>{});
    case ENC_ASCII:
        return f(StrictAscii{});
    default:
        return f(StrictPage{&pageTables(id), exactForms(id)});
    }
}

// Any source, one code point at a time.
template <class Dec, class Enc>
ConvertStep strictLoop(std::string_view in, bool last, const Dec& decoder, const Enc& encoder, unsigned char* out) {
    const Dec dec = decoder;
    const Enc enc = encoder;
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    const std::size_t safeEnd = size >= 4 ? size - 3 : 0;
    // Whether the target writes every ASCII character as the same one byte:
    // runs of ASCII in UTF-8 are then copied eight bytes at a time.
    bool asciiSame = true;
    for (unsigned b = 0; b < 0x80 && asciiSame; ++b) {
        unsigned char buf[4] = {0, 0, 0, 0};
        asciiSame = enc(b, buf) == 1 && buf[0] == b;
    }
    ConvertStep step;
    std::size_t pos = 0;
    std::size_t o = 0;
    while (pos < size) {
        const unsigned char* p = src + pos;
        unsigned char pad[4] = {0, 0, 0, 0};
        if (pos >= safeEnd) {
            std::memcpy(pad, p, std::min<std::size_t>(4, size - pos));
            p = pad;
        } else if constexpr (std::is_same_v<Dec, DecUtf8>) {
            if (pos + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                word = littleEndianWord(word) & 0x8080808080808080ull;
                if (word == 0 && asciiSame) {
                    std::memcpy(out + o, p, 8);
                    o += 8;
                    pos += 8;
                    continue;
                }
                const int ascii = word == 0 ? 8 : __builtin_ctzll(word) / 8;
                int i = 0;
                for (; i < ascii; ++i) {
                    const int m = enc(p[i], out + o);
                    if (m == 0) break;
                    o += static_cast<std::size_t>(m);
                }
                pos += static_cast<std::size_t>(i);
                if (i < ascii) {
                    step.stop = ConvertStop::NoForm;
                    break;
                }
                if (ascii > 0) continue;
            }
        }
        char32_t cp = INVALID;
        const int n = dec(p, cp);
        if (n <= 0) {
            step.stop = ConvertStop::Invalid;
            break;
        }
        if (static_cast<std::size_t>(n) > size - pos) {
            step.stop = last ? ConvertStop::Invalid : ConvertStop::Cut;
            break;
        }
        if (!isScalarValue(cp)) {
            step.stop = ConvertStop::Invalid;
            break;
        }
        const int m = enc(cp, out + o);
        if (m == 0) {
            step.stop = ConvertStop::NoForm;
            break;
        }
        o += static_cast<std::size_t>(m);
        pos += static_cast<std::size_t>(n);
    }
    step.used = pos;
    step.written = o;
    return step;
}

// Sources of one byte per character: what each byte turns into is worked
// out once, then each byte is one table copy; runs of ASCII are copied
// eight bytes at a time where the target writes ASCII unchanged.
template <class Enc>
ConvertStep strictByteMapped(std::string_view in, const PageTables* page, const Enc& encoder, unsigned char* out) {
    const Enc enc = encoder;
    std::array<std::uint32_t, 256> bytes{};
    std::array<unsigned char, 256> count{};
    std::array<ConvertStop, 256> why{};
    bool asciiSame = true;
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = page == nullptr ? char32_t(b) : page->len[b] == 1 ? page->single[b] : INVALID;
        unsigned char buf[4] = {0, 0, 0, 0};
        why[b] = ConvertStop::Invalid;
        if (isScalarValue(cp)) {
            count[b] = static_cast<unsigned char>(enc(cp, buf));
            why[b] = ConvertStop::NoForm;
        }
        std::memcpy(&bytes[b], buf, 4);
        if (b < 0x80 && (count[b] != 1 || buf[0] != b)) asciiSame = false;
    }
    const auto* src = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    ConvertStep step;
    std::size_t pos = 0;
    std::size_t o = 0;
    while (pos < size) {
        if (asciiSame && pos + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, src + pos, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                std::memcpy(out + o, src + pos, 8);
                o += 8;
                pos += 8;
                continue;
            }
            // Eight bytes with others among them: each through the table
            // without a branch per byte; a byte without a form sends the
            // word to the byte-by-byte steps below, which stop at it.
            std::size_t written = o;
            unsigned missing = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                const unsigned b = src[pos + k];
                std::memcpy(out + written, &bytes[b], 4);
                written += count[b];
                missing |= count[b] == 0 ? 1u : 0u;
            }
            if (missing == 0) {
                o = written;
                pos += 8;
                continue;
            }
        }
        const unsigned b = src[pos];
        const unsigned n = count[b];
        if (n == 0) {
            step.stop = why[b];
            break;
        }
        std::memcpy(out + o, &bytes[b], 4);
        o += n;
        ++pos;
    }
    step.used = pos;
    step.written = o;
    return step;
}

}  // namespace

std::size_t strictRoom(int src, int dst, std::size_t size) { return size * outPerInByte(src, dst) + 32; }

ConvertStep convertStrict(std::string_view in, int src, int dst, bool last, char* out) {
    auto* target = reinterpret_cast<unsigned char*>(out);
    if (src == ENC_ASCII || (isPageId(src) && pageTables(src).singleByte)) {
        const PageTables* page = src == ENC_ASCII ? nullptr : &pageTables(src);
        return withStrictEncoder(dst, [&](const auto& enc) { return strictByteMapped(in, page, enc, target); });
    }
    return withDecoder(src, [&](const auto& dec) {
        return withStrictEncoder(dst, [&](const auto& enc) { return strictLoop(in, last, dec, enc, target); });
    });
}

std::string encodingName(int encoding) {
    for (const auto& entry : encNames) {
        if (entry.second == encoding) return entry.first;
    }
    return std::to_string(encoding);
}

}  // namespace Parlune
