// Another process holding an advisory lock on a file: a forked child opens
// the file, locks it and keeps the lock until the holder is destroyed (or
// until a given time has passed).
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class LockHolder {
 public:
  // releaseAfterMs < 0: held until destruction.
  LockHolder(const std::string& path, bool exclusive, int releaseAfterMs = -1) {
    int ready[2], stop[2];
    if (pipe(ready) != 0 || pipe(stop) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(stop[1]);
      const int fd = open(path.c_str(), O_RDONLY);
      const char ok = fd >= 0 && flock(fd, exclusive ? LOCK_EX : LOCK_SH) == 0 ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      if (releaseAfterMs >= 0) {
        usleep(static_cast<useconds_t>(releaseAfterMs) * 1000);
      } else {
        char c;
        while (read(stop[0], &c, 1) > 0) {
        }
      }
      _exit(0);
    }
    close(ready[1]);
    close(stop[0]);
    stop_ = stop[1];
    char ok = '0';
    locked_ = read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool locked() const { return locked_; }
  // Ends the child (its lock goes with it) and waits for it.
  void Release() {
    if (stop_ >= 0) close(stop_);
    stop_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool locked_ = false;
};
