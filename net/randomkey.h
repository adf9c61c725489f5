// tRandomKey: the key material of a cipher: block A of n bytes and block B
// of n/2 bytes, drawn from the TLS library's random generator on first use
// or installed from stored blocks.
#pragma once

#include <vector>

#include "lib_base/autochar.h"

class tRandomKey {
 public:
  explicit tRandomKey(int n);
  tRandomKey(const tRandomKey&) = delete;
  tRandomKey& operator=(const tRandomKey&) = delete;

  // Fills both blocks with random bytes; the object is keyed afterwards.
  void keyGen();
  // The start of block A / B, generating the material first when there is
  // none. `len` bytes must fit the block ("Setting Key Problem" / "Setting
  // IV Problem"); `n` takes no part.
  const unsigned char* GetKey(int n, int len);
  const unsigned char* GetIv(int n, int len);
  // Installs stored blocks: a length of 0 raises "tAutoChar::memcpy() ERROR -
  // INVALID SIZE"; lengths other than the blocks' raise "invalid RandomKey size".
  void SetBuffers(tAutoChar& a, int lenA, tAutoChar& b, int lenB);

  bool Keyed() const { return keyed; }
  int SizeA() const { return sizeA; }
  int SizeB() const { return sizeB; }
  const unsigned char* BlockA() const { return blockA.data(); }
  const unsigned char* BlockB() const { return blockB.data(); }

 private:
  int sizeA;
  int sizeB;
  std::vector<unsigned char> blockA;
  std::vector<unsigned char> blockB;
  bool keyed = false;
};
