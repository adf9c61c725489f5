#include "net/certaccess.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "crypto_fixture.h"

namespace {

using namespace cryptotest;

// The DER bytes of a certificate object, to compare with the command line's.
std::string Der(X509* certificate) {
  unsigned char* out = nullptr;
  const int n = i2d_X509(certificate, &out);
  std::string der(reinterpret_cast<char*>(out), static_cast<size_t>(n > 0 ? n : 0));
  OPENSSL_free(out);
  return der;
}

class CertAccessTest : public CryptoTest {
 protected:
  void TearDown() override { cleanSSLOptions(); }
  std::string FileDer(const std::string& pem) { return Run({"x509", "-in", pem, "-outform", "DER"}); }
  // The last log line's text.
  static std::string LastLog() {
    const auto logs = testhooks::Logs();
    return logs.empty() ? "" : logs.back().text;
  }
};

TEST_F(CertAccessTest, FactoryTable) {
  enum eKind { none, fileStore, paramStore, hsmStore };
  const struct {
    tCertConfigMap config;
    bool allowHsm;
    eKind kind;
    const char* logged;
  } rows[] = {
      {{{"type", "default"}}, true, fileStore, nullptr},
      {{{"type", "Default"}}, true, fileStore, nullptr},
      {{{"type", "DEFAULT"}}, false, fileStore, nullptr},
      {{{"type", "parameter"}}, true, paramStore, nullptr},
      {{{"type", "Hsm"}}, false, hsmStore, nullptr},
      {{{"type", "DEFAULT"}, {"hsm", "1"}}, true, hsmStore, nullptr},
      {{{"type", "DEFAULT"}, {"hsm", "1"}}, false, fileStore, nullptr},
      {{{"type", "DEFAULT"}, {"hsm", "true"}}, true, fileStore, nullptr},
      {{{"hsm", "1"}}, true, hsmStore, nullptr},
      {{{"hsm", "1"}}, false, none, "\n[ERROR][STORE] Configuration parameter \"type\" null.\n"},
      {{{"cert.filename", "c.pem"}}, true, none, "\n[ERROR][STORE] Configuration parameter \"type\" null.\n"},
      {{{"type", "PEM"}}, true, none, "\n[ERROR][STORE] Configuration parameter \"type\" invalid.\n"},
  };
  for (const auto& r : rows) {
    testhooks::Clear();
    std::unique_ptr<CertificateAccess> store(CertificateAccessFactory::Create(&r.config, r.allowHsm));
    switch (r.kind) {
      case none:
        EXPECT_FALSE(store);
        EXPECT_EQ(LastLog(), r.logged);
        break;
      case fileStore:
        ASSERT_TRUE(store);
        EXPECT_TRUE(dynamic_cast<CertificateAccessDefault*>(store.get()));
        EXPECT_FALSE(dynamic_cast<CertificateAccessParameter*>(store.get()));
        EXPECT_TRUE(store->GetShouldUseIniConfig());
        break;
      case paramStore:
        ASSERT_TRUE(dynamic_cast<CertificateAccessParameter*>(store.get()));
        EXPECT_FALSE(store->GetShouldUseIniConfig());
        break;
      case hsmStore:
        ASSERT_TRUE(dynamic_cast<CertificateAccessHsm*>(store.get()));
        EXPECT_TRUE(store->GetShouldUseIniConfig());
        break;
    }
  }
  testhooks::Clear();
  EXPECT_EQ(CertificateAccessFactory::Create(nullptr, true), nullptr);
  EXPECT_EQ(LastLog(), "\n[ERROR][STORE] Configuration parameter null.\n");
  CertificateAccessDefault store;
  EXPECT_FALSE(store.SetPublicEnv(nullptr));
  EXPECT_EQ(store.GetConfiguration(), nullptr);
  EXPECT_TRUE(store.SetConfiguration(nullptr));
}

TEST_F(CertAccessTest, Builders) {
  EXPECT_EQ(CertificateAccessDefaultConfig::CreateCompatibleConfig("", "", ""), nullptr);
  EXPECT_EQ(CertificateAccessParamConfig::CreateCompatibleConfig("", "", ""), nullptr);
  EXPECT_EQ(CertificateAccessHsmConfig::CreateCompatibleConfig("", "", ""), nullptr);
  std::unique_ptr<tCertConfigMap> onlyKey(CertificateAccessDefaultConfig::CreateCompatibleConfig("", "k.pem", ""));
  const tCertConfigMap expected = {{"type", "DEFAULT"}, {"cert.filename", ""}, {"key.filename", "k.pem"},
                                   {"cert.password", ""}, {"key.password", ""}};
  EXPECT_EQ(*onlyKey, expected);
  std::unique_ptr<tCertConfigMap> param(CertificateAccessParamConfig::CreateCompatibleConfig("c.pem", "", "pw"));
  EXPECT_EQ(param->at("type"), "PARAMETER");
  EXPECT_EQ(param->at("key.password"), "pw");
  // A key file entry that is empty is no key.
  CertificateAccessDefault store;
  EXPECT_FALSE(store.HasPrivateKeyConfigured(param.get()));
  EXPECT_TRUE(store.HasPrivateKeyConfigured(onlyKey.get()));
  EXPECT_FALSE(store.HasPrivateKeyConfigured(nullptr));
  EXPECT_TRUE(CertificateAccessHsm().HasPrivateKeyConfigured(nullptr));

  // HSM origins: the argument, else the process options' client
  // configuration when it has entries, else unknown.
  std::unique_ptr<tCertConfigMap> unknown(CertificateAccessHsmConfig::CreateCompatibleConfig("3", "", ""));
  EXPECT_EQ(*unknown, (tCertConfigMap{{"type", "HSM"},
                                      {"slot", "3"},
                                      {"slot_from", "Param"},
                                      {"key", ""},
                                      {"key_from", "Unknown"},
                                      {"pin", ""},
                                      {"pin_from", "Unknown"}}));
  SSLCertConfig config;
  config.clientCert = {{"key", "label"}, {"other", "x"}};
  ApplySSLOption(*SSLOptionsDefault(), sslOptCertConfig, &config);
  std::unique_ptr<tCertConfigMap> fromFile(CertificateAccessHsmConfig::CreateCompatibleConfig("", "", "1234"));
  EXPECT_EQ(*fromFile, (tCertConfigMap{{"type", "HSM"},
                                       {"slot", ""},
                                       {"slot_from", "Config File"},
                                       {"key", "label"},
                                       {"key_from", "Config File"},
                                       {"pin", "1234"},
                                       {"pin_from", "Param"}}));
  EXPECT_EQ(SSLOptionsDefault()->certConfig->clientCert.size(), 2u);  // only read

  // The factory's builder follows the process options' HSM mode.
  std::unique_ptr<tCertConfigMap> plain(CertificateAccessFactory::CreateCompatibleConfig("c.pem", "k.pem", "pw"));
  EXPECT_EQ(plain->at("type"), "PARAMETER");
  EXPECT_EQ(plain->count("hsm"), 0u);
  setSSLOptionsDefault(-1, -1, -1, -1, -1, "", "", "", 1, 0, 0, 0, 0, "", 0);
  std::unique_ptr<tCertConfigMap> hsm(CertificateAccessFactory::CreateCompatibleConfig("0", "label", "1234"));
  EXPECT_EQ(hsm->at("type"), "HSM");
  EXPECT_EQ(hsm->at("hsm"), "1");
  EXPECT_EQ(CertificateAccessFactory::CreateCompatibleConfig("", "", ""), nullptr);
}

TEST_F(CertAccessTest, CertificateWalk) {
  const tCertConfigMap one = {{"type", "DEFAULT"}, {"cert.filename", pki.serverCert}};
  CertificateAccessDefault store;
  for (int call = 0; call < 3; ++call) {  // one certificate: every call
    X509* c = store.ReadCertificate(&one);
    ASSERT_TRUE(c);
    EXPECT_EQ(Der(c), FileDer(pki.serverCert));
    X509_free(c);
  }
  CertificateAccessDefault iterating;
  iterating.iterateCertificates = true;
  X509* once = iterating.ReadCertificate(&one);
  ASSERT_TRUE(once);
  X509_free(once);
  for (int call = 0; call < 2; ++call) {
    testhooks::Clear();
    EXPECT_EQ(iterating.ReadCertificate(&one), nullptr);
    EXPECT_EQ(LastLog(), "\n[INFO ][STORE] There are no more certicates in the file.\n");
  }

  // Three certificates: 1, 2, 3, none, then 1 again.
  const std::string three = File("three.pem", Read(pki.caCert) + Read(pki.serverCert) + Read(pki.clientCert));
  const tCertConfigMap walk = {{"type", "DEFAULT"}, {"cert.filename", three}};
  CertificateAccessDefault walker;
  walker.iterateCertificates = true;
  const std::string order[] = {pki.caCert, pki.serverCert, pki.clientCert, "", pki.caCert};
  for (const std::string& expected : order) {
    testhooks::Clear();
    X509* c = walker.ReadCertificate(&walk);
    if (expected.empty()) {
      EXPECT_EQ(c, nullptr);
      EXPECT_EQ(testhooks::Logs().at(0).level, 8);
      continue;
    }
    ASSERT_TRUE(c);
    EXPECT_EQ(Der(c), FileDer(expected));
    X509_free(c);
  }

  // Failures.
  const struct {
    tCertConfigMap config;
    std::string logged;
  } failures[] = {
      {{{"type", "DEFAULT"}}, "\n[ERROR][STORE] Parameter \"filename\" not found. Please refer to the documentation."},
      {{{"cert.filename", dir / "absent.pem"}},
       "\n[ERROR][STORE] Certificate opening failed. [" + std::to_string(ENOENT) + "] [" + dir / "absent.pem" + "]."},
      {{{"cert.filename", pki.caKey}}, "\n[ERROR][STORE] Certificate not found.\n"},
  };
  for (const auto& f : failures) {
    CertificateAccessDefault fresh;
    testhooks::Clear();
    EXPECT_EQ(fresh.ReadCertificate(&f.config), nullptr);
    EXPECT_EQ(LastLog(), f.logged);
  }
  testhooks::Clear();
  EXPECT_EQ(store.ReadCertificate(nullptr), nullptr);
  EXPECT_EQ(LastLog(), "\n[ERROR][STORE] Null Configuration Parameter.\n");
}

TEST_F(CertAccessTest, CAFileEndingInAnOpenBlock) {
  const std::string body = Read(pki.caCert) + "junk between\n-----BEGIN CERTIFICATE-----\nnot base64 at all\n"
                           "-----END CERTIFICATE-----\n" + Read(pki.serverCert);
  const std::string file = File("cas.pem", body + "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUE\n");
  const tCertConfigMap config = {{"cert.filename", file}};
  CertificateAccessDefault store;
  std::list<X509*> list;
  X509* earlier = X509_new();
  list.push_back(earlier);  // appended to, never replaced
  testhooks::Clear();
  EXPECT_TRUE(store.ReadCACertificate(&config, list, 1));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.front(), earlier);
  EXPECT_EQ(Der(*std::next(list.begin())), FileDer(pki.caCert));
  EXPECT_EQ(Der(list.back()), FileDer(pki.serverCert));
  EXPECT_EQ(LastLog(), "\n[INFO ][STORE] CA Certificates loaded from [" + file + "].");
  for (X509* c : list) X509_free(c);
  list.clear();

