// The file behind the bridge's log: NorelDebugBridgeC_<N>.log in a folder,
// N from 0 per process, appended to, a new N when the file reaches the size
// limit and every day at 12:00 local time. Old files are never deleted.
//
// Files are opened without following a symbolic link, only when they are
// regular files owned by this user with a single link, and are made
// owner-only (0600): the folder is normally the shared temporary folder.
// A file that cannot be opened safely is not written; records are dropped
// until the next file can be opened.
//
// Not thread-safe: the logging sink serialises its callers.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace quorin {

class LogFile {
 public:
  LogFile(std::string folder, uint64_t rotationSize);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Writes the record and a line feed at once, rotating first when due.
  void write(std::string_view record, std::time_t now);

  // "<folder>/NorelDebugBridgeC_<number>.log"; the folder is taken as it
  // stands, so a trailing "/" gives a doubled one.
  std::string fileName(unsigned number) const;

  // The first set one of TMPDIR, TMP, TEMP, TEMPDIR, else "/tmp".
  static std::string temporaryFolder();

 private:
  void open(std::time_t now);
  void close();

  std::string folder_;
  uint64_t rotationSize_;
  unsigned number_ = 0;
  int fd_ = -1;
  uint64_t written_ = 0;
  std::time_t nextRotation_ = 0;  // 0: not open yet
};

}  // namespace quorin
