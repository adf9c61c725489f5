#include "net/msgdigest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto_fixture.h"

namespace {

using namespace cryptotest;
using Halvor::MessageDigest::GetHMacMessageDigest;
using Halvor::MessageDigest::GetMessageDigest;

class DigestTest : public CryptoTest {};

const char* const kDgstNames[] = {nullptr, "-md5", "-ripemd160", "-sha1", "-sha224", "-sha256", "-sha384", "-sha512"};

TEST_F(DigestTest, EveryDigestNumberMatchesTheCommandLine) {
  const std::string data = std::string("text with a NUL\0 inside and after", 33) + std::string(1000, 'z');
  const std::string file = File("data.bin", data);
  for (int n = 1; n <= 7; ++n) {
    const std::string raw = Run({"dgst", kDgstNames[n], "-binary", file});
    EXPECT_EQ(Bytes(GetMessageDigest(Str(data), n, 1)), raw) << n;
    for (int form : {2, 0, 7}) EXPECT_EQ(Bytes(GetMessageDigest(Str(data), n, form)), Hex(raw)) << n << " " << form;
  }
  EXPECT_EQ(Bytes(Halvor::MessageDigest::GetSHA1(Str(data), 1)), Run({"dgst", "-sha1", "-binary", file}));
  EXPECT_EQ(Bytes(Halvor::MessageDigest::GetSHA256(Str(data), 1)), Run({"dgst", "-sha256", "-binary", file}));
  EXPECT_EQ(Bytes(Halvor::MessageDigest::GetSHA512(Str(data), 1)), Run({"dgst", "-sha512", "-binary", file}));
  EXPECT_EQ(Bytes(Halvor::MessageDigest::GetSHA256(Str("abc"), 2)),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Halvor::MessageDigest::GetSHA256(tString(), 1).Len(), 32);
  EXPECT_TRUE(testhooks::Logs().empty());
}

TEST_F(DigestTest, AnUnknownNumberWarnsAndGivesNothing) {
  for (int n : {0, 8}) {
    for (int form : {1, 2}) {
      testhooks::Clear();
      EXPECT_EQ(GetMessageDigest(Str("abc"), n, form).Len(), 0);
      const auto logs = testhooks::Logs();
      ASSERT_EQ(logs.size(), 1u) << n;
      EXPECT_EQ(logs[0].level, 4);
      EXPECT_NE(logs[0].text.find("] [GetMessageDigest] - digest type [" + std::to_string(n) +
                                  "] unknown - using [EVP_md_null()].\n"),
                std::string::npos)
          << logs[0].text;
      EXPECT_EQ(logs[0].text.rfind("\n[WARN ][SERVER] [Thread ", 0), 0u);
    }
  }
  // HMAC has no null digest: the warning, then the error line.
  testhooks::Clear();
  EXPECT_EQ(GetHMacMessageDigest("abc", "key", 9, 2).Len(), 0);
  const auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].text.find("[GetHMacMessageDigest] - digest type [9] unknown"), std::string::npos);
  EXPECT_EQ(logs[1].level, 3);
  EXPECT_NE(logs[1].text.find("[GetHMacMessageDigest] - unable to generate hash - digest type [9] - output type [2] - "
                              "error ["),
            std::string::npos)
      << logs[1].text;
}

// RFC 4231's HMAC-SHA-256 and -512 vectors, and keys and messages holding
// NUL bytes checked by the command line.
TEST_F(DigestTest, HmacVectors) {
  const struct {
    std::string key, data, sha256, sha512;
  } rfc[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f170"
       "2e696c203a126854"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b"
       "636e070a38bce737"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
       "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39bf3e848279a722c806b485a47e67c807b946a337bee89426"
       "74278859e13292fb"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec"
       "8b915a985d786598"},
  };
  for (const auto& v : rfc) {
    EXPECT_EQ(Bytes(GetHMacMessageDigest(v.data, v.key, 5, 2)), v.sha256);
    EXPECT_EQ(Bytes(GetHMacMessageDigest(v.data, v.key, 7, 2)), v.sha512);
    EXPECT_EQ(Hex(Bytes(GetHMacMessageDigest(v.data, v.key, 5, 1))), v.sha256);
  }
  const std::string key("k\0e\0y", 5);
  const std::string data("da\0\0ta", 6);
  const std::string file = File("hmac.bin", data);
  for (int n : {1, 3, 5, 7}) {
    const std::string mac = Run({"dgst", kDgstNames[n], "-binary", "-mac", "HMAC", "-macopt", "hexkey:" + Hex(key), file});
    EXPECT_EQ(Bytes(GetHMacMessageDigest(data, key, n, 1)), mac) << n;
    // Cut at the first NUL, the inputs would give another value.
    EXPECT_NE(Bytes(GetHMacMessageDigest("da", "k", n, 1)), mac) << n;
  }
}

TEST_F(DigestTest, Md5ByPiecesAndMisuse) {
  const struct {
    const char* text;
    const char* md5;
  } rfc1321[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& v : rfc1321) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(v.text);
    const unsigned n = static_cast<unsigned>(strlen(v.text));
    tMD5 whole;
    whole.update(bytes, n);
    whole.finalize();
    char hex[33];
    whole.hex_digest(hex);
    EXPECT_STREQ(hex, v.md5);
    tMD5 pieces;  // one byte, then the rest in 7-byte pieces
    for (unsigned at = 0; at < n; at += at == 0 ? 1 : 7) pieces.update(bytes + at, at == 0 ? 1 : std::min(7u, n - at));
    pieces.finalize();
    unsigned char a[16], b[16];
    whole.raw_digest(a);
    pieces.raw_digest(b);
    EXPECT_EQ(memcmp(a, b, 16), 0) << v.text;
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(a), 16)), v.md5);
  }

  tMD5 md5;
  char untouched[33];
  memset(untouched, '#', sizeof untouched);
  md5.update(reinterpret_cast<const unsigned char*>("abc"), 3);
  md5.hex_digest(untouched);  // before finalize: nothing written
  unsigned char raw[16];
  memset(raw, 7, sizeof raw);
  md5.raw_digest(raw);
  EXPECT_EQ(std::string(untouched, 33), std::string(33, '#'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 16), std::string(16, '\7'));
  md5.finalize();
  md5.update(reinterpret_cast<const unsigned char*>("more"), 4);  // ignored
  md5.finalize();                                                 // a second time: nothing
  md5.hex_digest(untouched);
  EXPECT_STREQ(untouched, "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(DigestTest, Sha1AndHexTexts) {
  tSHA1 sha1;
  EXPECT_EQ(Bytes(sha1.SHA1_hex_digest("", 0)), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Bytes(sha1.SHA1_hex_digest("a\0b", 3)), Hex(Run({"dgst", "-sha1", "-binary", File("s", std::string("a\0b", 3))})));
  EXPECT_EQ(Hex(Bytes(sha1.SHA1_raw_digest("abc", 3))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  const unsigned char bytes[] = {0x00, 0xAB, 0xFF};
  EXPECT_EQ(Bytes(Halvor::Security::bin2hex(bytes, 3)), "00ABFF");
  EXPECT_EQ(Halvor::Security::bin2hex(bytes, 0).Len(), 0);
}

}  // namespace