  const tCertConfigMap empty = {{"cert.filename", File("none.pem", "no certificates here")}};
  EXPECT_TRUE(store.ReadCACertificate(&empty, list, 0));
  EXPECT_TRUE(list.empty());
  testhooks::Clear();
  const tCertConfigMap absent = {{"cert.filename", dir / "absent.pem"}};
  EXPECT_FALSE(store.ReadCACertificate(&absent, list, 0));
  EXPECT_EQ(LastLog(), "\n[ERROR][STORE] Certificate open failure [" + dir / "absent.pem" + "].");
  EXPECT_FALSE(store.ReadCACertificate(nullptr, list, 0));
  EXPECT_FALSE(CertificateAccessHsm().ReadCACertificate(&config, list, 0));
  EXPECT_TRUE(list.empty());
}

TEST_F(CertAccessTest, PrivateKeysPublicTextAndDHParameters) {
  CertificateAccessDefault store;
  const struct {
    std::string file, password;
    int type;
  } keys[] = {{pki.rsaPkcs1Key, "", EVP_PKEY_RSA},
              {pki.rsaPkcs8Key, "", EVP_PKEY_RSA},
              {pki.rsaEncryptedKey, pki.password, EVP_PKEY_RSA},
              {pki.ecKey, "", EVP_PKEY_EC},
              {pki.dsaKey, "", EVP_PKEY_DSA}};
  for (const auto& k : keys) {
    const tCertConfigMap config = {{"key.filename", k.file}, {"key.password", k.password}};
    EVP_PKEY* key = store.ReadPrivateKey(&config);
    ASSERT_TRUE(key) << k.file;
    EXPECT_EQ(EVP_PKEY_get_base_id(key), k.type);
    EVP_PKEY_free(key);
  }
  const struct {
    tCertConfigMap config;
    std::string logged;
  } failures[] = {
      {{{"key.password", "x"}}, "\n[ERROR][STORE] Parameter \"filepath\" not found. Please refer to the documentation."},
      {{{"key.filename", dir / "absent.key"}}, "\n[ERROR][STORE] Certificate open failure [" + dir / "absent.key" + "]."},
      {{{"key.filename", pki.rsaEncryptedKey}, {"key.password", "wrong"}},
       "\n[ERROR][STORE] Certificate not allowed to read private key.\n"},
      {{{"key.filename", pki.serverCert}}, "\n[ERROR][STORE] Certificate not allowed to read private key.\n"},
  };
  for (const auto& f : failures) {
    testhooks::Clear();
    EXPECT_EQ(store.ReadPrivateKey(&f.config), nullptr);
    EXPECT_EQ(LastLog(), f.logged);
  }

  const tCertConfigMap cert = {{"cert.filename", pki.serverCert}};
  EXPECT_EQ(Bytes(store.ReadPublicCertificate(&cert)), Read(pki.serverCert));
  const tCertConfigMap absent = {{"cert.filename", dir / "absent.pem"}};
  EXPECT_EQ(store.ReadPublicCertificate(&absent).Len(), 0);
  EXPECT_EQ(store.ReadPublicCertificate(nullptr).Len(), 0);

  const tCertConfigMap dh = {{"cert.filename", File("mixed.pem", Read(pki.caCert) + Read(pki.dhParams))}};
  testhooks::Clear();
  EVP_PKEY* params = store.ReadDHParams(&dh);
  ASSERT_TRUE(params);
  EXPECT_EQ(EVP_PKEY_get_base_id(params), EVP_PKEY_DH);
  EXPECT_EQ(EVP_PKEY_get_bits(params), 2048);
  EVP_PKEY_free(params);
  EXPECT_EQ(store.ReadDHParams(&cert), nullptr);
  EXPECT_EQ(store.ReadDHParams(&absent), nullptr);
  EXPECT_EQ(store.ReadDHParams(nullptr), nullptr);
  EXPECT_TRUE(testhooks::Logs().empty());  // DH parameters are read without a word
}

