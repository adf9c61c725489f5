// The engine's hash functions: MD5 as a streaming context (tMD5), SHA-1 in
// one call (tSHA1), digests and HMAC chosen by digest number
// (Halvor::MessageDigest) and upper-case hexadecimal (Halvor::Security).
// All of it over the TLS library's digests; nothing keeps state between
// calls, so every function may run on any number of threads at once.
//
// Digest numbers are those of digestType (ssloptions.h). Output form: 1 is
// the raw digest bytes, every other value lower-case hexadecimal text.
#pragma once

#include <string>

#include "lib_base/stringz.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;

// MD5 of one message (RFC 1321). Misuse is ignored silently: update after
// finalize changes nothing, and the digest readers do nothing before it.
// One thread at a time.
class tMD5 {
 public:
  tMD5();
  ~tMD5();
  tMD5(const tMD5&) = delete;
  tMD5& operator=(const tMD5&) = delete;

  void update(const unsigned char* bytes, unsigned int length);
  // Pads, appends the bit length and keeps the 16-byte digest; once only.
  void finalize();
  // 16 bytes.
  void raw_digest(unsigned char* out) const;
  // 32 lower-case hexadecimal characters and a NUL (33 bytes).
  void hex_digest(char* out) const;

 private:
  EVP_MD_CTX* context;
  unsigned char digest[16] = {};
  bool finalized = false;
};

class tSHA1 {
 public:
  virtual ~tSHA1() = default;
  // 40 lower-case hexadecimal characters.
  tString SHA1_hex_digest(const char* data, int length);
  // The 20 raw bytes.
  tString SHA1_raw_digest(const char* data, int length);
};

namespace Halvor {

namespace MessageDigest {

// The digest of the text's whole byte length. An unknown digest number logs a
// warning and goes on with the library's null digest (an empty result); a
// library failure logs an error and gives an empty result.
tString GetMessageDigest(const tString& text, int digestNumber, int outputForm);
tString GetSHA1(const tString& text, int outputForm);
tString GetSHA256(const tString& text, int outputForm);
tString GetSHA512(const tString& text, int outputForm);
// HMAC (RFC 2104) of `data` under `key`; both count over their full length,
// NUL bytes included. Failures as GetMessageDigest.
tString GetHMacMessageDigest(const std::string& data, const std::string& key, int digestNumber, int outputForm);

}  // namespace MessageDigest

namespace Security {

// Exactly 2 x length upper-case hexadecimal characters, high nibble first.
tString bin2hex(const unsigned char* bytes, unsigned int length);

}  // namespace Security

}  // namespace Halvor
