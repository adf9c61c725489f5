// tCryptoRSA: enciphers a buffer of any length with an RSA private key and
// deciphers it with the public key, block by block, with PKCS #1 v1.5
// padding (block type 1: a signature with recovery). The repository signs
// its index header with it and opens the header when it reads the index.
//
// Failures raise DoAssert after an "[ERROR][SSL]" log line with the TLS
// library's text. One thread at a time; an object holds one use of the
// random generator's seeding while it lives.
#pragma once

#include "lib_base/autochar.h"

typedef struct evp_pkey_st EVP_PKEY;

class tCryptoRSA {
 public:
  tCryptoRSA();
  virtual ~tCryptoRSA();
  tCryptoRSA(const tCryptoRSA&) = delete;
  tCryptoRSA& operator=(const tCryptoRSA&) = delete;

  // Loads a PEM RSA private key (opened with the pass phrase; never
  // prompting) and a PEM public key (SubjectPublicKeyInfo). A missing text
  // raises "key not set for decrypt", a key that does not load "failed to
  // Init Crypto RSA". Keys loaded before are freed first.
  void SetKey(const char* privatePem, const char* publicPem, const char* passPhrase);
  // Only the public key, for opening: the reader of a repository has no use
  // for the private key's pass-phrase derivation. Failures as SetKey.
  void SetPublicKey(const char* publicPem);

  // Cuts the data into chunks of at most n - 11 bytes (n the private key's
  // size) and enciphers each into an n-byte block; `out` gets the blocks in
  // order. "key not set for crypt" before a private key is loaded.
  void Encrypt(const char* data, int length, tAutoChar& out, int& outLength);
  // Opens whole blocks of the public key's size m and joins their plain
  // bytes. "key not set for decrypt" before SetKey; "Invalid Size for
  // decrypt" for input that is not whole blocks.
  void Decrypt(const char* data, int length, tAutoChar& out, int& outLength);

  // One block each. A chunk of n bytes or more raises "Invalid Size for
  // Crypt", a library failure "RSA crypt failed"; a block that is not m
  // bytes raises "Invalid Size for decrypt", one that does not open (another
  // key pair, damage) "RSA decrypt failed".
  void _RSAEncrypt(const char* data, int length, tAutoChar& out, int& outLength);
  void _RSADecrypt(const char* data, int length, tAutoChar& out, int& outLength);

 private:
  void FreeKeys();

  EVP_PKEY* privateKey = nullptr;
  EVP_PKEY* publicKey = nullptr;
  int privateSize = 0;
  int publicSize = 0;
  bool keySet = false;
};
