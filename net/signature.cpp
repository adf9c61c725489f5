#include "net/signature.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/certaccess.h"
#include "net/sslutil.h"

static const char kSignatureFile[] = "signature";

namespace {

using tBio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using tKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using tMdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using tPKeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// Mixed into the generator before each RSA encryption; a text anyone can
// read is no entropy, so none is claimed for it.
constexpr char kEncryptMix[] = "Norel RSA-OAEP mix text: stirred in, never counted as entropy..";
static_assert(sizeof kEncryptMix - 1 == 63, "63 characters and the NUL make the 64 bytes mixed in");

void Append(tString* error, const char* message) {
  if (error) error->Concat(message);
}
void AppendTr(tString* error, const char* message) {
  if (error) error->Concat(vekTr(message));
}

void* Pass(const tString& password) { return password.Len() ? const_cast<char*>(password.Str()) : nullptr; }

const unsigned char* Bytes(const tString& text) { return reinterpret_cast<const unsigned char*>(text.Str()); }

tBio OpenText(const char* name) { return tBio(BIO_new_file(name, "r"), BIO_free); }

tBio MemoryText(const tString& text) { return tBio(BIO_new_mem_buf(text.Str(), -1), BIO_free); }

// A PEM RSA private key (traditional or PKCS#8); null for any other key.
EVP_PKEY* ReadRsaPrivate(BIO* bio, const tString& password) {
  EVP_PKEY* key = OnlyRsa(PEM_read_bio_PrivateKey(bio, nullptr, NoPromptPassword, Pass(password)));
  ERR_clear_error();
  return key;
}

// "RSA PUBLIC KEY" first, then, read again from the start, "PUBLIC KEY".
EVP_PKEY* ReadRsaPublicFile(BIO* bio) {
  EVP_PKEY* key = ReadRsaPublicKey(bio);
  if (!key) {
    ERR_clear_error();
    BIO_reset(bio);
    key = OnlyRsa(ReadPublicKeyInfo(bio));
  }
  ERR_clear_error();
  return key;
}

// The DER DigestInfo: SEQUENCE { SEQUENCE { OID, NULL }, OCTET STRING data }.
// Built here because the library's RSA_sign refuses identifiers that are
// not digests (sha256WithRSAEncryption), which stored signatures use.
std::vector<unsigned char> DigestInfo(int nid, const tString& data) {
  std::vector<unsigned char> der;
  std::unique_ptr<X509_SIG, decltype(&X509_SIG_free)> info(X509_SIG_new(), X509_SIG_free);
  X509_ALGOR* algorithm = nullptr;
  ASN1_OCTET_STRING* digest = nullptr;
  if (!info) return der;
  X509_SIG_getm(info.get(), &algorithm, &digest);
  if (X509_ALGOR_set0(algorithm, OBJ_nid2obj(nid), V_ASN1_NULL, nullptr) != 1 ||
      ASN1_OCTET_STRING_set(digest, Bytes(data), data.Len()) != 1)
    return der;
  unsigned char* out = nullptr;
  const int n = i2d_X509_SIG(info.get(), &out);
  if (n > 0) der.assign(out, out + n);
  OPENSSL_free(out);
  return der;
}

bool PkcsPadding(int padding) { return padding == 1 || padding == 2 || padding == 4 || padding == 5; }

// The private-key operation of an RSA signature: PKCS#1 type 1 over the
// DigestInfo, or raw (padding 3). Empty on failure.
tString RsaSign(EVP_PKEY* key, const tString& data, int algorithm, int padding) {
  std::vector<unsigned char> input;
  int mode;
  if (PkcsPadding(padding)) {
    input = DigestInfo(nidType(algorithm), data);
    mode = RSA_PKCS1_PADDING;
  } else if (padding == 3) {
    input.assign(Bytes(data), Bytes(data) + data.Len());
    mode = RSA_NO_PADDING;
  } else {
    return tString();
  }
  std::vector<unsigned char> out(static_cast<size_t>(EVP_PKEY_get_size(key)));
  size_t written = out.size();
  tPKeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
  if (input.empty() || !ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), mode) != 1 ||
      EVP_PKEY_sign(ctx.get(), out.data(), &written, input.data(), input.size()) != 1) {
    ERR_clear_error();
    return tString();
  }
  return BytesToString(out.data(), written);
}

