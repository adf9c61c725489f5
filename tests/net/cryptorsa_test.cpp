#include "net/cryptorsa.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto_fixture.h"

namespace {

using namespace cryptotest;

class CryptoRsaTest : public CryptoTest {
 protected:
  std::string Pem(const std::string& file) { return Read(file); }
  std::string Encrypt(tCryptoRSA& rsa, const std::string& data) {
    tAutoChar out(__FILE__, __LINE__);
    int outLength = 0;
    rsa.Encrypt(data.data(), static_cast<int>(data.size()), out, outLength);
    return std::string(out.data(), static_cast<size_t>(outLength));
  }
  std::string Decrypt(tCryptoRSA& rsa, const std::string& data) {
    tAutoChar out(__FILE__, __LINE__);
    int outLength = 0;
    rsa.Decrypt(data.data(), static_cast<int>(data.size()), out, outLength);
    return std::string(out.data(), static_cast<size_t>(outLength));
  }
};

// With a 2048-bit key (n = 256) chunks are 245 bytes; every block opens with
// the command line's public-key recovery, and the pieces join to the data.
TEST_F(CryptoRsaTest, BlocksOpenWithTheCommandLine) {
  tCryptoRSA rsa;
  rsa.SetKey(Pem(pki.rsaPkcs8Key).c_str(), Pem(pki.rsaPublicKey).c_str(), "");
  const struct {
    size_t length;
    size_t blocks;
  } rows[] = {{0, 1}, {1, 1}, {245, 1}, {246, 2}, {490, 2}, {491, 3}};
  for (const auto& r : rows) {
    std::string data(r.length, '\0');
    for (size_t i = 0; i < r.length; ++i) data[i] = static_cast<char>(i * 31 + 7);
    const std::string sealed = Encrypt(rsa, data);
    ASSERT_EQ(sealed.size(), r.blocks * 256) << r.length;
    std::string opened;
    for (size_t b = 0; b < r.blocks; ++b)
      opened += Run({"pkeyutl", "-verifyrecover", "-pubin", "-inkey", pki.rsaPublicKey, "-pkeyopt",
                     "rsa_padding_mode:pkcs1", "-in", File("block", sealed.substr(b * 256, 256))});
    EXPECT_EQ(opened, data) << r.length;
    EXPECT_EQ(Decrypt(rsa, sealed), data) << r.length;
  }
}

TEST_F(CryptoRsaTest, KeyFormsAndPassPhrases) {
  const std::string pub = Pem(pki.rsaPublicKey);
  for (const auto& [file, pass] : {std::pair{pki.rsaPkcs1Key, std::string()}, std::pair{pki.rsaEncryptedKey, pki.password}}) {
    tCryptoRSA rsa;
    rsa.SetKey(Pem(file).c_str(), pub.c_str(), pass.c_str());
    EXPECT_EQ(Decrypt(rsa, Encrypt(rsa, "header")), "header") << file;
  }
  // Only the public key: opens, does not sign.
  tCryptoRSA signer, opener;
  signer.SetKey(Pem(pki.rsaPkcs8Key).c_str(), pub.c_str(), nullptr);
  opener.SetPublicKey(pub.c_str());
  const std::string sealed = Encrypt(signer, "index header");
  EXPECT_EQ(Decrypt(opener, sealed), "index header");
  EXPECT_EQ(Message(CatchAssert([&] { Encrypt(opener, "x"); })), "key not set for crypt");

  const struct {
    std::string privatePem, publicPem;
    const char* pass;
    const char* logged;
  } refused[] = {
      {Pem(pki.rsaEncryptedKey), pub, "wrong", "PEM_read_bio_RSAPrivateKey error: "},
      {Pem(pki.rsaEncryptedKey), pub, "", "PEM_read_bio_RSAPrivateKey error: "},  // no prompt: no pass phrase
      {Pem(pki.ecKey), pub, "", "PEM_read_bio_RSAPrivateKey error: "},
      {Pem(pki.rsaPkcs8Key), Pem(pki.ecPublicKey), "", "PEM_read_bio_RSA_PUBKEY error: "},
      {Pem(pki.rsaPkcs8Key), Pem(pki.rsaPublicPkcs1), "", "PEM_read_bio_RSA_PUBKEY error: "},
      {Pem(pki.rsaPkcs8Key), "garbage", "", "PEM_read_bio_RSA_PUBKEY error: "},
  };
  for (const auto& r : refused) {
    testhooks::Clear();
    tCryptoRSA rsa;
    EXPECT_EQ(Message(CatchAssert([&] { rsa.SetKey(r.privatePem.c_str(), r.publicPem.c_str(), r.pass); })),
              "failed to Init Crypto RSA")
        << r.logged << r.publicPem.substr(0, 30);
    EXPECT_NE(testhooks::AllLogText().find(std::string("\n[ERROR][SSL] ") + r.logged), std::string::npos);
    EXPECT_EQ(Message(CatchAssert([&] { Encrypt(rsa, "x"); })), "key not set for crypt");
  }
}

TEST_F(CryptoRsaTest, Refusals) {
  tCryptoRSA rsa;
  EXPECT_EQ(Message(CatchAssert([&] { Encrypt(rsa, "x"); })), "key not set for crypt");
  EXPECT_EQ(Message(CatchAssert([&] { Decrypt(rsa, std::string(256, 'x')); })), "key not set for decrypt");
  EXPECT_EQ(Message(CatchAssert([&] { rsa.SetKey(nullptr, "pub", ""); })), "key not set for decrypt");
  EXPECT_EQ(Message(CatchAssert([&] { rsa.SetPublicKey(nullptr); })), "key not set for decrypt");

  rsa.SetKey(Pem(pki.rsaPkcs8Key).c_str(), Pem(pki.rsaPublicKey).c_str(), "");
  tAutoChar out(__FILE__, __LINE__);
  int outLength = 0;
  const std::string full(256, 'f');
  EXPECT_EQ(Message(CatchAssert([&] { rsa._RSAEncrypt(full.data(), 256, out, outLength); })), "Invalid Size for Crypt");
  testhooks::Clear();
  EXPECT_EQ(Message(CatchAssert([&] { rsa._RSAEncrypt(full.data(), 250, out, outLength); })), "RSA crypt failed");
  EXPECT_NE(testhooks::AllLogText().find("\n[ERROR][SSL] RSA_private_encrypt error: "), std::string::npos);

  const std::string sealed = Encrypt(rsa, std::string(300, 's'));
  EXPECT_EQ(Message(CatchAssert([&] { Decrypt(rsa, sealed.substr(0, 300)); })), "Invalid Size for decrypt");
  EXPECT_EQ(Message(CatchAssert([&] { Decrypt(rsa, std::string()); })), "Invalid Size for decrypt");
  EXPECT_EQ(Message(CatchAssert([&] { rsa._RSADecrypt(sealed.data(), 255, out, outLength); })), "Invalid Size for decrypt");

  // Another key pair's public key: the block does not open.
  tCryptoRSA stranger;
  const std::string otherPublic = Run({"pkey", "-in", pki.clientKey, "-pubout"});
  stranger.SetPublicKey(otherPublic.c_str());
  testhooks::Clear();
  EXPECT_EQ(Message(CatchAssert([&] { Decrypt(stranger, sealed); })), "RSA decrypt failed");
  EXPECT_NE(testhooks::AllLogText().find("\n[ERROR][SSL] RSA_public_decrypt error: "), std::string::npos);
}

}  // namespace
