#include "orvanels/platform.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvanels/log.h"
#include "orvanels/log_backend.h"

void PlatformInit() {}

void FreeUnusedMemory() {}

AbsolutePath GetExecutablePath() {
  // The kernel's link to the running image; readlink does not terminate.
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return AbsolutePath();
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.begin(), buffer.end());
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  return AbsolutePath(path);
}

std::optional<AbsolutePath> NormalizePath(const std::string& path, bool ensureExists, bool flag) {
  if (path.empty()) {
    errno = EINVAL;
    return std::nullopt;
  }
  if (path[0] == '\0') {
    errno = ENOENT;
    return std::nullopt;
  }
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  } else if (char* cwd = getcwd(nullptr, 0)) {
    result = cwd;
    std::free(cwd);
  } else if (ensureExists) {
    return std::nullopt;
  } else {
    result = "/";
  }

  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    bool more = slash < path.size();
    pos = slash + 1;

    if (result.back() != '/') result += '/';
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (result.size() > 1) {
        size_t cut = result.rfind('/', result.size() - 2);
        result.erase(cut + 1);
      }
      continue;
    }
    result += part;
    if (ensureExists) {
      struct stat st;
      if (stat(result.c_str(), &st) != 0) return std::nullopt;
      if (!S_ISDIR(st.st_mode) && more) {
        errno = ENOTDIR;
        return std::nullopt;
      }
    }
  }
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return AbsolutePath(result);
}

std::optional<AbsolutePath> TryMakeTempDirectory() {
  char name[] = "/tmp/dodavi-XXXXXX";
  if (!mkdtemp(name)) return std::nullopt;
  return AbsolutePath(name);
}

void SetCurrentThreadName(const std::string& name) {
  lslog::SetThreadName(name);
  pthread_setname_np(pthread_self(), name.c_str());
}

bool IsSymLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void TraceMe() {
  if (std::getenv("DODAVI_TRACEME")) raise(SIGTSTP);
}

void ExitProcess(int status) {
  std::fflush(stdout);
  lslog::Backend().flush();
  std::_Exit(status);
}

std::string CurrentStackTrace() {
  void* frames[64];
  int count = backtrace(frames, 64);
  std::string text;
  if (char** symbols = backtrace_symbols(frames, count)) {
    // The first frame is this function.
    for (int i = 1; i < count; ++i) {
      text += symbols[i];
      text += '\n';
    }
    std::free(symbols);
  }
  return text;
}

FILE* OpenPrivateFile(const std::string& path, bool truncate, std::string* error) {
  // Not truncated at open: a file that turns out to be another owner's is
  // left as it was.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (truncate ? 0 : O_APPEND),
                0600);
  if (fd < 0) {
    *error = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  const char* refusal = nullptr;
  if (fstat(fd, &st) != 0)
    refusal = std::strerror(errno);
  else if (st.st_uid != geteuid())
    refusal = "it belongs to another user";
  else if (S_ISREG(st.st_mode) && (((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) ||
                                   (truncate && ftruncate(fd, 0) != 0)))
    refusal = std::strerror(errno);
  FILE* file = refusal ? nullptr : fdopen(fd, truncate ? "wb" : "ab");
  if (!file) {
    if (!refusal) refusal = std::strerror(errno);
    *error = refusal;
    close(fd);
  }
  return file;
}
