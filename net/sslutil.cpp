#include "net/sslutil.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>

std::string SSLErrorText() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (!code) return {};
  char text[256] = {};
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

tString BytesToString(const void* bytes, size_t length) {
  if (!bytes || length == 0) return tString();
  return tString(static_cast<const char*>(bytes), 0, static_cast<unsigned long>(length));
}

int NoPromptPassword(char* buffer, int size, int, void* text) {
  if (!text || !buffer || size <= 0) return 0;
  const size_t length = strlen(static_cast<const char*>(text));
  const int n = length < static_cast<size_t>(size) ? static_cast<int>(length) : size;
  memcpy(buffer, text, static_cast<size_t>(n));
  return n;
}

bool ReadPemDer(BIO* bio, const char* label, std::vector<unsigned char>& der) {
  unsigned char* data = nullptr;
  char* name = nullptr;
  long length = 0;
  const bool read = bio && PEM_bytes_read_bio(&data, &length, &name, label, bio, nullptr, nullptr) == 1;
  if (read) der.assign(data, data + length);
  OPENSSL_free(data);
  OPENSSL_free(name);
  return read;
}

EVP_PKEY* ReadPublicKeyInfo(BIO* bio) {
  std::vector<unsigned char> der;
  if (!ReadPemDer(bio, PEM_STRING_PUBLIC, der)) return nullptr;
  const unsigned char* p = der.data();
  return d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size()));
}

EVP_PKEY* ReadRsaPublicKey(BIO* bio) {
  std::vector<unsigned char> der;
  if (!ReadPemDer(bio, PEM_STRING_RSA_PUBLIC, der)) return nullptr;
  const unsigned char* p = der.data();
  return d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size()));
}

EVP_PKEY* OnlyRsa(EVP_PKEY* key) {
  if (key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) return key;
  EVP_PKEY_free(key);
  return nullptr;
}
