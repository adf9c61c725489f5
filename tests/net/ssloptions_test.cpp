#include "net/ssloptions.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/stringz.h"
#include "lib_base/vekmem.h"
#include "test_hooks.h"

namespace {

std::string Text(const char* p) { return p ? p : "<null>"; }

// A record as a socket's own: zeroed, then loaded.
SSLOptions* NewRecord() { return static_cast<SSLOptions*>(_vekcalloc(1, sizeof(SSLOptions), 41, __FILE__, __LINE__)); }

// setSSLOptionsDefault with the texts empty and everything else as given.
SSLOptions* SetDefaults(int ssl2, int ssl3, int tls10, int tls11, int tls12, int hsm, int verbose, int bugs, int debug,
                        int state, unsigned char tryProtocols) {
  return setSSLOptionsDefault(ssl2, ssl3, tls10, tls11, tls12, tString(), tString(), tString(), hsm, verbose, bugs,
                              debug, state, tString(), tryProtocols);
}

class SSLOptionsTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    cleanSSLOptions();
  }
  void TearDown() override { cleanSSLOptions(); }
};

TEST_F(SSLOptionsTest, TheProcessRecordStartsWithItsDefaultsAgainAfterCleaning) {
  for (int round = 0; round < 2; ++round) {
    SSLOptions* options = SSLOptionsDefault();
    EXPECT_EQ(options->flags, 0x0030);
    EXPECT_EQ(Text(options->cipherList), "ALL");
    EXPECT_EQ(options->passPhrase, nullptr);
    EXPECT_EQ(options->certConfig, nullptr);
    EXPECT_EQ(options->modeFlags, 0);
    EXPECT_EQ(options->peerFlags, 0);
    EXPECT_EQ(options->socketTimeoutMillis, 0);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(options->certFile[slot], nullptr);
    EXPECT_EQ(SSLOptionsDefault(), options);
    setSSLOptionsDefault(1, 1, 1, 1, 0, "secret", "c.pem", "k.pem", 1, 0, 1, 1, 1, "c2.pem", 1);
    cleanSSLOptions();
  }
}

// Each row: the arguments, then the flags and mode flags they leave on a
// fresh record (0x0030, modes 0).
TEST_F(SSLOptionsTest, DefaultsTable) {
  const struct {
    int ssl2, ssl3, tls10, tls11, tls12, hsm, verbose, bugs, debug, state;
    unsigned char tryProtocols;
    unsigned flags;
    unsigned modes;
  } rows[] = {
      {-1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0x0030, 0},     // -1 keeps every protocol bit
      {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0x002F, 0},          // the lowest bit of each
      {3, 2, 5, -2, -1, 0, 0, 0, 0, 0, 0, 0x0035, 0},        // 3, 5 odd; 2, -2 even; -1 keeps
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0020, 0},          // TLS 1.3 is not among the five
      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0x0E30, 3},  // only the protocols know "keep"
      {-1, -1, -1, -1, -1, 1, 0, 1, 0, 1, 1, 0x4A30, 1},
      {-1, -1, -1, -1, -1, 2, 3, 2, 3, 2, 3, 0x4430, 2},
  };
  for (const auto& r : rows) {
    cleanSSLOptions();
    SSLOptions* options =
        SetDefaults(r.ssl2, r.ssl3, r.tls10, r.tls11, r.tls12, r.hsm, r.verbose, r.bugs, r.debug, r.state, r.tryProtocols);
    EXPECT_EQ(options, SSLOptionsDefault());
    EXPECT_EQ(options->flags, r.flags) << r.ssl2 << " " << r.ssl3 << " " << r.tls10 << " " << r.verbose;
    EXPECT_EQ(options->modeFlags, r.modes) << r.hsm << " " << r.verbose;
  }
  // Bits outside the call's reach stay: session cache, DH, CA invalid.
  cleanSSLOptions();
  ApplySSLOption(*SSLOptionsDefault(), sslOptSessionCache, 3);
  ApplySSLOption(*SSLOptionsDefault(), sslOptTempDH, 1);
  ApplySSLOption(*SSLOptionsDefault(), sslOptCAInvalid, 1);
  EXPECT_EQ(SetDefaults(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)->flags, 0x3160);
}