// The public-key side: the recovered DigestInfo must equal the one built
// from the data; with padding 3 only the raw operation on the data counts.
bool RsaVerify(EVP_PKEY* key, const tString& data, int algorithm, int padding, const tString& signature) {
  const bool pkcs = PkcsPadding(padding);
  if (!pkcs && padding != 3) return false;
  const tString& input = pkcs ? signature : data;
  std::vector<unsigned char> expected;
  if (pkcs) expected = DigestInfo(nidType(algorithm), data);
  std::vector<unsigned char> out(static_cast<size_t>(EVP_PKEY_get_size(key)) + (input.Len() > 0 ? input.Len() : 0));
  size_t written = out.size();
  tPKeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
  const bool recovered = ctx && EVP_PKEY_verify_recover_init(ctx.get()) == 1 &&
                         EVP_PKEY_CTX_set_rsa_padding(ctx.get(), pkcs ? RSA_PKCS1_PADDING : RSA_NO_PADDING) == 1 &&
                         EVP_PKEY_verify_recover(ctx.get(), out.data(), &written, Bytes(input),
                                                 static_cast<size_t>(input.Len())) == 1;
  ERR_clear_error();
  if (!recovered) return false;
  return !pkcs || (written == expected.size() && memcmp(out.data(), expected.data(), written) == 0);
}

// The modulus or public exponent of an RSA key file, big-endian.
bool RsaNumber(const tString& keyFile, const tString& password, unsigned char isPublic, const char* which,
               tString& out) {
  tBio bio = OpenText(keyFile.Str());
  if (!bio) {
    ERR_clear_error();
    return false;
  }
  tKey key(isPublic ? ReadRsaPublicKey(bio.get()) : ReadRsaPrivate(bio.get(), password), EVP_PKEY_free);
  BIGNUM* number = nullptr;
  bool done = false;
  if (key && EVP_PKEY_get_bn_param(key.get(), which, &number) == 1) {
    std::vector<unsigned char> bytes(static_cast<size_t>(BN_num_bytes(number)));
    const int n = BN_bn2bin(number, bytes.data());
    out = BytesToString(bytes.data(), static_cast<size_t>(n > 0 ? n : 0));
    done = n > 0;
  }
  BN_free(number);
  ERR_clear_error();
  return done;
}

}  // namespace

int Signature::password_cb(char* buffer, int size, int rwflag, void* text) {
  return NoPromptPassword(buffer, size, rwflag, text);
}

tString Signature::EVPDigest(const tString& data, int algorithm) {
  const EVP_MD* md = digestType(algorithm);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!md || EVP_Digest(data.Str(), static_cast<size_t>(data.Len()), digest, &length, md, nullptr) != 1) {
    ERR_clear_error();
    return tString();
  }
  return BytesToString(digest, length);
}

tString Signature::EVPPrivSignature(const tCertConfigMap* config, const tString& data, int algorithm,
                                    const tString&, tString* error) {
  if (!config) {
    Append(error, "Parametro \"pmapParam\" nulo.\n");
    return tString();
  }
  if (!store) {
    AppendTr(error, "Error accessing the certificate.Check the application log for more information\n");
    return tString();
  }
  tKey key(store->ReadPrivateKey(config), EVP_PKEY_free);
  if (!key) {
    AppendTr(error, "Error reading file with key.");
    return tString();
  }
  tMdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_SignInit_ex(ctx.get(), digestType(algorithm), nullptr) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to initialize sign buffer.");
    return tString();
  }
  if (EVP_SignUpdate(ctx.get(), data.Str(), static_cast<size_t>(data.Len())) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to update sign buffer.");
    return tString();
  }
  std::vector<unsigned char> out(static_cast<size_t>(EVP_PKEY_get_size(key.get())));
  unsigned int length = 0;
  if (EVP_SignFinal(ctx.get(), out.data(), &length, key.get()) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to finalize sign buffer.");
    return tString();
  }
  return BytesToString(out.data(), length);
}

