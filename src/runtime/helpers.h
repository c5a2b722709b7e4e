// Small shared helpers: operand-kind tests, run-time measurement, byte order,
// the home folder, keyword lookups, position conversion and the tolerant
// number-range test.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "text/globals.h"  // isBigEndian, isBigEndianTest, swapBytes, nullString

namespace Parlune {

// Operand-kind tests over an operand code.
bool logicOpd(std::uint64_t code);   // OPD_LOGICAL_FIRST..OPD_LOGICAL_LAST
bool blockOpd(std::uint64_t code);   // OPD_BLOCK_FIRST..OPD_BLOCK_LAST
bool textOpd(std::uint64_t code);    // OPD_TEXT
bool nameOpd(std::uint64_t code);    // OPD_NAME
bool numberOpd(std::uint64_t code);  // OPD_NUMBER
bool rangeOpd(std::uint64_t code);   // OPD_RANGE

// Process-wide run-time total in microseconds.
extern std::atomic<std::int64_t> totalTime;

void resetTime();
std::chrono::steady_clock::time_point recTime();
// Adds the microseconds since start to totalTime, prints "time(us): N\n" to
// standard output and returns N.
std::int64_t printTime(std::chrono::steady_clock::time_point start);
// As printTime, without printing.
std::int64_t stopTime(std::chrono::steady_clock::time_point start);

// Home folder of the real user; HOME when the user database has no entry;
// empty when neither is known.
std::string homeDir();

// Keyword text of the first row with this group and code, or nullString.
const std::string& findIdentifier(std::uint16_t type, std::uint16_t id);
// Index of the first row with this group and exactly this text, or -1.
int findIdentifier(std::uint16_t type, const std::string& text);

// Text position to int: -1 and -2 stay, values that do not fit give -1.
int posToInt(std::uint64_t pos);

// low - eps <= value <= high + eps, with eps the double machine epsilon;
// false for an infinite low bound and for NaN arguments.
bool inRange(double value, double low, double high);

}  // namespace Parlune
