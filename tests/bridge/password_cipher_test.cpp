#include "bridge/password_cipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/bridge/decipher.h"

namespace quorin {
namespace {

TEST(CipherPassword, BlockLayoutAndRoundTrip) {
  struct Case {
    std::string password;
    size_t ciphertextBytes;
  };
  const Case cases[] = {
      {"", 16}, {"a", 16}, {"secret-15-bytes", 16}, {"exactly16bytes!!", 32}, {std::string(1023, 'p'), 1024},
      {"p\xC3\xA4sswort", 16},
  };
  for (const auto& c : cases) {
    std::string text = cipherPassword(c.password, "HOST-IDENk7Rw!pQ3z@M8nT2&vXb5Y");
    std::vector<unsigned char> block = testsupport::base64Decode(text);
    ASSERT_EQ(block.size(), 50 + c.ciphertextBytes) << c.password.size();
    EXPECT_EQ(text.size(), 4 * ((block.size() + 2) / 3));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ((block[48] << 8) | block[49], static_cast<int>(c.password.size()));
    EXPECT_EQ(testsupport::decipher(text, "HOST-IDENk7Rw!pQ3z@M8nT2&vXb5Y"), c.password);
  }
  // The empty password: 66 bytes, 88 characters and no padding.
  EXPECT_EQ(cipherPassword("", "x").size(), 88u);
}

TEST(CipherPassword, EveryCallDrawsNewSaltAndVector) {
  std::string a = cipherPassword("same", "phrase"), b = cipherPassword("same", "phrase");
  EXPECT_NE(a, b);
  EXPECT_EQ(testsupport::decipher(a, "phrase"), "same");
  EXPECT_EQ(testsupport::decipher(b, "phrase"), "same");
  EXPECT_THROW(testsupport::decipher(a, "other phrase"), std::runtime_error);
}

TEST(CipherPassword, RefusesPasswordsOf1024BytesOrMore) {
  EXPECT_THROW(cipherPassword(std::string(1024, 'x'), "p"), std::length_error);
  EXPECT_THROW(cipherPassword(std::string(70000, 'x'), "p"), std::length_error);
}

TEST(HostIdentifier, FirstEightLettersAndDigitsUpperCased) {
  const std::pair<std::string, std::string> cases[] = {
      {"a1b2c3d4-e5f6-7890-abcd-ef0123456789\n", "A1B2-C3D4"},
      {"\"a1-b2_c3 d4e5\"", "A1B2-C3D4"},
      {"0123456789abcdef0123456789abcdef\n", "0123-4567"},
      {"abc-1234", ""},
      {"", ""},
      {"\xC3\xA4\xC3\xB6" "abcdefgh", "ABCD-EFGH"},
  };
  for (const auto& [output, id] : cases) EXPECT_EQ(hostIdentifierFromOutput(output), id) << output;

  std::string id = hostIdentifier();  // this machine's identifier
  EXPECT_TRUE(id.empty() || (id.size() == 9 && id[4] == '-')) << id;
}

TEST(RunShellCommand, ReturnsAllStandardOutput) {
  EXPECT_EQ(runShellCommand("printf 'one\\ntwo'"), "one\ntwo");
  std::string longLine = runShellCommand("head -c 1000 /dev/zero | tr '\\0' x");
  EXPECT_EQ(longLine, std::string(1000, 'x'));
  EXPECT_EQ(runShellCommand("exit 3"), "");
}

TEST(CipherPassPhrase, DefaultUnlessConfigured) {
  unsetenv("NOREL_BRIDGE_CIPHER_PASSPHRASE");
  EXPECT_EQ(cipherPassPhrase(), "k7Rw!pQ3z@M8nT2&vXb5Y");
  setenv("NOREL_BRIDGE_CIPHER_PASSPHRASE", "site phrase", 1);
  EXPECT_EQ(cipherPassPhrase(), "site phrase");
  setenv("NOREL_BRIDGE_CIPHER_PASSPHRASE", "", 1);
  EXPECT_EQ(cipherPassPhrase(), "k7Rw!pQ3z@M8nT2&vXb5Y");
  unsetenv("NOREL_BRIDGE_CIPHER_PASSPHRASE");
}

TEST(ThrowCipherError, RaisesDomainError) {
  try {
    throwCipherError();
    FAIL();
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(e.what(), "Error on Cipher.");
  }
}

}  // namespace
}  // namespace quorin
