// The TLS option record (SSLOptions): the process-wide defaults that every
// TLS socket copies when it is made, the numbered option codes that change
// one option of a record, the two process-wide TLS locks, and the tables that
// turn a hash number of the signature and digest functions into a digest or
// an object identifier.
//
// Threads: setSSLOptionsDefault runs under the defaults' lock; readers of the
// process record take none. The record is created once even when several
// threads use it first at the same time.
#pragma once

#include <cstdarg>
#include <map>
#include <string>

class tCriticalSection;
class tString;
typedef struct evp_md_st EVP_MD;

// A certificate configuration: text keys to text values, ordered by bytes.
// The certificate store (certaccess.h) names the keys it reads.
using tCertConfigMap = std::map<std::string, std::string>;

// The certificate configurations a TLS socket knows: the one its store
// factory gets, and one per certificate slot.
struct SSLCertConfig {
  tCertConfigMap storeConfig;
  tCertConfigMap serverCert;
  tCertConfigMap secondServerCert;
  tCertConfigMap clientCert;
  tCertConfigMap secondClientCert;
};

// Bits of SSLOptions::flags.
enum eSSLFlag : unsigned short {
  sslFlagSSL2 = 0x0001,          // carried and logged only
  sslFlagSSL3 = 0x0002,
  sslFlagTLS10 = 0x0004,
  sslFlagTLS11 = 0x0008,
  sslFlagTLS12 = 0x0010,
  sslFlagTLS13 = 0x0020,         // reported; TLS 1.3 is never switched off by it
  sslFlagProtocols = 0x003F,
  sslFlagTempDH = 0x0040,
  sslFlagDefaultDH = 0x0080,
  sslFlagCAInvalid = 0x0100,
  sslFlagWorkarounds = 0x0200,
  sslFlagDebug = 0x0400,
  sslFlagState = 0x0800,
  sslFlagSessionCache = 0x3000,  // two-bit cache size, 0 to 3
  sslFlagTryProtocols = 0x4000,  // read by the HTTPS client from the process record
};

// Bits of SSLOptions::modeFlags and SSLOptions::peerFlags.
enum eSSLModeFlag : unsigned char { sslModeHSM = 0x01, sslModeVerbose = 0x02 };
enum eSSLPeerFlag : unsigned char { sslPeerSelfSigned = 0x01 };

// Option codes of SetOption; other subsystems pass the numbers. The variadic
// arguments after the code: an int for the flag codes (set when not 0), a
// const char* for the text codes, an int slot (0 to 3) and a const char* for
// 14 and 15, an SSLCertConfig* for 23, nothing read for 17.
enum SSLOptionCode {
  sslOptSSL2 = 0,  // no effect: SSL 2.0 cannot be chosen
  sslOptSSL3 = 1,
  sslOptTLS10 = 2,
  sslOptTLS11 = 3,
  sslOptTLS12 = 4,
  sslOptTLS13 = 5,
  sslOptTempDH = 6,
  sslOptDefaultDH = 7,
  sslOptSessionCache = 8,
  sslOptCAInvalid = 9,
  sslOptWorkarounds = 10,
  sslOptDebug = 11,
  sslOptState = 12,
  sslOptPassPhrase = 13,
  sslOptCertFile = 14,
  sslOptKeyFile = 15,
  sslOptDHParamFile = 16,
  sslOptLoadDefaults = 17,
  sslOptHSM = 18,
  sslOptVerbose = 19,
  sslOptHSMModule = 20,
  sslOptCipherList = 21,
  sslOptTryProtocols = 22,
  sslOptCertConfig = 23,
  sslOptSelfSigned = 24,
};

// Every text is a NUL-terminated copy owned by the record (null when unset);
// freeSSLOptions frees them, the certificate configuration and the record.
// A socket's copy of the record shares nothing with the process record.
struct SSLOptions {
  unsigned short flags;
  SSLCertConfig* certConfig;
  char* passPhrase;
  char* certFile[4];  // slots: 0 server, 1 second server, 2 client, 3 second client
  char* keyFile[4];
  char* dhParamFile;
  char* cipherList;  // the TLS library's cipher-list syntax
  unsigned char modeFlags;
  char* hsmModule;
  unsigned char peerFlags;
  int socketTimeoutMillis;  // 0: none
};

// The process record, created on first use with flags 0x0030 and the cipher
// list "ALL" (in a 512-byte buffer), everything else empty.
SSLOptions* SSLOptionsDefault();
// Changes the process record under its lock and returns it. For the five
// protocol arguments -1 keeps the bit; every other argument sets its option
// to its lowest bit (-1 switches on). An empty pass phrase keeps the old one;
// empty client certificate and key names clear theirs. With verbose on the
// arguments are logged (never the pass phrase).
SSLOptions* setSSLOptionsDefault(int ssl2, int ssl3, int tls10, int tls11, int tls12, const tString& passPhrase,
                                 const tString& certClient, const tString& keyClient, int hsm, int verbose,
                                 int workarounds, int debug, int state, const tString& secondCertClient,
                                 unsigned char tryProtocols);
// Frees a record and all it owns; null is ignored.
void freeSSLOptions(SSLOptions* options);
// Frees the process record; the next SSLOptionsDefault() makes a fresh one.
void cleanSSLOptions();
// The lock that serialises the TLS library's initialisation, handshakes on
// accept, DH and key loading and the clearing of its error queue.
tCriticalSection& GetSLLInitCRSec();

// The digest of a hash number: 1 MD5, 2 RIPEMD-160, 3 SHA-1, 4 SHA-224,
// 5 SHA-256, 6 SHA-384, 7 SHA-512; null for any other number.
const EVP_MD* digestType(int type);
// The object identifier number (NID) of a hash number of the RSA signature
// functions: 1 md5, 2 and 4 sha1, 3 ripemd160, 5 sha256WithRSAEncryption,
// 6 sha256, 7 sha512. Signatures made with these are verified with the same
// table, so the values stay. Other numbers raise "Invalid hash algorithm".
int nidType(int type);

// Applies one option code to a record, as a socket does before its TLS
// context exists: texts are copied (an empty or null text leaves the field
// null), slots outside 0 to 3 and codes above 24 are ignored, code 17 loads
// every option from the process record (ApplySSLOptions).
void ApplySSLOption(SSLOptions& options, int code, ...);
void ApplySSLOptionV(SSLOptions& options, int code, va_list args);
// Applies the options of `from` as the sequence of codes 0 to 24 that code
// 17 uses. For an accepted socket (`accepted`) codes 5 (TLS 1.3), 11 (Debug)
// and 23 (certificate configuration) are skipped: those keep what the socket
// loaded from the process record. The time-out is never copied.
void ApplySSLOptions(SSLOptions& options, const SSLOptions& from, bool accepted);
