#include "net/aesmode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "crypto_fixture.h"
#include "net/cryptoevp.h"

namespace {

using namespace cryptotest;
using Halvor::Security::GetAESModeFromIndex;

std::string Key(tRandomKey& k) { return std::string(reinterpret_cast<const char*>(k.KeyData()), static_cast<size_t>(k.KeyLength())); }
std::string Iv(tRandomKey& k) { return std::string(reinterpret_cast<const char*>(k.IvData()), static_cast<size_t>(k.IvLength())); }

// "AB:CD:..." of `openssl kdf` as bytes.
std::string KdfBytes(const std::string& text) {
  std::string hex;
  for (char c : text)
    if (isxdigit(static_cast<unsigned char>(c))) hex += c;
  return Unhex(hex);
}

class AesTest : public CryptoTest {};

TEST_F(AesTest, ModesByCipherId) {
  EXPECT_EQ(GetAESModeFromIndex(-1), nullptr);
  EXPECT_EQ(GetAESModeFromIndex(3), nullptr);
  const int keyLengths[] = {16, 24, 32};
  for (int id = 0; id < 3; ++id) {
    std::unique_ptr<tAESModeCBC> mode(GetAESModeFromIndex(id));
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->KeyLength(), keyLengths[id]);
    EXPECT_EQ(mode->IvLength(), 16);
    EXPECT_EQ(Key(*mode), std::string(static_cast<size_t>(keyLengths[id]), '\0'));
  }
  EXPECT_EQ(Message(CatchAssert([] { tAESModeCBC bad(3); })),
            "Invalid AES cipher function index. See glstCipherFunctionsAES.");
}

TEST_F(AesTest, SetBuffersCodes) {
  const struct {
    size_t key, iv;
    int code;
    bool keyKept, ivKept;
  } rows[] = {
      {0, 0, 0, false, false}, {16, 0, 0, true, false}, {0, 16, 0, false, true}, {16, 16, 0, true, true},
      {15, 16, 2, false, false}, {17, 0, 2, false, false}, {16, 12, 3, false, false}, {0, 17, 3, false, false},
  };
  for (const auto& r : rows) {
    tAESModeCBC mode(0);
    tString key = Str(std::string(r.key, 'K')), iv = Str(std::string(r.iv, 'V'));
    EXPECT_EQ(mode.SetBuffers(key, iv), r.code) << r.key << " " << r.iv;
    EXPECT_EQ(Key(mode) == std::string(16, 'K'), r.keyKept) << r.key << " " << r.iv;
    EXPECT_EQ(Iv(mode) == std::string(16, 'V'), r.ivKept) << r.key << " " << r.iv;
    EXPECT_EQ(mode.Generated(), r.code == 0);
  }
}

TEST_F(AesTest, KeyGeneration) {
  // No password, key or IV: a key derived from the empty password and a
  // random salt, a random IV; two sources differ.
  tAESModeCBC a(2), b(2);
  EXPECT_EQ(a.keyGen(), 0);
  EXPECT_EQ(b.keyGen(), 0);
  EXPECT_TRUE(a.Generated());
  EXPECT_NE(Key(a), std::string(32, '\0'));
  EXPECT_NE(Key(a), Key(b));
  EXPECT_NE(Iv(a), Iv(b));

  // A full key and no password: kept. A full IV starting with 0: kept.
  tAESModeCBC full(0);
  tString key = Str(std::string(16, 'k')), iv = Str(std::string(1, '\0') + std::string(15, 'i'));
  ASSERT_EQ(full.SetBuffers(key, iv), 0);
  EXPECT_EQ(full.keyGen(), 0);
  EXPECT_EQ(Key(full), std::string(16, 'k'));
  EXPECT_EQ(Iv(full), std::string(1, '\0') + std::string(15, 'i'));

  // A password replaces a given key. With a salt of no bytes the key is
  // PBKDF2-HMAC-SHA-256 of the password alone, 1000 iterations.
  tString password = Str("pw"), noSalt;
  full.SetPassword(password);
  full.SetSalt(noSalt);
  EXPECT_EQ(full.keyGen(), 0);
  EXPECT_EQ(Key(full), KdfBytes(Run({"kdf", "-keylen", "16", "-kdfopt", "digest:SHA256", "-kdfopt", "pass:pw", "-kdfopt",
                                     "salt:", "-kdfopt", "iter:1000", "-kdfopt", "pkcs5:1", "PBKDF2"})));
  tAESModeCBC empty(1);
  empty.SetSalt(noSalt);
  EXPECT_EQ(empty.keyGen(), 0);
  EXPECT_EQ(Key(empty), KdfBytes(Run({"kdf", "-keylen", "24", "-kdfopt", "digest:SHA256", "-kdfopt", "pass:", "-kdfopt",
                                      "salt:", "-kdfopt", "iter:1000", "-kdfopt", "pkcs5:1", "PBKDF2"})));
  // With a salt the key changes from one generation to the next.
  tAESModeCBC salted(0);
  salted.SetPassword(password);
  salted.keyGen();
  const std::string once = Key(salted);
  salted.keyGen();
  EXPECT_NE(Key(salted), once);
}

// Our ciphertext opens with `openssl enc -d`, and the command line's opens
// with ours, for each key size.
TEST_F(AesTest, AgainstTheCommandLineBothWays) {
  const char* names[] = {"-aes-128-cbc", "-aes-192-cbc", "-aes-256-cbc"};
  const std::string plain = std::string("AES\0text", 8) + std::string(40, 'p');
  for (int id = 0; id < 3; ++id) {
    std::unique_ptr<tAESModeCBC> mode(GetAESModeFromIndex(id));
    tString password = Str("secret");
    mode->SetPassword(password);
    ASSERT_EQ(mode->keyGen(), 0);
    tCryptoAES aes(mode.get());
    EXPECT_EQ(aes.NumCrpMethods(), 3);
    tAutoChar out(__FILE__, __LINE__);
    int outLength = 0;
    aes.Encrypt(id, Halvor::Security::Constants::N_AES_KEY_NUM_DEFAULT, Halvor::Security::Constants::N_AES_IV_NUM_DEFAULT,
                plain.data(), static_cast<int>(plain.size()), out, outLength);
    EXPECT_EQ(outLength, 64);
    const std::string sealed(out.data(), static_cast<size_t>(outLength));
    const std::string key = Hex(Key(*mode)), iv = Hex(Iv(*mode));
    EXPECT_EQ(Run({"enc", "-d", names[id], "-K", key, "-iv", iv, "-in", File("ours", sealed)}), plain) << id;

    const std::string theirs = Run({"enc", names[id], "-K", key, "-iv", iv, "-in", File("plain", plain)});
    EXPECT_EQ(theirs, sealed);
    aes.Decrypt(id, 1, 1, theirs.data(), static_cast<int>(theirs.size()), out, outLength);
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(outLength)), plain) << id;
  }
}

TEST_F(AesTest, ACipherIdOfAnotherSizeReadsNoFurtherThanTheKey) {
  tAESModeCBC mode(0);  // 16-byte key
  tCryptoAES aes(&mode);
  tAutoChar out(__FILE__, __LINE__);
  int outLength = 0;
  EXPECT_EQ(Message(CatchAssert([&] { aes.Encrypt(2, 1, 1, "abc", 3, out, outLength); })), "failed to encrypt");
  EXPECT_EQ(Message(CatchAssert([&] { tCryptoAES().SetKey(1, 1); })), "tRandomKey not set");
}

}  // namespace
