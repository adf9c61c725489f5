// SipHash-2-4 keyed hash.
#pragma once

#include <cstddef>
#include <cstdint>

// Hashes `length` bytes at `data` under the 16-byte `key`; writes `outLength`
// bytes (8, or 16 for the 128-bit variant) to `out`, least significant byte
// first. Returns 0.
int siphash(const void* data, size_t length, const uint8_t* key, uint8_t* out, size_t outLength);
