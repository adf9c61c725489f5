// The certificate store: the one place the TLS sockets, the signature
// functions and the web built-ins get a certificate, a private key, the
// trusted CA certificates, DH parameters and a printable description of a
// certificate configuration from. A configuration is a map of text keys
// (tCertConfigMap, ssloptions.h); the factory picks the store by its "type".
//
// Keys read (all others are ignored): "type" ("DEFAULT", "PARAMETER" or
// "HSM", any case), "hsm" (exactly "1": the HSM store, where allowed),
// "cert.filename", "cert.password", "key.filename", "key.password",
// "fromParam" (exactly "1": described as "Parameter"), and for the HSM
// description "slot", "key", "pin_from", "slot_from", "key_from".
//
// Stores never keep the map; they log their failures ("[ERROR][STORE]") and
// answer none, false or an empty text; nothing throws. Objects returned are
// the caller's to free. A store serves one caller at a time: the certificate
// walk of the file stores is state of the store.
#pragma once

#include <list>
#include <set>
#include <string>

#include "lib_base/stringz.h"
#include "net/ssloptions.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct bio_st BIO;

class CertificateAccess {
 public:
  CertificateAccess() = default;
  virtual ~CertificateAccess() = default;
  CertificateAccess(const CertificateAccess&) = delete;
  CertificateAccess& operator=(const CertificateAccess&) = delete;

  // Whether the TLS client socket may add the certificates of the
  // configuration file to this store's.
  virtual bool GetShouldUseIniConfig() { return true; }
  // The running application's environment; no store uses it (false).
  virtual bool SetPublicEnv(void* environment) { return false; }
  virtual bool SetConfiguration(const tCertConfigMap* config) { return true; }
  virtual const tCertConfigMap* GetConfiguration() { return nullptr; }
  virtual bool HasPrivateKeyConfigured(const tCertConfigMap* config) { return true; }
  virtual X509* ReadCertificate(const tCertConfigMap* config) = 0;
  virtual EVP_PKEY* ReadPrivateKey(const tCertConfigMap* config) = 0;
  // The whole "cert.filename" file as text; empty on failure.
  virtual tString ReadPublicCertificate(const tCertConfigMap* config) = 0;
  // Appends every CA certificate of the "cert.filename" file to `list`,
  // which then owns them.
  virtual bool ReadCACertificate(const tCertConfigMap* config, std::list<X509*>& list, unsigned char verbose) = 0;
  // The first "DH PARAMETERS" block of the "cert.filename" file, as a key
  // holding only parameters; none (silently) when absent.
  virtual EVP_PKEY* ReadDHParams(const tCertConfigMap* config) = 0;
  // A description for log lines; never holds a pass phrase or PIN.
  virtual tString GetStringParam(const tCertConfigMap* config) = 0;

  // CA files whose certificates a TLS socket already added to a context;
  // the store's own operations never touch it.
  std::set<std::string> registeredCAFiles;
  // Set by users that walk all certificates of a file with repeated
  // ReadCertificate calls.
  bool iterateCertificates = false;
};

// PEM files named in the map.
//
// The certificate walk: a file with one certificate returns it on every
// call (with iterateCertificates: once, then none on every later call); a
// file with n >= 2 certificates returns them in order on n calls, then none,
// and the next call starts again at the first.
class CertificateAccessDefault : public CertificateAccess {
 public:
  ~CertificateAccessDefault() override;
  bool HasPrivateKeyConfigured(const tCertConfigMap* config) override;
  X509* ReadCertificate(const tCertConfigMap* config) override;
  // PKCS#8, encrypted PKCS#8 or a traditional key, with "key.password"; an
  // encrypted key without a password fails instead of prompting.
  EVP_PKEY* ReadPrivateKey(const tCertConfigMap* config) override;
  tString ReadPublicCertificate(const tCertConfigMap* config) override;
  bool ReadCACertificate(const tCertConfigMap* config, std::list<X509*>& list, unsigned char verbose) override;
  EVP_PKEY* ReadDHParams(const tCertConfigMap* config) override;
  tString GetStringParam(const tCertConfigMap* config) override;

 protected:
  BIO* certificateFile = nullptr;  // the file of a walk under way
  bool restartWalk = true;
};

// Files a built-in function received as parameters: the TLS client socket
// adds no certificates of the configuration file.
class CertificateAccessParameter : public CertificateAccessDefault {
 public:
  bool GetShouldUseIniConfig() override { return false; }
};

// Keys held in a hardware security module, which this system does not
// support: it yields nothing but the description of its configuration.
class CertificateAccessHsm : public CertificateAccess {
 public:
  X509* ReadCertificate(const tCertConfigMap* config) override;
  EVP_PKEY* ReadPrivateKey(const tCertConfigMap* config) override;
  tString ReadPublicCertificate(const tCertConfigMap* config) override;
  bool ReadCACertificate(const tCertConfigMap* config, std::list<X509*>& list, unsigned char verbose) override;
  EVP_PKEY* ReadDHParams(const tCertConfigMap* config) override;
  tString GetStringParam(const tCertConfigMap* config) override;
};

// Builders of a configuration from the triple the built-ins receive; each
// gives a new map (the caller's) or none when all three texts are empty.
struct CertificateAccessDefaultConfig {
  // "type" "DEFAULT", both file names, the password as "cert.password" and
  // "key.password"; every entry present even when empty.
  static tCertConfigMap* CreateCompatibleConfig(const tString& certFile, const tString& keyFile,
                                                const tString& password);
};
struct CertificateAccessParamConfig {
  // The DEFAULT map with "type" "PARAMETER".
  static tCertConfigMap* CreateCompatibleConfig(const tString& certFile, const tString& keyFile,
                                                const tString& password);
};
struct CertificateAccessHsmConfig {
  // "type" "HSM"; "pin", "slot" and "key" from the arguments (origin
  // "Param"), else from the client certificate configuration of the process
  // TLS options when it has any entry (origin "Config File"), else empty
  // (origin "Unknown").
  static tCertConfigMap* CreateCompatibleConfig(const tString& slot, const tString& key, const tString& pin);
};

struct CertificateAccessFactory {
  // The store for the map's "type" ("hsm" = "1" chooses the HSM store when
  // allowHsmKey), or none with an "[ERROR][STORE]" line.
  static CertificateAccess* Create(const tCertConfigMap* config, bool allowHsmKey);
  // The HSM builder (with "hsm" = "1") when the process TLS options have HSM
  // mode on, else the PARAMETER builder.
  static tCertConfigMap* CreateCompatibleConfig(const tString& certOrSlot, const tString& key,
                                                const tString& passwordOrPin);
};

// Public-key output forms of HSMGetKeyFile.
enum publicKeyFormat { publicKeyFormatPEM = 1 };

// The module entry points of the repository's source signing. Hardware
// security modules are not supported: both answer false and write nothing.
bool HSMInitialize(const tString& module);
bool HSMGetKeyFile(const char* slot, const char* fileName, const char* pin, publicKeyFormat format);
