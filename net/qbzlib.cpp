#include "net/qbzlib.h"

#include <zlib.h>

int qb_uncompress(char* dest, unsigned int* destLen, const char* src, unsigned int srcLen) {
  uLongf out = *destLen;
  const int rc = uncompress(reinterpret_cast<Bytef*>(dest), &out, reinterpret_cast<const Bytef*>(src), srcLen);
  *destLen = static_cast<unsigned int>(out);
  return rc;
}

int qb_compress2(char* dest, unsigned int* destLen, const char* src, unsigned int srcLen, int level) {
  uLongf out = *destLen;
  const int rc = compress2(reinterpret_cast<Bytef*>(dest), &out, reinterpret_cast<const Bytef*>(src), srcLen, level);
  *destLen = static_cast<unsigned int>(out);
  return rc;
}
