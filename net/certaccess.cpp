#include "net/certaccess.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <vector>

#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/sslutil.h"

namespace {

using tBio = std::unique_ptr<BIO, decltype(&BIO_free)>;

const char kNullConfig[] = "Configuration parameter null.\n";
const char kNoFilename[] = "Parameter \"filename\" not found. Please refer to the documentation.";
const char kNoMoreCertificates[] = "There are no more certicates in the file";

void StoreError(const char* message) { vekLog(vlError, "\n[ERROR][STORE] %s", vekTr(message).Str()); }

void OpenFailure(const char* message, const std::string& file) {
  vekLog(vlError, "\n[ERROR][STORE] %s [%s].", vekTr(message).Str(), file.c_str());
}

// The value of a key, or null when the map lacks it.
const std::string* Find(const tCertConfigMap& config, const char* key) {
  const auto it = config.find(key);
  return it == config.end() ? nullptr : &it->second;
}

bool Is(const tCertConfigMap& config, const char* key, const char* value) {
  const std::string* found = Find(config, key);
  return found && *found == value;
}

// The pass phrase for the PEM reader: a non-empty one as it is, otherwise
// none, so that the reader's callback offers nothing instead of prompting.
void* PassPhrase(const std::string* value) {
  return value && !value->empty() ? const_cast<char*>(value->c_str()) : nullptr;
}

tBio OpenFile(const std::string& name) { return tBio(BIO_new_file(name.c_str(), "rb"), BIO_free); }

// The whole file; false when it does not open.
bool ReadWhole(const std::string& name, std::string& content) {
  tBio bio = OpenFile(name);
  if (!bio) {
    ERR_clear_error();
    return false;
  }
  char chunk[8192];
  int got;
  while ((got = BIO_read(bio.get(), chunk, sizeof chunk)) > 0) content.append(chunk, static_cast<size_t>(got));
  return true;
}

void Piece(std::string& text, const char* head, const std::string& value, const char* tail) {
  text += head;
  text += value;
  text += tail;
}

}  // namespace

// ---- the file stores ----

CertificateAccessDefault::~CertificateAccessDefault() { BIO_free(certificateFile); }

bool CertificateAccessDefault::HasPrivateKeyConfigured(const tCertConfigMap* config) {
  if (!config) return false;
  const std::string* key = Find(*config, "key.filename");
  return key && !key->empty();
}

X509* CertificateAccessDefault::ReadCertificate(const tCertConfigMap* config) {
  if (!config) {
    StoreError("Null Configuration Parameter.\n");
    return nullptr;
  }
  const std::string* file = Find(*config, "cert.filename");
  if (!file) {
    StoreError(kNoFilename);
    return nullptr;
  }
  void* pass = PassPhrase(Find(*config, "cert.password"));
  int count = 0;
  {
    tBio counting = OpenFile(*file);
    if (!counting) {
      const int error = errno;
      ERR_clear_error();
      vekLog(vlError, "\n[ERROR][STORE] %s [%d] [%s].", vekTr("Certificate opening failed.").Str(), error,
             file->c_str());
      return nullptr;
    }
    while (X509* each = PEM_read_bio_X509(counting.get(), nullptr, NoPromptPassword, pass)) {
      X509_free(each);
      ++count;
    }
    ERR_clear_error();
  }
  if (!restartWalk && count == 1 && iterateCertificates) {
    vekLog(vlInfo, "\n[INFO ][STORE] %s.\n", vekTr(kNoMoreCertificates).Str());
    return nullptr;
  }
  if (!certificateFile) {
    certificateFile = BIO_new_file(file->c_str(), "rb");
    if (!certificateFile) {
      const int error = errno;
      ERR_clear_error();
      vekLog(vlError, "\n[ERROR][STORE] %s [%d] [%s].", vekTr("Certificate opening failed").Str(), error,
             file->c_str());
      return nullptr;
    }
  }
  X509* certificate = PEM_read_bio_X509(certificateFile, nullptr, NoPromptPassword, pass);
  ERR_clear_error();
  if (certificate) {
    if (count < 2) {
      restartWalk = !iterateCertificates;
      BIO_free(certificateFile);
      certificateFile = nullptr;
    } else {
      restartWalk = false;
    }
    return certificate;
  }
  if (!restartWalk) {
    BIO_free(certificateFile);
    certificateFile = nullptr;
    restartWalk = true;
    vekLog(vlInfo, "\n[INFO ][STORE] %s.\n", vekTr(kNoMoreCertificates).Str());
    return nullptr;
  }
  vekLog(vlError, "\n[ERROR][STORE] %s.\n", vekTr("Certificate not found").Str());
  return nullptr;
}

