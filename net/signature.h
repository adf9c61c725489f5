// Signature: the engine's public-key operations over the TLS library:
// digests, signing and verifying with a digest chosen by number (EVP), PKCS#1
// RSA signing and verifying of data the caller already reduced to a digest,
// RSA-OAEP encryption, the modulus and exponent of an RSA key, and S/MIME
// (PKCS#7) signing. Keys come from PEM files, PEM text, or a certificate
// store (certaccess.h) configured by a map.
//
// Results are raw bytes (SMIMESign: PEM text); failures give an empty result
// or false and append one message to the error text when one is given
// (appending, never replacing). An empty password never prompts: the PEM
// readers then get a callback that offers none. One thread at a time.
//
// Algorithm numbers: the EVP operations map them with digestType, the RSA
// operations with nidType (ssloptions.h; its numbering differs, and numbers
// outside 1 to 7 raise "Invalid hash algorithm" there). Paddings of the RSA
// operations: 1, 2, 4 and 5 a PKCS#1 v1.5 signature over a DigestInfo, 3 the
// raw RSA operation, anything else fails.
#pragma once

#include "lib_base/stringz.h"
#include "net/ssloptions.h"

class CertificateAccess;

class Signature {
 public:
  Signature() = default;
  // The store is not owned; it must outlive the calls.
  explicit Signature(CertificateAccess* store) : store(store) {}
  virtual ~Signature() = default;

  // The raw digest; empty for a number without a digest.
  tString EVPDigest(const tString& data, int algorithm);

  // With the store's private key (signing) or the public key of its
  // certificate (verifying); the password is not read: the map holds it.
  tString EVPPrivSignature(const tCertConfigMap* config, const tString& data, int algorithm, const tString& password,
                           tString* error);
  bool EVPPrivVerify(const tCertConfigMap* config, const tString& data, int algorithm, const tString& signature,
                     const tString& password, tString* error);
  // With a PEM private-key file of any kind, or a PEM "PUBLIC KEY" file.
  tString EVPPrivSignature(const tString& keyFile, const tString& data, int algorithm, const tString& password,
                           tString* error);
  bool EVPPrivVerify(const tString& publicKeyFile, const tString& data, int algorithm, const tString& signature,
                     const tString& password, tString* error);

  // PKCS#1 over the data as it is (a digest value) in a DigestInfo naming
  // nidType(algorithm), or the raw private-key operation (padding 3; the
  // data must be the key's size). The key from a PEM file or PEM text.
  tString PrivSignatureRSA(const tString& keyFile, const tString& data, int algorithm, int padding,
                           const tString& password, tString* error);
  tString PrivSignatureRSABIO(const tString& keyPem, const tString& data, int algorithm, int padding,
                              const tString& password, tString* error);
  // The public key as "RSA PUBLIC KEY" (PKCS#1) or "PUBLIC KEY". With padding
  // 3 the data alone goes through the raw public-key operation: true when it
  // is no longer than the key and below the modulus, whatever `signature`
  // holds (the repository's source-signature check relies on this).
  bool PrivVerifyRSA(const tString& publicKeyFile, const tString& data, int algorithm, int padding,
                     const tString& signature, tString* error);
  bool PrivVerifyRSABIO(const tString& publicKeyPem, const tString& data, int algorithm, int padding,
                        const tString& signature, tString* error);

  // RSA-OAEP (SHA-1) with a PEM public key; the data must be at most the key
  // size - 42 bytes. Failures are logged, not appended; the flag and error
  // text take no part.
  tString EncryptRSA(const tString& publicKeyFile, const tString& data, unsigned char flag, tString* error);
  // The modulus (exponent) of an RSA key, big-endian without leading zeros:
  // from an "RSA PUBLIC KEY" file when isPublic, else from a private key.
  bool RSAModulus(const tString& keyFile, const tString& password, unsigned char isPublic, tString& out);
  bool RSAExponent(const tString& keyFile, const tString& password, unsigned char isPublic, tString& out);

  // A PKCS#7 signature of the data with the store's key and certificate as
  // PEM text; detached unless the options text holds "nodetach" (option
  // names are found anywhere in it).
  tString SMIMESign(const tCertConfigMap* config, const tString& data, const tString& password,
                    const tString& options, tString* error);

  // The PEM pass-phrase callback: offers the user text (at most `size`
  // bytes), 0 when there is none; never prompts.
  static int password_cb(char* buffer, int size, int rwflag, void* text);

 private:
  CertificateAccess* store = nullptr;
};
