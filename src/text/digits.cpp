// Digits of other writing systems and their ASCII values.

#include "text/digits.h"

#include <initializer_list>
#include <utility>

#include "text/utf8.h"

namespace Parlune {

namespace {

// Zeros of the scripts whose ten digits are consecutive code points.
constexpr char32_t consecutiveZeros[] = {
    0x1E950,  // Adlam
    0x11730,  // Ahom
    0x0660,   // Arabic-Indic
    0x1B50,   // Balinese
    0x09E6,   // Bengali
    0x11C50,  // Bhaiksuki
    0x11136,  // Chakma
    0xAA50,   // Cham
    0x0966,   // Devanagari
    0x0AE6,   // Gujarati
    0x0A66,   // Gurmukhi
    0x0CE6,   // Kannada
    0xA9D0,   // Javanese
    0x17E0,   // Khmer
    0x112F0,  // Khudawadi
    0x0ED0,   // Lao
    0x0030,   // ASCII
    0x1C40,   // Lepcha
    0x1946,   // Limbu
    0x0D66,   // Malayalam
    0x11D50,  // Masaram Gondi
    0xABF0,   // Meetei Mayek
    0x11650,  // Modi
    0x1810,   // Mongolian
    0x16A60,  // Mro
    0x1040,   // Myanmar
    0x11450,  // Newa
    0x19D0,   // New Tai Lue
    0x0B66,   // Oriya
    0x104A0,  // Osmanya
    0xA8D0,   // Saurashtra
    0x111D0,  // Sharada
    0x0DE6,   // Sinhala Lith
    0x110F0,  // Sora Sompeng
    0x1A90,   // Tai Tham Tham
    0x116C0,  // Takri
    0x0BE6,   // Tamil
    0x0C66,   // Telugu
    0x0E50,   // Thai
    0x0F20,   // Tibetan
    0x114D0,  // Tirhuta
    0x06F0,   // Extended Arabic-Indic
    0x1E2F0,  // Wancho
    0x118E0,  // Warang Citi
};

// Ideograph digit sets, zero to nine.
constexpr char32_t ideographSets[][10] = {
    // Chinese numerals
    {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D},
    // Chinese financial numerals
    {0x96F6, 0x58F9, 0x8CB3, 0x53C3, 0x8086, 0x4F0D, 0x9678, 0x67D2, 0x634C, 0x7396},
    // Hangzhou numerals
    {0x3007, 0x3021, 0x3022, 0x3023, 0x3024, 0x3025, 0x3026, 0x3027, 0x3028, 0x3029},
};

std::map<char32_t, char32_t> buildDigits() {
    std::map<char32_t, char32_t> m;
    for (char32_t zero : consecutiveZeros) {
        for (char32_t d = 0; d < 10; ++d) m.emplace(zero + d, U'0' + d);
    }
    for (const auto& set : ideographSets) {
        for (char32_t d = 0; d < 10; ++d) m.emplace(set[d], U'0' + d);
    }
    return m;
}

}  // namespace

const std::map<char32_t, char32_t> digits = buildDigits();

bool convertDigit(char32_t& c) {
    const auto it = digits.find(c);
    if (it == digits.end()) return false;
    c = it->second;
    return true;
}

void convertStrDigits(std::string& text) {
    std::string result;
    result.reserve(text.size());
    std::uint64_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        const std::size_t len = getCP(text, pos, cp);
        convertDigit(cp);
        result += toString(cp);
        pos += len;
    }
    text.swap(result);
}

}  // namespace Parlune
