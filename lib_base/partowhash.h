// PartowHash: the 32-bit string hash of the engine's hash maps (the ELF
// hash). Bytes count as signed 8-bit values, so 0x80..0xFF add -128..-1:
// stored hashes depend on it.
#pragma once

#include <cstddef>

struct PartowHash {
  // Over the characters up to the terminator; null hashes as empty.
  static unsigned hash(const char* text);
  // Over n bytes; 0 bytes give 0.
  static unsigned hash_data(const void* bytes, size_t n);
};
