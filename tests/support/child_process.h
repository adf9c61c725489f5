// Test driver for the two programs: starts a child with pipes on its three
// standard streams, writes to its input and reads "Content-Length" framed
// messages from its output, every read bounded by a time limit.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

// "Content-Length: N\r\n\r\n" + body.
std::string Frame(std::string_view body);

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> args;             // without the program name
    std::map<std::string, std::string> env;    // added to (or replacing in) the parent's environment
    std::vector<std::string> unsetEnv;         // removed from the environment
    std::string cwd;                           // empty: the parent's
  };

  ChildProcess(const std::string& exe, Options options);
  ChildProcess(const std::string& exe, std::vector<std::string> args);
  ~ChildProcess();  // kills the child when it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return pid_; }

  bool Write(std::string_view bytes);
  bool WriteFrame(std::string_view body) { return Write(Frame(body)); }
  void CloseStdin();

  // Next framed body on standard output; nullopt on time-out or end of output.
  std::optional<std::string> ReadFrame(std::chrono::milliseconds timeout = 5000ms);
  // Standard output until it ends (or the time runs out): everything not yet taken.
  std::string ReadStdoutToEnd(std::chrono::milliseconds timeout = 5000ms);
  // Waits until standard output holds `needle`; returns everything not yet taken up to the limit.
  bool WaitForStdout(std::string_view needle, std::chrono::milliseconds timeout = 5000ms);
  // Standard output and error gathered so far (not taken by the readers above).
  const std::string& PendingStdout() const { return out_; }
  std::string Stderr();  // all standard error so far, pumped first
  // Exit status (or 128 + signal); nullopt when the child still runs after the limit.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = 5000ms);

 private:
  // Reads whatever is ready on stdout/stderr until the deadline or until `done` is true.
  template <typename Pred>
  bool PumpUntil(std::chrono::steady_clock::time_point deadline, Pred done);
  bool PumpOnce(int timeoutMs);

  int pid_ = -1;
  int in_ = -1, out_fd_ = -1, err_fd_ = -1;
  std::string out_, err_;
  std::optional<int> status_;
};

}  // namespace testsupport
