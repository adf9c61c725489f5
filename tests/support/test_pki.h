// A test PKI made once per test process with the openssl command line, in a
// temporary folder removed at exit: no key material is checked in. Tests
// check bytes with the same command line (Openssl), never with the code
// under test.
//
// Every file is PEM unless its name says otherwise; every protected key and
// PKCS#12 file uses `password`.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct OpensslResult {
  int status = -1;  // exit status; -1 when it did not end in time
  std::string out;  // standard output, bytes as written
  std::string err;
};

// Runs `openssl args...` (no standard input) and waits up to 60 seconds.
OpensslResult Openssl(const std::vector<std::string>& args);

struct TestPki {
  // The PKI of this process, made on first use (a few seconds).
  static const TestPki& Get();

  std::string dir;
  std::string password;

  // A self-signed CA (RSA 2048) and what it signed.
  std::string caCert, caKey;
  // CN localhost; subject alternative names DNS:localhost and IP:127.0.0.1.
  std::string serverCert, serverKey;
  // A client-authentication certificate.
  std::string clientCert, clientKey;
  // Its own issuer, and one whose validity ended before it began.
  std::string selfSignedCert, selfSignedKey;
  std::string expiredCert, expiredKey;

  // Seven certificates, chain[0] the self-signed root, chain[6] the leaf,
  // each signed by the one before (EC P-256 keys); chainBundle holds the
  // leaf and the five intermediates, leaf first.
  std::vector<std::string> chain;
  std::string chainLeafKey, chainBundle;

  // One RSA 2048 key in each form, and a certificate for it from the CA.
  std::string rsaPkcs1Key;      // "RSA PRIVATE KEY"
  std::string rsaPkcs8Key;      // "PRIVATE KEY"
  std::string rsaEncryptedKey;  // "ENCRYPTED PRIVATE KEY", with `password`
  std::string rsaPublicKey;     // "PUBLIC KEY" (SubjectPublicKeyInfo)
  std::string rsaPublicPkcs1;   // "RSA PUBLIC KEY"
  std::string rsaCert;

  // An EC P-256 key and a DSA 2048 key (PKCS#8), their public keys, and a
  // certificate for the EC key.
  std::string ecKey, ecPublicKey, ecCert;
  std::string dsaKey, dsaPublicKey;

  // "DH PARAMETERS" (the ffdhe2048 group).
  std::string dhParams;

  // The client certificate and key as PKCS#12 (DER), with and without the
  // CA certificate.
  std::string pkcs12WithCa, pkcs12NoCa;
};

}  // namespace testsupport
