// tCryptoRSA: RSA with PKCS#1 v1.5 padding as a signature with recovery:
// Encrypt is the private-key operation (block type 1), Decrypt opens the
// blocks with the public key. Over the TLS library's EVP sign and
// verify-recover operations.
#pragma once

#include "lib_base/autochar.h"

typedef struct evp_pkey_st EVP_PKEY;

class tCryptoRSA {
 public:
  tCryptoRSA() = default;
  // Frees both keys.
  ~tCryptoRSA();
  tCryptoRSA(const tCryptoRSA&) = delete;
  tCryptoRSA& operator=(const tCryptoRSA&) = delete;

  // Loads the PEM private key (opened with the pass phrase) and the PEM
  // public key (SubjectPublicKeyInfo). Null texts raise "key not set for
  // decrypt"; load failures raise "PEM_read_bio_RSAPrivateKey error: " or
  // "PEM_read_bio_RSA_PUBKEY error: " with the library's text.
  void SetKey(const char* privateKey, const char* publicKey, const char* passPhrase);
  // Only the public key, for opening: no pass-phrase derivation of the
  // private key. A null text raises "key not set for decrypt".
  void SetPublicKey(const char* publicKey);
  // The modulus length k in bytes (0 without a key).
  int ModulusSize() const;
  // Data is cut into pieces of at most k - 11 bytes; each gives k bytes.
  void Encrypt(const char* data, int len, tAutoChar& out, int& outLen);
  // Opens each k-byte block with the public key and joins the results; a
  // length that is not a whole number of blocks, or a block that does not
  // open, raises "RSA_public_decrypt error: " with the library's text.
  void Decrypt(const char* data, int len, tAutoChar& out, int& outLen);

 private:
  EVP_PKEY* privateKey = nullptr;
  EVP_PKEY* publicKey = nullptr;
};
