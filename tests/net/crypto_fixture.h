// What the cryptography tests share: files in a temporary folder for the
// openssl command line, hexadecimal both ways, engine strings as bytes, and
// a run without a terminal that catches a prompt by its wait.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "lib_base/stringz.h"
#include "test_hooks.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pki.h"

namespace cryptotest {

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string Unhex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

inline std::string Bytes(const tString& s) { return std::string(s.Str(), static_cast<size_t>(s.Len())); }
inline tString Str(const std::string& s) { return s.empty() ? tString() : tString(s.data(), 0, s.size()); }

inline std::string Message(const std::unique_ptr<tAssertException>& e) { return e && e->message ? e->message : ""; }

// Runs `body` in a child process with no controlling terminal and an open,
// silent pipe as standard input, so that a pass-phrase prompt would wait
// forever; true when the child ends within the limit with `body` true.
inline bool WithoutTerminal(const std::function<bool()>& body, std::chrono::seconds limit = std::chrono::seconds(20)) {
  int silent[2];
  if (pipe(silent) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(silent[0], 0);
    close(silent[0]);
    close(silent[1]);
    _exit(body() ? 0 : 1);
  }
  close(silent[0]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(silent[1]);
  return done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A test with captured log lines, the shared PKI and a folder of its own.
class CryptoTest : public HookedTest {
 protected:
  const testsupport::TestPki& pki = testsupport::TestPki::Get();
  testsupport::TempDir dir;

  std::string File(const std::string& name, const std::string& bytes) const { return dir.Write(name, bytes); }
  static std::string Read(const std::string& path) { return testsupport::ReadFile(path); }
  // The command line's standard output; a failing command fails the test.
  static std::string Run(const std::vector<std::string>& args) {
    const auto r = testsupport::Openssl(args);
    std::string line;
    for (const auto& a : args) line += " " + a;
    EXPECT_EQ(r.status, 0) << "openssl" << line << "\n" << r.err;
    return r.out;
  }
};

}  // namespace cryptotest