bool Signature::EVPPrivVerify(const tCertConfigMap* config, const tString& data, int algorithm,
                              const tString& signature, const tString&, tString* error) {
  if (!config) {
    AppendTr(error, "Parameter \"pmapParam\" null.\n");
    return false;
  }
  if (!store) {
    AppendTr(error, "Error accessing the certificate. Check application log for more information \n");
    return false;
  }
  X509* certificate = store->ReadCertificate(config);
  if (!certificate) {
    AppendTr(error, "Error reading certificate file.\n");
    return false;
  }
  tKey key(X509_get_pubkey(certificate), EVP_PKEY_free);
  X509_free(certificate);
  if (!key) {
    ERR_clear_error();
    AppendTr(error, "Error reading certificate public key file.\n");
    return false;
  }
  tMdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_VerifyInit_ex(ctx.get(), digestType(algorithm), nullptr) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to initialize verify buffer.");
    return false;
  }
  if (EVP_VerifyUpdate(ctx.get(), data.Str(), static_cast<size_t>(data.Len())) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to update verify buffer.");
    return false;
  }
  const int verdict = EVP_VerifyFinal(ctx.get(), Bytes(signature), static_cast<unsigned>(signature.Len()), key.get());
  ERR_clear_error();
  if (verdict < 0) {
    AppendTr(error, "Failed to verify sign buffer.");
    return false;
  }
  return verdict == 1;
}

tString Signature::EVPPrivSignature(const tString& keyFile, const tString& data, int algorithm,
                                    const tString& password, tString* error) {
  tMdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_SignInit_ex(ctx.get(), digestType(algorithm), nullptr) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to initialize sign buffer.");
    return tString();
  }
  if (EVP_SignUpdate(ctx.get(), data.Str(), static_cast<size_t>(data.Len())) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to update sign buffer.");
    return tString();
  }
  tBio bio = OpenText(keyFile.Str());
  if (!bio) {
    ERR_clear_error();
    AppendTr(error, "Failed to open key file.");
    return tString();
  }
  tKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPromptPassword, Pass(password)), EVP_PKEY_free);
  if (!key) {
    ERR_clear_error();
    AppendTr(error, "Failed to read key file.");
    return tString();
  }
  std::vector<unsigned char> out(static_cast<size_t>(EVP_PKEY_get_size(key.get())));
  unsigned int length = 0;
  if (EVP_SignFinal(ctx.get(), out.data(), &length, key.get()) != 1) {
    ERR_clear_error();
    AppendTr(error, "Failed to finalize sign buffer.");
    return tString();
  }
  return BytesToString(out.data(), length);
}

bool Signature::EVPPrivVerify(const tString& publicKeyFile, const tString& data, int algorithm,
                              const tString& signature, const tString& password, tString* error) {
  tMdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_VerifyInit_ex(ctx.get(), digestType(algorithm), nullptr) != 1) {
    ERR_clear_error();
    Append(error, "Failed to initialize verify buffer.");
    return false;
  }
  if (EVP_VerifyUpdate(ctx.get(), data.Str(), static_cast<size_t>(data.Len())) != 1) {
    ERR_clear_error();
    Append(error, "Failed to update verify buffer.");
    return false;
  }
  tBio bio(BIO_new(BIO_s_file()), BIO_free);
  if (!bio) {
    Append(error, "Failed to create BIO file.");
    return false;
  }
  if (BIO_read_filename(bio.get(), publicKeyFile.Str()) != 1) {
    ERR_clear_error();
    Append(error, "Failed to read BIO key file.");
    return false;
  }
  tKey key(ReadPublicKeyInfo(bio.get()), EVP_PKEY_free);
  if (!key) {
    ERR_clear_error();
    Append(error, "Failed to read public key file.");
    return false;
  }
  const int verdict = EVP_VerifyFinal(ctx.get(), Bytes(signature), static_cast<unsigned>(signature.Len()), key.get());
  ERR_clear_error();
  if (verdict < 0) {
    Append(error, "Failed to verify sign buffer.");
    return false;
  }
  return verdict == 1;
}

