// The code-page layer: encoding ids and names, the one-code-point functions
// of every encoding (built on the codecs of text/codecs.h) and the default
// encoding from the locale.
#include "text/encoding.h"

#include <cstring>
#include <locale>

#include "text/codecs.h"
#include "text/textutil.h"

namespace Parlune {

using namespace codec;

// No id occurs twice, so encodingName can search this map by value and still find a single name.
// Keys are all lower case and a map lookup is exact, so a name must be lowered before it is looked
// up here.
const std::map<std::string, int> encNames = {
    {"default", 1},  {"utf8", 2},     {"utf16l", 3},   {"utf16b", 4},   {"utf32l", 5},   {"utf32b", 6},
    {"ascii", 10},   {"cp932", 11},   {"cp936", 12},   {"cp949", 13},   {"cp950", 14},   {"latin1", 30},
    {"latin2", 31},  {"latin9", 32},  {"win847", 50},  {"win1250", 51}, {"win1251", 52}, {"win1252", 53},
    {"win1253", 54}, {"win1254", 55}, {"win1255", 56}, {"win1256", 57}, {"win1257", 58}, {"win1258", 59}};

namespace {

// Decodes into a local first, so that a rejected sequence (length 0) leaves the caller's cp as it
// was. Each two-result getCP* function ends up here, as does getCP with an id.
template <class Dec>
int decodeAt(const Dec& dec, const std::string& text, unsigned long pos, char32_t& cp) {
    Window w(text, pos);
    char32_t value = 0;
    const int n = dec(w.p, value);
    if (n >= 1) cp = value;
    return n;
}

// The length is dropped here, so the value alone must show a failure: it starts as INVALID and
// stays so if the decoder writes nothing.
template <class Dec>
char32_t valueAt(const Dec& dec, const std::string& text, unsigned long pos) {
    Window w(text, pos);
    char32_t value = INVALID;
    dec(w.p, value);
    return value;
}

// The string is built from the length and not up to a zero byte, because encoded text may hold
// zero bytes: "A" in UTF-16 is 0x41 and 0x00. A length of 0 gives the empty string. No encoder may
// write more than the four bytes of buf.
template <class Enc>
std::string encodeOne(const Enc& enc, char32_t cp) {
    unsigned char buf[4] = {0, 0, 0, 0};
    const int n = enc(cp, buf);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// Only the first byte is looked up, so the length says nothing about whether the byte after a lead
// byte fits it.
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

}  // namespace

// The ranges leave out ENC_DEFAULT, which has to go through getBestEncoding first, and the unused
// ids 7 to 9.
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
// A first unit from 0xD800 to 0xDBFF opens a surrogate pair: U+1F600 is D83D DE00, so its size is
// 4. The second unit is not looked at, and a low surrogate standing alone counts as 2 bytes.
template <bool Big>
int utf16Size(const std::string& text, unsigned long pos) {
    Window w(text, pos);
    const unsigned u = unit16<Big>(w.p);
    return (u >= 0xD800 && u < 0xDC00) ? 4 : 2;
}
}  // namespace

// The fixed sizes below are comma expressions whose last operand is the result; the casts to void
// mark the parameters as used. Their outer parentheses are needed, or the preprocessor would split
// them into several macro arguments.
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
// Any encoding, by its id

int getCP(const std::string& text, unsigned long pos, char32_t& cp, int encoding) {
    // Id 1 is refused too, not resolved to the locale's encoding.
    if (!isEncodingId(encoding)) return 0;
    return withDecoder(encoding, [&](const auto& dec) { return decodeAt(dec, text, pos, cp); });
}

std::u32string utf8ToUtf32(const std::string& text) {
    // Decoding straight into code units gives what going through the UTF-32
    // bytes of the host's order would give.
    std::u32string out;
    // Enough for any input, since each code point takes at least one byte.
    out.reserve(text.size());
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0;
    unsigned char pad[4];
    const DecUtf8 dec;
    while (pos < size) {
        const unsigned char* p = src + pos;
        // The decoder may look at four bytes, so the last one to three are copied into a
        // zero-filled pad. With E2 82 left, it sees E2 82 00 00.
        if (size - pos < 4) {
            std::memset(pad, 0, sizeof pad);
            std::memcpy(pad, p, size - pos);
            p = pad;
        }
        char32_t cp = 0;
        // The announced length may carry pos beyond size at a cut-off end; the loop test comes
        // before the next subtraction, so size - pos cannot wrap. The loop relies on a length of
        // at least 1, for invalid bytes too.
        pos += static_cast<std::size_t>(dec(p, cp));
        out.push_back(cp);
    }
    return out;
}

int encodingOfLocaleName(const std::string& name) {
    const std::string n = upperText(name);
    auto has = [&n](const char* s) { return n.find(s) != std::string::npos; };
    if (has("UTF8") || has("UTF-8")) return ENC_UTF8;
    // The names with a byte order must be tested before plain "UTF16", which they also contain and
    // which would give the host's order instead.
    if (has("UTF16L") || has("UTF-16L")) return ENC_UTF16L;
    if (has("UTF16B") || has("UTF-16B")) return ENC_UTF16B;
    if (has("UTF16")) return isBigEndian ? ENC_UTF16B : ENC_UTF16L;
    if (has("UTF32") || has("UTF-32")) return isBigEndian ? ENC_UTF32B : ENC_UTF32L;
    return ENC_UTF8;
}

int getBestEncoding(int encoding) {
    if (encoding != ENC_DEFAULT) return encoding;
    try {
        // std::locale("") throws when the environment's locale is not installed, hence the try.
        // The locale is looked up anew on each call with ENC_DEFAULT.
        return encodingOfLocaleName(std::locale("").name());
    } catch (...) {
        // The environment names a locale this machine does not have.
        return ENC_UTF8;
    }
}

// Walks the whole map, as it is keyed by name. An id without a name comes back as digits, 7 as
// "7".
std::string encodingName(int encoding) {
    for (const auto& entry : encNames) {
        if (entry.second == encoding) return entry.first;
    }
    return std::to_string(encoding);
}

}  // namespace Parlune
