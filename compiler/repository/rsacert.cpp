// The trailer key pair: the built-in pair decoded from its stored table, or
// the pair the host set. Key texts never reach a log.
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "compiler/repository/apofile.h"
#include "compiler/repository/rsacert_table.h"

namespace {

struct tKeyPairSetting {
  std::mutex lock;
  bool set = false;
  bool environmentRead = false;
  std::string privateKey, publicKey, passPhrase;
};

tKeyPairSetting& Setting() {
  static tKeyPairSetting* setting = new tKeyPairSetting;
  return *setting;
}

std::string ReadWhole(const char* file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The pair named by the environment, read once; both key files must be
// readable for it to replace the built-in pair.
void ReadEnvironment(tKeyPairSetting& s) {
  if (s.environmentRead) return;
  s.environmentRead = true;
  const char* privateFile = getenv("NOREL_RPO_PRIVATE_KEY_FILE");
  const char* publicFile = getenv("NOREL_RPO_PUBLIC_KEY_FILE");
  if (!privateFile || !publicFile || s.set) return;
  std::string privateKey = ReadWhole(privateFile);
  std::string publicKey = ReadWhole(publicFile);
  if (privateKey.empty() || publicKey.empty()) return;
  const char* pass = getenv("NOREL_RPO_KEY_PASSPHRASE");
  s.privateKey = std::move(privateKey);
  s.publicKey = std::move(publicKey);
  s.passPhrase = pass ? pass : "";
  s.set = true;
}

}  // namespace

void SetRpoKeyPair(const char* privateKey, const char* publicKey, const char* passPhrase) {
  tKeyPairSetting& s = Setting();
  std::lock_guard<std::mutex> hold(s.lock);
  s.environmentRead = true;
  s.set = privateKey && publicKey;
  s.privateKey = s.set ? privateKey : "";
  s.publicKey = s.set ? publicKey : "";
  s.passPhrase = s.set && passPhrase ? passPhrase : "";
}

void getRsaCert(tString& privateKey, tString& publicKey, tString& passPhrase) {
  tKeyPairSetting& s = Setting();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    ReadEnvironment(s);
    if (s.set) {
      privateKey = s.privateKey.c_str();
      publicKey = s.publicKey.c_str();
      passPhrase = s.passPhrase.c_str();
      return;
    }
  }
  tString* texts[3] = {&privateKey, &publicKey, &passPhrase};
  unsigned at = 3;
  for (int t = 0; t < 3; ++t) {
    std::string text;
    const unsigned length = kRsaCertTable[t];
    for (unsigned i = 0; i < length && at < kRsaCertTableWords; ++i, ++at)
      text += static_cast<char>((kRsaCertTable[at] & 0xFF) ^ kRsaCertCycle[i % 7]);
    *texts[t] = text.c_str();
  }
}
