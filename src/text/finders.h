#pragma once
// Position tests and finders over a text accessor. Tests of a place return the
// position itself, finders of a stretch the position of its last byte,
// searches the position of the first byte found; -1 (all bits set) for none.

#include <cstdint>
#include <string>
#include <vector>

#include "text/LxAccess.h"

namespace Parlune {

std::uint64_t testBOL(LxAccess& text, std::uint64_t pos);
std::uint64_t findEOL(LxAccess& text, std::uint64_t pos);
std::uint64_t findBOMark(LxAccess& text, std::uint64_t pos);
int getBOMEncoding(LxAccess& text, std::uint64_t pos);
std::uint64_t findStr(LxAccess& text, const std::string& needle, std::uint64_t start);
std::uint64_t findStrCase(LxAccess& text, const std::string& needle, std::uint64_t start);
std::uint64_t findStrCase(const std::string& text, const std::string& needle, std::uint64_t start);
std::uint64_t findEOW(LxAccess& text, std::uint64_t pos);
std::uint64_t testBOW(LxAccess& text, std::uint64_t pos);
std::uint64_t findEOS(LxAccess& text, std::uint64_t pos);
std::uint64_t testBOS(LxAccess& text, std::uint64_t pos);
std::uint64_t findMarkedBlock(LxAccess& text, std::uint64_t pos, const std::string& beginMarker,
                              const std::string& endMarker, std::vector<std::string> stops,
                              std::vector<std::string> quotes);
std::uint64_t findFirstOf(LxAccess& text, std::uint64_t pos, std::vector<std::string> strings);
std::uint64_t findNumber(LxAccess& text, std::uint64_t pos, bool checkBefore, bool* attr);
std::uint64_t findNumberBegin(LxAccess& text, std::uint64_t pos, bool* attr);
std::uint64_t findBlock(LxAccess& text, std::uint64_t pos, unsigned char runClass, unsigned char stopClass);
std::uint64_t findBlank(LxAccess& text, std::uint64_t pos);
std::uint64_t findWord(LxAccess& text, std::uint64_t pos);

} // namespace Parlune
