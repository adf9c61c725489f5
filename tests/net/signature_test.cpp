#include "net/signature.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "crypto_fixture.h"
#include "net/certaccess.h"

namespace {

using namespace cryptotest;

const char* const kDgstNames[] = {nullptr, "-md5", "-ripemd160", "-sha1", "-sha224", "-sha256", "-sha384", "-sha512"};

class SignatureTest : public CryptoTest {
 protected:
  // `openssl dgst -verify`: whether the command line accepts the signature.
  bool CommandLineVerifies(const std::string& publicKey, int algorithm, const std::string& data,
                           const std::string& signature) {
    const auto r = testsupport::Openssl({"dgst", kDgstNames[algorithm], "-verify", publicKey, "-signature",
                                         File("sig", signature), File("data", data)});
    return r.status == 0 && r.out.find("Verified OK") != std::string::npos;
  }
  // The PKCS#1 block inside an RSA signature, recovered by the command line.
  std::string Recover(const std::string& signature, const char* padding = "pkcs1") {
    return Run({"pkeyutl", "-verifyrecover", "-pubin", "-inkey", pki.rsaPublicKey, "-pkeyopt",
                std::string("rsa_padding_mode:") + padding, "-in", File("recover", signature)});
  }
};

TEST_F(SignatureTest, Digests) {
  Signature signer;
  const std::string data = std::string("digest\0me", 9);
  const std::string file = File("d", data);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(Bytes(signer.EVPDigest(Str(data), n)), Run({"dgst", kDgstNames[n], "-binary", file}));
  EXPECT_EQ(signer.EVPDigest(tString(), 5).Len(), 32);
  EXPECT_EQ(signer.EVPDigest(tString(), 1).Len(), 16);
  EXPECT_EQ(signer.EVPDigest(Str(data), 0).Len(), 0);
  EXPECT_EQ(signer.EVPDigest(Str(data), 8).Len(), 0);
}

// EVP signatures with RSA and EC keys, from files and from stores, accepted
// by the command line and by the verifying forms.
TEST_F(SignatureTest, EvpSignAndVerify) {
  const std::string data = std::string("sign these bytes\0 too", 21);
  const struct {
    std::string key, password, cert, publicKey;
  } keys[] = {
      {pki.rsaEncryptedKey, pki.password, pki.rsaCert, pki.rsaPublicKey},
      {pki.ecKey, "", pki.ecCert, pki.ecPublicKey},
  };
  for (const auto& k : keys) {
    const tCertConfigMap config = {{"type", "DEFAULT"}, {"cert.filename", k.cert}, {"key.filename", k.key},
                                   {"key.password", k.password}};
    std::unique_ptr<CertificateAccess> store(CertificateAccessFactory::Create(&config, false));
    Signature fromStore(store.get()), fromFiles;
    for (int algorithm : {1, 3, 5, 7}) {
      tString error;
      const std::string a = Bytes(fromFiles.EVPPrivSignature(Str(k.key), Str(data), algorithm, Str(k.password), &error));
      const std::string b = Bytes(fromStore.EVPPrivSignature(&config, Str(data), algorithm, "", &error));
      EXPECT_EQ(Bytes(error), "");
      ASSERT_FALSE(a.empty()) << k.key << " " << algorithm;
      EXPECT_TRUE(CommandLineVerifies(k.publicKey, algorithm, data, a)) << k.key << " " << algorithm;
      EXPECT_TRUE(CommandLineVerifies(k.publicKey, algorithm, data, b)) << k.key << " " << algorithm;
      EXPECT_TRUE(fromFiles.EVPPrivVerify(Str(k.publicKey), Str(data), algorithm, Str(a), "", &error));
      EXPECT_TRUE(fromStore.EVPPrivVerify(&config, Str(data), algorithm, Str(b), "", &error));
      EXPECT_FALSE(fromFiles.EVPPrivVerify(Str(k.publicKey), Str(data + "x"), algorithm, Str(a), "", &error));
      EXPECT_FALSE(fromStore.EVPPrivVerify(&config, Str(data + "x"), algorithm, Str(b), "", &error));
      EXPECT_EQ(Bytes(error), "");  // a mismatch is no error
    }
  }
  // An RSA signature is the key's size; an EC one its DER length.
  Signature signer;
  EXPECT_EQ(signer.EVPPrivSignature(Str(pki.rsaPkcs8Key), "x", 5, "", nullptr).Len(), 256);
  const std::string ec = Bytes(signer.EVPPrivSignature(Str(pki.ecKey), "x", 5, "", nullptr));
  EXPECT_EQ(ec.size(), 2 + static_cast<size_t>(static_cast<unsigned char>(ec[1])));
  EXPECT_LE(ec.size(), 72u);
}

TEST_F(SignatureTest, EvpFailuresAppendTheirText) {
  Signature none;
  const tCertConfigMap config = {{"type", "DEFAULT"}, {"cert.filename", pki.rsaCert}, {"key.filename", pki.rsaPkcs8Key}};
  const auto expect = [](tString error, const std::string& text) { EXPECT_EQ(Bytes(error), "old;" + text); };
  tString e = "old;";
  none.EVPPrivSignature(static_cast<const tCertConfigMap*>(nullptr), "d", 5, "", &e);
  expect(e, "Parametro \"pmapParam\" nulo.\n");
  e = "old;";
  none.EVPPrivVerify(static_cast<const tCertConfigMap*>(nullptr), "d", 5, "s", "", &e);
  expect(e, "Parameter \"pmapParam\" null.\n");
  e = "old;";
  none.EVPPrivSignature(&config, "d", 5, "", &e);
  expect(e, "Error accessing the certificate.Check the application log for more information\n");
  e = "old;";
  none.EVPPrivVerify(&config, "d", 5, "s", "", &e);
  expect(e, "Error accessing the certificate. Check application log for more information \n");

  CertificateAccessDefault store;
  Signature withStore(&store);
  const tCertConfigMap noFiles = {{"type", "DEFAULT"}};
  e = "old;";
  withStore.EVPPrivSignature(&noFiles, "d", 5, "", &e);
  expect(e, "Error reading file with key.");
  e = "old;";
  withStore.EVPPrivVerify(&noFiles, "d", 5, "s", "", &e);
  expect(e, "Error reading certificate file.\n");
  e = "old;";
  withStore.EVPPrivSignature(&config, "d", 9, "", &e);
  expect(e, "Failed to initialize sign buffer.");
  e = "old;";
  withStore.EVPPrivVerify(&config, "d", 0, "s", "", &e);
  expect(e, "Failed to initialize verify buffer.");

  const struct {
    std::string key;
    int algorithm;
    std::string text;
  } files[] = {
      {pki.rsaPkcs8Key, 8, "Failed to initialize sign buffer."},
      {dir / "absent.key", 5, "Failed to open key file."},
      {pki.rsaEncryptedKey, 5, "Failed to read key file."},  // no password: no prompt, no key
      {pki.rsaCert, 5, "Failed to read key file."},
  };
  for (const auto& f : files) {
    e = "old;";
    EXPECT_EQ(none.EVPPrivSignature(Str(f.key), "d", f.algorithm, "", &e).Len(), 0);
    expect(e, f.text);
  }
  const struct {
    std::string key;
    int algorithm;
    std::string text;
  } verifies[] = {
      {pki.rsaPublicKey, 0, "Failed to initialize verify buffer."},
      {dir / "absent.pem", 5, "Failed to read BIO key file."},
      {pki.rsaPublicPkcs1, 5, "Failed to read public key file."},
  };
  for (const auto& v : verifies) {
    e = "old;";
    EXPECT_FALSE(none.EVPPrivVerify(Str(v.key), "d", v.algorithm, "s", "", &e));
    expect(e, v.text);
  }
  EXPECT_FALSE(none.EVPPrivVerify(Str(pki.rsaPublicKey), "d", 5, "s", "", nullptr));  // silent without a text
}

// PKCS#1 signatures over a DigestInfo built for nidType's identifier: the
// command line recovers it and names the identifier; for the digest
// identifiers the bytes equal the library's own signature of that digest.
TEST_F(SignatureTest, RsaPaddingsAndTheDigestInfo) {
  Signature signer;
  const std::string digest = Bytes(signer.EVPDigest("payload", 5));
  const struct {
    int algorithm;
    const char* object;
    int dataDigest;             // the digest number the data is made with
    const char* pkeyutlDigest;  // a digest whose DigestInfo the library builds itself
  } rows[] = {
      {1, ":md5", 1, "md5"},          {2, ":sha1", 3, "sha1"},   {3, ":ripemd160", 5, nullptr},
      {4, ":sha1", 3, "sha1"},        {5, ":sha256WithRSAEncryption", 5, nullptr},
      {6, ":sha256", 5, "sha256"},    {7, ":sha512", 7, "sha512"},
  };
  for (const auto& r : rows) {
    // The data is taken as it is: it need not have the named digest's length.
    const std::string data = Bytes(signer.EVPDigest("payload", r.dataDigest));
    tString error;
    const std::string signature =
        Bytes(signer.PrivSignatureRSA(Str(pki.rsaPkcs1Key), Str(data), r.algorithm, 1, "", &error));
    ASSERT_EQ(signature.size(), 256u) << r.algorithm << Bytes(error);
    const std::string info = Recover(signature);
    const std::string parsed = Run({"asn1parse", "-inform", "DER", "-in", File("info.der", info)});
    EXPECT_NE(parsed.find(std::string(r.object) + "\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("NULL"), std::string::npos);
    EXPECT_EQ(info.substr(info.size() - data.size()), data);
    if (r.pkeyutlDigest) {
      EXPECT_EQ(signature, Run({"pkeyutl", "-sign", "-inkey", pki.rsaPkcs1Key, "-pkeyopt",
                                std::string("digest:") + r.pkeyutlDigest, "-in", File("digest", data)}))
          << r.algorithm;
    }
    for (int padding : {2, 4, 5})
      EXPECT_EQ(Bytes(signer.PrivSignatureRSA(Str(pki.rsaPkcs1Key), Str(data), r.algorithm, padding, "", nullptr)),
                signature);
    EXPECT_EQ(Bytes(signer.PrivSignatureRSABIO(Str(Read(pki.rsaEncryptedKey)), Str(data), r.algorithm, 1,
                                               Str(pki.password), nullptr)),
              signature);
    for (const std::string& key : {pki.rsaPublicKey, pki.rsaPublicPkcs1}) {
      EXPECT_TRUE(signer.PrivVerifyRSA(Str(key), Str(data), r.algorithm, 1, Str(signature), nullptr));
      EXPECT_TRUE(signer.PrivVerifyRSABIO(Str(Read(key)), Str(data), r.algorithm, 4, Str(signature), nullptr));
    }
  }
  // Signed with one identifier, verified with another: no.
  const std::string sig5 = Bytes(signer.PrivSignatureRSA(Str(pki.rsaPkcs8Key), Str(digest), 5, 1, "", nullptr));
  tString error = "old;";
  EXPECT_FALSE(signer.PrivVerifyRSA(Str(pki.rsaPublicKey), Str(digest), 6, 1, Str(sig5), &error));
  EXPECT_EQ(Bytes(error), "old;Fail execute RSA verify.");
  EXPECT_EQ(Message(CatchAssert([&] { signer.PrivSignatureRSA(Str(pki.rsaPkcs8Key), Str(digest), 8, 1, "", nullptr); })),
            "Invalid hash algorithm");

  for (int padding : {0, 6, -1}) {
    error = "old;";
    EXPECT_EQ(signer.PrivSignatureRSA(Str(pki.rsaPkcs8Key), Str(digest), 5, padding, "", &error).Len(), 0);
    EXPECT_EQ(Bytes(error), "old;Fail execute RSA sign.") << padding;
    EXPECT_FALSE(signer.PrivVerifyRSABIO(Str(Read(pki.rsaPublicKey)), Str(digest), 5, padding, Str(sig5), nullptr));
  }
}

// Padding 3: the raw operations. Signing needs data of the key's size;
// verifying passes any data below the modulus, whatever the signature.
TEST_F(SignatureTest, RawRsa) {
  Signature signer;
  std::string block(256, '\x5a');
  block[0] = 0x01;
  const std::string raw = Bytes(signer.PrivSignatureRSA(Str(pki.rsaPkcs8Key), Str(block), 5, 3, "", nullptr));
  ASSERT_EQ(raw.size(), 256u);
  EXPECT_EQ(Recover(raw, "none"), block);
  tString error;
  EXPECT_EQ(signer.PrivSignatureRSA(Str(pki.rsaPkcs8Key), "short", 5, 3, "", &error).Len(), 0);
  EXPECT_EQ(Bytes(error), "Fail execute RSA sign.");

  const std::string publicPem = Read(pki.rsaPublicKey);
  EXPECT_TRUE(signer.PrivVerifyRSABIO(Str(publicPem), Str(raw), 5, 3, "anything", nullptr));
  EXPECT_TRUE(signer.PrivVerifyRSABIO(Str(publicPem), Str(block), 5, 3, "", nullptr));
  EXPECT_TRUE(signer.PrivVerifyRSA(Str(pki.rsaPublicPkcs1), "short data", 5, 3, "", nullptr));
  error = tString();
  EXPECT_FALSE(signer.PrivVerifyRSABIO(Str(publicPem), Str(std::string(256, '\xff')), 5, 3, "", &error));  // above n
  EXPECT_EQ(Bytes(error), "Fail execute RSA verify.");
  EXPECT_FALSE(signer.PrivVerifyRSABIO(Str(publicPem), Str(std::string(257, '\x01')), 5, 3, "", nullptr));
}

TEST_F(SignatureTest, RsaKeyReadingFailures) {
  Signature signer;
  const struct {
    bool sign, text;
    std::string key;
    const char* message;
  } rows[] = {
      {true, false, dir / "absent.key", "Fail open PEM file."},
      {true, false, pki.ecKey, "Fail read RSAPrivateKey."},
      {true, false, pki.rsaEncryptedKey, "Fail read RSAPrivateKey."},
      {true, true, "not a key", "Fail read RSAPrivateKey."},
      {false, false, dir / "absent.pem", "Fail open PEM file."},
      {false, false, pki.ecPublicKey, "Fail read RSAPublicKey."},
      {false, true, "not a key", "Fail create RSAPublicKey."},
      {false, true, "", "Fail create RSAPublicKey."},
  };
  for (const auto& r : rows) {
    tString error = "old;";
    const tString key = Str(r.key);
    if (r.sign) {
      const tString out = r.text ? signer.PrivSignatureRSABIO(key, "d", 5, 1, "", &error)
                                 : signer.PrivSignatureRSA(key, "d", 5, 1, "", &error);
      EXPECT_EQ(out.Len(), 0);
    } else {
      EXPECT_FALSE(r.text ? signer.PrivVerifyRSABIO(key, "d", 5, 1, "s", &error)
                          : signer.PrivVerifyRSA(key, "d", 5, 1, "s", &error));
    }
    EXPECT_EQ(Bytes(error), std::string("old;") + r.message) << r.key;
  }
}

TEST_F(SignatureTest, EncryptRsaWithOaep) {
  Signature signer;
  for (const std::string& key : {pki.rsaPublicKey, pki.rsaPublicPkcs1}) {
    const std::string data(214, 'o');
    const std::string sealed = Bytes(signer.EncryptRSA(Str(key), Str(data), 0, nullptr));
    ASSERT_EQ(sealed.size(), 256u);
    EXPECT_EQ(Run({"pkeyutl", "-decrypt", "-inkey", pki.rsaPkcs8Key, "-pkeyopt", "rsa_padding_mode:oaep", "-in",
                   File("oaep", sealed)}),
              data);
  }
  testhooks::Clear();
  EXPECT_EQ(signer.EncryptRSA(Str(pki.rsaPublicKey), Str(std::string(215, 'o')), 0, nullptr).Len(), 0);
  ASSERT_EQ(testhooks::Logs().size(), 1u);
  const std::string warning = testhooks::Logs()[0].text;
  EXPECT_EQ(warning.rfind("\n[WARN ][SERVER] [Thread ", 0), 0u);
  EXPECT_NE(warning.find("] Invalid EncryptRSA parameter size - over 215 byte(s).\n"), std::string::npos) << warning;

  testhooks::Clear();
  EXPECT_EQ(signer.EncryptRSA(Str(dir / "absent.pem"), "x", 0, nullptr).Len(), 0);
  EXPECT_TRUE(testhooks::Logs().empty());
  EXPECT_EQ(signer.EncryptRSA(Str(pki.ecPublicKey), "x", 0, nullptr).Len(), 0);
  EXPECT_NE(testhooks::AllLogText().find("\n[ERROR][SSL] PEM_read_RSA_PUBKEY error: "), std::string::npos);
}

TEST_F(SignatureTest, ModulusAndExponent) {
  Signature signer;
  std::string modulus = Run({"rsa", "-in", pki.rsaPkcs8Key, "-noout", "-modulus"});
  modulus = modulus.substr(modulus.find('=') + 1, 512);
  tString out;
  for (const auto& [file, password, isPublic] :
       {std::tuple{pki.rsaPkcs1Key, std::string(), 0}, std::tuple{pki.rsaEncryptedKey, pki.password, 0},
        std::tuple{pki.rsaPublicPkcs1, std::string(), 1}}) {
    ASSERT_TRUE(signer.RSAModulus(Str(file), Str(password), static_cast<unsigned char>(isPublic), out)) << file;
    std::string hex = Hex(Bytes(out));
    for (char& c : hex) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hex, modulus);
    ASSERT_TRUE(signer.RSAExponent(Str(file), Str(password), static_cast<unsigned char>(isPublic), out));
    EXPECT_EQ(Bytes(out), std::string("\x01\x00\x01", 3));
  }
  EXPECT_FALSE(signer.RSAModulus(Str(pki.rsaPublicKey), "", 1, out));  // the public form wants "RSA PUBLIC KEY"
  EXPECT_FALSE(signer.RSAModulus(Str(pki.rsaEncryptedKey), "", 0, out));
  EXPECT_FALSE(signer.RSAExponent(Str(dir / "absent.key"), "", 0, out));
}

TEST_F(SignatureTest, SmimeSignatures) {
  const tCertConfigMap config = {{"type", "DEFAULT"}, {"cert.filename", pki.rsaCert}, {"key.filename", pki.rsaPkcs1Key}};
  std::unique_ptr<CertificateAccess> store(CertificateAccessFactory::Create(&config, false));
  Signature signer(store.get());
  const std::string data = "Content-Type: text/plain\r\n\r\nsigned mail body\r\n";
  const std::string content = File("content", data);
  const auto verify = [&](const std::string& pem, bool detached) {
    std::vector<std::string> args = {"smime", "-verify", "-inform", "PEM", "-CAfile", pki.caCert, "-in", File("p7", pem)};
    if (detached) args.insert(args.end(), {"-content", content});
    return testsupport::Openssl(args);
  };
  for (const char* options : {"", "binary", "noattr"}) {
    tString error;
    const std::string pem = Bytes(signer.SMIMESign(&config, Str(data), "", options, &error));
    ASSERT_EQ(pem.rfind("-----BEGIN PKCS7-----", 0), 0u) << Bytes(error);
    EXPECT_EQ(verify(pem, true).status, 0) << options;
    EXPECT_NE(verify(pem, false).status, 0) << options;  // detached: no content inside
  }
  for (const char* options : {"nodetach", "nodetach binary", "binary,nodetach", "nodetach text"}) {
    const std::string pem = Bytes(signer.SMIMESign(&config, Str(data), "", options, nullptr));
    const auto r = verify(pem, false);
    EXPECT_EQ(r.status, 0) << options << r.err;
    EXPECT_NE(r.out.find("signed mail body"), std::string::npos) << options;
  }
  // Every flag is one the command line can see: without attributes there
  // is no signing time.
  const std::string withAttributes = Bytes(signer.SMIMESign(&config, Str(data), "", "nodetach", nullptr));
  const std::string without = Bytes(signer.SMIMESign(&config, Str(data), "", "noattr nodetach", nullptr));
  const auto printed = [&](const std::string& pem) {
    return Run({"cms", "-cmsout", "-print", "-inform", "PEM", "-in", File("print", pem)});
  };
  EXPECT_NE(printed(withAttributes).find("signingTime"), std::string::npos);
  EXPECT_EQ(printed(without).find("signingTime"), std::string::npos);

  tString error = "old;";
  EXPECT_EQ(Signature().SMIMESign(&config, "d", "", "", &error).Len(), 0);
  EXPECT_EQ(Bytes(error), "old;Error in the certificate access controller. Check application log.\n");
  error = "old;";
  EXPECT_EQ(signer.SMIMESign(nullptr, "d", "", "", &error).Len(), 0);
  EXPECT_EQ(Bytes(error), "old;Parameter \"pmapParam\" null.\n");
  const tCertConfigMap noKey = {{"type", "DEFAULT"}, {"cert.filename", pki.rsaCert}};
  error = "old;";
  EXPECT_EQ(signer.SMIMESign(&noKey, "d", "", "", &error).Len(), 0);
  EXPECT_EQ(Bytes(error), "old;Error reading file with the key.");
  const tCertConfigMap noCert = {{"type", "DEFAULT"}, {"key.filename", pki.rsaPkcs1Key}};
  error = "old;";
  EXPECT_EQ(signer.SMIMESign(&noCert, "d", "", "", &error).Len(), 0);
  EXPECT_EQ(Bytes(error), "old;Error creating PKCS#7 structure");
}

// Every reading form refuses an encrypted key without a password at once,
// without a terminal and with a standard input that never answers.
TEST_F(SignatureTest, AnEncryptedKeyWithoutPasswordNeverPrompts) {
  const std::string file = pki.rsaEncryptedKey;
  const std::string pem = Read(file);
  EXPECT_TRUE(WithoutTerminal([&] {
    Signature signer;
    tString out;
    const tCertConfigMap config = {{"type", "DEFAULT"}, {"cert.filename", pki.rsaCert}, {"key.filename", file}};
    CertificateAccessDefault store;
    Signature withStore(&store);
    return signer.EVPPrivSignature(Str(file), "d", 5, "", nullptr).Len() == 0 &&
           signer.PrivSignatureRSA(Str(file), "d", 5, 1, "", nullptr).Len() == 0 &&
           signer.PrivSignatureRSABIO(Str(pem), "d", 5, 1, "", nullptr).Len() == 0 &&
           !signer.RSAModulus(Str(file), "", 0, out) &&
           withStore.EVPPrivSignature(&config, "d", 5, "", nullptr).Len() == 0 &&
           withStore.SMIMESign(&config, "d", "", "", nullptr).Len() == 0;
  }));
}

}  // namespace
