#include "net/cryptoevp.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crypto_fixture.h"
#include "net/cryptoseed.h"
#include "net/randomkey.h"

namespace {

using namespace cryptotest;

std::string Crypt(tCryptoEVP& cipher, bool encrypt, int index, int keyIndex, int ivIndex, const std::string& data) {
  tAutoChar out(__FILE__, __LINE__);
  int outLength = 0;
  if (encrypt)
    cipher.Encrypt(index, keyIndex, ivIndex, data.data(), static_cast<int>(data.size()), out, outLength);
  else
    cipher.Decrypt(index, keyIndex, ivIndex, data.data(), static_cast<int>(data.size()), out, outLength);
  return std::string(out.data(), static_cast<size_t>(outLength));
}

// Key material of known bytes: key byte i is i * 7 + 3, IV byte i is i * 13 + 1.
void InstallKnown(tRandomKey& keys) {
  tAutoChar a(__FILE__, __LINE__, keys.KeyLength() + 1), b(__FILE__, __LINE__, keys.IvLength() + 1);
  for (int i = 0; i < keys.KeyLength(); ++i) a.data()[i] = static_cast<char>(i * 7 + 3);
  for (int i = 0; i < keys.IvLength(); ++i) b.data()[i] = static_cast<char>(i * 13 + 1);
  keys.SetBuffers(a, keys.KeyLength(), b, keys.IvLength());
}

class CipherTest : public CryptoTest {};

// The list's key, IV and block sizes are the library's own for each cipher.
TEST_F(CipherTest, TheListMatchesTheLibrary) {
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
  OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(context, "default");
  for (int i = 0; i < 27; ++i) {
    const tCipherEntry& e = aCryptoFunc[i];
    if (!e.name) continue;
    EVP_CIPHER* c = EVP_CIPHER_fetch(context, e.name, nullptr);
    ASSERT_NE(c, nullptr) << e.name;
    EXPECT_EQ(EVP_CIPHER_get_key_length(c), e.keyLength) << e.name;
    EXPECT_EQ(EVP_CIPHER_get_iv_length(c), e.ivLength) << e.name;
    EXPECT_EQ(EVP_CIPHER_get_block_size(c), e.blockSize) << e.name;
    EVP_CIPHER_free(c);
  }
  for (const tCipherEntry& e : glstCipherFunctionsAES) {
    EVP_CIPHER* c = EVP_CIPHER_fetch(context, e.name, nullptr);
    ASSERT_NE(c, nullptr) << e.name;
    EXPECT_EQ(EVP_CIPHER_get_key_length(c), e.keyLength) << e.name;
    EXPECT_EQ(EVP_CIPHER_get_iv_length(c), e.ivLength) << e.name;
    EVP_CIPHER_free(c);
  }
  // Unloaded first: this library version leaks providers still loaded when
  // their context goes.
  OSSL_PROVIDER_unload(legacy);
  OSSL_PROVIDER_unload(defaults);
  OSSL_LIB_CTX_free(context);
}

TEST_F(CipherTest, EveryIndexRoundTripsWithItsLength) {
  tRandomKey keys(8192);
  tCryptoEVP cipher;
  cipher.setRandomKey(keys);
  ASSERT_EQ(cipher.NumCrpMethods(), 27);
  for (const std::string& plain : {std::string(), std::string("x"), std::string(16, 'a'), std::string("hello, repository!!")}) {
    for (int index = 0; index < 27; ++index) {
      const int block = aCryptoFunc[index].blockSize;
      const int keyIndex = static_cast<int>(plain.size()) + 1;
      const std::string sealed = Crypt(cipher, true, index, keyIndex, index / 2, plain);
      if (block == 1) {
        EXPECT_EQ(sealed.size(), plain.size()) << index;
      } else {
        EXPECT_EQ(sealed.size() % static_cast<size_t>(block), 0u) << index;
        EXPECT_GE(sealed.size(), plain.size() + 1) << index;
        EXPECT_LE(sealed.size(), plain.size() + static_cast<size_t>(block)) << index;
      }
      EXPECT_EQ(Crypt(cipher, false, index, keyIndex, index / 2, sealed), plain) << index;
    }
  }
  const std::string plain(16, 'q');
  EXPECT_EQ(Crypt(cipher, true, 0, 1, 1, plain).size(), 24u);  // DES-CBC: a whole block of padding more
  EXPECT_EQ(Crypt(cipher, true, 27, 1, 1, plain), Crypt(cipher, true, 0, 1, 1, plain));
  EXPECT_EQ(Crypt(cipher, true, 54, 1, 1, plain), Crypt(cipher, true, 0, 1, 1, plain));
  EXPECT_NE(Crypt(cipher, true, 0, 2, 1, plain), Crypt(cipher, true, 0, 1, 1, plain));  // another key window
  // All three indexes 0: the key and IV set before stay in use.
  const std::string before = Crypt(cipher, true, 3, 9, 4, plain);
  EXPECT_EQ(Crypt(cipher, false, 0, 0, 0, Crypt(cipher, true, 0, 0, 0, plain)), plain);
  EXPECT_EQ(Crypt(cipher, true, 0, 0, 0, plain), Crypt(cipher, true, 27, 9, 4, plain));
  EXPECT_EQ(before.size(), plain.size());
}

// Outputs of the library's ciphers open with `openssl enc -d` over the same
// key and IV windows (RC5 is ours: the rc5 tests check it by its vectors).
TEST_F(CipherTest, TheCommandLineDeciphersTheLegacyCiphers) {
  tRandomKey keys(8192);
  InstallKnown(keys);
  tCryptoEVP cipher(&keys);
  const std::string plain = std::string("legacy\0ciphers", 14) + std::string(37, 'L');
  for (int index = 0; index < 23; ++index) {
    const tCipherEntry& e = aCryptoFunc[index];
    const int keyIndex = 1000 + index, ivIndex = 7 * index + 1;
    const std::string sealed = Crypt(cipher, true, index, keyIndex, ivIndex, plain);
    const std::string key(reinterpret_cast<const char*>(keys.GetKey(keyIndex, 16)), static_cast<size_t>(e.keyLength));
    const std::string iv(reinterpret_cast<const char*>(keys.GetIv(ivIndex, 8)), static_cast<size_t>(e.ivLength));
    std::string name = e.name;
    for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> args = {"enc", "-d", "-" + name, "-provider", "legacy", "-provider", "default",
                                     "-K",  Hex(key), "-in", File("sealed" + std::to_string(index), sealed)};
    if (e.ivLength) args.insert(args.end(), {"-iv", Hex(iv)});
    EXPECT_EQ(Run(args), plain) << e.name;
  }
}

TEST_F(CipherTest, KeyWindows) {
  tRandomKey keys(8192);
  EXPECT_FALSE(keys.Generated());
  keys.GetKey(0, 16);
  EXPECT_TRUE(keys.Generated());
  EXPECT_EQ(keys.KeyLength(), 8192);
  EXPECT_EQ(keys.IvLength(), 4096);
  for (int i : {0, 1, 8174, 8175, 8176, 20000, 65535}) {
    EXPECT_EQ(keys.GetKey(i, 16) - keys.KeyData(), i % 8175) << i;
    EXPECT_EQ(keys.GetIv(i, 8) - keys.IvData(), i % 4087) << i;
  }
  tRandomKey small(17);
  EXPECT_EQ(Message(CatchAssert([&] { small.GetKey(3, 16); })), "Setting Key Problem");
  EXPECT_EQ(Message(CatchAssert([&] { small.GetIv(0, 8); })), "Setting IV Problem");  // 8 of 8 bytes
  EXPECT_EQ(small.GetKey(3, 15) - small.KeyData(), 0);  // a span of 1
  EXPECT_EQ(Message(CatchAssert([&] { keys.GetKey(0, 8192); })), "Setting Key Problem");

  // Installing stored material: sizes checked before anything changes.
  tAutoChar a(__FILE__, __LINE__, 8193), b(__FILE__, __LINE__, 4097);
  memset(a.data(), 1, 8192);
  memset(b.data(), 2, 4096);
  const unsigned char first = keys.KeyData()[0];
  EXPECT_EQ(Message(CatchAssert([&] { keys.SetBuffers(a, 0, b, 4096); })), "tAutoChar::memcpy() ERROR - INVALID SIZE");
  EXPECT_EQ(Message(CatchAssert([&] { keys.SetBuffers(a, 8192, b, 5000); })), "tAutoChar::memcpy() ERROR - INVALID SIZE");
  EXPECT_EQ(Message(CatchAssert([&] { keys.SetBuffers(a, 8000, b, 4096); })), "invalid RandomKey size");
  EXPECT_EQ(keys.KeyData()[0], first);
  keys.SetBuffers(a, 8192, b, 4096);
  EXPECT_EQ(keys.KeyData()[8191], 1);
  EXPECT_EQ(keys.IvData()[4095], 2);
  tString none;
  EXPECT_EQ(keys.SetBuffers(none, none), 0);  // the text forms belong to the AES key source
}

TEST_F(CipherTest, Refusals) {
  tCryptoEVP unkeyed;
  tAutoChar out(__FILE__, __LINE__);
  int outLength = 0;
  EXPECT_EQ(Message(CatchAssert([&] { unkeyed.Encrypt(0, 0, 0, "abc", 3, out, outLength); })), "key not set for crypt");
  EXPECT_EQ(Message(CatchAssert([&] { unkeyed.Decrypt(0, 0, 0, "abc", 3, out, outLength); })), "key not set for crypt");
  EXPECT_EQ(Message(CatchAssert([&] { unkeyed.SetKey(1, 1); })), "tRandomKey not set");
  EXPECT_EQ(Message(CatchAssert([&] { unkeyed.Encrypt(1, 0, 0, "abc", 3, out, outLength); })), "tRandomKey not set");

  tRandomKey keys(8192);
  tCryptoEVP cipher(&keys);
  const std::string whole(16, 'b');
  for (int index : {0, 23}) {  // the library's CBC and our own RC5 CBC
    std::string sealed = Crypt(cipher, true, index, 1, 1, whole);
    ASSERT_EQ(sealed.size(), 24u);
    // The last block is padding only; in CBC, flipping the block before it
    // flips the same plain bits, making the final pad byte 0, which no
    // padding allows.
    sealed[sealed.size() - 9] ^= 0x08;
    testhooks::Clear();
    EXPECT_EQ(Message(CatchAssert([&] { Crypt(cipher, false, index, 1, 1, sealed); })), "failed to decrypt 2") << index;
    EXPECT_NE(testhooks::AllLogText().find("\n[ERROR][SSL] "), std::string::npos);
  }
  // A length that is not whole blocks fails the final step too.
  EXPECT_EQ(Message(CatchAssert([&] { Crypt(cipher, false, 0, 1, 1, "1234567"); })), "failed to decrypt 2");
}

// The seeding runs once however many threads start using it at the same
// moment, and the use count stays exact.
TEST_F(CipherTest, OneSeedingUnderConcurrentFirstUse) {
  ASSERT_EQ(SeedUses(), 0);
  const int before = SeedRuns();
  std::atomic<int> ready{0}, release{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      ++ready;
      while (ready < 8) {
      }
      tRandomKey keys(64);
      tCryptoEVP cipher(&keys);
      ++release;
      while (release < 8) {
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(SeedRuns(), before + 1);
  EXPECT_EQ(SeedUses(), 0);
  {
    tRandomKey again(16);
    EXPECT_EQ(SeedUses(), 1);
  }
  EXPECT_EQ(SeedRuns(), before + 2);  // the count had dropped to 0
}

}  // namespace
