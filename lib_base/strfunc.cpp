#include "lib_base/strfunc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/stringz.h"
#include "lib_base/vektr.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Unicode code points of Windows-1252 bytes 0x80-0x9F; 0 marks the five
// bytes the code page leaves undefined.
constexpr unsigned short k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

}  // namespace

void tStrFuncs::RemoveCRLF(char* text) {
  if (!text || !*text) return;
  const size_t n = strlen(text);
  if (IsLineEnd(text[n - 1])) text[n - 1] = '\0';
  if (n >= 2 && IsLineEnd(text[n - 2])) text[n - 2] = '\0';
}

bool tStrFuncs::IsWithCRLF(const char* text) {
  if (!text || !*text) return false;
  return IsLineEnd(text[strlen(text) - 1]);
}

int tStrFuncs::ParseString(const char* text, const char* separators, int index, char* buffer, int size) {
  if (size > 0 && buffer) buffer[0] = '\0';
  if (!text || !separators || !*separators || !buffer) return 1;
  int field = 0;
  const char* p = text;
  for (;;) {
    p += strspn(p, separators);
    if (!*p) return 1;
    const size_t length = strcspn(p, separators);
    if (field == index) {
      if (size < 1 || length > static_cast<size_t>(size - 1)) return 1;
      memcpy(buffer, p, length);
      buffer[length] = '\0';
      return 0;
    }
    p += length;
    ++field;
  }
}

int tStrFuncs::ParseString(const char* text, const char* separators, int index, int* out) {
  char field[64];
  const int result = ParseString(text, separators, index, field, 60);
  if (result == 0 && out) *out = static_cast<int>(atol(field));
  return result;
}

void tStrFuncs::RemoveSpaces(char* text) {
  if (!text || !*text) return;
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  const size_t lead = strspn(text, " ");
  if (lead > 0) memmove(text, text + lead, n - lead + 1);
}

char* tStrFuncs::ConvertUTF8(const char* text, short* status) {
  short ignored;
  if (!status) status = &ignored;
  *status = 0;
  if (!text || !*text) return nullptr;
  size_t length = 0;
  size_t high = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p, ++length)
    if (*p >= 0x80) ++high;
  if (high == 0) return nullptr;

  char* result = new char[length + 2 * high + 1];
  unsigned char* out = reinterpret_cast<unsigned char*>(result);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned char c = *p;
    if (c < 0x80) {
      *out++ = c;
    } else if (c < 0xA0) {
      const unsigned code = k1252High[c - 0x80];
      if (code == 0) {
        char message[96];
        snprintf(message, sizeof message, "*** Warning - ASCII %d - Invalid conversion from cp1252 to utf-8", c);
        vekprintf("%s\n", vekTr(message).Str());
        vekprintf("%s\n", vekTr("*** Warning - Invalid conversion from cp1252 to utf-8").Str());
        delete[] result;
        *status = -1;
        return nullptr;
      }
      if (code < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (code >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
      } else {
        *out++ = static_cast<unsigned char>(0xE0 | (code >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
      }
    } else if (c < 0xC0) {
      *out++ = 0xC2;
      *out++ = c;
    } else {
      *out++ = 0xC3;
      *out++ = static_cast<unsigned char>(c - 0x40);
    }
  }
  *out = '\0';
  const size_t converted = static_cast<size_t>(out - reinterpret_cast<unsigned char*>(result));
  if (converted >= glbMaxStringSize) {
    delete[] result;
    DoAssert("strfunc.cpp", __LINE__,
             vekTr("String size overflow - ExcodeUtf8 - in conversion from cp1252 to utf-8!").Str(), 0);
  }
  *status = 1;
  return result;
}
