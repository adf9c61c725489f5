#include "net/sslutil.h"

#include <openssl/err.h>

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
