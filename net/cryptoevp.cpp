#include "net/cryptoevp.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/cryptoseed.h"
#include "net/randomkey.h"
#include "net/rc5.h"
#include "net/sslutil.h"

static const char kEvpFile[] = "cryptoevp";

// name, RC5 mode (own ciphers only), key bytes, IV bytes, block size.
const tCipherEntry aCryptoFunc[27] = {
    {"DES-CBC", 0, 8, 8, 8},
    {"DES-ECB", 0, 8, 0, 8},
    {"DES-CFB", 0, 8, 8, 1},
    {"DES-OFB", 0, 8, 8, 1},
    {"DES-EDE-CBC", 0, 16, 8, 8},
    {"DES-EDE", 0, 16, 0, 8},
    {"DES-EDE-CFB", 0, 16, 8, 1},
    {"RC4", 0, 16, 0, 1},
    {"RC4-40", 0, 5, 0, 1},
    {"RC2-CBC", 0, 16, 8, 8},
    {"RC2-ECB", 0, 16, 0, 8},
    {"RC2-CFB", 0, 16, 8, 1},
    {"RC2-OFB", 0, 16, 8, 1},
    {"RC2-40-CBC", 0, 5, 8, 8},
    {"RC2-64-CBC", 0, 8, 8, 8},
    {"BF-CBC", 0, 16, 8, 8},
    {"BF-ECB", 0, 16, 0, 8},
    {"BF-CFB", 0, 16, 8, 1},
    {"BF-OFB", 0, 16, 8, 1},
    {"CAST5-CBC", 0, 16, 8, 8},
    {"CAST5-ECB", 0, 16, 0, 8},
    {"CAST5-CFB", 0, 16, 8, 1},
    {"CAST5-OFB", 0, 16, 8, 1},
    {nullptr, rc5::rc5CBC, 16, 8, 8},
    {nullptr, rc5::rc5ECB, 16, 0, 8},
    {nullptr, rc5::rc5CFB64, 16, 8, 1},
    {nullptr, rc5::rc5OFB, 16, 8, 1},
};

const tCipherEntry glstCipherFunctionsAES[3] = {
    {"AES-128-CBC", 0, 16, 16, 16},
    {"AES-192-CBC", 0, 24, 16, 16},
    {"AES-256-CBC", 0, 32, 16, 16},
};

namespace {

// The library context with the legacy and default providers and the ciphers
// of both lists fetched from it once; kept for the life of the process.
struct tFetchedCiphers {
  OSSL_LIB_CTX* context = nullptr;
  EVP_CIPHER* legacy[27] = {};
  EVP_CIPHER* aes[3] = {};
};

const tFetchedCiphers& Fetched() {
  static const tFetchedCiphers* shared = [] {
    auto* s = new tFetchedCiphers;
    s->context = OSSL_LIB_CTX_new();
    if (s->context && OSSL_PROVIDER_load(s->context, "legacy") && OSSL_PROVIDER_load(s->context, "default")) {
      for (int i = 0; i < 27; ++i)
        if (aCryptoFunc[i].name) s->legacy[i] = EVP_CIPHER_fetch(s->context, aCryptoFunc[i].name, nullptr);
      for (int i = 0; i < 3; ++i) s->aes[i] = EVP_CIPHER_fetch(s->context, glstCipherFunctionsAES[i].name, nullptr);
    }
    ERR_clear_error();
    return s;
  }();
  return *shared;
}

const EVP_CIPHER* CipherOf(const tCipherEntry& entry) {
  const tFetchedCiphers& f = Fetched();
  if (&entry >= aCryptoFunc && &entry < aCryptoFunc + 27) return f.legacy[&entry - aCryptoFunc];
  if (&entry >= glstCipherFunctionsAES && &entry < glstCipherFunctionsAES + 3)
    return f.aes[&entry - glstCipherFunctionsAES];
  return nullptr;
}

[[noreturn]] void Fail(unsigned line, const char* message) { DoAssert(kEvpFile, line, vekTr(message).Str()); }

// Copies `length` bytes of a key holder's window into a buffer in use.
void Install(tAutoChar& buffer, const unsigned char* from, int length) {
  buffer.setSize(length + 1);
  buffer.memcpy(from, length);
}

}  // namespace

tCryptoEVP::tCryptoEVP(tRandomKey* keys_) : keys(keys_), key(kEvpFile, __LINE__), iv(kEvpFile, __LINE__) {
  initSeed();
}

tCryptoEVP::~tCryptoEVP() noexcept { cleanSeed(); }

void tCryptoEVP::setRandomKey(tRandomKey& k) { keys = &k; }

