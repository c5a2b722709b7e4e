// Random texts: the seeded generator and the text of random characters.
#pragma once

#include <random>
#include <string>

namespace Parlune {

// A Mersenne Twister seeded from the system's random device with twice its
// state size of 32-bit values.
template <class Engine = std::mt19937>
Engine randomGenerator();

// A text of exactly `length` bytes drawn uniformly, byte by byte, from
// `characters` (digits and ASCII letters when it is empty). Each thread draws
// from its own generator, seeded at its first call.
std::string generateString(unsigned long length, const std::string& characters = "");

extern template std::mt19937 randomGenerator<std::mt19937>();

}  // namespace Parlune
