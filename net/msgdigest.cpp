#include "net/msgdigest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/ssloptions.h"
#include "net/sslutil.h"

namespace {

void HexInto(const unsigned char* bytes, unsigned length, const char* digits, char* out) {
  for (unsigned i = 0; i < length; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 15];
  }
}

const char kLowerDigits[] = "0123456789abcdef";

// The digest bytes in the requested output form.
tString InForm(const unsigned char* bytes, unsigned length, int outputForm) {
  if (outputForm == 1) return BytesToString(bytes, length);
  char text[2 * EVP_MAX_MD_SIZE];
  HexInto(bytes, length, kLowerDigits, text);
  return BytesToString(text, 2 * length);
}

// The digest of a number; an unknown number is warned about and becomes the
// null digest.
const EVP_MD* DigestOrNull(int digestNumber, const char* function) {
  if (const EVP_MD* md = digestType(digestNumber)) return md;
  vekLog(vlWarn, "\n[WARN ][SERVER] [Thread %u] [%s] - %s [%d] %s [EVP_md_null()].\n", vekThreadId(), function,
         vekTr("digest type").Str(), digestNumber, vekTr("unknown - using").Str());
  return EVP_md_null();
}

}  // namespace

tMD5::tMD5() : context(EVP_MD_CTX_new()) {
  if (context && EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    context = nullptr;
  }
}

tMD5::~tMD5() { EVP_MD_CTX_free(context); }

void tMD5::update(const unsigned char* bytes, unsigned int length) {
  if (finalized || !context || length == 0) return;
  EVP_DigestUpdate(context, bytes, length);
}

void tMD5::finalize() {
  if (finalized || !context) return;
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest, &length);
  finalized = true;
}

void tMD5::raw_digest(unsigned char* out) const {
  if (!finalized) return;
  for (int i = 0; i < 16; ++i) out[i] = digest[i];
}

void tMD5::hex_digest(char* out) const {
  if (!finalized) return;
  HexInto(digest, 16, kLowerDigits, out);
  out[32] = '\0';
}

tString tSHA1::SHA1_hex_digest(const char* data, int length) {
  return Halvor::MessageDigest::GetSHA1(BytesToString(data, length > 0 ? static_cast<size_t>(length) : 0), 2);
}

tString tSHA1::SHA1_raw_digest(const char* data, int length) {
  return Halvor::MessageDigest::GetSHA1(BytesToString(data, length > 0 ? static_cast<size_t>(length) : 0), 1);
}

namespace Halvor {

namespace MessageDigest {

tString GetMessageDigest(const tString& text, int digestNumber, int outputForm) {
  static const char kFunction[] = "GetMessageDigest";
  const EVP_MD* md = DigestOrNull(digestNumber, kFunction);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.Str(), static_cast<size_t>(text.Len()), digest, &length, md, nullptr) != 1) {
    vekLog(vlError, "\n[ERROR][SERVER] [Thread %u] [%s] - %s [%d] - %s [%d] - error [%s].\n", vekThreadId(),
           kFunction, vekTr("unable to generate hash - digest type").Str(), digestNumber, vekTr("output type").Str(),
           outputForm, SSLErrorText().c_str());
    return tString();
  }
  return InForm(digest, length, outputForm);
}

tString GetSHA1(const tString& text, int outputForm) { return GetMessageDigest(text, 3, outputForm); }
tString GetSHA256(const tString& text, int outputForm) { return GetMessageDigest(text, 5, outputForm); }
tString GetSHA512(const tString& text, int outputForm) { return GetMessageDigest(text, 7, outputForm); }

tString GetHMacMessageDigest(const std::string& data, const std::string& key, int digestNumber, int outputForm) {
  static const char kFunction[] = "GetHMacMessageDigest";
  const EVP_MD* md = DigestOrNull(digestNumber, kFunction);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), digest, &length)) {
    vekLog(vlError, "\n[ERROR][SERVER] [Thread %u] [%s] - %s [%d] - %s [%d] - %s [%s].\n", vekThreadId(), kFunction,
           vekTr("unable to generate hash - digest type").Str(), digestNumber, vekTr("output type").Str(), outputForm,
           vekTr("error").Str(), SSLErrorText().c_str());
    return tString();
  }
  return InForm(digest, length, outputForm);
}

}  // namespace MessageDigest

namespace Security {

tString bin2hex(const unsigned char* bytes, unsigned int length) {
  static const char kUpperDigits[] = "0123456789ABCDEF";
  std::string text(2 * static_cast<size_t>(length), '\0');
  HexInto(bytes, length, kUpperDigits, text.data());
  return BytesToString(text.data(), text.size());
}

}  // namespace Security

}  // namespace Halvor
