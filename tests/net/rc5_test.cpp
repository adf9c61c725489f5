#include "net/rc5.h"

#include "net/cryptoevp.h"
#include "net/randomkey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Hex(const std::string& text) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ToHex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// The published RC5-32/12/16 block vectors: each ciphertext is the next
// plaintext.
TEST(RC5Test, PublishedBlockVectors) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"00000000000000000000000000000000", "0000000000000000", "21a5dbee154b8f6d"},
      {"915f4619be41b2516355a50110a9ce91", "21a5dbee154b8f6d", "f7c013ac5b2b8952"},
      {"783348e75aeb0f2fd7b169bb8dc16787", "f7c013ac5b2b8952", "2f42b3b70369fc92"},
      {"dc49db1375a5584f6485b413b5f12baf", "2f42b3b70369fc92", "65c178b284d197cc"},
      {"5269f149d41ba0152497574d7f153125", "65c178b284d197cc", "eb44e415da319824"},
  };
  for (const auto& c : cases) {
    const auto key = Hex(c.key);
    const rc5::tRC5 cipher(key.data(), 16, 12);
    const auto plain = Hex(c.plain);
    unsigned char out[8];
    cipher.EncryptBlock(plain.data(), out);
    EXPECT_EQ(ToHex(out, 8), c.cipher) << c.key;
    unsigned char back[8];
    cipher.DecryptBlock(out, back);
    EXPECT_EQ(ToHex(back, 8), c.plain);
  }
}

// RFC 2040's RC5-CBC vectors (one block, rounds and key length varying).
TEST(RC5Test, Rfc2040CbcVectors) {
  const struct {
    int rounds;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {0, "00", "0000000000000000", "0000000000000000", "7a7bba4d79111d1e"},
      {0, "00", "0000000000000000", "ffffffffffffffff", "797bba4d78111d1e"},
      {0, "00", "0000000000000001", "0000000000000000", "7a7bba4d79111d1f"},
      {0, "00", "0000000000000000", "0000000000000001", "7a7bba4d79111d1f"},
      {0, "00", "0102030405060708", "1020304050607080", "8b9ded91ce7794a6"},
      {1, "11", "0000000000000000", "0000000000000000", "2f759fe7ad86a378"},
      {2, "00", "0000000000000000", "0000000000000000", "dca2694bf40e0788"},
      {2, "00000000", "0000000000000000", "0000000000000000", "dca2694bf40e0788"},
      {8, "00", "0000000000000000", "0000000000000000", "dcfe098577eca5ff"},
      {8, "00", "0102030405060708", "1020304050607080", "9646fb77638f9ca8"},
      {12, "00", "0102030405060708", "1020304050607080", "b2b3209db6594da4"},
      {16, "00", "0102030405060708", "1020304050607080", "545f7f32a5fc3836"},
      {8, "01020304", "0000000000000000", "ffffffffffffffff", "8285e7c1b5bc7402"},
      {12, "01020304", "0000000000000000", "ffffffffffffffff", "fc586f92f7080934"},
      {16, "01020304", "0000000000000000", "ffffffffffffffff", "cf270ef9717ff7c4"},
      {12, "0102030405060708", "0000000000000000", "ffffffffffffffff", "e493f1c1bb4d6e8c"},
      {8, "0102030405060708", "0102030405060708", "1020304050607080", "5c4c041e0f217ac3"},
      {12, "0102030405060708", "0102030405060708", "1020304050607080", "921f12485373b4f7"},
      {16, "0102030405060708", "0102030405060708", "1020304050607080", "5ba0ca6bbe7f5fad"},
      {8, "01020304050607081020304050607080", "0102030405060708", "1020304050607080", "c533771cd0110e63"},
      {12, "01020304050607081020304050607080", "0102030405060708", "1020304050607080", "294ddb46b3278d60"},
      {16, "01020304050607081020304050607080", "0102030405060708", "1020304050607080", "dad6bda9dfe8f7e8"},
      {12, "0102030405", "0000000000000000", "ffffffffffffffff", "97e0787837ed317f"},
      {8, "0102030405", "0000000000000000", "ffffffffffffffff", "7875dbf6738c6478"},
  };
  for (const auto& c : cases) {
    const auto key = Hex(c.key);
    const rc5::tRC5 cipher(key.data(), static_cast<int>(key.size()), c.rounds);
    const auto iv = Hex(c.iv);
    const auto plain = Hex(c.plain);
    const auto out = rc5::Encrypt(cipher, rc5::rc5CBC, iv.data(), plain.data(), plain.size());
    ASSERT_EQ(out.size(), 16u);  // one block and the padding block
    EXPECT_EQ(ToHex(out.data(), 8), c.cipher) << c.rounds << " " << c.key << " " << c.iv << " " << c.plain;
  }
}

