#include "bridge/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quorin {

namespace {

// The next 12:00:00 local time strictly after `now`.
std::time_t nextNoon(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  std::time_t noon = std::mktime(&local);
  if (noon <= now) {
    ++local.tm_mday;
    local.tm_isdst = -1;
    noon = std::mktime(&local);
  }
  return noon;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

LogFile::LogFile(std::string folder, uint64_t rotationSize) : folder_(std::move(folder)), rotationSize_(rotationSize) {}

LogFile::~LogFile() { close(); }

std::string LogFile::fileName(unsigned number) const {
  return folder_ + "/NorelDebugBridgeC_" + std::to_string(number) + ".log";
}

std::string LogFile::temporaryFolder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(name);
    if (value) return value;
  }
  return "/tmp";
}

void LogFile::open(std::time_t now) {
  nextRotation_ = nextNoon(now);
  std::string name = fileName(number_);
  int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
      ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  written_ = static_cast<uint64_t>(st.st_size);
}

void LogFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void LogFile::write(std::string_view record, std::time_t now) {
  std::string line(record);
  line += '\n';
  bool due = nextRotation_ != 0 && (now >= nextRotation_ || (fd_ >= 0 && written_ + line.size() >= rotationSize_));
  if (due) {
    close();
    ++number_;
    open(now);
  } else if (fd_ < 0) {
    open(now);
  }
  if (fd_ >= 0 && writeAll(fd_, line.data(), line.size())) written_ += line.size();
}

}  // namespace quorin
