// Shared pieces of the RPO file tests: a temporary folder with the process
// symbol table in place, a child-process runner, and the test's own
// reader of the trailer.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "compiler/repository/apofile.h"
#include "lib_base/symtab.h"
#include "net/cryptoevp.h"
#include "net/cryptorsa.h"
#include "net/qbzlib.h"
#include "test_hooks.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vm/server/initglbs.h"

namespace apotest {

inline std::string Message(const std::unique_ptr<tAssertException>& e) { return e && e->message ? e->message : ""; }

inline std::string Random(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

inline std::string Compressible(size_t n) {
  std::string s;
  while (s.size() < n) s += "FUNCTION Main() RETURN NIL ";
  s.resize(n);
  return s;
}

// Runs f in a forked child and returns its exit status (-1 when it did not
// exit normally).
inline int InChild(const std::function<int()>& f) {
  const pid_t pid = fork();
  if (pid == 0) _exit(f());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

inline int32_t I32(const std::string& b, size_t at) {
  int32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

// The trailer as the test reads it, independent of tApoFile.
struct tTrailer {
  std::string header;  // the opened signed header
  std::string keyA, keyB;
  std::string tag;
};

inline tTrailer ReadTrailer(const std::string& file) {
  tTrailer t;
  const std::string trailer = file.substr(file.size() - 20480);
  const int l1 = I32(trailer, 0);
  tString priv, pub, pass;
  getRsaCert(priv, pub, pass);
  tCryptoRSA rsa;
  rsa.SetKey(priv.Str(), pub.Str(), pass.Str());
  tAutoChar out(__FILE__, __LINE__);
  int outLen = 0;
  rsa.Decrypt(trailer.data() + 4, l1, out, outLen);
  t.header.assign(out.data(), static_cast<size_t>(outLen));
  size_t at = 4 + static_cast<size_t>(l1);
  const int la = I32(trailer, at);
  t.keyA = trailer.substr(at + 4, static_cast<size_t>(la));
  at += 4 + static_cast<size_t>(la);
  const int lb = I32(trailer, at);
  t.keyB = trailer.substr(at + 4, static_cast<size_t>(lb));
  t.tag = trailer.substr(20446, 10);
  return t;
}

// A cursor over bytes for the test's reader.
struct tCursor {
  const std::string& b;
  size_t at = 0;
  std::string Text() {
    const size_t end = b.find('\0', at);
    std::string s = b.substr(at, end - at);
    at = end + 1;
    return s;
  }
  int32_t Int() {
    const int32_t v = I32(b, at);
    at += 4;
    return v;
  }
  int64_t Offset() {
    const int32_t small = Int();
    if (small != -1) return small;
    int64_t v;
    memcpy(&v, b.data() + at, 8);
    at += 8;
    return v;
  }
  double Date() {
    double d;
    memcpy(&d, b.data() + at, 8);
    at += 8;
    return d;
  }
  char Byte() { return b[at++]; }
};

class ApoFileTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    if (!symTab) symTab = new tSymTab();
  }

  std::string Path(const std::string& name = "app.rpo") const { return dir / name; }

  // Writes the objects as one build of a file (new or not) and returns true
  // when EndBuild succeeded.
  static bool Build(const std::string& path, const std::vector<std::pair<std::string, std::string>>& objects,
                    bool full, eRpoType type = eRpoDefault) {
    tApoFile file(eRpoStatusNone, type);
    tString error;
    if (!file.Open(path.c_str(), false) || !file.ReadIndex(error) || !file.StartBuild(full)) return false;
    for (const auto& [name, bytes] : objects)
      file.WriteApo(name.c_str(), 45000.5L, BUILD_USER, eBinProgram, 7, static_cast<int>(bytes.size()), 9,
                    const_cast<char*>(bytes.data()));
    return file.EndBuild();
  }

  // The object's bytes as a fresh object reads them; "<missing>" when absent.
  static std::string Load(const std::string& path, const std::string& name) {
    tApoFile file(eRpoStatusNone, eRpoDefault);
    tString error;
    if (!file.Open(path.c_str(), false) || !file.ReadIndex(error)) return "<unreadable>";
    int size = 0;
    if (!file.GetApoInfo(name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr))
      return "<missing>";
    std::string out(static_cast<size_t>(size), '\0');
    if (size == 0) return out;
    if (!file.ReadApo(name.c_str(), size, out.data(), nullptr)) return "<failed>";
    return out;
  }

  testsupport::TempDir dir;
};

}  // namespace apotest
