// Code-page conversion between the engine's 8-bit code pages and UTF-8,
// over the C library's iconv. Each call opens its own converter, so calls
// from several threads do not meet.
#pragma once

#include "lib_base/stringz.h"

// Any other value counts as Windows-1252.
enum strEncoding : int { encCp1252 = 0, encCp1251 = 1, encUtf8 = 2 };

class tLocaleFuncs {
 public:
  static const char EncCp1252[];  // "cp1252"
  static const char EncCp1251[];  // "cp1251"
  static const char EncUtf_8[];   // "utf-8"

  static const char* EncodingName(strEncoding encoding);

  // Appends the converted text of `in` to `out`. An invalid sequence is
  // logged as a warning and leaves `out` unchanged; a result of
  // glbMaxStringSize bytes or more is refused with an assertion.
  static void convertCP(strEncoding from, strEncoding to, const tString& in, tString& out);
};