void tCryptoEVP::SetKey(int keyIndex, int ivIndex) {
  if (!keys) Fail(__LINE__, "tRandomKey not set");
  Install(key, keys->GetKey(keyIndex, 16), 16);
  Install(iv, keys->GetIv(ivIndex, 8), 8);
  keySet = true;
}

void tCryptoEVP::Encrypt(int cipherIndex, int keyIndex, int ivIndex, const char* data, int length, tAutoChar& out,
                         int& outLength) {
  Run(true, cipherIndex, keyIndex, ivIndex, data, length, out, outLength);
}

void tCryptoEVP::Decrypt(int cipherIndex, int keyIndex, int ivIndex, const char* data, int length, tAutoChar& out,
                         int& outLength) {
  Run(false, cipherIndex, keyIndex, ivIndex, data, length, out, outLength);
}

void tCryptoEVP::Run(bool encrypt, int cipherIndex, int keyIndex, int ivIndex, const char* data, int length,
                     tAutoChar& out, int& outLength) {
  const char* updateFailed = encrypt ? "failed to encrypt" : "failed to decrypt ";
  if (cipherIndex != 0 || keyIndex != 0 || ivIndex != 0) SetKey(keyIndex, ivIndex);
  if (!keySet) Fail(__LINE__, "key not set for crypt");
  // Indexes are never negative in practice; taken as unsigned they still
  // pick an entry of the list.
  const int number = static_cast<int>(static_cast<unsigned>(cipherIndex) % static_cast<unsigned>(NumCrpMethods()));
  if (!cipherList) Fail(__LINE__, "Cipher list not set");
  const tCipherEntry& entry = cipherList[number];
  // A cipher never reads past the key and IV in use (a key holder of another
  // AES size would leave them short).
  if (length < 0 || (length > 0 && !data) || entry.keyLength > key.getSize() - 1 ||
      entry.ivLength > iv.getSize() - 1)
    Fail(__LINE__, updateFailed);
  out.setSize(length + entry.blockSize + (encrypt ? 0 : 16));
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(data);
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());

  if (!entry.name) {
    const rc5::tRC5 cipher(keyBytes, 16, 12);
    const auto mode = static_cast<rc5::eRC5Mode>(entry.rc5Mode);
    std::vector<unsigned char> result;
    if (encrypt) {
      result = rc5::Encrypt(cipher, mode, ivBytes, src, static_cast<size_t>(length));
    } else if (!rc5::Decrypt(cipher, mode, ivBytes, src, static_cast<size_t>(length), result)) {
      vekLog(vlError, "\n[ERROR][SSL] %s\n", "bad decrypt");
      Fail(__LINE__, "failed to decrypt 2");
    }
    if (!result.empty()) memcpy(dst, result.data(), result.size());
    outLength = static_cast<int>(result.size());
    return;
  }

  const EVP_CIPHER* cipher = CipherOf(entry);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!cipher || !ctx) Fail(__LINE__, updateFailed);
  int part = 0;
  int last = 0;
  if (encrypt) {
    if (EVP_EncryptInit_ex2(ctx.get(), cipher, keyBytes, ivBytes, nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), dst, &part, src, length) != 1) {
      ERR_clear_error();
      Fail(__LINE__, updateFailed);
    }
    if (EVP_EncryptFinal_ex(ctx.get(), dst + part, &last) != 1) {
      ERR_clear_error();
      Fail(__LINE__, "failed to encrypt 2");
    }
  } else {
    if (EVP_DecryptInit_ex2(ctx.get(), cipher, keyBytes, ivBytes, nullptr) != 1 ||
        EVP_DecryptUpdate(ctx.get(), dst, &part, src, length) != 1) {
      ERR_clear_error();
      Fail(__LINE__, updateFailed);
    }
    outLength = part;
    if (EVP_DecryptFinal_ex(ctx.get(), dst + part, &last) != 1) {
      vekLog(vlError, "\n[ERROR][SSL] %s\n", SSLErrorText().c_str());
      Fail(__LINE__, "failed to decrypt 2");
    }
  }
  outLength = part + last;
}

tCryptoAES::tCryptoAES(tRandomKey* keys_) : tCryptoEVP(keys_) { cipherList = glstCipherFunctionsAES; }

void tCryptoAES::SetKey(int, int) {
  if (!keys) DoAssert(kEvpFile, __LINE__, vekTr("tRandomKey not set").Str());
  if (!keys->Generated()) keys->keyGen();
  Install(key, keys->KeyData(), keys->KeyLength());
  Install(iv, keys->IvData(), keys->IvLength());
  keySet = true;
}
