#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace testsupport {

std::string Frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

ChildProcess::ChildProcess(const std::string& exe, std::vector<std::string> args)
    : ChildProcess(exe, Options{std::move(args), {}, {}, {}}) {}

ChildProcess::ChildProcess(const std::string& exe, Options options) {
  int pin[2], pout[2], perr[2];
  if (pipe(pin) || pipe(pout) || pipe(perr)) throw std::runtime_error("pipe failed");
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    std::string key = kv.substr(0, kv.find('='));
    bool drop = options.env.count(key) > 0;
    for (auto& u : options.unsetEnv) drop = drop || u == key;
    if (!drop) envStore.push_back(kv);
  }
  for (auto& [k, v] : options.env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStore) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore{exe};
  argStore.insert(argStore.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : argStore) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(pin[0], 0);
    dup2(pout[1], 1);
    dup2(perr[1], 2);
    for (int fd : {pin[0], pin[1], pout[0], pout[1], perr[0], perr[1]}) close(fd);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(pin[0]);
  close(pout[1]);
  close(perr[1]);
  in_ = pin[1];
  out_fd_ = pout[0];
  err_fd_ = perr[0];
  fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  fcntl(err_fd_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  CloseStdin();
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int st;
    waitpid(pid_, &st, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

bool ChildProcess::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (in_ < 0) return false;
    ssize_t n = write(in_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void ChildProcess::CloseStdin() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool ChildProcess::PumpOnce(int timeoutMs) {
  pollfd fds[2];
  int n = 0;
  if (out_fd_ >= 0) fds[n++] = {out_fd_, POLLIN, 0};
  if (err_fd_ >= 0) fds[n++] = {err_fd_, POLLIN, 0};
  if (n == 0) return false;
  int r = poll(fds, n, timeoutMs);
  if (r <= 0) return r == 0;
  for (int i = 0; i < n; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    int& fd = fds[i].fd == out_fd_ ? out_fd_ : err_fd_;
    std::string& buf = fds[i].fd == out_fd_ ? out_ : err_;
    char chunk[65536];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      buf.append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      close(fd);
      fd = -1;
    }
  }
  return true;
}

template <typename Pred>
bool ChildProcess::PumpUntil(std::chrono::steady_clock::time_point deadline, Pred done) {
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (out_fd_ < 0 && err_fd_ < 0) return done();
    PumpOnce(static_cast<int>(left.count()));
  }
  return true;
}

std::optional<std::string> ChildProcess::ReadFrame(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  size_t bodyStart = 0, length = 0;
  auto complete = [&] {
    size_t headerEnd = out_.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return out_fd_ < 0;
    size_t pos = out_.find("Content-Length: ");
    if (pos == std::string::npos || pos > headerEnd) return true;  // malformed: give up
    length = std::strtoul(out_.c_str() + pos + 16, nullptr, 10);
    bodyStart = headerEnd + 4;
    return out_.size() >= bodyStart + length || out_fd_ < 0;
  };
  if (!PumpUntil(deadline, complete)) return std::nullopt;
  if (bodyStart == 0 || out_.size() < bodyStart + length) return std::nullopt;
  std::string body = out_.substr(bodyStart, length);
  out_.erase(0, bodyStart + length);
  return body;
}

std::string ChildProcess::ReadStdoutToEnd(std::chrono::milliseconds timeout) {
  PumpUntil(std::chrono::steady_clock::now() + timeout, [&] { return out_fd_ < 0; });
  return std::exchange(out_, {});
}

bool ChildProcess::WaitForStdout(std::string_view needle, std::chrono::milliseconds timeout) {
  return PumpUntil(std::chrono::steady_clock::now() + timeout,
                   [&] { return out_.find(needle) != std::string::npos; });
}

std::string ChildProcess::Stderr() {
  while (err_fd_ >= 0 && PumpOnce(0)) {
    pollfd p{err_fd_, POLLIN, 0};
    if (err_fd_ < 0 || poll(&p, 1, 0) <= 0) break;
  }
  return err_;
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int st;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      // Collect what the child wrote before it ended.
      PumpUntil(std::chrono::steady_clock::now() + 1000ms, [&] { return out_fd_ < 0 && err_fd_ < 0; });
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    PumpOnce(10);
  }
}

}  // namespace testsupport