TEST_F(SSLOptionsTest, PassPhraseAndClientFiles) {
  SSLOptions* options = setSSLOptionsDefault(-1, -1, -1, -1, -1, "first", "c.pem", "k.pem", 0, 0, 0, 0, 0, "c2.pem", 0);
  EXPECT_EQ(Text(options->passPhrase), "first");
  EXPECT_EQ(Text(options->certFile[2]), "c.pem");
  EXPECT_EQ(Text(options->keyFile[2]), "k.pem");
  EXPECT_EQ(Text(options->certFile[3]), "c2.pem");
  // An empty pass phrase keeps the old one; empty names clear theirs.
  setSSLOptionsDefault(-1, -1, -1, -1, -1, "", "", "", 0, 0, 0, 0, 0, "", 0);
  EXPECT_EQ(Text(options->passPhrase), "first");
  EXPECT_EQ(options->certFile[2], nullptr);
  EXPECT_EQ(options->keyFile[2], nullptr);
  EXPECT_EQ(options->certFile[3], nullptr);
  setSSLOptionsDefault(-1, -1, -1, -1, -1, "second", "", "", 0, 0, 0, 0, 0, "", 0);
  EXPECT_EQ(Text(options->passPhrase), "second");
}

TEST_F(SSLOptionsTest, VerboseLogsEveryArgumentAsPassedButNeverThePassPhrase) {
  setSSLOptionsDefault(-1, 0, 1, -1, 1, "top-secret", "c.pem", "", 0, 1, -1, 0, 1, "", 1);
  const std::vector<std::string> expected = {
      "\n[INFO ][SSL] SSL2:    -1",       "\n[INFO ][SSL] SSL3:    0",       "\n[INFO ][SSL] TLS1.0:    1",
      "\n[INFO ][SSL] TLS1.1:    -1",     "\n[INFO ][SSL] TLS1.2:    1",     "\n[INFO ][SSL] HSM:     0",
      "\n[INFO ][SSL] Verbose: 1",        "\n[INFO ][SSL] Bugs:    -1",     "\n[INFO ][SSL] Debug:   0",
      "\n[INFO ][SSL] State:   1",        "\n[INFO ][SSL] Try Protocols:   1", "\n[INFO ][SSL] Cert client:  c.pem",
      "\n[INFO ][SSL] Key client:  ",  // logged though empty; the empty second certificate is not
  };
  std::vector<std::string> got;
  for (const auto& line : testhooks::Logs()) {
    EXPECT_EQ(line.level, 8);
    EXPECT_EQ(line.text.find("top-secret"), std::string::npos);
    got.push_back(line.text);
  }
  EXPECT_EQ(got, expected);

  testhooks::Clear();
  setSSLOptionsDefault(-1, -1, -1, -1, -1, "", "", "", 0, 0, 0, 0, 0, "c2.pem", 0);
  EXPECT_TRUE(testhooks::Logs().empty());  // verbose off: silent
  setSSLOptionsDefault(-1, -1, -1, -1, -1, "", "", "", 0, 1, 0, 0, 0, "c2.pem", 0);
  EXPECT_EQ(testhooks::Logs().back().text, "\n[INFO ][SSL] Second Cert client:  c2.pem");
}

TEST_F(SSLOptionsTest, ConcurrentFirstUsesMakeOneRecord) {
  std::atomic<int> ready{0};
  std::vector<SSLOptions*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      ++ready;
      while (ready < 8) {
      }
      seen[static_cast<size_t>(i)] = SSLOptionsDefault();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<SSLOptions*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0], SSLOptionsDefault());
}

