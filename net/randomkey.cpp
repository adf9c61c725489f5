#include "net/randomkey.h"

#include <openssl/rand.h>

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/vektr.h"
#include "net/aesmode.h"
#include "net/cryptoseed.h"

static const char kRandomKeyFile[] = "randomkey";

tRandomKey::tRandomKey(int keyLength_)
    : key(kRandomKeyFile, __LINE__),
      iv(kRandomKeyFile, __LINE__),
      keyLength(keyLength_),
      ivLength(keyLength_ / 2),
      keyFull(Halvor::Security::Constants::B_IS_KEY_FULL_DEFAULT),
      ivFull(Halvor::Security::Constants::B_IS_IV_FULL_DEFAULT) {
  initSeed();
}

tRandomKey::~tRandomKey() noexcept { cleanSeed(); }

int tRandomKey::keyGen() {
  // One spare byte each, so that the buffers' checked copies have room.
  key.setSize(keyLength > 0 ? keyLength + 1 : 1);
  iv.setSize(ivLength > 0 ? ivLength + 1 : 1);
  if (keyLength > 0) RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keyLength);
  if (ivLength > 0) RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), ivLength);
  generated = true;
  return 0;
}

int tRandomKey::SetBuffers(tString&, tString&) { return 0; }
void tRandomKey::SetPassword(tString&) {}
void tRandomKey::SetSalt(tString&) {}

const unsigned char* tRandomKey::Window(tAutoChar& material, int materialLength, int index, int length,
                                        const char* problem) {
  if (!generated) keyGen();
  const int span = materialLength - length - 1;
  if (length < 0 || span <= 0 || material.getSize() < materialLength)
    DoAssert(kRandomKeyFile, __LINE__, vekTr(problem).Str());
  // Indexes are never negative in practice; taken as unsigned they still
  // land inside the material.
  const unsigned offset = static_cast<unsigned>(index) % static_cast<unsigned>(span);
  return reinterpret_cast<const unsigned char*>(material.data()) + offset;
}

const unsigned char* tRandomKey::GetKey(int index, int length) {
  return Window(key, keyLength, index, length, "Setting Key Problem");
}

const unsigned char* tRandomKey::GetIv(int index, int length) {
  return Window(iv, ivLength, index, length, "Setting IV Problem");
}

void tRandomKey::SetBuffers(tAutoChar& keySource, int keySize, tAutoChar& ivSource, int ivSize) {
  if (keySize <= 0 || ivSize <= 0 || keySource.getSize() < keySize || ivSource.getSize() < ivSize)
    DoAssert(kRandomKeyFile, __LINE__, "tAutoChar::memcpy() ERROR - INVALID SIZE");
  if (keySize != keyLength || ivSize != ivLength) DoAssert(kRandomKeyFile, __LINE__, vekTr("invalid RandomKey size").Str());
  key.setSize(keySize + 1);
  iv.setSize(ivSize + 1);
  key.memcpy(keySource.data(), keySize);
  iv.memcpy(ivSource.data(), ivSize);
  generated = true;
}
