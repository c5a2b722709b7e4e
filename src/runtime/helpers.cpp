/*
 * Classifies operand codes, measures run time, handles byte order, finds the home folder, searches
 * the keyword table and checks positions and number ranges. A measurement starts with recTime,
 * whose value goes to stopTime or printTime; both add to the shared atomic totalTime, so calling
 * both for one start counts that span twice. The two findIdentifier overloads scan the identifiers
 * table in opposite directions, code to text and text to row.
 */
#include "runtime/helpers.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <vector>

#include "language/codes.h"
#include "language/keywords.h"

namespace Parlune {

bool logicOpd(std::uint64_t code) { return code >= OPD_LOGICAL_FIRST && code <= OPD_LOGICAL_LAST; }
bool blockOpd(std::uint64_t code) { return code >= OPD_BLOCK_FIRST && code <= OPD_BLOCK_LAST; }
bool textOpd(std::uint64_t code) { return code == OPD_TEXT; }
bool nameOpd(std::uint64_t code) { return code == OPD_NAME; }
bool numberOpd(std::uint64_t code) { return code == OPD_NUMBER; }
bool rangeOpd(std::uint64_t code) { return code == OPD_RANGE; }

std::atomic<std::int64_t> totalTime{0};

void resetTime() { totalTime.store(0); }

std::chrono::steady_clock::time_point recTime() { return std::chrono::steady_clock::now(); }

std::int64_t stopTime(std::chrono::steady_clock::time_point start) {
    const auto nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // Division drops the fraction: 1999 ns counts as 1, and spans under 1000 ns add nothing to the
    // total.
    const std::int64_t micros = static_cast<std::int64_t>(nanos) / 1000;
    totalTime.fetch_add(micros);
    return micros;
}

std::int64_t printTime(std::chrono::steady_clock::time_point start) {
    const std::int64_t micros = stopTime(start);
    std::cout << "time(us): " << micros << '\n';
    return micros;
}

bool isBigEndianTest() {
    const std::uint32_t probe = 0x01020304u;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0x01;
}

void swapBytes(char32_t& value) {
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    // 0x01020304 becomes 0x04030201; the masks keep the two middle bytes clear of their
    // neighbours.
    value = static_cast<char32_t>((v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24));
}

std::string homeDir() {
    // getpwuid_r keeps this safe on several threads; a user without an entry
    // (containers, removed accounts) falls back to HOME.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int rc = 0;
    // ERANGE means the entry did not fit; the buffer doubles until it does or has reached 1 MiB.
    while ((rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (rc == 0 && found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return std::string(found->pw_dir);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr) return std::string(home);
    return std::string();
}

const std::string& findIdentifier(std::uint16_t type, std::uint16_t id) {
    for (const LxIndentifier& row : identifiers) {
        if (row.type == type && row.id == id) return row.name;
    }
    return nullString;
}

// The result is a row index into identifiers, not the row's id.
int findIdentifier(std::uint16_t type, const std::string& text) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (identifiers[i].type == type && identifiers[i].name == text) return static_cast<int>(i);
    }
    return -1;
}

int posToInt(std::uint64_t pos) {
    // Both markers are tested first: as unsigned values they exceed the int limit below and would
    // both end as -1.
    if (pos == NPOS) return -1;
    if (pos == NOT_REPORTED) return -2;
    if (pos <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(pos);
    return -1;  // does not fit an int: reported as no position
}

bool inRange(double value, double low, double high) {
    if (std::isnan(value) || std::isnan(low) || std::isnan(high)) return false;
    if (low == INFINTE_VALUE) return false;
    // The tolerance is absolute: 0.1 + 0.2 passes a high of 0.3, while a bound of 10 absorbs it in
    // rounding.
    const double eps = std::numeric_limits<double>::epsilon();
    if (value < low - eps) return false;
    if (high == INFINTE_VALUE) return true;
    return value <= high + eps;
}

}  // namespace Parlune
