#include "net/cryptoevp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/randomkey.h"
#include "test_hooks.h"

namespace {

std::string Crypt(tCryptoEVP& cipher, bool encrypt, int tick, const std::string& data) {
  tAutoChar out(__FILE__, __LINE__);
  int outLen = 0;
  if (encrypt)
    cipher.Encrypt(tick, static_cast<int>(data.size()), tick / 2, data.data(), static_cast<int>(data.size()), out,
                   outLen);
  else
    cipher.Decrypt(tick, static_cast<int>(data.size()), tick / 2, data.data(), static_cast<int>(data.size()), out,
                   outLen);
  return std::string(out.data(), static_cast<size_t>(outLen));
}

std::string Message(const std::unique_ptr<tAssertException>& e) { return e && e->message ? e->message : ""; }

class CryptoEvpTest : public HookedTest {};

// Every list place: stream modes keep the length, ECB and CBC pad to the
// next whole 8-byte block (a full block when already whole); ticks 27 and 54
// pick the same cipher as 0.
TEST_F(CryptoEvpTest, EveryCipherRoundTripsWithItsStoredLength) {
  tRandomKey keys(8192);
  tCryptoEVP cipher(&keys);
  ASSERT_EQ(cipher.NumCrpMethods(), 27);
  // 0 pads, 1 keeps the length.
  const int stream[27] = {0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  for (const std::string& plain : {std::string("x"), std::string(16, 'a'), std::string("hello, repository!!")}) {
    for (int tick = 0; tick < 27; ++tick) {
      const std::string sealed = Crypt(cipher, true, tick, plain);
      const size_t expected = stream[tick] ? plain.size() : (plain.size() / 8 + 1) * 8;
      EXPECT_EQ(sealed.size(), expected) << "cipher " << tick;
      if (plain.size() >= 16) EXPECT_NE(sealed.substr(0, plain.size()), plain) << "cipher " << tick;  // one byte may match by chance
      EXPECT_EQ(Crypt(cipher, false, tick, sealed), plain) << "cipher " << tick;
    }
  }
  const std::string plain(40, 'q');
  EXPECT_EQ(Crypt(cipher, true, 27, plain), Crypt(cipher, true, 0, plain));
  EXPECT_EQ(Crypt(cipher, true, 54, plain), Crypt(cipher, true, 0, plain));
  EXPECT_NE(Crypt(cipher, true, 1, plain), Crypt(cipher, true, 0, plain));
}

TEST_F(CryptoEvpTest, OtherKeyMaterialDoesNotDecipher) {
  tRandomKey mine(8192), theirs(8192);
  tCryptoEVP a(&mine), b(&theirs);
  const std::string plain(64, 'z');
  for (int tick : {3, 7, 22, 26}) {  // stream modes: no padding check to fail
    const std::string sealed = Crypt(a, true, tick, plain);
    EXPECT_NE(Crypt(b, false, tick, sealed), plain) << tick;
  }
}

TEST_F(CryptoEvpTest, Refusals) {
  tCryptoEVP unkeyed;
  tAutoChar out(__FILE__, __LINE__);
  int outLen = 0;
  EXPECT_EQ(Message(CatchAssert([&] { unkeyed.Encrypt(0, 0, 0, "abc", 3, out, outLen); })), "key not set for crypt");
  EXPECT_EQ(Message(CatchAssert([&] { unkeyed.SetKey(1, 1); })), "tRandomKey not set");

  tRandomKey keys(8192);
  tCryptoEVP cipher(&keys);
  const std::string whole(16, 'b');
  for (int tick : {0, 23}) {  // library CBC and our own RC5 CBC: a wrong last block fails the padding check
    std::string sealed = Crypt(cipher, true, tick, whole);
    // The last block is padding only (eight 0x08); in CBC flipping the block
    // before it flips the same plaintext bits, so the final pad byte becomes
    // 0, which no key can make valid (random damage passes now and then).
    ASSERT_EQ(sealed.size(), 24u);
    std::string damaged = sealed;
    damaged[sealed.size() - 9] ^= 0x08;
    auto e = CatchAssert([&] { Crypt(cipher, false, tick, damaged); });
    EXPECT_EQ(Message(e), "failed to decrypt 2") << tick;
  }
  EXPECT_NE(testhooks::AllLogText().find("[ERROR][SSL]"), std::string::npos);
}

TEST_F(CryptoEvpTest, RandomKeyBlocks) {
  tRandomKey keys(8192);
  EXPECT_FALSE(keys.Keyed());
  const unsigned char* key = keys.GetKey(0, 16);
  EXPECT_TRUE(keys.Keyed());
  EXPECT_EQ(keys.SizeB(), 4096);
  EXPECT_EQ(Message(CatchAssert([&] { keys.GetKey(0, 8193); })), "Setting Key Problem");
  EXPECT_EQ(Message(CatchAssert([&] { keys.GetIv(0, 4097); })), "Setting IV Problem");

  tAutoChar a(__FILE__, __LINE__, 8193), b(__FILE__, __LINE__, 4097);
  memset(a.data(), 1, 8192);
  memset(b.data(), 2, 4096);
  EXPECT_EQ(Message(CatchAssert([&] { keys.SetBuffers(a, 0, b, 4096); })), "tAutoChar::memcpy() ERROR - INVALID SIZE");
  EXPECT_EQ(Message(CatchAssert([&] { keys.SetBuffers(a, 8000, b, 4096); })), "invalid RandomKey size");
  EXPECT_EQ(key[0], keys.BlockA()[0]);  // a refused install changes nothing
  keys.SetBuffers(a, 8192, b, 4096);
  EXPECT_EQ(keys.BlockA()[8191], 1);
  EXPECT_EQ(keys.BlockB()[4095], 2);
}

}  // namespace
