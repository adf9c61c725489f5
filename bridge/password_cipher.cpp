#include "bridge/password_cipher.h"

#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bridge/platform.h"

namespace quorin {

namespace {

constexpr char kDefaultPassPhrase[] = "k7Rw!pQ3z@M8nT2&vXb5Y";
constexpr int kSaltBytes = 32;
constexpr int kIvBytes = 16;
constexpr int kIterations = 1000;
constexpr int kDerivedBytes = 272;
constexpr int kKeyBytes = 32;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

void throwCipherError() { throw std::domain_error("Error on Cipher."); }

std::string cipherPassPhrase() {
  const char* configured = std::getenv("NOREL_BRIDGE_CIPHER_PASSPHRASE");
  return configured && *configured ? configured : kDefaultPassPhrase;
}

std::string cipherPassword(const std::string& password, const std::string& passPhrase) {
  if (password.size() >= kMaxPasswordBytes)
    throw std::length_error("Password too long: " + std::to_string(kMaxPasswordBytes) + " bytes or more.");

  unsigned char iv[kIvBytes], salt[kSaltBytes];
  if (RAND_bytes(iv, kIvBytes) != 1 || RAND_bytes(salt, kSaltBytes) != 1) throwCipherError();

  unsigned char derived[kDerivedBytes];
  if (PKCS5_PBKDF2_HMAC(passPhrase.data(), static_cast<int>(passPhrase.size()), salt, kSaltBytes, kIterations,
                        EVP_sha1(), kDerivedBytes, derived) != 1) {
    std::cout << "Could not derive password" << std::endl;
    return {};
  }

  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
  std::vector<unsigned char> encrypted(password.size() + kIvBytes);
  int updated = 0, finished = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, derived, iv) != 1 ||
      EVP_EncryptUpdate(ctx.get(), encrypted.data(), &updated,
                        reinterpret_cast<const unsigned char*>(password.data()),
                        static_cast<int>(password.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), encrypted.data() + updated, &finished) != 1) {
    OPENSSL_cleanse(derived, sizeof derived);
    throwCipherError();
  }
  OPENSSL_cleanse(derived, sizeof derived);
  static_assert(kKeyBytes <= kDerivedBytes, "the key is the head of the derived bytes");

  std::vector<unsigned char> block(salt, salt + kSaltBytes);
  block.insert(block.end(), iv, iv + kIvBytes);
  block.push_back(static_cast<unsigned char>(password.size() >> 8));
  block.push_back(static_cast<unsigned char>(password.size() & 0xff));
  block.insert(block.end(), encrypted.begin(), encrypted.begin() + updated + finished);

  std::string text(4 * ((block.size() + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), block.data(),
                                static_cast<int>(block.size()));
  text.resize(static_cast<size_t>(written));
  return text;
}

std::string hostIdentifierFromOutput(const std::string& output) {
  std::string id;
  for (char c : output) {
    if (!std::isalnum(static_cast<unsigned char>(c))) continue;  // the C locale: ASCII only
    id.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (id.size() == 4) id.push_back('-');
    if (id.size() == 9) return id;
  }
  return {};
}

std::string hostIdentifier() { return hostIdentifierFromOutput(runShellCommand(platform::hostIdentifierCommand())); }

std::string runShellCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("popen() failed!");
  std::string result;
  char buffer[128];
  while (std::fgets(buffer, sizeof buffer, pipe)) result += buffer;
  pclose(pipe);
  return result;
}

}  // namespace quorin
