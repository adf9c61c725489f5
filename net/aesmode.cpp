#include "net/aesmode.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/stringz.h"
#include "lib_base/vektr.h"
#include "net/cryptoevp.h"

static const char kAesFile[] = "aesmode";

namespace {

constexpr int kIterations = 1000;

// A zero-filled buffer of `length` bytes and one spare.
void ZeroFill(tAutoChar& buffer, int length) {
  buffer.setSize(length + 1);
  buffer.memset(0, length);
  buffer.data()[length] = '\0';
}

}  // namespace

tAESModeBase::tAESModeBase(int cipherId)
    : tRandomKey(0), salt(kAesFile, __LINE__), password(kAesFile, __LINE__) {
  if (cipherId < 0 || cipherId > 2)
    DoAssert(kAesFile, __LINE__, vekTr("Invalid AES cipher function index. See glstCipherFunctionsAES.").Str());
  cipher = &glstCipherFunctionsAES[cipherId];
  keyLength = cipher->keyLength;
  ivLength = cipher->ivLength;
  ZeroFill(key, keyLength);
  ZeroFill(iv, ivLength);
  ZeroFill(salt, saltLength);
  ZeroFill(password, passwordLength);
}

int tAESModeBase::SetBuffers(tString& givenKey, tString& givenIv) {
  if (givenKey.Len() != 0 && givenKey.Len() != keyLength) return 2;
  if (givenKey.Len() == keyLength) keyFull = true;
  if (givenIv.Len() != 0 && givenIv.Len() != ivLength) return 3;
  if (givenIv.Len() == ivLength) ivFull = true;
  ZeroFill(key, keyLength);
  if (givenKey.Len()) memcpy(key.data(), givenKey.Str(), static_cast<size_t>(givenKey.Len()));
  ZeroFill(iv, ivLength);
  if (givenIv.Len()) memcpy(iv.data(), givenIv.Str(), static_cast<size_t>(givenIv.Len()));
  generated = true;
  return 0;
}

void tAESModeBase::SetPassword(tString& text) {
  passwordLength = text.Len() > 0 ? text.Len() : 0;
  ZeroFill(password, passwordLength);
  if (passwordLength) memcpy(password.data(), text.Str(), static_cast<size_t>(passwordLength));
}

void tAESModeBase::SetSalt(tString& text) {
  saltLength = text.Len() > 0 ? text.Len() : 0;
  ZeroFill(salt, saltLength);
}

int tAESModeCBC::keyGen() {
  auto* keyBytes = reinterpret_cast<unsigned char*>(key.data());
  auto* ivBytes = reinterpret_cast<unsigned char*>(iv.data());
  auto* saltBytes = reinterpret_cast<unsigned char*>(salt.data());
  if (password.data()[0] != 0 || (keyBytes[0] == 0 && !keyFull)) {
    if (saltLength > 0 && RAND_bytes(saltBytes, saltLength) != 1) return 4;
    if (PKCS5_PBKDF2_HMAC(password.data(), passwordLength, saltBytes, saltLength, kIterations, EVP_sha256(),
                          keyLength, keyBytes) != 1)
      return 5;
  }
  if (ivBytes[0] == 0 && !ivFull && RAND_bytes(ivBytes, ivLength) != 1) return 6;
  generated = true;
  return 0;
}

namespace Halvor {
namespace Security {

tAESModeCBC* GetAESModeFromIndex(int cipherId) {
  if (cipherId < 0 || cipherId > 2 || Constants::L_AES_CIPHER_TO_MODE[cipherId] != AES_MODE_CBC) return nullptr;
  return new tAESModeCBC(cipherId);
}

}  // namespace Security
}  // namespace Halvor
