#include "net/randomkey.h"

#include <openssl/rand.h>

#include <cstddef>

#include "lib_base/assertexp.h"

static const char kRandomKeyFile[] = "randomkey";

tRandomKey::tRandomKey(int n)
    : sizeA(n), sizeB(n / 2), blockA(static_cast<size_t>(n)), blockB(static_cast<size_t>(n / 2)) {}

void tRandomKey::keyGen() {
  if (RAND_bytes(blockA.data(), sizeA) != 1 || RAND_bytes(blockB.data(), sizeB) != 1)
    DoAssert(kRandomKeyFile, __LINE__, "random generator failed");
  keyed = true;
}

const unsigned char* tRandomKey::GetKey(int, int len) {
  if (!keyed) keyGen();
  if (len < 0 || len > sizeA) DoAssert(kRandomKeyFile, __LINE__, "Setting Key Problem");
  return BlockA();
}

const unsigned char* tRandomKey::GetIv(int, int len) {
  if (!keyed) keyGen();
  if (len < 0 || len > sizeB) DoAssert(kRandomKeyFile, __LINE__, "Setting IV Problem");
  return BlockB();
}

void tRandomKey::SetBuffers(tAutoChar& a, int lenA, tAutoChar& b, int lenB) {
  if (lenA == 0 || lenB == 0) DoAssert(kRandomKeyFile, __LINE__, "tAutoChar::memcpy() ERROR - INVALID SIZE");
  if (lenA != sizeA || lenB != sizeB || a.getSize() < lenA || b.getSize() < lenB)
    DoAssert(kRandomKeyFile, __LINE__, "invalid RandomKey size");
  blockA.assign(a.data(), a.data() + lenA);
  blockB.assign(b.data(), b.data() + lenB);
  keyed = true;
}