// Every code on a fresh record: the field it changes and how.
TEST_F(SSLOptionsTest, OptionCodesTable) {
  SSLCertConfig config;
  config.clientCert["slot"] = "1";
  const struct {
    int code;
    int intArg;            // flag codes, slot of 14 and 15
    const char* textArg;   // text codes
    unsigned flags;        // expected flags after the call on a zero record
    unsigned char modes, peers;
  } rows[] = {
      {0, 1, nullptr, 0x0000, 0, 0},  {1, 1, nullptr, 0x0002, 0, 0},  {2, 1, nullptr, 0x0004, 0, 0},
      {3, 1, nullptr, 0x0008, 0, 0},  {4, 1, nullptr, 0x0010, 0, 0},  {5, 1, nullptr, 0x0020, 0, 0},
      {6, 1, nullptr, 0x0040, 0, 0},  {7, 1, nullptr, 0x0080, 0, 0},  {8, 6, nullptr, 0x2000, 0, 0},
      {8, 3, nullptr, 0x3000, 0, 0},  {9, 1, nullptr, 0x0100, 0, 0},  {10, 1, nullptr, 0x0200, 0, 0},
      {11, 1, nullptr, 0x0400, 0, 0}, {12, 1, nullptr, 0x0800, 0, 0}, {18, 1, nullptr, 0, 1, 0},
      {19, 1, nullptr, 0, 2, 0},      {22, 1, nullptr, 0x4000, 0, 0}, {24, 1, nullptr, 0, 0, 1},
      {25, 1, nullptr, 0, 0, 0},      {-1, 1, nullptr, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SSLOptions* record = NewRecord();
    ApplySSLOption(*record, r.code, r.intArg);
    EXPECT_EQ(record->flags, r.flags) << r.code;
    EXPECT_EQ(record->modeFlags, r.modes) << r.code;
    EXPECT_EQ(record->peerFlags, r.peers) << r.code;
    // Off again with 0 (every flag code takes "not 0" as on).
    if (r.flags || r.modes || r.peers) {
      ApplySSLOption(*record, r.code, 0);
      EXPECT_EQ(record->flags | record->modeFlags | record->peerFlags, 0) << r.code;
    }
    freeSSLOptions(record);
  }

  SSLOptions* record = NewRecord();
  char* SSLOptions::*texts[] = {&SSLOptions::passPhrase, &SSLOptions::dhParamFile, &SSLOptions::hsmModule,
                                &SSLOptions::cipherList};
  const int textCodes[] = {13, 16, 20, 21};
  for (int i = 0; i < 4; ++i) {
    char given[] = "given";
    ApplySSLOption(*record, textCodes[i], given);
    given[0] = 'X';  // copied, not kept
    EXPECT_EQ(Text(record->*texts[i]), "given") << textCodes[i];
    ApplySSLOption(*record, textCodes[i], "");
    EXPECT_EQ(record->*texts[i], nullptr) << textCodes[i];
    ApplySSLOption(*record, textCodes[i], "again");
    ApplySSLOption(*record, textCodes[i], static_cast<const char*>(nullptr));
    EXPECT_EQ(record->*texts[i], nullptr) << textCodes[i];
  }
  for (int slot = 0; slot < 4; ++slot) {
    ApplySSLOption(*record, 14, slot, ("cert" + std::to_string(slot)).c_str());
    ApplySSLOption(*record, 15, slot, ("key" + std::to_string(slot)).c_str());
    EXPECT_EQ(Text(record->certFile[slot]), "cert" + std::to_string(slot));
    EXPECT_EQ(Text(record->keyFile[slot]), "key" + std::to_string(slot));
  }
  ApplySSLOption(*record, 14, 5, "ignored");
  ApplySSLOption(*record, 15, -1, "ignored");
  EXPECT_EQ(Text(record->certFile[3]), "cert3");

  // 23: a deep copy, replaced and cleared.
  ApplySSLOption(*record, 23, &config);
  config.clientCert["slot"] = "2";
  ASSERT_NE(record->certConfig, nullptr);
  EXPECT_NE(record->certConfig, &config);
  EXPECT_EQ(record->certConfig->clientCert.at("slot"), "1");
  ApplySSLOption(*record, 23, static_cast<SSLCertConfig*>(nullptr));
  EXPECT_EQ(record->certConfig, nullptr);
  freeSSLOptions(record);
  freeSSLOptions(nullptr);
}

TEST_F(SSLOptionsTest, LoadingTheProcessRecordAndWhatAnAcceptedSocketKeeps) {
  SSLCertConfig config;
  config.storeConfig["type"] = "DEFAULT";
  setSSLOptionsDefault(0, 1, 0, 1, 1, "pp", "c.pem", "k.pem", 1, 1, 1, 1, 0, "c2.pem", 1);
  SSLOptions& defaults = *SSLOptionsDefault();
  ApplySSLOption(defaults, sslOptDHParamFile, "dh.pem");
  ApplySSLOption(defaults, sslOptCertConfig, &config);
  ApplySSLOption(defaults, sslOptSessionCache, 2);
  ApplySSLOption(defaults, sslOptSelfSigned, 1);
  defaults.socketTimeoutMillis = 500;

  SSLOptions* socket = NewRecord();
  ApplySSLOption(*socket, sslOptLoadDefaults);
  EXPECT_EQ(socket->flags, defaults.flags);
  EXPECT_EQ(socket->modeFlags, defaults.modeFlags);
  EXPECT_EQ(socket->peerFlags, 1);
  EXPECT_EQ(Text(socket->passPhrase), "pp");
  EXPECT_EQ(Text(socket->certFile[2]), "c.pem");
  EXPECT_EQ(Text(socket->certFile[3]), "c2.pem");
  EXPECT_EQ(Text(socket->keyFile[2]), "k.pem");
  EXPECT_EQ(Text(socket->dhParamFile), "dh.pem");
  EXPECT_EQ(Text(socket->cipherList), "ALL");
  ASSERT_NE(socket->certConfig, nullptr);
  EXPECT_NE(socket->certConfig, defaults.certConfig);
  EXPECT_EQ(socket->certConfig->storeConfig.at("type"), "DEFAULT");
  EXPECT_EQ(socket->socketTimeoutMillis, 0);  // sockets read the time-out from the process record

  // An accepted socket takes a listener's options except TLS 1.3, Debug and
  // the certificate configuration, which stay as it loaded them.
  SSLOptions* listener = NewRecord();
  ApplySSLOption(*listener, sslOptTLS12, 1);
  ApplySSLOption(*listener, sslOptCipherList, "HIGH");
  SSLOptions* accepted = NewRecord();
  ApplySSLOption(*accepted, sslOptLoadDefaults);
  ApplySSLOptions(*accepted, *listener, true);
  EXPECT_EQ(accepted->flags, 0x0030 | 0x0400);  // TLS 1.2 from the listener; TLS 1.3 and Debug kept
  EXPECT_EQ(Text(accepted->cipherList), "HIGH");
  EXPECT_EQ(accepted->passPhrase, nullptr);
  EXPECT_NE(accepted->certConfig, nullptr);
  ApplySSLOptions(*accepted, *listener, false);
  EXPECT_EQ(accepted->flags, 0x0010);
  EXPECT_EQ(accepted->certConfig, nullptr);
  for (SSLOptions* r : {socket, listener, accepted}) freeSSLOptions(r);
}

TEST_F(SSLOptionsTest, HashNumberTables) {
  const char* digests[] = {nullptr, "MD5", "RIPEMD160", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", nullptr};
  for (int n = 0; n <= 8; ++n) {
    const EVP_MD* md = digestType(n);
    if (!digests[n]) {
      EXPECT_EQ(md, nullptr) << n;
      continue;
    }
    ASSERT_NE(md, nullptr) << n;
    EXPECT_TRUE(EVP_MD_is_a(md, digests[n])) << n;
  }
  EXPECT_EQ(digestType(-1), nullptr);

  const int nids[] = {0, NID_md5, NID_sha1, NID_ripemd160, NID_sha1, NID_sha256WithRSAEncryption, NID_sha256,
                      NID_sha512};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(nidType(n), nids[n]) << n;
  EXPECT_EQ(nidType(2), 64);
  EXPECT_EQ(nidType(4), 64);
  EXPECT_EQ(nidType(5), 668);
  for (int bad : {0, 8, -3}) {
    const auto e = CatchAssert([&] { nidType(bad); });
    ASSERT_TRUE(e) << bad;
    EXPECT_STREQ(e->message, "Invalid hash algorithm");
    EXPECT_STREQ(e->file, "ssloptions");
  }
}

}  // namespace
