// The one-code-point codecs of every supported encoding and the one place
// that picks them by encoding id, shared by the code-point functions and by
// both conversions (the lossy one, which drops what it cannot carry over,
// and the strict one, which stops there).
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
#pragma once

#include <Poco/TextEncoding.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/encoding.h"
#include "text/globals.h"
#include "text/utf8.h"

// The per-code-point workers sit in the inner loop of the converters.
#define PARLUNE_INLINE __attribute__((always_inline)) inline
#define PARLUNE_INLINE_LAMBDA __attribute__((always_inline))

namespace Parlune {
namespace codec {

constexpr char32_t INVALID = 0xFFFFFFFF;

// True for the code page ids (the encodings POCO's classes provide).
inline bool isPageId(int id) {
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
inline constexpr std::array<unsigned char, 256> utf8Len = makeUtf8Len();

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

// The tables of a code page id (isPageId), built on first use, once per
// process, and never destroyed.
const PageTables& pageTables(int id);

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
// What the conversions share.

// Most bytes one input byte can turn into, for reserving the result.
inline std::size_t outPerInByte(int src, int dst) {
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

// A word read from memory with its first byte in the lowest bits.
inline std::uint64_t littleEndianWord(std::uint64_t w) { return isBigEndian ? __builtin_bswap64(w) : w; }

// The encoders of the two conversions differ only for ASCII and the code
// pages; a Forms class names them: static ascii() and page(id).
struct LossyForms {
    static EncAscii ascii() { return EncAscii{}; }
    static EncPage page(int id) { return EncPage{&pageTables(id)}; }
};

// Calls f with the decoder of the encoding id.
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

// Calls f with the encoder of the encoding id, as the Forms of a conversion
// has it.
template <class Forms, class F>
auto withEncoder(int id, F&& f) {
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
        return f(Forms::ascii());
    default:
        return f(Forms::page(id));
    }
}

// The one dispatcher of both conversions: a source of one byte per character
// (ASCII, a single-byte code page) goes to mapped(page, encoder), with page
// null for ASCII, when mayMapBytes; any other to loop(decoder, encoder).
template <class Forms, class Mapped, class Loop>
auto dispatchConversion(int src, int dst, bool mayMapBytes, Mapped&& mapped, Loop&& loop) {
    if (mayMapBytes && (src == ENC_ASCII || (isPageId(src) && pageTables(src).singleByte))) {
        const PageTables* page = src == ENC_ASCII ? nullptr : &pageTables(src);
        return withEncoder<Forms>(dst, [&](const auto& enc) { return mapped(page, enc); });
    }
    return withDecoder(
        src, [&](const auto& dec) { return withEncoder<Forms>(dst, [&](const auto& enc) { return loop(dec, enc); }); });
}

}  // namespace codec
}  // namespace Parlune
