// tCryptoEVP: enciphers and deciphers buffers with one cipher of a list,
// chosen by index mod the list's length, with a 16-byte key window and an
// 8-byte IV window of its key holder (randomkey.h). tCryptoAES does the same
// with the three AES-CBC ciphers and the key holder's whole key and IV.
//
// The list `aCryptoFunc` (27 entries, fixed by the repository's file format):
//    0 DES-CBC          7 RC4               14 RC2-64-CBC       21 CAST5-CFB64
//    1 DES-ECB          8 RC4-40            15 BF-CBC           22 CAST5-OFB
//    2 DES-CFB64        9 RC2-CBC           16 BF-ECB           23 RC5-32/12/16-CBC
//    3 DES-OFB         10 RC2-ECB           17 BF-CFB64         24 RC5-32/12/16-ECB
//    4 DES-EDE-CBC     11 RC2-CFB64         18 BF-OFB           25 RC5-32/12/16-CFB64
//    5 DES-EDE (ECB)   12 RC2-OFB           19 CAST5-CBC        26 RC5-32/12/16-OFB
//    6 DES-EDE-CFB64   13 RC2-40-CBC        20 CAST5-ECB
// Each cipher reads the key and IV bytes it needs (the table in the .cpp);
// ECB and CBC pad as the TLS library does (PKCS #7), the stream modes keep
// the length. The legacy ciphers come from the TLS library's legacy
// provider, loaded into a library context of its own so that the process's
// default context stays as it is; RC5 is ours (rc5.h), since the library
// here ships none.
//
// An object belongs to one thread at a time; it holds one use of the random
// generator's seeding while it lives. Failures raise DoAssert.
#pragma once

#include "lib_base/autochar.h"

class tRandomKey;

// One entry of a cipher list: the TLS library's name of the cipher, or null
// for RC5-32/12/16 in the mode `rc5Mode`; the key and IV bytes it reads and
// its block size.
struct tCipherEntry {
  const char* name;
  int rc5Mode;
  int keyLength;
  int ivLength;
  int blockSize;
};

extern const tCipherEntry aCryptoFunc[27];
// By AES cipher id (aesmode.h): AES-128-CBC, AES-192-CBC, AES-256-CBC.
extern const tCipherEntry glstCipherFunctionsAES[3];

class tCryptoEVP {
 public:
  explicit tCryptoEVP(tRandomKey* keys = nullptr);
  // A buffer found overrun here ends the process after its fatal log line.
  virtual ~tCryptoEVP() noexcept;
  tCryptoEVP(const tCryptoEVP&) = delete;
  tCryptoEVP& operator=(const tCryptoEVP&) = delete;

  // Copies 16 bytes of GetKey(keyIndex, 16) and 8 of GetIv(ivIndex, 8) into
  // the key and IV in use; "tRandomKey not set" without a key holder.
  virtual void SetKey(int keyIndex, int ivIndex);
  // Binds the key holder (not owned; it must outlive its use).
  virtual void setRandomKey(tRandomKey& keys);
  virtual int NumCrpMethods() const { return 27; }
  // Enciphers `length` bytes into `out` (sized to length + the block size);
  // `outLength` gets the bytes written. SetKey(keyIndex, ivIndex) runs first
  // unless all three indexes are 0, which reuses the key set before. Raises
  // "key not set for crypt", "Cipher list not set", "failed to encrypt",
  // "failed to encrypt 2".
  virtual void Encrypt(int cipherIndex, int keyIndex, int ivIndex, const char* data, int length, tAutoChar& out,
                       int& outLength);
  // The mirror (`out` sized to length + block size + 16): "failed to decrypt "
  // when the update step fails, "failed to decrypt 2" (after an "[ERROR][SSL]"
  // log line with the library's text) when the final step does, as a wrong
  // key or damaged padding makes it.
  virtual void Decrypt(int cipherIndex, int keyIndex, int ivIndex, const char* data, int length, tAutoChar& out,
                       int& outLength);

 protected:
  void Run(bool encrypt, int cipherIndex, int keyIndex, int ivIndex, const char* data, int length, tAutoChar& out,
           int& outLength);

  tRandomKey* keys;
  tAutoChar key;
  tAutoChar iv;
  bool keySet = false;
  const tCipherEntry* cipherList = aCryptoFunc;
};

class tCryptoAES : public tCryptoEVP {
 public:
  explicit tCryptoAES(tRandomKey* keys = nullptr);
  // Ignores both indexes: copies the key holder's whole key and IV material.
  void SetKey(int keyIndex, int ivIndex) override;
  int NumCrpMethods() const override { return 3; }
};
