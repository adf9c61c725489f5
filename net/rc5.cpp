#include "net/rc5.h"

#include <cstring>

namespace rc5 {

namespace {

constexpr uint32_t kP32 = 0xB7E15163;
constexpr uint32_t kQ32 = 0x9E3779B9;

uint32_t Rotl(uint32_t x, uint32_t n) {
  n &= 31;
  return n ? (x << n) | (x >> (32 - n)) : x;
}
uint32_t Rotr(uint32_t x, uint32_t n) {
  n &= 31;
  return n ? (x >> n) | (x << (32 - n)) : x;
}
uint32_t Load(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Store(uint32_t v, unsigned char* p) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

tRC5::tRC5(const unsigned char* key, int keyLength, int rounds_) : rounds(rounds_), S(2 * rounds_ + 2) {
  const int c = keyLength > 0 ? (keyLength + 3) / 4 : 1;
  std::vector<uint32_t> L(c, 0);
  for (int i = keyLength - 1; i >= 0; --i) L[i / 4] = (L[i / 4] << 8) + key[i];
  S[0] = kP32;
  const int t = static_cast<int>(S.size());
  for (int i = 1; i < t; ++i) S[i] = S[i - 1] + kQ32;
  uint32_t A = 0, B = 0;
  int i = 0, j = 0;
  for (int k = 0; k < 3 * (t > c ? t : c); ++k) {
    A = S[i] = Rotl(S[i] + A + B, 3);
    B = L[j] = Rotl(L[j] + A + B, A + B);
    i = (i + 1) % t;
    j = (j + 1) % c;
  }
}

void tRC5::EncryptBlock(const unsigned char in[8], unsigned char out[8]) const {
  uint32_t A = Load(in) + S[0];
  uint32_t B = Load(in + 4) + S[1];
  for (int i = 1; i <= rounds; ++i) {
    A = Rotl(A ^ B, B) + S[2 * i];
    B = Rotl(B ^ A, A) + S[2 * i + 1];
  }
  Store(A, out);
  Store(B, out + 4);
}

void tRC5::DecryptBlock(const unsigned char in[8], unsigned char out[8]) const {
  uint32_t A = Load(in);
  uint32_t B = Load(in + 4);
  for (int i = rounds; i >= 1; --i) {
    B = Rotr(B - S[2 * i + 1], A) ^ A;
    A = Rotr(A - S[2 * i], B) ^ B;
  }
  Store(A - S[0], out);
  Store(B - S[1], out + 4);
}

namespace {

// CFB 64 and OFB: the feedback register is enciphered once per 8 bytes; CFB
// feeds back the ciphertext, OFB the keystream.
void StreamMode(const tRC5& cipher, eRC5Mode mode, bool encrypt, const unsigned char iv[8], const unsigned char* in,
                size_t length, unsigned char* out) {
  unsigned char reg[8];
  unsigned char stream[8];
  memcpy(reg, iv, 8);
  for (size_t at = 0; at < length; at += 8) {
    cipher.EncryptBlock(reg, stream);
    const size_t n = length - at < 8 ? length - at : 8;
    for (size_t k = 0; k < n; ++k) {
      const unsigned char c = in[at + k] ^ stream[k];
      if (mode == rc5CFB64) reg[k] = encrypt ? c : in[at + k];
      out[at + k] = c;
    }
    if (mode == rc5OFB) memcpy(reg, stream, 8);
  }
}

}  // namespace

std::vector<unsigned char> Encrypt(const tRC5& cipher, eRC5Mode mode, const unsigned char iv[8],
                                   const unsigned char* data, size_t length) {
  if (mode == rc5CFB64 || mode == rc5OFB) {
    std::vector<unsigned char> out(length);
    StreamMode(cipher, mode, true, iv, data, length, out.data());
    return out;
  }
  const size_t padded = (length / 8 + 1) * 8;
  std::vector<unsigned char> plain(data, data + length);
  plain.resize(padded, static_cast<unsigned char>(padded - length));
  std::vector<unsigned char> out(padded);
  unsigned char chain[8];
  memcpy(chain, iv, 8);
  for (size_t at = 0; at < padded; at += 8) {
    unsigned char block[8];
    for (int k = 0; k < 8; ++k) block[k] = plain[at + k] ^ (mode == rc5CBC ? chain[k] : 0);
    cipher.EncryptBlock(block, &out[at]);
    memcpy(chain, &out[at], 8);
  }
  return out;
}

bool Decrypt(const tRC5& cipher, eRC5Mode mode, const unsigned char iv[8], const unsigned char* data, size_t length,
             std::vector<unsigned char>& out) {
  out.clear();
  if (mode == rc5CFB64 || mode == rc5OFB) {
    out.resize(length);
    StreamMode(cipher, mode, false, iv, data, length, out.data());
    return true;
  }
  if (length == 0 || length % 8 != 0) return false;
  std::vector<unsigned char> plain(length);
  unsigned char chain[8];
  memcpy(chain, iv, 8);
  for (size_t at = 0; at < length; at += 8) {
    cipher.DecryptBlock(data + at, &plain[at]);
    if (mode == rc5CBC)
      for (int k = 0; k < 8; ++k) plain[at + k] ^= chain[k];
    memcpy(chain, data + at, 8);
  }
  const unsigned pad = plain.back();
  if (pad < 1 || pad > 8) return false;
  for (size_t k = length - pad; k < length; ++k)
    if (plain[k] != pad) return false;
  plain.resize(length - pad);
  out = std::move(plain);
  return true;
}

}  // namespace rc5
