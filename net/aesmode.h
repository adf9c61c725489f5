// The AES key source of the AES built-in functions: a key holder
// (randomkey.h) for one AES-CBC cipher that takes a given key and IV, or
// derives the key from a password and a random salt (PBKDF2 with
// HMAC-SHA-256, 1000 iterations) and draws the IV at random. A tCryptoAES
// (cryptoevp.h) bound to it enciphers with its whole key and IV.
#pragma once

#include "lib_base/autochar.h"
#include "net/randomkey.h"

struct tCipherEntry;

namespace Halvor {
namespace Security {

// Index into glstCipherFunctionsAES.
enum EAESCipherID { AES_128_CBC = 0, AES_192_CBC = 1, AES_256_CBC = 2 };
enum EAESMode { AES_MODE_CBC = 1 };

namespace Constants {
constexpr int N_AES_BLOCK_SIZE_DEFAULT = 16;
// The key and IV indexes the AES built-ins pass.
constexpr int N_AES_KEY_NUM_DEFAULT = 1;
constexpr int N_AES_IV_NUM_DEFAULT = 1;
constexpr bool B_IS_KEY_FULL_DEFAULT = false;
constexpr bool B_IS_IV_FULL_DEFAULT = false;
// The mode of each cipher id.
constexpr int L_AES_CIPHER_TO_MODE[3] = {AES_MODE_CBC, AES_MODE_CBC, AES_MODE_CBC};
// Result codes of the key source (0 to 6) and of the AES built-ins (7 to 9),
// by code; 10 stands for any other.
constexpr const char* L_CIRC_LABELS[11] = {
    "Success",           "Invalid cipher ID",       "Invalid key size",  "Invalid iv size",
    "Unable to generate salt", "Unable to derive key", "Unable to generate iv", "Empty cipher text",
    "Unable to encrypt", "Unable to decrypt",       "Unknown error code",
};
}  // namespace Constants

}  // namespace Security
}  // namespace Halvor

class tAESModeBase : public tRandomKey {
 public:
  // Cipher id 0 to 2, else "Invalid AES cipher function index. See
  // glstCipherFunctionsAES.". Key and IV lengths are the cipher's; key, IV,
  // salt (8 bytes) and password (none) start zero-filled.
  explicit tAESModeBase(int cipherId);
  ~tAESModeBase() noexcept override = default;

  using tRandomKey::SetBuffers;
  // 2 when the key is neither empty nor the key length, then 3 when the IV
  // is neither empty nor the IV length (no buffer changes on either); a key
  // (an IV) of exactly its length marks it given whole. On 0 the given
  // bytes replace the zero-filled key and IV and the material counts as
  // generated.
  int SetBuffers(tString& key, tString& iv) override;
  void SetPassword(tString& password) override;
  // Only the length counts: the salt's bytes are drawn by keyGen.
  void SetSalt(tString& salt) override;

  const tCipherEntry& Cipher() const { return *cipher; }

 protected:
  const tCipherEntry* cipher;
  int saltLength = 8;
  tAutoChar salt;
  int passwordLength = 0;
  tAutoChar password;
};

class tAESModeCBC : public tAESModeBase {
 public:
  explicit tAESModeCBC(int cipherId) : tAESModeBase(cipherId) {}
  // A set password, or an empty key not given whole: a fresh random salt
  // (4 when that fails) and the key derived from the password (5). An empty
  // IV not given whole: random (6). Then 0. "Empty" means a first byte of 0.
  int keyGen() override;
};

namespace Halvor {
namespace Security {
// A new key source for cipher ids 0 to 2 (the caller deletes it); null for
// any other id.
tAESModeCBC* GetAESModeFromIndex(int cipherId);
}  // namespace Security
}  // namespace Halvor
