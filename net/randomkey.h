// tRandomKey: key material and IV material of fixed lengths (the IV half the
// key's), generated from the TLS library's random generator on first use or
// installed from stored material, handed out as windows by index.
//
// A window of n bytes at index i starts at i mod (L - n - 1) in material of L
// bytes: it never reaches the material's last byte, and a window that cannot
// fit (L - n - 1 not positive) raises "Setting Key Problem" / "Setting IV
// Problem". The repository keys every entry with windows at the entry's
// length and tick, so the windows are part of its file format.
//
// An object is used by one thread at a time; it holds one use of the
// random generator's seeding (cryptoseed.h) while it lives.
#pragma once

#include "lib_base/autochar.h"

class tString;

class tRandomKey {
 public:
  // Key length keyLength, IV length keyLength / 2; nothing generated yet.
  explicit tRandomKey(int keyLength);
  // A buffer found overrun here ends the process after its fatal log line:
  // a destructor cannot raise.
  virtual ~tRandomKey() noexcept;
  tRandomKey(const tRandomKey&) = delete;
  tRandomKey& operator=(const tRandomKey&) = delete;

  // Fills key and IV material with random bytes; 0. A failing generator is
  // not reported here.
  virtual int keyGen();
  // Caller-supplied key and IV texts, a password and a salt: only the AES
  // key source (aesmode.h) uses them; here they do nothing (0).
  virtual int SetBuffers(tString& key, tString& iv);
  virtual void SetPassword(tString& password);
  virtual void SetSalt(tString& salt);

  // A window of `length` bytes of the key (IV) material, generated first when
  // there is none yet. Not a copy: valid while the object lives.
  const unsigned char* GetKey(int index, int length);
  const unsigned char* GetIv(int index, int length);
  // Installs stored material: keySize bytes of `key` and ivSize bytes of
  // `iv`. A size of 0 or less, or more than its buffer holds, raises
  // "tAutoChar::memcpy() ERROR - INVALID SIZE"; sizes other than the key and
  // IV lengths raise "invalid RandomKey size". A refused install changes
  // nothing.
  void SetBuffers(tAutoChar& key, int keySize, tAutoChar& iv, int ivSize);

  int KeyLength() const { return keyLength; }
  int IvLength() const { return ivLength; }
  bool Generated() const { return generated; }
  // The whole material (KeyLength() / IvLength() bytes); null before any.
  const unsigned char* KeyData() { return reinterpret_cast<const unsigned char*>(key.data()); }
  const unsigned char* IvData() { return reinterpret_cast<const unsigned char*>(iv.data()); }

 protected:
  const unsigned char* Window(tAutoChar& material, int materialLength, int index, int length, const char* problem);

  tAutoChar key;
  tAutoChar iv;
  int keyLength;
  int ivLength;
  bool generated = false;
  bool keyFull;  // a caller gave the whole key (AES key source)
  bool ivFull;   // a caller gave the whole IV
};
