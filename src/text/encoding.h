#pragma once
// The code-page layer: encoding ids and names, one-code-point codecs for each
// supported encoding and the choice of the default encoding from the locale.
// The conversions between encodings come with it: the lossy one in
// text/transcode.h, the strict one in text/strictConvert.h.
//
// Codec conventions (the same for every encoding):
//  - getCPSize*(text, pos): bytes of the sequence starting at pos, 0 when no
//    character starts there (a byte the code page leaves undefined).
//  - getCP*(text, pos): the code point at pos, 0xFFFFFFFF when rejected.
//  - getCP*(text, pos, cp): the length as the size function gives it; cp is
//    written only when that length is at least 1.
//  - toString*(cp): the bytes of cp, empty when the encoding has none for it.
// pos must be below text.size(). No codec reads past the end of the text: a
// sequence cut short by the end decodes as if zero bytes followed, and its
// length is still the length its first byte announces.

#include <map>
#include <string>
#include <string_view>

#include "text/strictConvert.h"
#include "text/transcode.h"

namespace Parlune {

// Encoding ids.
constexpr int ENC_DEFAULT = 1;
constexpr int ENC_UTF8 = 2;
constexpr int ENC_UTF16L = 3;
constexpr int ENC_UTF16B = 4;
constexpr int ENC_UTF32L = 5;
constexpr int ENC_UTF32B = 6;
constexpr int ENC_ASCII = 10;
constexpr int ENC_CP932 = 11;
constexpr int ENC_CP936 = 12;
constexpr int ENC_CP949 = 13;
constexpr int ENC_CP950 = 14;
constexpr int ENC_LATIN1 = 30;
constexpr int ENC_LATIN2 = 31;
constexpr int ENC_LATIN9 = 32;
constexpr int ENC_WIN874 = 50;   // named "win847" in encNames
constexpr int ENC_WIN1250 = 51;  // 51 to 59: Windows 1250 to 1258
constexpr int ENC_WIN1258 = 59;

// Encoding name (lower case) -> id; 24 entries, "default" included.
extern const std::map<std::string, int> encNames;

// True for the ids that name a real encoding (not 1, not unknown ids).
bool isEncodingId(int encoding);

int getCPSize8(const std::string& text, unsigned long pos);
char32_t getCPUTF8(const std::string& text, unsigned long pos);
int getCPUTF8(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringUTF8(char32_t cp);

int getCPSizeUTF16L(const std::string& text, unsigned long pos);
char32_t getCPUTF16L(const std::string& text, unsigned long pos);
int getCPUTF16L(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringUTF16L(char32_t cp);

int getCPSizeUTF16B(const std::string& text, unsigned long pos);
char32_t getCPUTF16B(const std::string& text, unsigned long pos);
int getCPUTF16B(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringUTF16B(char32_t cp);

int getCPSizeUTF32L(const std::string& text, unsigned long pos);
char32_t getCPUTF32L(const std::string& text, unsigned long pos);
int getCPUTF32L(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringUTF32L(char32_t cp);

int getCPSizeUTF32B(const std::string& text, unsigned long pos);
char32_t getCPUTF32B(const std::string& text, unsigned long pos);
int getCPUTF32B(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringUTF32B(char32_t cp);

int getCPSizeASCII(const std::string& text, unsigned long pos);
char32_t getCPASCII(const std::string& text, unsigned long pos);
int getCPASCII(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringASCII(char32_t cp);

int getCPSizeCP932(const std::string& text, unsigned long pos);
char32_t getCPCP932(const std::string& text, unsigned long pos);
int getCPCP932(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringCP932(char32_t cp);

int getCPSizeCP936(const std::string& text, unsigned long pos);
char32_t getCPCP936(const std::string& text, unsigned long pos);
int getCPCP936(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringCP936(char32_t cp);

int getCPSizeCP949(const std::string& text, unsigned long pos);
char32_t getCPCP949(const std::string& text, unsigned long pos);
int getCPCP949(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringCP949(char32_t cp);

int getCPSizeCP950(const std::string& text, unsigned long pos);
char32_t getCPCP950(const std::string& text, unsigned long pos);
int getCPCP950(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringCP950(char32_t cp);

int getCPSizeLATIN1(const std::string& text, unsigned long pos);
char32_t getCPLATIN1(const std::string& text, unsigned long pos);
int getCPLATIN1(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringLATIN1(char32_t cp);

int getCPSizeLATIN2(const std::string& text, unsigned long pos);
char32_t getCPLATIN2(const std::string& text, unsigned long pos);
int getCPLATIN2(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringLATIN2(char32_t cp);

int getCPSizeLATIN9(const std::string& text, unsigned long pos);
char32_t getCPLATIN9(const std::string& text, unsigned long pos);
int getCPLATIN9(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringLATIN9(char32_t cp);

int getCPSizeWIN874(const std::string& text, unsigned long pos);
char32_t getCPWIN874(const std::string& text, unsigned long pos);
int getCPWIN874(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN874(char32_t cp);

int getCPSizeWIN1250(const std::string& text, unsigned long pos);
char32_t getCPWIN1250(const std::string& text, unsigned long pos);
int getCPWIN1250(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1250(char32_t cp);

int getCPSizeWIN1251(const std::string& text, unsigned long pos);
char32_t getCPWIN1251(const std::string& text, unsigned long pos);
int getCPWIN1251(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1251(char32_t cp);

int getCPSizeWIN1252(const std::string& text, unsigned long pos);
char32_t getCPWIN1252(const std::string& text, unsigned long pos);
int getCPWIN1252(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1252(char32_t cp);

int getCPSizeWIN1253(const std::string& text, unsigned long pos);
char32_t getCPWIN1253(const std::string& text, unsigned long pos);
int getCPWIN1253(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1253(char32_t cp);

int getCPSizeWIN1254(const std::string& text, unsigned long pos);
char32_t getCPWIN1254(const std::string& text, unsigned long pos);
int getCPWIN1254(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1254(char32_t cp);

int getCPSizeWIN1255(const std::string& text, unsigned long pos);
char32_t getCPWIN1255(const std::string& text, unsigned long pos);
int getCPWIN1255(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1255(char32_t cp);

int getCPSizeWIN1256(const std::string& text, unsigned long pos);
char32_t getCPWIN1256(const std::string& text, unsigned long pos);
int getCPWIN1256(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1256(char32_t cp);

int getCPSizeWIN1257(const std::string& text, unsigned long pos);
char32_t getCPWIN1257(const std::string& text, unsigned long pos);
int getCPWIN1257(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1257(char32_t cp);

int getCPSizeWIN1258(const std::string& text, unsigned long pos);
char32_t getCPWIN1258(const std::string& text, unsigned long pos);
int getCPWIN1258(const std::string& text, unsigned long pos, char32_t& cp);
std::string toStringWIN1258(char32_t cp);

// Decodes one code point at pos with the codec of the encoding id; 0 and cp
// unchanged for 1 and for ids that name no encoding.
int getCP(const std::string& text, unsigned long pos, char32_t& cp, int encoding);

// One char32_t per code point (0xFFFFFFFF for invalid sequences).
std::u32string utf8ToUtf32(const std::string& text);

// The id itself, or for 1 the id chosen from the environment's locale.
// Never throws.
int getBestEncoding(int encoding);
// The id that a locale name stands for (2 when it names no UTF encoding).
int encodingOfLocaleName(const std::string& name);

// The name of an encoding id as encNames has it ("latin1"), else the id.
std::string encodingName(int encoding);

}  // namespace Parlune
