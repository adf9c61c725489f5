// Drives certificate and key parsing with arbitrary bytes: the file store's
// readers on the bytes as a file (certificate walk, private key, public text,
// CA list, DH parameters), the PEM text readers of the signature functions
// and of the RSA block cipher (whose deciphering then gets the bytes), the
// file forms of the RSA helpers, and the entry cipher's and AES's
// deciphering. Only the readers' own texts, empty results and assertions
// (caught here) may come out.
//
// Byte 0, when present, picks the cipher of the deciphering.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <list>
#include <string>

#include <openssl/x509.h>
#include <openssl/evp.h>

#include "lib_base/assertexp.h"
#include "net/aesmode.h"
#include "net/certaccess.h"
#include "net/cryptoevp.h"
#include "net/cryptorsa.h"
#include "net/randomkey.h"
#include "net/signature.h"

namespace {

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (tAssertException* e) {
    delete e;
  }
}

void Stores(const std::string& path) {
  const tCertConfigMap config = {{"type", "DEFAULT"}, {"cert.filename", path}, {"key.filename", path},
                                 {"cert.password", "x"}, {"key.password", ""}, {"fromParam", "1"}};
  CertificateAccessDefault walker;
  walker.iterateCertificates = true;
  for (int call = 0; call < 6; ++call) X509_free(walker.ReadCertificate(&config));
  CertificateAccessParameter store;
  X509_free(store.ReadCertificate(&config));
  EVP_PKEY_free(store.ReadPrivateKey(&config));
  tCertConfigMap withPassword = config;
  withPassword["key.password"] = "secret";
  EVP_PKEY_free(store.ReadPrivateKey(&withPassword));
  store.ReadPublicCertificate(&config);
  std::list<X509*> authorities;
  store.ReadCACertificate(&config, authorities, 1);
  for (X509* c : authorities) X509_free(c);
  EVP_PKEY_free(store.ReadDHParams(&config));
  store.GetStringParam(&config);
}

void Signatures(const std::string& path, const tString& text) {
  Signature signer;
  tString error, out;
  const tString digest = signer.EVPDigest(text, 5);
  signer.PrivVerifyRSABIO(text, digest, 5, 1, text, &error);
  signer.PrivVerifyRSABIO(text, text, 5, 3, tString(), &error);
  signer.PrivSignatureRSABIO(text, digest, 5, 1, tString(), &error);
  const tString file(path.c_str());
  signer.PrivVerifyRSA(file, digest, 6, 2, text, &error);
  signer.EVPPrivVerify(file, text, 5, text, tString(), &error);
  signer.EVPPrivSignature(file, text, 5, tString(), &error);
  signer.RSAModulus(file, tString(), 1, out);
  signer.RSAExponent(file, tString(), 0, out);
  signer.EncryptRSA(file, "x", 0, &error);
}

void Ciphers(const uint8_t* data, size_t size, const tString& text) {
  Guarded([&] {
    tCryptoRSA rsa;
    rsa.SetPublicKey(text.Str());
    tAutoChar out(__FILE__, __LINE__);
    int outLength = 0;
    rsa.Decrypt(reinterpret_cast<const char*>(data), static_cast<int>(size), out, outLength);
  });
  Guarded([&] {
    tCryptoRSA rsa;
    rsa.SetKey(text.Str(), text.Str(), "");
  });
  const int index = size ? data[0] : 0;
  Guarded([&] {
    static tRandomKey* keys = [] {
      auto* k = new tRandomKey(8192);
      k->keyGen();
      return k;
    }();
    tCryptoEVP cipher(keys);
    tAutoChar out(__FILE__, __LINE__);
    int outLength = 0;
    cipher.Decrypt(index, static_cast<int>(size), index / 2, reinterpret_cast<const char*>(data),
                   static_cast<int>(size), out, outLength);
  });
  Guarded([&] {
    tAESModeCBC mode(index % 3);
    tString key = text, iv;
    mode.SetBuffers(key, iv);
    mode.keyGen();
    tCryptoAES aes(&mode);
    tAutoChar out(__FILE__, __LINE__);
    int outLength = 0;
    aes.Decrypt(index % 3, 1, 1, reinterpret_cast<const char*>(data), static_cast<int>(size), out, outLength);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_certificates_" + std::to_string(getpid()) + ".pem";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  const tString text = size ? tString(reinterpret_cast<const char*>(data), 0, size) : tString();
  Guarded([&] { Stores(path); });
  Guarded([&] { Signatures(path, text); });
  Ciphers(data, size, text);
  return 0;
}
