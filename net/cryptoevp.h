// tCryptoEVP: the 27-cipher list of the repository's entry cipher. Cipher
// number = tick mod 27:
//    0 DES CBC          7 RC4               14 RC2-64 CBC       21 CAST5 CFB 64
//    1 DES ECB          8 RC4-40            15 Blowfish CBC     22 CAST5 OFB
//    2 DES CFB 64       9 RC2 CBC           16 Blowfish ECB     23 RC5-32/12/16 CBC
//    3 DES OFB         10 RC2 ECB           17 Blowfish CFB 64  24 RC5 ECB
//    4 DES-EDE CBC     11 RC2 CFB 64        18 Blowfish OFB     25 RC5 CFB 64
//    5 DES-EDE ECB     12 RC2 OFB           19 CAST5 CBC        26 RC5 OFB
//    6 DES-EDE CFB 64  13 RC2-40 CBC        20 CAST5 ECB
// Each cipher takes its default key length from the 16-byte key and pads
// (ECB, CBC) as the TLS library does. The legacy ciphers come from the TLS
// library's legacy provider, loaded into a library context of its own so that
// the process's default context stays as it is; RC5 is our own (net/rc5.h).
// An object belongs to one thread at a time; the shared context is made once.
#pragma once

#include "lib_base/autochar.h"

class tRandomKey;

class tCryptoEVP {
 public:
  static constexpr int kMethods = 27;

  // Bound to the key material it takes its key and IV from (may be null).
  explicit tCryptoEVP(tRandomKey* keys = nullptr) : keys(keys) {}
  void Bind(tRandomKey* k) { keys = k; }
  int NumCrpMethods() const { return kMethods; }

  // Installs the first 16 bytes of block A as key and the first 8 of block B
  // as IV; "tRandomKey not set" without bound key material.
  void SetKey(int a, int b);
  // Enciphers len bytes with cipher tick mod 27 into out (room for len plus
  // one block); SetKey(a, b) first unless tick, a and b are all 0. Raises
  // "key not set for crypt" when no key was ever installed, "failed to
  // encrypt" / "failed to encrypt 2" when the library fails.
  void Encrypt(int tick, int a, int b, const char* data, int len, tAutoChar& out, int& outLen);
  // The deciphering direction; "failed to decrypt " on a failed update,
  // "failed to decrypt 2" (after an "[ERROR][SSL]" log line) on a failed
  // final step, such as wrong padding.
  void Decrypt(int tick, int a, int b, const char* data, int len, tAutoChar& out, int& outLen);

 private:
  void Run(bool encrypt, int tick, int a, int b, const char* data, int len, tAutoChar& out, int& outLen);

  tRandomKey* keys;
  unsigned char key[16] = {};
  unsigned char iv[8] = {};
  bool keySet = false;
};
