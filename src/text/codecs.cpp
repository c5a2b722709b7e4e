// The code page tables: what POCO's encoding classes answer, asked once.
#include "text/codecs.h"

#include <Poco/Latin1Encoding.h>
#include <Poco/Latin2Encoding.h>
#include <Poco/Latin9Encoding.h>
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

#include <mutex>

namespace Parlune {
namespace codec {

namespace {

// Picks the POCO encoding object that answers for a page id; the caller owns it. An id without a
// case gives a null pointer.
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

// Asks the worker once for each lead byte, each byte pair behind a lead byte, and each code point
// up to U+FFFF, and stores the answers. The id must be one makeWorker knows, because its result is
// dereferenced unchecked.
std::unique_ptr<PageTables> buildTables(int id) {
    auto t = std::make_unique<PageTables>();
    t->worker = makeWorker(id);
    const Poco::TextEncoding& w = *t->worker;
    bool anyLead = false;
    for (int b = 0; b < 256; ++b) {
        // The zero padding gives the worker four readable bytes, so a lead byte is judged by
        // itself and not by what happens to follow it.
        const unsigned char bytes[4] = {static_cast<unsigned char>(b), 0, 0, 0};
        const int n = w.sequenceLength(bytes, 4);
        // A negative answer does not fit the unsigned table, so it becomes 0: no character of a
        // known length starts with this byte.
        t->len[b] = static_cast<unsigned char>(n < 0 ? 0 : n);
        t->single[b] = static_cast<char32_t>(w.convert(bytes));
        if (n >= 2) anyLead = true;
    }
    t->singleByte = !anyLead;
    if (anyLead) {
        // Filled only for pages with lead bytes; pairs whose first byte is not a lead byte keep
        // INVALID.
        t->pair.assign(65536, INVALID);
        for (int b = 0; b < 256; ++b) {
            if (t->len[b] < 2) continue;
            for (int c = 0; c < 256; ++c) {
                const unsigned char bytes[4] = {static_cast<unsigned char>(b), static_cast<unsigned char>(c), 0, 0};
                // The first byte is the high half of the index: bytes 0x81 0x40 land at 0x8140.
                t->pair[(b << 8) | c] = static_cast<char32_t>(w.convert(bytes));
            }
        }
    }
    t->encLen.assign(65536, 0);
    t->encBytes.assign(65536, 0);
    for (int cp = 0; cp < 65536; ++cp) {
        unsigned char buf[4] = {0, 0, 0, 0};
        const int n = w.convert(cp, buf, 4);
        // When the worker gives 0, the code point has no form in this page and its encLen stays 0.
        if (n >= 1 && n <= 2) {
            t->encLen[cp] = static_cast<unsigned char>(n);
            // The first output byte is the low half, the reverse of the pair index: 0x81 0x40 is
            // stored as 0x4081.
            t->encBytes[cp] = static_cast<std::uint16_t>(buf[0] | (buf[1] << 8));
        } else if (n > 2) {
            t->encLen[cp] = 0xFF;  // longer than the table holds: ask the worker
        }
    }
    return t;
}

}  // namespace

// Tables of a code page id (isPageId), built on first use, once per process.
// They are never destroyed: code that runs while the process shuts down (a
// last log line, say) may still convert text after this file's statics are
// gone.
const PageTables& pageTables(int id) {
    // One flag per id, so that building one page does not hold up callers of another. The id
    // indexes both arrays unchecked and must lie in 0..59.
    static std::array<std::once_flag, 60> once;
    static std::array<const PageTables*, 60> tables{};
    // Threads asking for the same id wait here until its tables are complete. If the build throws,
    // the flag stays unset and the next call tries again.
    std::call_once(once[id], [id] { tables[id] = buildTables(id).release(); });
    return *tables[id];
}

}  // namespace codec
}  // namespace Parlune