tString Signature::PrivSignatureRSA(const tString& keyFile, const tString& data, int algorithm, int padding,
                                    const tString& password, tString* error) {
  tBio bio = OpenText(keyFile.Str());
  if (!bio) {
    ERR_clear_error();
    AppendTr(error, "Fail open PEM file.");
    return tString();
  }
  tKey key(ReadRsaPrivate(bio.get(), password), EVP_PKEY_free);
  if (!key) {
    AppendTr(error, "Fail read RSAPrivateKey.");
    return tString();
  }
  tString signature = RsaSign(key.get(), data, algorithm, padding);
  if (signature.Len() == 0) AppendTr(error, "Fail execute RSA sign.");
  return signature;
}

tString Signature::PrivSignatureRSABIO(const tString& keyPem, const tString& data, int algorithm, int padding,
                                       const tString& password, tString* error) {
  tBio bio = MemoryText(keyPem);
  tKey key(bio ? ReadRsaPrivate(bio.get(), password) : nullptr, EVP_PKEY_free);
  if (!key) {
    AppendTr(error, "Fail read RSAPrivateKey.");
    return tString();
  }
  tString signature = RsaSign(key.get(), data, algorithm, padding);
  if (signature.Len() == 0) AppendTr(error, "Fail execute RSA sign.");
  return signature;
}

bool Signature::PrivVerifyRSA(const tString& publicKeyFile, const tString& data, int algorithm, int padding,
                              const tString& signature, tString* error) {
  tBio bio = OpenText(publicKeyFile.Str());
  if (!bio) {
    ERR_clear_error();
    AppendTr(error, "Fail open PEM file.");
    return false;
  }
  tKey key(ReadRsaPublicFile(bio.get()), EVP_PKEY_free);
  if (!key) {
    AppendTr(error, "Fail read RSAPublicKey.");
    return false;
  }
  if (RsaVerify(key.get(), data, algorithm, padding, signature)) return true;
  AppendTr(error, "Fail execute RSA verify.");
  return false;
}

bool Signature::PrivVerifyRSABIO(const tString& publicKeyPem, const tString& data, int algorithm, int padding,
                                 const tString& signature, tString* error) {
  tBio first = MemoryText(publicKeyPem);
  if (!first) {
    AppendTr(error, "Fail create BIO file.");
    return false;
  }
  EVP_PKEY* read = ReadRsaPublicKey(first.get());
  if (!read) {
    ERR_clear_error();
    tBio second = MemoryText(publicKeyPem);
    read = second ? OnlyRsa(ReadPublicKeyInfo(second.get())) : nullptr;
    ERR_clear_error();
  }
  tKey key(read, EVP_PKEY_free);
  if (!key) {
    AppendTr(error, "Fail create RSAPublicKey.");
    return false;
  }
  if (RsaVerify(key.get(), data, algorithm, padding, signature)) return true;
  Append(error, "Fail execute RSA verify.");
  return false;
}

tString Signature::EncryptRSA(const tString& publicKeyFile, const tString& data, unsigned char, tString*) {
  RAND_add(kEncryptMix, sizeof kEncryptMix, 0.0);
  tBio bio = OpenText(publicKeyFile.Str());
  if (!bio) {
    ERR_clear_error();
    return tString();
  }
  EVP_PKEY* read = ReadRsaPublicKey(bio.get());
  std::string failure;
  if (!read) {
    ERR_clear_error();
    BIO_reset(bio.get());
    read = OnlyRsa(ReadPublicKeyInfo(bio.get()));
    if (!read) failure = SSLErrorText();
  }
  tKey key(read, EVP_PKEY_free);
  if (!key) {
    vekLog(vlError, "\n[ERROR][SSL] %s%s", vekTr("PEM_read_RSA_PUBKEY error: ").Str(), failure.c_str());
    return tString();
  }
  const int size = EVP_PKEY_get_size(key.get());
  if (data.Len() >= size - 41) {
    vekLog(vlWarn, "\n[WARN ][SERVER] [%s %u] %s %d %s\n", vekTr("Thread").Str(), vekThreadId(),
           vekTr("Invalid EncryptRSA parameter size - over").Str(), size - 41, vekTr("byte(s).").Str());
    return tString();
  }
  std::vector<unsigned char> out(static_cast<size_t>(size));
  size_t written = out.size();
  tPKeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_encrypt(ctx.get(), out.data(), &written, Bytes(data), static_cast<size_t>(data.Len())) != 1) {
    vekLog(vlError, "\n[ERROR][SSL] %s%s", vekTr("RSA_public_encrypt error: ").Str(), SSLErrorText().c_str());
    return tString();
  }
  if (written != static_cast<size_t>(size))
    DoAssert(kSignatureFile, __LINE__, vekTr("Unexpected behavior on Signature::EncryptRSA").Str());
  return BytesToString(out.data(), written);
}

