#include "lib_base/partowhash.h"

static inline unsigned Step(unsigned h, signed char b) {
  h = (h << 4) + static_cast<unsigned>(static_cast<int>(b));
  const unsigned x = h & 0xF0000000u;
  if (x) h ^= x >> 24;
  return h & ~x;
}

unsigned PartowHash::hash(const char* text) {
  unsigned h = 0;
  if (!text) return 0;
  for (; *text; ++text) h = Step(h, static_cast<signed char>(*text));
  return h;
}

unsigned PartowHash::hash_data(const void* bytes, size_t n) {
  unsigned h = 0;
  const signed char* p = static_cast<const signed char*>(bytes);
  for (size_t i = 0; i < n; ++i) h = Step(h, p[i]);
  return h;
}