// The four modes against their definitions over the verified block
// function, and the entry cipher's places 23 to 26 are these modes.
TEST(RC5Test, FourModes) {
  const auto key = Hex("0102030405060708090a0b0c0d0e0f10");
  const rc5::tRC5 cipher(key.data(), 16, 12);
  const auto iv = Hex("a1a2a3a4a5a6a7a8");
  std::vector<unsigned char> plain(20);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i * 7 + 1);

  auto E = [&](const unsigned char* in) {
    std::vector<unsigned char> out(8);
    cipher.EncryptBlock(in, out.data());
    return out;
  };
  // ECB: each block on its own, then PKCS#7 padding (4 bytes of 4).
  std::vector<unsigned char> padded = plain;
  padded.resize(24, 4);
  std::vector<unsigned char> ecb;
  for (size_t at = 0; at < 24; at += 8) {
    const auto b = E(&padded[at]);
    ecb.insert(ecb.end(), b.begin(), b.end());
  }
  EXPECT_EQ(rc5::Encrypt(cipher, rc5::rc5ECB, iv.data(), plain.data(), plain.size()), ecb);
  // CFB 64: the register is the last ciphertext block; OFB: the last keystream block.
  std::vector<unsigned char> cfb(plain.size()), ofb(plain.size());
  std::vector<unsigned char> reg(iv), stream(iv);
  for (size_t at = 0; at < plain.size(); at += 8) {
    const auto k = E(reg.data());
    stream = E(stream.data());
    for (size_t j = 0; j < 8 && at + j < plain.size(); ++j) {
      cfb[at + j] = plain[at + j] ^ k[j];
      ofb[at + j] = plain[at + j] ^ stream[j];
      reg[j] = cfb[at + j];
    }
  }
  EXPECT_EQ(rc5::Encrypt(cipher, rc5::rc5CFB64, iv.data(), plain.data(), plain.size()), cfb);
  EXPECT_EQ(rc5::Encrypt(cipher, rc5::rc5OFB, iv.data(), plain.data(), plain.size()), ofb);

  for (auto mode : {rc5::rc5ECB, rc5::rc5CBC, rc5::rc5CFB64, rc5::rc5OFB}) {
    for (size_t n : {size_t(0), size_t(1), size_t(8), size_t(20)}) {
      const auto sealed = rc5::Encrypt(cipher, mode, iv.data(), plain.data(), n);
      std::vector<unsigned char> back;
      ASSERT_TRUE(rc5::Decrypt(cipher, mode, iv.data(), sealed.data(), sealed.size(), back));
      EXPECT_EQ(back, std::vector<unsigned char>(plain.begin(), plain.begin() + static_cast<long>(n)));
    }
  }

  // The entry cipher takes its key and IV from windows of the key blocks.
  tRandomKey keys(8192);
  tCryptoEVP evp(&keys);
  const rc5::tRC5 fileCipher(keys.GetKey(5, 16), 16, 12);
  const rc5::eRC5Mode modes[4] = {rc5::rc5CBC, rc5::rc5ECB, rc5::rc5CFB64, rc5::rc5OFB};
  for (int place = 23; place < 27; ++place) {
    tAutoChar out(__FILE__, __LINE__);
    int outLen = 0;
    evp.Encrypt(place, 5, 9, reinterpret_cast<const char*>(plain.data()), 20, out, outLen);
    const auto expected = rc5::Encrypt(fileCipher, modes[place - 23], keys.GetIv(9, 8), plain.data(), 20);
    EXPECT_EQ(std::vector<unsigned char>(out.data(), out.data() + outLen), expected) << place;
  }
}

}  // namespace
