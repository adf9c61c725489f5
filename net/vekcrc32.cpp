#include "net/vekcrc32.h"

#include <zlib.h>

unsigned VEKCRC32::Get_CRC(const tString& text) {
  if (text.Len() == 0) return 0xFFFFFFFFu;
  return static_cast<unsigned>(
      crc32(0L, reinterpret_cast<const Bytef*>(text.Str()), static_cast<uInt>(text.Len())));
}
