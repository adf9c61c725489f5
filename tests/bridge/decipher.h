// The reading side of the stored password form, written independently of the
// bridge's cipher from the documented layout, so the tests check one against
// the other.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// Decodes the Base64 characters before the first "=".
inline std::vector<unsigned char> base64Decode(const std::string& text) {
  std::string chars = text.substr(0, text.find('='));
  std::string padded = chars + std::string((4 - chars.size() % 4) % 4, '=');
  std::vector<unsigned char> out(padded.size() / 4 * 3 + 1);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(padded.data()),
                          static_cast<int>(padded.size()));
  if (n < 0) throw std::runtime_error("bad base64");
  out.resize(static_cast<size_t>(n) - (padded.size() - chars.size()));
  return out;
}

// salt[32] vector[16] length[2, big-endian] ciphertext; key = the first 32 of
// 272 bytes of PBKDF2-HMAC-SHA-1 (1000 iterations) over the pass phrase.
inline std::string decipher(const std::string& stored, const std::string& passPhrase) {
  std::vector<unsigned char> block = base64Decode(stored);
  if (block.size() < 50) throw std::runtime_error("short block");
  unsigned char key[272];
  PKCS5_PBKDF2_HMAC(passPhrase.data(), static_cast<int>(passPhrase.size()), block.data(), 32, 1000, EVP_sha1(),
                    sizeof key, key);
  std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::vector<unsigned char> plain(block.size());
  int n = 0, m = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, block.data() + 32) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plain.data(), &n, block.data() + 50, static_cast<int>(block.size() - 50)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + n, &m) != 1)
    throw std::runtime_error("decipher failed");
  size_t length = (block[48] << 8) | block[49];
  if (length != static_cast<size_t>(n + m)) throw std::runtime_error("length mismatch");
  return std::string(plain.begin(), plain.begin() + n + m);
}

}  // namespace testsupport
