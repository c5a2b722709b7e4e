// Keeping a match's results in a compact form until the run has ended.
#include "cli/heldResults.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>

#include "engine/writers.h"

namespace {

// What a record carries beyond its text and its begin and end: a script's
// result has no file, no rating and mostly no tag, and exactly two positions.
constexpr unsigned char HAS_FILE = 1;
constexpr unsigned char HAS_TAG = 2;
constexpr unsigned char HAS_DISTANCE = 4;
constexpr unsigned char OTHER_POSITIONS = 8;

// Results written out of the kept records at a time.
constexpr std::size_t BATCH = 4096;

// A number in seven-bit groups, low group first, the top bit marking more:
// at most ten bytes.
char* putNumber(char* out, std::uint64_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<char>(value);
    return out;
}

std::uint64_t getNumber(const char*& at) {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

char* putText(char* out, const std::string& text) {
    out = putNumber(out, text.size());
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

void getText(const char*& at, std::string& text) {
    const std::uint64_t size = getNumber(at);
    text.assign(at, static_cast<std::size_t>(size));
    at += size;
}

// Reads one record into result i of the set, reusing its strings' room.
void getRecord(const char*& at, Parlune::LxResults& set, std::size_t i) {
    const auto flags = static_cast<unsigned char>(*at++);
    if ((flags & HAS_FILE) != 0)
        getText(at, set.files[i]);
    else
        set.files[i].clear();
    getText(at, set.texts[i]);
    std::vector<std::uint64_t>& range = set.positions[i];
    range.resize((flags & OTHER_POSITIONS) != 0 ? static_cast<std::size_t>(getNumber(at)) : 2);
    for (std::uint64_t& bound : range) bound = getNumber(at);
    set.distances[i] = 0.0;
    if ((flags & HAS_DISTANCE) != 0) {
        std::memcpy(&set.distances[i], at, sizeof(double));
        at += sizeof(double);
    }
    if ((flags & HAS_TAG) != 0)
        getText(at, set.tags[i]);
    else
        set.tags[i].clear();
}

}  // namespace

void HeldResults::take(const Parlune::LxResults& results, std::size_t count) {
    constexpr std::size_t NUMBER = 10;  // most bytes of a number
    for (std::size_t i = 0; i < count; ++i) {
        if (current.size() >= PIECE) {
            pieces.push_back(std::move(current));
            current.clear();
            current.reserve(PIECE + (PIECE >> 4));
        }
        const std::string& file = results.files[i];
        const std::string& text = results.texts[i];
        const std::string& tag = results.tags[i];
        const std::vector<std::uint64_t>& range = results.positions[i];
        const double distance = results.distances[i];
        const double zero = 0.0;
        // A rating is kept when its bits are not those of 0 (-0 is kept).
        const bool rated = std::memcmp(&distance, &zero, sizeof(double)) != 0;
        unsigned char flags = 0;
        if (!file.empty()) flags |= HAS_FILE;
        if (!tag.empty()) flags |= HAS_TAG;
        if (rated) flags |= HAS_DISTANCE;
        if (range.size() != 2) flags |= OTHER_POSITIONS;
        // The record is made in a buffer with room for the longest record
        // these fields can make (it grows, never shrinks: no room is
        // cleared per record), then appended.
        const std::size_t longest =
            1 + NUMBER * (4 + range.size()) + sizeof(double) + file.size() + text.size() + tag.size();
        if (record.size() < longest) record.resize(longest);
        char* const begin = &record[0];
        char* out = begin;
        *out++ = static_cast<char>(flags);
        if ((flags & HAS_FILE) != 0) out = putText(out, file);
        out = putText(out, text);
        if ((flags & OTHER_POSITIONS) != 0) out = putNumber(out, range.size());
        for (const std::uint64_t bound : range) out = putNumber(out, bound);
        if (rated) {
            std::memcpy(out, &distance, sizeof(double));
            out += sizeof(double);
        }
        if ((flags & HAS_TAG) != 0) out = putText(out, tag);
        current.append(begin, static_cast<std::size_t>(out - begin));
    }
    kept += count;
}

void HeldResults::write(const Parlune::LxResults& rest, int form, std::ostream& stream) const {
    Parlune::LxResultsDocument document(form, nullptr, &stream);
    Parlune::LxResults batch;
    batch.encoding = rest.encoding;
    batch.kind = rest.kind;
    batch.positionType = rest.positionType;
    auto writeRecords = [&](const std::string& records) {
        const char* at = records.data();
        const char* const end = at + records.size();
        while (at < end) {
            std::size_t count = 0;
            for (; count < BATCH && at < end; ++count) {
                if (batch.size() == count) batch.append(std::string(), std::string(), {}, 0.0, std::string());
                getRecord(at, batch, count);
            }
            document.rows(batch, count);
        }
    };
    for (const std::string& piece : pieces) writeRecords(piece);
    writeRecords(current);
    document.rows(rest, rest.files.size());
    document.finish();
}
