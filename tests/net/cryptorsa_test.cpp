#include "net/cryptorsa.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <string>

#include "test_hooks.h"

namespace {

struct tPemPair {
  std::string privateKey, publicKey;
};

// A fresh pair, the private key ciphered with `pass`.
tPemPair MakePair(const char* pass) {
  EVP_PKEY* key = EVP_RSA_gen(1024);
  tPemPair pair;
  BIO* priv = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(priv, key, EVP_aes_128_cbc(), reinterpret_cast<const unsigned char*>(pass),
                           static_cast<int>(strlen(pass)), nullptr, nullptr);
  BIO* pub = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(pub, key);
  char* data = nullptr;
  long n = BIO_get_mem_data(priv, &data);
  pair.privateKey.assign(data, static_cast<size_t>(n));
  n = BIO_get_mem_data(pub, &data);
  pair.publicKey.assign(data, static_cast<size_t>(n));
  BIO_free(priv);
  BIO_free(pub);
  EVP_PKEY_free(key);
  return pair;
}

std::string Message(const std::unique_ptr<tAssertException>& e) { return e && e->message ? e->message : ""; }

class CryptoRsaTest : public HookedTest {};

TEST_F(CryptoRsaTest, SignedPiecesOpenWithThePublicKey) {
  const tPemPair pair = MakePair("secret");
  tCryptoRSA rsa;
  rsa.SetKey(pair.privateKey.c_str(), pair.publicKey.c_str(), "secret");
  ASSERT_EQ(rsa.ModulusSize(), 128);
  for (const size_t n : {size_t(1), size_t(117), size_t(118), size_t(300)}) {
    const std::string plain(n, 'h');
    tAutoChar sealed(__FILE__, __LINE__), opened(__FILE__, __LINE__);
    int sealedLen = 0, openedLen = 0;
    rsa.Encrypt(plain.data(), static_cast<int>(n), sealed, sealedLen);
    EXPECT_EQ(sealedLen, static_cast<int>((n + 116) / 117) * 128) << n;
    rsa.Decrypt(sealed.data(), sealedLen, opened, openedLen);
    EXPECT_EQ(std::string(opened.data(), static_cast<size_t>(openedLen)), plain);
  }
}

TEST_F(CryptoRsaTest, Refusals) {
  const tPemPair pair = MakePair("secret");
  const tPemPair other = MakePair("other");
  tCryptoRSA rsa;
  EXPECT_EQ(Message(CatchAssert([&] { rsa.SetKey(nullptr, pair.publicKey.c_str(), "secret"); })),
            "key not set for decrypt");
  EXPECT_EQ(Message(CatchAssert([&] { rsa.SetKey(pair.privateKey.c_str(), pair.publicKey.c_str(), "wrong"); }))
                .rfind("PEM_read_bio_RSAPrivateKey error: ", 0),
            0u);
  EXPECT_EQ(Message(CatchAssert([&] { rsa.SetKey(pair.privateKey.c_str(), "garbage", "secret"); }))
                .rfind("PEM_read_bio_RSA_PUBKEY error: ", 0),
            0u);

  rsa.SetKey(pair.privateKey.c_str(), pair.publicKey.c_str(), "secret");
  tCryptoRSA stranger;
  stranger.SetKey(other.privateKey.c_str(), other.publicKey.c_str(), "other");
  tAutoChar sealed(__FILE__, __LINE__), opened(__FILE__, __LINE__);
  int sealedLen = 0, openedLen = 0;
  rsa.Encrypt("header", 6, sealed, sealedLen);
  EXPECT_EQ(Message(CatchAssert([&] { stranger.Decrypt(sealed.data(), sealedLen, opened, openedLen); }))
                .rfind("RSA_public_decrypt error: ", 0),
            0u);
  EXPECT_EQ(Message(CatchAssert([&] { rsa.Decrypt(sealed.data(), sealedLen - 1, opened, openedLen); }))
                .rfind("RSA_public_decrypt error: ", 0),
            0u);
}

}  // namespace
