#include "net/cryptoevp.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/veklog.h"
#include "net/randomkey.h"
#include "net/rc5.h"

static const char kEvpFile[] = "cryptoevp";

namespace {

// The list's library names; null marks our own RC5 (its mode follows).
struct tCipherRow {
  const char* name;
  rc5::eRC5Mode rc5Mode;
};
constexpr tCipherRow kCiphers[tCryptoEVP::kMethods] = {
    {"DES-CBC", rc5::rc5CBC},     {"DES-ECB", rc5::rc5CBC},     {"DES-CFB", rc5::rc5CBC},
    {"DES-OFB", rc5::rc5CBC},     {"DES-EDE-CBC", rc5::rc5CBC}, {"DES-EDE", rc5::rc5CBC},
    {"DES-EDE-CFB", rc5::rc5CBC}, {"RC4", rc5::rc5CBC},         {"RC4-40", rc5::rc5CBC},
    {"RC2-CBC", rc5::rc5CBC},     {"RC2-ECB", rc5::rc5CBC},     {"RC2-CFB", rc5::rc5CBC},
    {"RC2-OFB", rc5::rc5CBC},     {"RC2-40-CBC", rc5::rc5CBC},  {"RC2-64-CBC", rc5::rc5CBC},
    {"BF-CBC", rc5::rc5CBC},      {"BF-ECB", rc5::rc5CBC},      {"BF-CFB", rc5::rc5CBC},
    {"BF-OFB", rc5::rc5CBC},      {"CAST5-CBC", rc5::rc5CBC},   {"CAST5-ECB", rc5::rc5CBC},
    {"CAST5-CFB", rc5::rc5CBC},   {"CAST5-OFB", rc5::rc5CBC},   {nullptr, rc5::rc5CBC},
    {nullptr, rc5::rc5ECB},       {nullptr, rc5::rc5CFB64},     {nullptr, rc5::rc5OFB},
};

// The library context with the legacy and default providers, and the
// ciphers fetched from it once; kept for the life of the process.
struct tLegacyCiphers {
  OSSL_LIB_CTX* context = nullptr;
  EVP_CIPHER* ciphers[tCryptoEVP::kMethods] = {};
};

const tLegacyCiphers& LegacyCiphers() {
  static tLegacyCiphers* shared = [] {
    auto* s = new tLegacyCiphers;
    s->context = OSSL_LIB_CTX_new();
    if (s->context && OSSL_PROVIDER_load(s->context, "legacy") && OSSL_PROVIDER_load(s->context, "default")) {
      for (int i = 0; i < tCryptoEVP::kMethods; ++i)
        if (kCiphers[i].name) s->ciphers[i] = EVP_CIPHER_fetch(s->context, kCiphers[i].name, nullptr);
    }
    ERR_clear_error();
    return s;
  }();
  return *shared;
}

std::string LibraryError() {
  char text[256] = {};
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  ERR_clear_error();
  return text;
}

}  // namespace

void tCryptoEVP::SetKey(int a, int b) {
  if (!keys) DoAssert(kEvpFile, __LINE__, "tRandomKey not set");
  memcpy(key, keys->GetKey(a, 16), sizeof key);
  memcpy(iv, keys->GetIv(b, 8), sizeof iv);
  keySet = true;
}

void tCryptoEVP::Encrypt(int tick, int a, int b, const char* data, int len, tAutoChar& out, int& outLen) {
  Run(true, tick, a, b, data, len, out, outLen);
}

void tCryptoEVP::Decrypt(int tick, int a, int b, const char* data, int len, tAutoChar& out, int& outLen) {
  Run(false, tick, a, b, data, len, out, outLen);
}

void tCryptoEVP::Run(bool encrypt, int tick, int a, int b, const char* data, int len, tAutoChar& out, int& outLen) {
  if (tick != 0 || a != 0 || b != 0) SetKey(a, b);
  if (!keySet) DoAssert(kEvpFile, __LINE__, "key not set for crypt");
  if (len < 0) DoAssert(kEvpFile, __LINE__, encrypt ? "failed to encrypt" : "failed to decrypt ");
  const int number = static_cast<int>(static_cast<unsigned>(tick) % kMethods);
  const tCipherRow& row = kCiphers[number];
  const int room = len + 8 + (encrypt ? 0 : 16);
  out.setSize(room + 1);
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(data);

  if (!row.name) {
    const rc5::tRC5 cipher(key, 16, 12);
    std::vector<unsigned char> result;
    if (encrypt) {
      result = rc5::Encrypt(cipher, row.rc5Mode, iv, src, static_cast<size_t>(len));
    } else if (!rc5::Decrypt(cipher, row.rc5Mode, iv, src, static_cast<size_t>(len), result)) {
      vekLog(vlError, "\n[ERROR][SSL] %s\n", "bad decrypt");
      DoAssert(kEvpFile, __LINE__, "failed to decrypt 2");
    }
    memcpy(dst, result.data(), result.size());
    outLen = static_cast<int>(result.size());
    return;
  }

  EVP_CIPHER* cipher = LegacyCiphers().ciphers[number];
  if (!cipher) DoAssert(kEvpFile, __LINE__, "Cipher list not set");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int part = 0;
  int last = 0;
  if (encrypt) {
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), cipher, key, iv, nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), dst, &part, src, len) != 1)
      DoAssert(kEvpFile, __LINE__, "failed to encrypt");
    if (EVP_EncryptFinal_ex(ctx.get(), dst + part, &last) != 1) DoAssert(kEvpFile, __LINE__, "failed to encrypt 2");
  } else {
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), cipher, key, iv, nullptr) != 1 ||
        EVP_DecryptUpdate(ctx.get(), dst, &part, src, len) != 1)
      DoAssert(kEvpFile, __LINE__, "failed to decrypt ");
    if (EVP_DecryptFinal_ex(ctx.get(), dst + part, &last) != 1) {
      vekLog(vlError, "\n[ERROR][SSL] %s\n", LibraryError().c_str());
      DoAssert(kEvpFile, __LINE__, "failed to decrypt 2");
    }
  }
  outLen = part + last;
}
