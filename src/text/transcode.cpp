// Converting a text between encodings, lossy: one conversion loop per pair
// of codecs, and a table copy per byte for long texts of one byte per
// character.
#include "text/transcode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "text/codecs.h"
#include "text/hugePages.h"

namespace Parlune {

using namespace codec;

namespace {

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
    void adviseHugePages() { Parlune::adviseHugePages(out_.data(), out_.capacity()); }
    std::string out_;
};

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

}  // namespace

std::string encSrcToDst(std::string_view text, int src, int dst) {
    if (text.data() == nullptr && !text.empty()) throw std::logic_error("encSrcToDst: null text");
    if (text.empty()) return std::string();
    if (src == dst) return std::string(text);
    if (!isEncodingId(src) || !isEncodingId(dst)) return std::string();
    // the loops ask for 32 bytes of room ahead of the last write
    const std::size_t reserve = text.size() * outPerInByte(src, dst) + 32;
    return dispatchConversion<LossyForms>(
        src, dst, text.size() >= BYTE_MAP_MIN,
        [&](const PageTables* page, const auto& enc) { return convertByteMapped(text, reserve, page, enc); },
        [&](const auto& dec, const auto& enc) { return convertLoop(text, reserve, dec, enc); });
}

std::string encSrcToDst(const char* text, unsigned long length, int src, int dst) {
    if (text == nullptr && length != 0) throw std::logic_error("encSrcToDst: null text");
    if (length == 0) return std::string();
    return encSrcToDst(std::string_view(text, length), src, dst);
}

std::string encToUtf8(std::string_view text, int encoding) { return encSrcToDst(text, encoding, ENC_UTF8); }

std::string utf8ToEnc(std::string_view text, int encoding) { return encSrcToDst(text, ENC_UTF8, encoding); }

}  // namespace Parlune
