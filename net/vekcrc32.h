// CRC-32 of texts (the polynomial of zlib and ISO 3309).
#pragma once

#include "lib_base/stringz.h"

// Placeholder: the cryptography subsystem's CRC-32 class replaces this; here only the text form.
class VEKCRC32 {
 public:
  // The CRC-32 of the text's bytes; 0xFFFFFFFF for an empty text.
  static unsigned Get_CRC(const tString& text);
};