bool Signature::RSAModulus(const tString& keyFile, const tString& password, unsigned char isPublic, tString& out) {
  return RsaNumber(keyFile, password, isPublic, OSSL_PKEY_PARAM_RSA_N, out);
}

bool Signature::RSAExponent(const tString& keyFile, const tString& password, unsigned char isPublic, tString& out) {
  return RsaNumber(keyFile, password, isPublic, OSSL_PKEY_PARAM_RSA_E, out);
}

tString Signature::SMIMESign(const tCertConfigMap* config, const tString& data, const tString&,
                             const tString& options, tString* error) {
  if (!config) {
    AppendTr(error, "Parameter \"pmapParam\" null.\n");
    return tString();
  }
  if (!store) {
    AppendTr(error, "Error in the certificate access controller. Check application log.\n");
    return tString();
  }
  char randomFile[200] = {};
  if ((!RAND_file_name(randomFile, sizeof randomFile) || RAND_load_file(randomFile, -1) <= 0) && RAND_status() != 1) {
    vekprintf("%s", vekTr("unable to load 'random state'\n").Str());
    vekprintf("%s", vekTr("This means that the random number generator has not been seeded\n").Str());
    vekprintf("%s", vekTr("with much random data.\n").Str());
  }
  ERR_clear_error();
  tKey key(store->ReadPrivateKey(config), EVP_PKEY_free);
  if (!key) {
    AppendTr(error, "Error reading file with the key.");
    return tString();
  }
  std::unique_ptr<X509, decltype(&X509_free)> certificate(store->ReadCertificate(config), X509_free);

  // Option names as data: the flag each adds, or (nodetach) removes.
  static const struct {
    const char* name;
    int flag;
  } kOptions[] = {
      {"text", PKCS7_TEXT},         {"nointern", PKCS7_NOINTERN}, {"noverify", PKCS7_NOVERIFY},
      {"nochain", PKCS7_NOCHAIN},   {"nocerts", PKCS7_NOCERTS},   {"noattr", PKCS7_NOATTR},
      {"nodetach", PKCS7_DETACHED}, {"nosmimecap", PKCS7_NOSMIMECAP}, {"binary", PKCS7_BINARY},
      {"nosigs", PKCS7_NOSIGS},     {"nooldmime", PKCS7_NOOLDMIMETYPE}, {"crlfeol", PKCS7_CRLFEOL},
  };
  int flags = PKCS7_DETACHED;
  const std::string optionText(options.Str(), static_cast<size_t>(options.Len()));
  for (const auto& option : kOptions) {
    if (optionText.find(option.name) == std::string::npos) continue;
    if (option.flag == PKCS7_DETACHED)
      flags &= ~PKCS7_DETACHED;
    else
      flags |= option.flag;
  }

  tBio in(BIO_new_mem_buf(data.Str(), data.Len()), BIO_free);
  std::unique_ptr<PKCS7, decltype(&PKCS7_free)> pkcs7(
      in ? PKCS7_sign(certificate.get(), key.get(), nullptr, in.get(), flags) : nullptr, PKCS7_free);
  if (!pkcs7) {
    ERR_clear_error();
    AppendTr(error, "Error creating PKCS#7 structure");
    return tString();
  }
  tBio pem(BIO_new(BIO_s_mem()), BIO_free);
  if (!pem || PEM_write_bio_PKCS7(pem.get(), pkcs7.get()) != 1) {
    ERR_clear_error();
    return tString();
  }
  char* text = nullptr;
  const long length = BIO_get_mem_data(pem.get(), &text);
  return BytesToString(text, length > 0 ? static_cast<size_t>(length) : 0);
}