EVP_PKEY* CertificateAccessDefault::ReadPrivateKey(const tCertConfigMap* config) {
  if (!config) {
    StoreError(kNullConfig);
    return nullptr;
  }
  const std::string* file = Find(*config, "key.filename");
  if (!file) {
    StoreError("Parameter \"filepath\" not found. Please refer to the documentation.");
    return nullptr;
  }
  tBio bio = OpenFile(*file);
  if (!bio) {
    ERR_clear_error();
    OpenFailure("Certificate open failure", *file);
    return nullptr;
  }
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPromptPassword, PassPhrase(Find(*config, "key.password")));
  ERR_clear_error();
  if (!key) StoreError("Certificate not allowed to read private key.\n");
  return key;
}

tString CertificateAccessDefault::ReadPublicCertificate(const tCertConfigMap* config) {
  if (!config) {
    StoreError(kNullConfig);
    return tString();
  }
  const std::string* file = Find(*config, "cert.filename");
  if (!file) {
    StoreError(kNoFilename);
    return tString();
  }
  std::string content;
  if (!ReadWhole(*file, content)) {
    OpenFailure("Certificate open failure", *file);
    return tString();
  }
  return BytesToString(content.data(), content.size());
}

bool CertificateAccessDefault::ReadCACertificate(const tCertConfigMap* config, std::list<X509*>& list,
                                                 unsigned char verbose) {
  static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
  static const std::string kEnd = "-----END CERTIFICATE-----";
  if (!config) {
    StoreError(kNullConfig);
    return false;
  }
  const std::string* file = Find(*config, "cert.filename");
  if (!file) {
    StoreError(kNoFilename);
    return false;
  }
  std::string content;
  if (!ReadWhole(*file, content)) {
    OpenFailure("Certificate open failure", *file);
    return false;
  }
  void* pass = PassPhrase(Find(*config, "cert.password"));
  for (size_t at = 0;;) {
    const size_t begin = content.find(kBegin, at);
    if (begin == std::string::npos) break;
    const size_t end = content.find(kEnd, begin);
    if (end == std::string::npos) break;
    const size_t stop = end + kEnd.size();
    tBio block(BIO_new_mem_buf(content.data() + begin, static_cast<int>(stop - begin)), BIO_free);
    if (X509* certificate = block ? PEM_read_bio_X509(block.get(), nullptr, NoPromptPassword, pass) : nullptr)
      list.push_back(certificate);
    ERR_clear_error();
    at = stop;
  }
  if (verbose)
    vekLog(vlInfo, "\n[INFO ][STORE] %s [%s].", vekTr("CA Certificates loaded from").Str(), file->c_str());
  return true;
}

EVP_PKEY* CertificateAccessDefault::ReadDHParams(const tCertConfigMap* config) {
  const std::string* file = config ? Find(*config, "cert.filename") : nullptr;
  if (!file) return nullptr;
  tBio bio = OpenFile(*file);
  std::vector<unsigned char> der;
  EVP_PKEY* params = nullptr;
  if (ReadPemDer(bio.get(), PEM_STRING_DHPARAMS, der)) {
    const unsigned char* p = der.data();
    params = d2i_KeyParams(EVP_PKEY_DH, nullptr, &p, static_cast<long>(der.size()));
  }
  ERR_clear_error();
  return params;
}

tString CertificateAccessDefault::GetStringParam(const tCertConfigMap* config) {
  if (!config) return tString();
  std::string text;
  const std::string* type = Find(*config, "type");
  if (Is(*config, "fromParam", "1"))
    text += "Type:[Parameter] ";
  else if (type)
    Piece(text, "Type:[", *type, "] ");
  if (const std::string* cert = Find(*config, "cert.filename")) Piece(text, "Certificate:[", *cert, "] ");
  if (const std::string* key = Find(*config, "key.filename")) Piece(text, "Private Key:[", *key, "] ");
  return BytesToString(text.data(), text.size());
}

// ---- the HSM store ----

X509* CertificateAccessHsm::ReadCertificate(const tCertConfigMap* config) {
  if (!config) StoreError(kNullConfig);
  return nullptr;
}

EVP_PKEY* CertificateAccessHsm::ReadPrivateKey(const tCertConfigMap* config) {
  if (!config) StoreError(kNullConfig);
  return nullptr;
}

tString CertificateAccessHsm::ReadPublicCertificate(const tCertConfigMap* config) {
  X509_free(ReadCertificate(config));
  return tString();
}

bool CertificateAccessHsm::ReadCACertificate(const tCertConfigMap*, std::list<X509*>&, unsigned char) { return false; }

EVP_PKEY* CertificateAccessHsm::ReadDHParams(const tCertConfigMap*) { return nullptr; }

