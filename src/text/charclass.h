#pragma once
// Character classes of single code points: Unicode letter and number
// categories, digits under the hex/oct/bin attribute flags, and the class ids
// used by the block, word and blank finders.

namespace Parlune {

bool isLetter(char32_t cp);
bool isAlphaNum(char32_t cp);
bool isDigit(char32_t cp, bool* attr);
bool isClass(char32_t cp, unsigned short classId);

} // namespace Parlune