// An encrypted key with an empty password fails at once: no prompt, even
// without a terminal and with a standard input that never answers.
TEST_F(CertAccessTest, AnEncryptedKeyWithoutPasswordNeverPrompts) {
  const std::string file = pki.rsaEncryptedKey;
  EXPECT_TRUE(WithoutTerminal([&] {
    CertificateAccessDefault store;
    const tCertConfigMap config = {{"key.filename", file}, {"key.password", ""}};
    return store.ReadPrivateKey(&config) == nullptr &&
           testhooks::AllLogText().find("Certificate not allowed to read private key.") != std::string::npos;
  }));
}

TEST_F(CertAccessTest, Descriptions) {
  CertificateAccessDefault files;
  const struct {
    tCertConfigMap config;
    const char* text;
  } rows[] = {
      {{{"type", "DEFAULT"}, {"cert.filename", "c.pem"}, {"key.filename", "k.pem"}, {"key.password", "secret"}},
       "Type:[DEFAULT] Certificate:[c.pem] Private Key:[k.pem] "},
      {{{"type", "PARAMETER"}, {"fromParam", "1"}, {"cert.filename", "c.pem"}}, "Type:[Parameter] Certificate:[c.pem] "},
      {{{"type", "PARAMETER"}, {"fromParam", "yes"}}, "Type:[PARAMETER] "},
      {{{"key.filename", ""}}, "Private Key:[] "},
      {{}, ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Bytes(files.GetStringParam(&r.config)), r.text);

  CertificateAccessHsm hsm;
  const struct {
    tCertConfigMap config;
    const char* text;
  } hsmRows[] = {
      {{{"slot", "0"}, {"slot_from", "Param"}}, "Slot(Param):[0] Pin(None) "},
      {{{"type", "HSM"}, {"slot", "1"}, {"key", "label"}, {"pin", "1234"}, {"pin_from", "Config File"}},
       "Type:[HSM] Slot(None):[1] Private Key(None):[label] Pin(Config File) "},
      {{{"key", "k"}, {"key_from", "Unknown"}}, "Private Key(Unknown):[k] Pin(None) "},
  };
  for (const auto& r : hsmRows) EXPECT_EQ(Bytes(hsm.GetStringParam(&r.config)), r.text);
}

TEST_F(CertAccessTest, TheHsmStoreAndEntryPointsAnswerNothing) {
  CertificateAccessHsm hsm;
  const tCertConfigMap config = {{"type", "HSM"}, {"slot", "0"}, {"cert.filename", pki.serverCert}};
  EXPECT_EQ(hsm.ReadCertificate(&config), nullptr);
  EXPECT_EQ(hsm.ReadPrivateKey(&config), nullptr);
  EXPECT_EQ(hsm.ReadPublicCertificate(&config).Len(), 0);
  EXPECT_EQ(hsm.ReadDHParams(&config), nullptr);
  EXPECT_TRUE(testhooks::Logs().empty());
  for (int i = 0; i < 3; ++i) {
    testhooks::Clear();
    if (i == 0) hsm.ReadCertificate(nullptr);
    if (i == 1) hsm.ReadPrivateKey(nullptr);
    if (i == 2) hsm.ReadPublicCertificate(nullptr);
    EXPECT_EQ(LastLog(), "\n[ERROR][STORE] Configuration parameter null.\n") << i;
  }
  EXPECT_FALSE(HSMInitialize("/usr/lib/softhsm/libsofthsm2.so"));
  const std::string out = dir / "public.pem";
  EXPECT_FALSE(HSMGetKeyFile("0", out.c_str(), "1234", publicKeyFormatPEM));
  EXPECT_FALSE(testsupport::Exists(out));
}

}  // namespace
