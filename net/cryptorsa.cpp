#include "net/cryptorsa.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>

#include "lib_base/assertexp.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/cryptoseed.h"
#include "net/sslutil.h"

static const char kRsaFile[] = "cryptorsa";

namespace {

using tPKeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using tBio = std::unique_ptr<BIO, decltype(&BIO_free)>;

[[noreturn]] void Fail(unsigned line, const char* message) { DoAssert(kRsaFile, line, vekTr(message).Str()); }

// Logs the library's failure under `label`, then raises `message`.
[[noreturn]] void LibraryFail(unsigned line, const char* label, const char* message) {
  vekLog(vlError, "\n[ERROR][SSL] %s%s", vekTr(label).Str(), SSLErrorText().c_str());
  Fail(line, message);
}

EVP_PKEY* ReadPublic(const char* pem) {
  tBio bio(BIO_new_mem_buf(pem, -1), BIO_free);
  return bio ? OnlyRsa(ReadPublicKeyInfo(bio.get())) : nullptr;
}

}  // namespace

tCryptoRSA::tCryptoRSA() { initSeed(); }

tCryptoRSA::~tCryptoRSA() {
  FreeKeys();
  cleanSeed();
}

void tCryptoRSA::FreeKeys() {
  EVP_PKEY_free(privateKey);
  EVP_PKEY_free(publicKey);
  privateKey = publicKey = nullptr;
  privateSize = publicSize = 0;
}

void tCryptoRSA::SetKey(const char* privatePem, const char* publicPem, const char* passPhrase) {
  if (!privatePem || !publicPem) Fail(__LINE__, "key not set for decrypt");
  keySet = false;
  FreeKeys();
  {
    tBio bio(BIO_new_mem_buf(privatePem, -1), BIO_free);
    privateKey = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPromptPassword,
                                               const_cast<char*>(passPhrase ? passPhrase : ""))
                     : nullptr;
  }
  privateKey = OnlyRsa(privateKey);
  if (!privateKey) LibraryFail(__LINE__, "PEM_read_bio_RSAPrivateKey error: ", "failed to Init Crypto RSA");
  privateSize = EVP_PKEY_get_size(privateKey);
  publicKey = ReadPublic(publicPem);
  if (!publicKey) LibraryFail(__LINE__, "PEM_read_bio_RSA_PUBKEY error: ", "failed to Init Crypto RSA");
  publicSize = EVP_PKEY_get_size(publicKey);
  keySet = true;
}

void tCryptoRSA::SetPublicKey(const char* publicPem) {
  if (!publicPem) Fail(__LINE__, "key not set for decrypt");
  keySet = false;
  FreeKeys();
  publicKey = ReadPublic(publicPem);
  if (!publicKey) LibraryFail(__LINE__, "PEM_read_bio_RSA_PUBKEY error: ", "failed to Init Crypto RSA");
  publicSize = EVP_PKEY_get_size(publicKey);
  keySet = true;
}

void tCryptoRSA::Encrypt(const char* data, int length, tAutoChar& out, int& outLength) {
  if (!keySet || !privateKey) Fail(__LINE__, "key not set for crypt");
  const int n = privateSize;
  const int chunk = n - 11;
  if (length < 0 || chunk <= 0) Fail(__LINE__, "Invalid Size for Crypt");
  if (length <= chunk) {
    _RSAEncrypt(data, length, out, outLength);
    return;
  }
  const int blocks = (length + chunk - 1) / chunk;
  out.setSize(blocks * n + 1);
  tAutoChar block(kRsaFile, __LINE__);
  outLength = 0;
  for (int at = 0; at < length; at += chunk) {
    int written = 0;
    _RSAEncrypt(data + at, length - at < chunk ? length - at : chunk, block, written);
    memcpy(out.data() + outLength, block.data(), static_cast<size_t>(written));
    outLength += written;
  }
}

void tCryptoRSA::_RSAEncrypt(const char* data, int length, tAutoChar& out, int& outLength) {
  if (!keySet || !privateKey) Fail(__LINE__, "key not set for crypt");
  const int n = privateSize;
  out.setSize(n + 1);
  if (length < 0 || length >= n) Fail(__LINE__, "Invalid Size for Crypt");
  static const char kNothing[1] = {};
  if (!data) data = kNothing;
  tPKeyCtx ctx(EVP_PKEY_CTX_new(privateKey, nullptr), EVP_PKEY_CTX_free);
  size_t written = static_cast<size_t>(n);
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                    reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(length)) != 1)
    LibraryFail(__LINE__, "RSA_private_encrypt error: ", "RSA crypt failed");
  outLength = static_cast<int>(written);
}

void tCryptoRSA::Decrypt(const char* data, int length, tAutoChar& out, int& outLength) {
  if (!keySet || !publicKey) Fail(__LINE__, "key not set for decrypt");
  const int m = publicSize;
  if (length == m) {
    _RSADecrypt(data, length, out, outLength);
    return;
  }
  if (length <= 0 || m <= 0 || length % m != 0) Fail(__LINE__, "Invalid Size for decrypt");
  out.setSize(length + 1);
  tAutoChar block(kRsaFile, __LINE__);
  outLength = 0;
  for (int at = 0; at < length; at += m) {
    int written = 0;
    _RSADecrypt(data + at, m, block, written);
    memcpy(out.data() + outLength, block.data(), static_cast<size_t>(written));
    outLength += written;
  }
}

void tCryptoRSA::_RSADecrypt(const char* data, int length, tAutoChar& out, int& outLength) {
  if (!keySet || !publicKey) Fail(__LINE__, "key not set for decrypt");
  const int m = publicSize;
  if (length != m || !data) Fail(__LINE__, "Invalid Size for decrypt");
  out.setSize(m + 1);
  tPKeyCtx ctx(EVP_PKEY_CTX_new(publicKey, nullptr), EVP_PKEY_CTX_free);
  size_t written = static_cast<size_t>(m);
  if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                              reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(m)) != 1)
    LibraryFail(__LINE__, "RSA_public_decrypt error: ", "RSA decrypt failed");
  outLength = static_cast<int>(written);
}
