#include "net/cryptorsa.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>
#include <string>

#include "lib_base/assertexp.h"

static const char kRsaFile[] = "cryptorsa";

namespace {

[[noreturn]] void Fail(unsigned line, const char* prefix) {
  char text[256] = {};
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  ERR_clear_error();
  DoAssert(kRsaFile, line, (std::string(prefix) + text).c_str());
}

using tPKeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

}  // namespace

tCryptoRSA::~tCryptoRSA() {
  EVP_PKEY_free(privateKey);
  EVP_PKEY_free(publicKey);
}

void tCryptoRSA::SetKey(const char* priv, const char* pub, const char* passPhrase) {
  if (!priv || !pub) DoAssert(kRsaFile, __LINE__, "key not set for decrypt");
  EVP_PKEY_free(privateKey);
  privateKey = nullptr;
  {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(priv, -1), BIO_free);
    privateKey = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>(passPhrase ? passPhrase : ""));
    if (!privateKey || EVP_PKEY_get_base_id(privateKey) != EVP_PKEY_RSA)
      Fail(__LINE__, "PEM_read_bio_RSAPrivateKey error: ");
  }
  SetPublicKey(pub);
}

void tCryptoRSA::SetPublicKey(const char* pub) {
  if (!pub) DoAssert(kRsaFile, __LINE__, "key not set for decrypt");
  EVP_PKEY_free(publicKey);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pub, -1), BIO_free);
  publicKey = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  if (!publicKey || EVP_PKEY_get_base_id(publicKey) != EVP_PKEY_RSA) Fail(__LINE__, "PEM_read_bio_RSA_PUBKEY error: ");
}

int tCryptoRSA::ModulusSize() const {
  EVP_PKEY* any = privateKey ? privateKey : publicKey;
  return any ? EVP_PKEY_get_size(any) : 0;
}

void tCryptoRSA::Encrypt(const char* data, int len, tAutoChar& out, int& outLen) {
  if (!privateKey) DoAssert(kRsaFile, __LINE__, "key not set for crypt");
  const int k = ModulusSize();
  const int piece = k - 11;
  if (len < 0 || piece <= 0) DoAssert(kRsaFile, __LINE__, "Invalid Size for Crypt");
  const int blocks = len == 0 ? 1 : (len + piece - 1) / piece;
  out.setSize(blocks * k + 1);
  tPKeyCtx ctx(EVP_PKEY_CTX_new(privateKey, nullptr), EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    Fail(__LINE__, "RSA_private_encrypt error: ");
  outLen = 0;
  for (int at = 0, i = 0; i < blocks; ++i, at += piece) {
    const int n = len - at < piece ? len - at : piece;
    size_t written = static_cast<size_t>(k);
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + outLen, &written,
                      reinterpret_cast<const unsigned char*>(data) + at, static_cast<size_t>(n)) != 1 ||
        written != static_cast<size_t>(k))
      Fail(__LINE__, "RSA_private_encrypt error: ");
    outLen += k;
  }
}

void tCryptoRSA::Decrypt(const char* data, int len, tAutoChar& out, int& outLen) {
  if (!publicKey) DoAssert(kRsaFile, __LINE__, "key not set for decrypt");
  const int k = ModulusSize();
  if (len <= 0 || k <= 0 || len % k != 0) DoAssert(kRsaFile, __LINE__, "RSA_public_decrypt error: invalid length");
  out.setSize(len + 1);
  tPKeyCtx ctx(EVP_PKEY_CTX_new(publicKey, nullptr), EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    Fail(__LINE__, "RSA_public_decrypt error: ");
  outLen = 0;
  for (int at = 0; at < len; at += k) {
    size_t written = static_cast<size_t>(k);
    if (EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + outLen, &written,
                                reinterpret_cast<const unsigned char*>(data) + at, static_cast<size_t>(k)) != 1)
      Fail(__LINE__, "RSA_public_decrypt error: ");
    outLen += static_cast<int>(written);
  }
  if (outLen == 0) DoAssert(kRsaFile, __LINE__, "RSA decrypt failed");
}
