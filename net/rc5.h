// RC5 with 32-bit words (RC5-32/r/b), the block cipher of the entry cipher's
// last four list places. The TLS library here ships no RC5, so it is ours.
//
// A block is 8 bytes: two little-endian 32-bit words A and B. The key
// schedule expands a key of 0 to 255 bytes into 2r + 2 words. The modes
// behave as the TLS library's: ECB and CBC add PKCS#7 padding (always a
// whole block), CFB 64 and OFB are stream modes with 64-bit feedback and keep
// the length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rc5 {

class tRC5 {
 public:
  // rounds 0 to 255; a key of 0 to 255 bytes.
  tRC5(const unsigned char* key, int keyLength, int rounds = 12);

  void EncryptBlock(const unsigned char in[8], unsigned char out[8]) const;
  void DecryptBlock(const unsigned char in[8], unsigned char out[8]) const;

 private:
  int rounds;
  std::vector<uint32_t> S;
};

enum eRC5Mode { rc5ECB, rc5CBC, rc5CFB64, rc5OFB };

// Enciphers `length` bytes into a new buffer (ECB/CBC: padded to the next
// whole block).
std::vector<unsigned char> Encrypt(const tRC5& cipher, eRC5Mode mode, const unsigned char iv[8],
                                   const unsigned char* data, size_t length);
// Deciphers; false when an ECB/CBC input is not whole blocks or its padding
// is wrong (`out` is then left empty).
bool Decrypt(const tRC5& cipher, eRC5Mode mode, const unsigned char iv[8], const unsigned char* data, size_t length,
             std::vector<unsigned char>& out);

}  // namespace rc5
