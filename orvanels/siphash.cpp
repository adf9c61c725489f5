#include "orvanels/siphash.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct MacDeleter {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct CtxDeleter {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

EVP_MAC* SipHashMac() {
  static std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr));
  return mac.get();
}

}  // namespace

int siphash(const void* data, size_t length, const uint8_t* key, uint8_t* out, size_t outLength) {
  std::unique_ptr<EVP_MAC_CTX, CtxDeleter> ctx(EVP_MAC_CTX_new(SipHashMac()));
  size_t size = outLength;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
      OSSL_PARAM_construct_end(),
  };
  size_t written = 0;
  // The provider is part of OpenSSL's default set; failing here means a
  // broken installation, not bad input.
  if (!ctx || !EVP_MAC_init(ctx.get(), key, 16, params) ||
      !EVP_MAC_update(ctx.get(), static_cast<const unsigned char*>(data), length) ||
      !EVP_MAC_final(ctx.get(), out, &written, outLength) || written != outLength)
    std::abort();
  return 0;
}
