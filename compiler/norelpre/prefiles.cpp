#include "compiler/norelpre/prefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "lib_base/pathname.h"

namespace precomp {

int tPreFiles::FileOpen(const char* name) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

int tPreFiles::FileRead(int handle, void* buffer, unsigned count) {
  unsigned done = 0;
  while (done < count) {
    const ssize_t n = read(handle, static_cast<char*>(buffer) + done, count - done);
    if (n <= 0) break;
    done += static_cast<unsigned>(n);
  }
  return static_cast<int>(done);
}

int tPreFiles::FileSeek(int handle, int offset, int origin) {
  return static_cast<int>(lseek(handle, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END));
}

int tPreFiles::FileSize(int handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return -1;
  return st.st_size > INT_MAX ? INT_MAX : static_cast<int>(st.st_size);
}

bool tPreFiles::FileClose(int handle) { return close(handle) == 0; }

bool tPreFiles::FileExists(const char* name) {
  struct stat st;
  return name && stat(name, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool tPreFiles::GetDir(tString& out) {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return false;
  out = buffer;
  return true;
}

tString tPreFiles::RealPath(const char* path) {
  char buffer[PATH_MAX];
  if (!path || !realpath(path, buffer)) return tString(path);
  return tString(buffer);
}

void PreSplitPath(const char* path, tString& drive, tString& dir, tString& name, tString& ext) {
  drive = "";
  dir = "";
  name = "";
  ext = "";
  if (!path || !*path) return;
  tString copy(path);
  adjFileName(copy, 1);
  const char* p = copy.Str();
  if (copy.Len() >= 2 && p[1] == ':') {
    drive = copy.Copy(0, 2);
    p += 2;
  }
  const char* slash = strrchr(p, '/');
  const char* file = p;
  if (slash) {
    dir = tString(p, 0, static_cast<unsigned long>(slash - p + 1));
    file = slash + 1;
  }
  const char* dot = strrchr(file, '.');
  if (dot) ext = dot;
  name = dot && dot != file ? tString(file, 0, static_cast<unsigned long>(dot - file)) : tString(file);
}

}  // namespace precomp
