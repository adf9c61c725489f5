// The fixed 256-byte case maps of tString: ASCII, Windows-1252 and
// Windows-1251. Every byte not named below maps to itself.
#include "lib_base/stringz.h"

namespace {

struct CasePair {
  int upper;
  int lower;
};

// Letter pairs outside the contiguous blocks.
constexpr CasePair k1252Pairs[] = {
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8E, 0x9E},
    {0x9F, 0xFF},
};

constexpr CasePair k1251Pairs[] = {
    {0x80, 0x90},
    {0x81, 0x83},
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8D, 0x9D},
    {0x8E, 0x9E},
    {0x8F, 0x9F},
    {0xA1, 0xA2},
    {0xA3, 0xBC},
    {0xA5, 0xB4},
    {0xA8, 0xB8},
    {0xAA, 0xBA},
    {0xAF, 0xBF},
    {0xB2, 0xB3},
    {0xBD, 0xBE},
};

constexpr unsigned char UpperAscii(int c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c); }
constexpr unsigned char LowerAscii(int c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

template <size_t N>
constexpr int PairUpper(const CasePair (&pairs)[N], int c) {
  for (const CasePair& p : pairs)
    if (p.lower == c) return p.upper;
  return c;
}

template <size_t N>
constexpr int PairLower(const CasePair (&pairs)[N], int c) {
  for (const CasePair& p : pairs)
    if (p.upper == c) return p.lower;
  return c;
}

// Windows-1252: 0xE0-0xFE pair with 0xC0-0xDE, except the signs 0xF7/0xD7.
constexpr unsigned char Upper1252(int c) {
  if (c >= 'a' && c <= 'z') return UpperAscii(c);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  return static_cast<unsigned char>(PairUpper(k1252Pairs, c));
}

constexpr unsigned char Lower1252(int c) {
  if (c >= 'A' && c <= 'Z') return LowerAscii(c);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  return static_cast<unsigned char>(PairLower(k1252Pairs, c));
}

// Windows-1251: 0xE0-0xFF pair with 0xC0-0xDF.
constexpr unsigned char Upper1251(int c) {
  if (c >= 'a' && c <= 'z') return UpperAscii(c);
  if (c >= 0xE0 && c <= 0xFF) return static_cast<unsigned char>(c - 0x20);
  return static_cast<unsigned char>(PairUpper(k1251Pairs, c));
}

constexpr unsigned char Lower1251(int c) {
  if (c >= 'A' && c <= 'Z') return LowerAscii(c);
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 0x20);
  return static_cast<unsigned char>(PairLower(k1251Pairs, c));
}

}  // namespace

#define CASE_ROW(f, b)                                                                                           \
  f(b + 0), f(b + 1), f(b + 2), f(b + 3), f(b + 4), f(b + 5), f(b + 6), f(b + 7), f(b + 8), f(b + 9), f(b + 10), \
      f(b + 11), f(b + 12), f(b + 13), f(b + 14), f(b + 15)
#define CASE_MAP(f)                                                                                           \
  {                                                                                                           \
    CASE_ROW(f, 0x00), CASE_ROW(f, 0x10), CASE_ROW(f, 0x20), CASE_ROW(f, 0x30), CASE_ROW(f, 0x40),             \
        CASE_ROW(f, 0x50), CASE_ROW(f, 0x60), CASE_ROW(f, 0x70), CASE_ROW(f, 0x80), CASE_ROW(f, 0x90),         \
        CASE_ROW(f, 0xA0), CASE_ROW(f, 0xB0), CASE_ROW(f, 0xC0), CASE_ROW(f, 0xD0), CASE_ROW(f, 0xE0),         \
        CASE_ROW(f, 0xF0)                                                                                     \
  }

const unsigned char tString::_toUpperASCII[256] = CASE_MAP(UpperAscii);
const unsigned char tString::_toLowerASCII[256] = CASE_MAP(LowerAscii);
const unsigned char tString::_toUpper1252[256] = CASE_MAP(Upper1252);
const unsigned char tString::_toLower1252[256] = CASE_MAP(Lower1252);
const unsigned char tString::_toUpper1251[256] = CASE_MAP(Upper1251);
const unsigned char tString::_toLower1251[256] = CASE_MAP(Lower1251);