tString CertificateAccessHsm::GetStringParam(const tCertConfigMap* config) {
  if (!config) return tString();
  std::string text;
  const std::string* slotFrom = Find(*config, "slot_from");
  const std::string* keyFrom = Find(*config, "key_from");
  if (const std::string* type = Find(*config, "type")) Piece(text, "Type:[", *type, "] ");
  if (const std::string* slot = Find(*config, "slot"))
    Piece(text, "Slot(", (slotFrom ? *slotFrom : std::string("None")) + "):[" + *slot, "] ");
  if (const std::string* key = Find(*config, "key"))
    Piece(text, "Private Key(", (keyFrom ? *keyFrom : std::string("None")) + "):[" + *key, "] ");
  if (const std::string* pinFrom = Find(*config, "pin_from"))
    Piece(text, "Pin(", *pinFrom, ") ");
  else
    text += "Pin(None) ";
  return BytesToString(text.data(), text.size());
}

// ---- builders and factory ----

tCertConfigMap* CertificateAccessDefaultConfig::CreateCompatibleConfig(const tString& certFile,
                                                                       const tString& keyFile,
                                                                       const tString& password) {
  if (certFile.Len() == 0 && keyFile.Len() == 0 && password.Len() == 0) return nullptr;
  return new tCertConfigMap{{"type", "DEFAULT"},
                            {"cert.filename", certFile.Str()},
                            {"key.filename", keyFile.Str()},
                            {"cert.password", password.Str()},
                            {"key.password", password.Str()}};
}

tCertConfigMap* CertificateAccessParamConfig::CreateCompatibleConfig(const tString& certFile, const tString& keyFile,
                                                                     const tString& password) {
  tCertConfigMap* config = CertificateAccessDefaultConfig::CreateCompatibleConfig(certFile, keyFile, password);
  if (config) (*config)["type"] = "PARAMETER";
  return config;
}

tCertConfigMap* CertificateAccessHsmConfig::CreateCompatibleConfig(const tString& slot, const tString& key,
                                                                   const tString& pin) {
  if (slot.Len() == 0 && key.Len() == 0 && pin.Len() == 0) return nullptr;
  const SSLCertConfig* options = SSLOptionsDefault()->certConfig;
  static const tCertConfigMap kNone;
  const tCertConfigMap& fromFile = options ? options->clientCert : kNone;
  auto* config = new tCertConfigMap{{"type", "HSM"}};
  const struct {
    const char* name;
    const char* origin;
    const tString& given;
  } entries[] = {{"pin", "pin_from", pin}, {"slot", "slot_from", slot}, {"key", "key_from", key}};
  for (const auto& e : entries) {
    if (e.given.Len() > 0) {
      (*config)[e.name] = e.given.Str();
      (*config)[e.origin] = "Param";
    } else if (!fromFile.empty()) {
      const std::string* value = Find(fromFile, e.name);
      (*config)[e.name] = value ? *value : std::string();
      (*config)[e.origin] = "Config File";
    } else {
      (*config)[e.name] = "";
      (*config)[e.origin] = "Unknown";
    }
  }
  return config;
}

CertificateAccess* CertificateAccessFactory::Create(const tCertConfigMap* config, bool allowHsmKey) {
  if (!config) {
    StoreError(kNullConfig);
    return nullptr;
  }
  std::unique_ptr<CertificateAccess> store;
  const std::string* type = Find(*config, "type");
  if (allowHsmKey && Is(*config, "hsm", "1")) {
    store = std::make_unique<CertificateAccessHsm>();
  } else if (!type) {
    StoreError("Configuration parameter \"type\" null.\n");
    return nullptr;
  } else {
    std::string upper = *type;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (upper == "HSM")
      store = std::make_unique<CertificateAccessHsm>();
    else if (upper == "PARAMETER")
      store = std::make_unique<CertificateAccessParameter>();
    else if (upper == "DEFAULT")
      store = std::make_unique<CertificateAccessDefault>();
    else {
      StoreError("Configuration parameter \"type\" invalid.\n");
      return nullptr;
    }
  }
  return store->SetConfiguration(config) ? store.release() : nullptr;
}

tCertConfigMap* CertificateAccessFactory::CreateCompatibleConfig(const tString& certOrSlot, const tString& key,
                                                                 const tString& passwordOrPin) {
  if (!(SSLOptionsDefault()->modeFlags & sslModeHSM))
    return CertificateAccessParamConfig::CreateCompatibleConfig(certOrSlot, key, passwordOrPin);
  tCertConfigMap* config = CertificateAccessHsmConfig::CreateCompatibleConfig(certOrSlot, key, passwordOrPin);
  if (config) (*config)["hsm"] = "1";
  return config;
}

bool HSMInitialize(const tString&) { return false; }

bool HSMGetKeyFile(const char*, const char*, const char*, publicKeyFormat) { return false; }
