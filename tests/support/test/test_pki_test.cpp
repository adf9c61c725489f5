#include "tests/support/test_pki.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::Openssl;
using testsupport::TestPki;

bool Verifies(const std::vector<std::string>& args) {
  const auto r = Openssl(args);
  return r.status == 0 && r.out.find(": OK") != std::string::npos;
}

// The PKI is what later tests assume it is: the command line accepts and
// refuses the certificates for the reasons their names give.
TEST(TestPkiTest, CertificatesVerifyAsNamed) {
  const TestPki& pki = TestPki::Get();
  EXPECT_TRUE(Verifies({"verify", "-CAfile", pki.caCert, "-verify_hostname", "localhost", pki.serverCert}));
  EXPECT_TRUE(Verifies({"verify", "-CAfile", pki.caCert, "-verify_ip", "127.0.0.1", pki.serverCert}));
  EXPECT_TRUE(Verifies({"verify", "-CAfile", pki.caCert, "-purpose", "sslclient", pki.clientCert}));
  EXPECT_TRUE(Verifies({"verify", "-CAfile", pki.caCert, pki.rsaCert}));
  EXPECT_TRUE(Verifies({"verify", "-CAfile", pki.caCert, pki.ecCert}));
  EXPECT_FALSE(Verifies({"verify", "-CAfile", pki.caCert, pki.selfSignedCert}));
  const auto expired = Openssl({"verify", "-CAfile", pki.caCert, pki.expiredCert});
  EXPECT_NE((expired.out + expired.err).find("certificate has expired"), std::string::npos) << expired.err;

  ASSERT_EQ(pki.chain.size(), 7u);
  EXPECT_TRUE(Verifies({"verify", "-CAfile", pki.chain[0], "-untrusted", pki.chainBundle, pki.chain[6]}));
  EXPECT_FALSE(Verifies({"verify", "-CAfile", pki.chain[0], pki.chain[6]}));  // the intermediates are needed
}

TEST(TestPkiTest, KeysComeInTheirForms) {
  const TestPki& pki = TestPki::Get();
  const struct {
    std::string file;
    const char* label;
  } forms[] = {
      {pki.rsaPkcs1Key, "-----BEGIN RSA PRIVATE KEY-----"},  {pki.rsaPkcs8Key, "-----BEGIN PRIVATE KEY-----"},
      {pki.rsaEncryptedKey, "-----BEGIN ENCRYPTED PRIVATE KEY-----"}, {pki.rsaPublicKey, "-----BEGIN PUBLIC KEY-----"},
      {pki.rsaPublicPkcs1, "-----BEGIN RSA PUBLIC KEY-----"}, {pki.dhParams, "-----BEGIN DH PARAMETERS-----"},
      {pki.ecKey, "-----BEGIN PRIVATE KEY-----"},            {pki.dsaKey, "-----BEGIN PRIVATE KEY-----"},
  };
  for (const auto& f : forms) {
    std::string head(64, '\0');
    FILE* in = fopen(f.file.c_str(), "rb");
    ASSERT_TRUE(in) << f.file;
    head.resize(fread(head.data(), 1, head.size(), in));
    fclose(in);
    EXPECT_EQ(head.rfind(f.label, 0), 0u) << f.file;
  }
  EXPECT_EQ(Openssl({"pkey", "-in", pki.rsaEncryptedKey, "-passin", "pass:" + pki.password, "-noout"}).status, 0);
  EXPECT_NE(Openssl({"pkey", "-in", pki.rsaEncryptedKey, "-passin", "pass:wrong", "-noout"}).status, 0);
  EXPECT_EQ(Openssl({"dsa", "-in", pki.dsaKey, "-noout"}).status, 0);
  EXPECT_EQ(Openssl({"ec", "-in", pki.ecKey, "-noout"}).status, 0);

  // PKCS#12: the certificate and key, and the CA certificate only where named.
  const auto with = Openssl({"pkcs12", "-in", pki.pkcs12WithCa, "-passin", "pass:" + pki.password, "-nokeys", "-cacerts"});
  const auto without = Openssl({"pkcs12", "-in", pki.pkcs12NoCa, "-passin", "pass:" + pki.password, "-nokeys", "-cacerts"});
  EXPECT_NE(with.out.find("BEGIN CERTIFICATE"), std::string::npos);
  EXPECT_EQ(without.out.find("BEGIN CERTIFICATE"), std::string::npos);
}

}  // namespace
