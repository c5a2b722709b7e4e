// Strict conversion of whole files, piece by piece: a character the source
// does not define, or that the target cannot hold exactly, stops the
// conversion.
#include "text/strictConvert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#include "text/codecs.h"

namespace Parlune {

using namespace codec;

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

// The encoders of the strict conversion: ASCII and the code pages write only
// what reads back as the same character.
struct StrictForms {
    static StrictAscii ascii() { return StrictAscii{}; }
    static StrictPage page(int id) { return StrictPage{&pageTables(id), exactForms(id)}; }
};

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
    return dispatchConversion<StrictForms>(
        src, dst, true,
        [&](const PageTables* page, const auto& enc) { return strictByteMapped(in, page, enc, target); },
        [&](const auto& dec, const auto& enc) { return strictLoop(in, last, dec, enc, target); });
}

}  // namespace Parlune
