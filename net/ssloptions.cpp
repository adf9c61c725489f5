#include "net/ssloptions.h"

#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <atomic>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"

static const char kOptionsFile[] = "ssloptions";

namespace {

// Memory type of the option texts and records.
constexpr int mtSSLOptions = 41;
constexpr int kCipherListBuffer = 512;

std::atomic<SSLOptions*> _SSLOptionsDefault{nullptr};

// The defaults' lock and the TLS initialisation lock live for the whole
// process; both exist before any thread could ask for them.
tCriticalSection pkcs11critSect;
tCriticalSection mySSLInitCR;

char* CopyText(const char* text) {
  if (!text || !*text) return nullptr;
  const size_t n = strlen(text) + 1;
  auto* copy = static_cast<char*>(_vekmalloc(n, mtSSLOptions, kOptionsFile, __LINE__));
  if (!copy) DoAssertAllocFailure(kOptionsFile, __LINE__, n);
  memcpy(copy, text, n);
  return copy;
}

void FreeText(char*& text) {
  if (text) _vekfree(text, mtSSLOptions, kOptionsFile, __LINE__);
  text = nullptr;
}

void ReplaceText(char*& field, const char* text) {
  FreeText(field);
  field = CopyText(text);
}

void SetFlag(SSLOptions& options, unsigned short bit, int on) {
  if (on)
    options.flags |= bit;
  else
    options.flags &= static_cast<unsigned short>(~bit);
}

void SetBit(unsigned char& field, unsigned char bit, int on) {
  if (on)
    field |= bit;
  else
    field &= static_cast<unsigned char>(~bit);
}

SSLOptions* NewDefaults() {
  auto* options = static_cast<SSLOptions*>(_vekcalloc(1, sizeof(SSLOptions), mtSSLOptions, kOptionsFile, __LINE__));
  if (!options) DoAssertAllocFailure(kOptionsFile, __LINE__, sizeof(SSLOptions));
  options->flags = sslFlagTLS12 | sslFlagTLS13;
  options->cipherList = static_cast<char*>(_vekcalloc(1, kCipherListBuffer, mtSSLOptions, kOptionsFile, __LINE__));
  if (!options->cipherList) DoAssertAllocFailure(kOptionsFile, __LINE__, kCipherListBuffer);
  strcpy(options->cipherList, "ALL");
  return options;
}

// The flag codes 0 to 12 (and 18, 19, 22, 24) as data: the bit each sets.
struct tFlagCode {
  int code;
  unsigned short flag;      // a bit of `flags`, or 0
  unsigned char modeFlag;   // a bit of `modeFlags`, or 0
  unsigned char peerFlag;   // a bit of `peerFlags`, or 0
};
constexpr tFlagCode kFlagCodes[] = {
    {sslOptSSL3, sslFlagSSL3, 0, 0},
    {sslOptTLS10, sslFlagTLS10, 0, 0},
    {sslOptTLS11, sslFlagTLS11, 0, 0},
    {sslOptTLS12, sslFlagTLS12, 0, 0},
    {sslOptTLS13, sslFlagTLS13, 0, 0},
    {sslOptTempDH, sslFlagTempDH, 0, 0},
    {sslOptDefaultDH, sslFlagDefaultDH, 0, 0},
    {sslOptCAInvalid, sslFlagCAInvalid, 0, 0},
    {sslOptWorkarounds, sslFlagWorkarounds, 0, 0},
    {sslOptDebug, sslFlagDebug, 0, 0},
    {sslOptState, sslFlagState, 0, 0},
    {sslOptHSM, 0, sslModeHSM, 0},
    {sslOptVerbose, 0, sslModeVerbose, 0},
    {sslOptTryProtocols, sslFlagTryProtocols, 0, 0},
    {sslOptSelfSigned, 0, 0, sslPeerSelfSigned},
};

const tFlagCode* FindFlagCode(int code) {
  for (const tFlagCode& row : kFlagCodes)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

SSLOptions* SSLOptionsDefault() {
  SSLOptions* options = _SSLOptionsDefault.load(std::memory_order_acquire);
  if (options) return options;
  tCSLocker lock(pkcs11critSect);
  options = _SSLOptionsDefault.load(std::memory_order_relaxed);
  if (!options) {
    options = NewDefaults();
    _SSLOptionsDefault.store(options, std::memory_order_release);
  }
  return options;
}

SSLOptions* setSSLOptionsDefault(int ssl2, int ssl3, int tls10, int tls11, int tls12, const tString& passPhrase,
                                 const tString& certClient, const tString& keyClient, int hsm, int verbose,
                                 int workarounds, int debug, int state, const tString& secondCertClient,
                                 unsigned char tryProtocols) {
  tCSLocker lock(pkcs11critSect);
  SSLOptions& options = *SSLOptionsDefault();
  const int protocols[5] = {ssl2, ssl3, tls10, tls11, tls12};
  for (int i = 0; i < 5; ++i)
    if (protocols[i] != -1) SetFlag(options, static_cast<unsigned short>(1u << i), protocols[i] & 1);
  SetBit(options.modeFlags, sslModeHSM, hsm & 1);
  SetBit(options.modeFlags, sslModeVerbose, verbose & 1);
  SetFlag(options, sslFlagWorkarounds, workarounds & 1);
  SetFlag(options, sslFlagDebug, debug & 1);
  SetFlag(options, sslFlagState, state & 1);
  SetFlag(options, sslFlagTryProtocols, tryProtocols & 1);

  if (verbose & 1) {
    const struct {
      const char* label;
      int value;
    } lines[] = {{"SSL2:    ", ssl2},  {"SSL3:    ", ssl3},        {"TLS1.0:    ", tls10},
                 {"TLS1.1:    ", tls11}, {"TLS1.2:    ", tls12},   {"HSM:     ", hsm},
                 {"Verbose: ", verbose}, {"Bugs:    ", workarounds}, {"Debug:   ", debug},
                 {"State:   ", state},   {"Try Protocols:   ", tryProtocols}};
    for (const auto& line : lines) vekLog(vlInfo, "\n[INFO ][SSL] %s%d", vekTr(line.label).Str(), line.value);
  }

  if (passPhrase.Len() > 0) ReplaceText(options.passPhrase, passPhrase.Str());
  const bool verboseOn = options.modeFlags & sslModeVerbose;
  ReplaceText(options.certFile[2], certClient.Str());
  if (verboseOn) vekLog(vlInfo, "\n[INFO ][SSL] %s%s", vekTr("Cert client:  ").Str(), certClient.Str());
  ReplaceText(options.keyFile[2], keyClient.Str());
  if (verboseOn) vekLog(vlInfo, "\n[INFO ][SSL] %s%s", vekTr("Key client:  ").Str(), keyClient.Str());
  ReplaceText(options.certFile[3], secondCertClient.Str());
  if (verboseOn && secondCertClient.Len() > 0)
    vekLog(vlInfo, "\n[INFO ][SSL] %s%s", vekTr("Second Cert client:  ").Str(), secondCertClient.Str());
  return &options;
}

void freeSSLOptions(SSLOptions* options) {
  if (!options) return;
  delete options->certConfig;
  FreeText(options->passPhrase);
  for (int slot = 0; slot < 4; ++slot) {
    FreeText(options->certFile[slot]);
    FreeText(options->keyFile[slot]);
  }
  FreeText(options->dhParamFile);
  FreeText(options->cipherList);
  FreeText(options->hsmModule);
  _vekfree(options, mtSSLOptions, kOptionsFile, __LINE__);
}

void cleanSSLOptions() {
  tCSLocker lock(pkcs11critSect);
  freeSSLOptions(SSLOptionsDefault());
  _SSLOptionsDefault.store(nullptr, std::memory_order_release);
}

tCriticalSection& GetSLLInitCRSec() { return mySSLInitCR; }

const EVP_MD* digestType(int type) {
  using tDigestFunc = const EVP_MD* (*)();
  static const tDigestFunc kDigests[] = {EVP_md5,    EVP_ripemd160, EVP_sha1,  EVP_sha224,
                                         EVP_sha256, EVP_sha384,    EVP_sha512};
  if (type < 1 || type > 7) return nullptr;
  return kDigests[type - 1]();
}

int nidType(int type) {
  static const int kNids[] = {NID_md5, NID_sha1, NID_ripemd160, NID_sha1, NID_sha256WithRSAEncryption,
                              NID_sha256, NID_sha512};
  if (type < 1 || type > 7) DoAssert(kOptionsFile, __LINE__, vekTr("Invalid hash algorithm").Str());
  return kNids[type - 1];
}

void ApplySSLOption(SSLOptions& options, int code, ...) {
  va_list args;
  va_start(args, code);
  ApplySSLOptionV(options, code, args);
  va_end(args);
}

void ApplySSLOptionV(SSLOptions& options, int code, va_list args) {
  if (const tFlagCode* row = FindFlagCode(code)) {
    const int on = va_arg(args, int);
    if (row->flag) SetFlag(options, row->flag, on);
    if (row->modeFlag) SetBit(options.modeFlags, row->modeFlag, on);
    if (row->peerFlag) SetBit(options.peerFlags, row->peerFlag, on);
    return;
  }
  switch (code) {
    case sslOptSessionCache: {
      const int size = va_arg(args, int) & 3;
      options.flags = static_cast<unsigned short>((options.flags & ~sslFlagSessionCache) | (size << 12));
      return;
    }
    case sslOptPassPhrase:
      ReplaceText(options.passPhrase, va_arg(args, const char*));
      return;
    case sslOptCertFile:
    case sslOptKeyFile: {
      const int slot = va_arg(args, int);
      const char* name = va_arg(args, const char*);
      if (slot < 0 || slot > 3) return;
      ReplaceText(code == sslOptCertFile ? options.certFile[slot] : options.keyFile[slot], name);
      return;
    }
    case sslOptDHParamFile:
      ReplaceText(options.dhParamFile, va_arg(args, const char*));
      return;
    case sslOptLoadDefaults:
      ApplySSLOptions(options, *SSLOptionsDefault(), false);
      return;
    case sslOptHSMModule:
      ReplaceText(options.hsmModule, va_arg(args, const char*));
      return;
    case sslOptCipherList:
      ReplaceText(options.cipherList, va_arg(args, const char*));
      return;
    case sslOptCertConfig: {
      const SSLCertConfig* config = va_arg(args, const SSLCertConfig*);
      delete options.certConfig;
      options.certConfig = config ? new SSLCertConfig(*config) : nullptr;
      return;
    }
    default:  // code 0 (SSL 2.0) and unknown codes change nothing
      return;
  }
}

void ApplySSLOptions(SSLOptions& options, const SSLOptions& from, bool accepted) {
  if (&options == &from) return;
  for (int code = sslOptSSL2; code <= sslOptTLS12; ++code) ApplySSLOption(options, code, from.flags & (1 << code));
  if (!accepted) ApplySSLOption(options, sslOptTLS13, from.flags & sslFlagTLS13);
  ApplySSLOption(options, sslOptTempDH, from.flags & sslFlagTempDH);
  ApplySSLOption(options, sslOptDefaultDH, from.flags & sslFlagDefaultDH);
  ApplySSLOption(options, sslOptSessionCache, (from.flags & sslFlagSessionCache) >> 12);
  ApplySSLOption(options, sslOptCAInvalid, from.flags & sslFlagCAInvalid);
  ApplySSLOption(options, sslOptWorkarounds, from.flags & sslFlagWorkarounds);
  if (!accepted) ApplySSLOption(options, sslOptDebug, from.flags & sslFlagDebug);
  ApplySSLOption(options, sslOptState, from.flags & sslFlagState);
  ApplySSLOption(options, sslOptPassPhrase, from.passPhrase);
  if (!accepted) ApplySSLOption(options, sslOptCertConfig, from.certConfig);
  for (int slot = 0; slot < 4; ++slot) ApplySSLOption(options, sslOptCertFile, slot, from.certFile[slot]);
  for (int slot = 0; slot < 4; ++slot) ApplySSLOption(options, sslOptKeyFile, slot, from.keyFile[slot]);
  ApplySSLOption(options, sslOptDHParamFile, from.dhParamFile);
  ApplySSLOption(options, sslOptHSM, from.modeFlags & sslModeHSM);
  ApplySSLOption(options, sslOptVerbose, from.modeFlags & sslModeVerbose);
  ApplySSLOption(options, sslOptHSMModule, from.hsmModule);
  ApplySSLOption(options, sslOptCipherList, from.cipherList);
  ApplySSLOption(options, sslOptTryProtocols, from.flags & sslFlagTryProtocols);
  ApplySSLOption(options, sslOptSelfSigned, from.peerFlags & sslPeerSelfSigned);
}
