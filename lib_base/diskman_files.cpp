// Open files of the local file system: handles, advisory locks, the
// process-wide exclusive-open registry, data transfer and whole-file
// operations.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/diskman_internal.h"
#include "lib_base/hosthooks.h"
#include "lib_base/pathname.h"
#include "lib_base/vektr.h"
#include "lib_base/sortedfind.h"

static const char kFilesFile[] = "diskman";

namespace {

// Set from ORVANE_READONLY ("1") on the first open of the process: every
// file is then opened read-only.
bool ReadOnlySwitch() {
  static const bool on = [] {
    const char* value = getenv("ORVANE_READONLY");
    const bool set = value && strcmp(value, "1") == 0;
    if (set) vekprintf("\n#### ORVANE Read Only\n");
    return set;
  }();
  return on;
}

// A system call interrupted by a signal is tried again.
template <class F>
auto Retry(F call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

tString Adjusted(const char* name, bool adjust) {
  tString s(name ? name : "");
  adjFileName(s, adjust);
  return s;
}

}  // namespace

// ---- exclusive-open registry ------------------------------------------------------------------

tGlbFileExclusiveLinux& glbFileExclLinux() {
  // Never destroyed: file systems closed during exit still unregister.
  static tGlbFileExclusiveLinux* registry = new tGlbFileExclusiveLinux;
  return *registry;
}

int tGlbFileExclusiveLinux::Lookup(const char* name, bool& found) {
  tCSLocker hold(lock);
  int at = 0;
  // strcmp: unsigned bytes
  found = SortedFind(files.Count(), [&](int i) { return strcmp(files[i]->name.Str(), name); }, at);
  return at;
}

bool tGlbFileExclusiveLinux::AddFile(const char* name, int lockType) {
  tCSLocker hold(lock);
  bool found = false;
  const int at = Lookup(name, found);
  if (found) {
    sExcFile* entry = files[at];
    if (lockType == lockExclusive || entry->lockType == lockExclusive) return false;
    ++entry->count;
    return true;
  }
  auto* entry = new sExcFile{tString(name), lockType, 1};
  if (at >= files.Count())
    files.Add(entry);
  else
    files.Insert(entry, at);
  return true;
}

void tGlbFileExclusiveLinux::RemoveFile(const char* name) {
  tCSLocker hold(lock);
  bool found = false;
  const int at = Lookup(name, found);
  if (!found) return;
  sExcFile* entry = files[at];
  if (--entry->count > 0) return;
  memmove(files.Items() + at, files.Items() + at + 1, sizeof(sExcFile*) * static_cast<size_t>(files.Count() - at - 1));
  files.RemoveLast();
  delete entry;
}

int tGlbFileExclusiveLinux::OpenCount(const char* name, int* lockType) {
  tCSLocker hold(lock);
  bool found = false;
  const int at = Lookup(name, found);
  if (lockType) *lockType = found ? files[at]->lockType : 0;
  return found ? files[at]->count : 0;
}

// ---- handles ----------------------------------------------------------------------------------

int tDiskManLocalAbs::Descriptor(int handle) {
  if (handle < 1 || handle > handles->Count())
    DoAssert(kFilesFile, __LINE__, vekTr("invalid handle used").Str(), 1);
  const tDMHandle* entry = handles->Items()[handle - 1];
  return entry ? entry->fd : -1;
}

int tDiskManLocalAbs::SystemHandle(int handle) { return Descriptor(handle); }

tString tDiskManLocalAbs::GetFileName(int handle) {
  if (handle < 1) DoAssert(kFilesFile, __LINE__, vekTr("invalid handle used").Str(), 1);
  if (handle > handles->Count() || !handles->Items()[handle - 1]) return tString();
  return handles->Items()[handle - 1]->name;
}

int tDiskManLocalAbs::FileOpen(const char* name, int mode, VEKLocalDir, const char*, bool adjust, bool readOnly) {
  // adjFileName already lowers the whole path where the host ignores case;
  // where it keeps case a lowered directory would be another directory.
  tString s = Adjusted(name, adjust);
  SetError(0);
  const bool switchOn = ReadOnlySwitch();
  if (switchOn) mode &= vomExclusive;
  const bool readWrite = (mode & (vomReadWrite | vomReadWrite2)) || !(switchOn || readOnly);
  const bool create = (mode & vomCreate) != 0;
  const int lockType = create || (mode & vomExclusive) ? tGlbFileExclusiveLinux::lockExclusive
                                                         : tGlbFileExclusiveLinux::lockShared;
  int fd;
  if (create) {
    // Truncated only once the lock and the registry allow it: a file that
    // another holder has locked keeps its content.
    fd = Retry([&] { return open(s.Str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); });
  } else {
    // The folder is searched for another spelling only when no entry has
    // exactly this name (a search reads the whole folder).
    struct stat st {};
    if (lstat(s.Str(), &st) != 0) GetFileNameCorrect(s);
    fd = Retry([&] { return open(s.Str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC); });
  }
  if (fd < 0) {
    SetErrno(__LINE__);
    return -1;
  }
  // The registry answers for this process (-1), the advisory lock for the
  // others (699). The registry goes first: a second descriptor's lock would
  // otherwise conflict with this process's own one and hide the difference.
  const char* key = name ? name : "";
  if (!glbFileExclLinux().AddFile(key, lockType)) {
    SetError(-1);
    close(fd);
    return -1;
  }
  const int how = lockType == tGlbFileExclusiveLinux::lockExclusive ? LOCK_EX : LOCK_SH;
  if (Retry([&] { return flock(fd, how | LOCK_NB); }) != 0) {
    SetErrno(__LINE__);
    glbFileExclLinux().RemoveFile(key);
    close(fd);
    return -1;
  }
  if (create && Retry([&] { return ftruncate(fd, 0); }) != 0) {
    SetErrno(__LINE__);
    glbFileExclLinux().RemoveFile(key);
    close(fd);
    return -1;
  }
  const int slot = handles->AddFirstFree(nullptr);
  handles->Items()[slot] = new tDMHandle{slot + 1, fd, tString(key)};
  return slot + 1;
}

int tDiskManLocalAbs::FileCreate(const char* name, unsigned short, VEKLocalDir kind, bool adjust) {
  return FileOpen(name, vomCreate, kind, nullptr, adjust, false);
}

bool tDiskManLocalAbs::FileClose(int handle) {
  SetError(0);
  if (handle < 1 || handle > handles->Count()) return true;
  tDMHandle* entry = handles->Items()[handle - 1];
  if (!entry || entry->fd == -1) return true;
  glbFileExclLinux().RemoveFile(entry->name.Str());
  if (close(entry->fd) != 0) SetErrno(__LINE__);
  handles->Items()[handle - 1] = nullptr;
  delete entry;
  return lastError == 0;
}

// ---- data transfer ----------------------------------------------------------------------------------

long tDiskManLocalAbs::FileRead64(int handle, void* buffer, unsigned long count) {
  const int fd = Descriptor(handle);
  if (fd < 0) return -1;
  const ssize_t n = Retry([&] { return read(fd, buffer, count); });
  if (n < 0) {
    SetErrno(__LINE__);
    return -1;
  }
  SetError(0);
  return n;
}

int tDiskManLocalAbs::FileRead(int handle, void* buffer, unsigned count) {
  return static_cast<int>(FileRead64(handle, buffer, count));
}

long tDiskManLocalAbs::FileReadString64(int handle, tString& text, unsigned long count) {
  const int fd = Descriptor(handle);
  if (fd < 0) return 0;
  SetError(-1);
  if (count > static_cast<unsigned long>(INT_MAX - 8)) count = INT_MAX - 8;
  text.Unlink(static_cast<int>(count) + 1);
  const ssize_t n = Retry([&] { return read(fd, text.Data(), count); });
  if (n <= 0) {
    if (n < 0) SetErrno(__LINE__);
    text.SetLength(0);
    return 0;
  }
  text.SetLength(static_cast<int>(n));
  SetError(0);
  return n;
}

int tDiskManLocalAbs::FileReadString(int handle, tString& text, unsigned count) {
  return static_cast<int>(FileReadString64(handle, text, count));
}

long tDiskManLocalAbs::ReadLineAt(int handle, char* buffer, unsigned long size) {
  const int fd = Descriptor(handle);
  if (fd < 0) return 0;
  SetError(-1);
  if (!buffer || size < 1) return 0;
  const off_t start = lseek(fd, 0, SEEK_CUR);
  const ssize_t n = Retry([&] { return read(fd, buffer, size - 1); });
  if (n < 0) {
    SetErrno(__LINE__);
    return 0;
  }
  SetError(0);
  buffer[n] = '\0';
  const char* lf = static_cast<const char*>(memchr(buffer, '\n', static_cast<size_t>(n)));
  if (!lf) return n;
  const long i = lf - buffer;
  if (i > 0 && buffer[i - 1] == '\r') buffer[i - 1] = '\0';
  buffer[i] = '\0';
  lseek(fd, start + i + 1, SEEK_SET);
  return i + 1;
}

int tDiskManLocalAbs::FileReadLine(int handle, char* buffer, unsigned size) {
  return static_cast<int>(ReadLineAt(handle, buffer, size));
}

long tDiskManLocalAbs::FileReadLine64(int handle, char* buffer, unsigned long size) {
  return ReadLineAt(handle, buffer, size);
}

long tDiskManLocalAbs::FileWrite64(int handle, const void* data, unsigned long count) {
  const int fd = Descriptor(handle);
  if (fd < 0) return 0;
  const char* bytes = static_cast<const char*>(data);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = Retry([&] { return write(fd, bytes + done, count - done); });
    if (n <= 0) {
      if (n == 0) errno = EIO;
      SetErrno(__LINE__);
      return 0;
    }
    done += static_cast<unsigned long>(n);
  }
  SetError(0);
  return static_cast<long>(done);
}

int tDiskManLocalAbs::FileWrite(int handle, const void* data, unsigned count) {
  return static_cast<int>(FileWrite64(handle, data, count));
}

int tDiskManLocalAbs::FileWriteString(int handle, const char* text) {
  return FileWrite(handle, text, text ? static_cast<unsigned>(strlen(text)) : 0);
}

long tDiskManLocalAbs::FileSeek64(int handle, long offset, VEKSeek origin) {
  const int fd = Descriptor(handle);
  if (fd < 0) return -1;
  const off_t at = lseek(fd, offset, origin);
  if (at < 0) {
    SetErrno(__LINE__);
    return -1;
  }
  SetError(0);
  return at;
}

int tDiskManLocalAbs::FileSeek(int handle, int offset, VEKSeek origin) {
  return static_cast<int>(FileSeek64(handle, offset, origin));
}

long tDiskManLocalAbs::FilePos64(int handle) { return FileSeek64(handle, 0, vsFromCurrent); }

int tDiskManLocalAbs::FilePos(int handle) { return static_cast<int>(FilePos64(handle)); }

int tDiskManLocalAbs::FileSize(int handle) {
  const int at = FileSeek(handle, 0, vsFromCurrent);
  if (at < 0) return -1;
  const int size = FileSeek(handle, 0, vsFromEnd);
  FileSeek(handle, at, vsFromBeginning);
  return size;
}

long tDiskManLocalAbs::FileSize64(int handle) {
  const int fd = Descriptor(handle);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return 0;
  return st.st_size;
}

// ---- whole files --------------------------------------------------------------------------------------

bool tDiskManLocalAbs::FileExists(const char* name, VEKLocalDir, bool adjust) {
  tString s(name ? name : "");
  s.Trim();
  adjFileName(s, adjust);
  struct stat st {};
  if (lstat(s.Str(), &st) == 0) return true;
  SetErrno(__LINE__);
  return false;
}

bool tDiskManLocalAbs::ExistDir(const char* path) {
  SetError(0);
  tString s(path ? path : "");
  if (s.Len() > 1 && s[s.Len() - 1] == '/') s.Remove(s.Len() - 1, 1);
  struct stat st {};
  if (stat(s.Str(), &st) != 0) {
    SetErrno(__LINE__);
    return false;
  }
  return S_ISDIR(st.st_mode);
}

int tDiskManLocalAbs::MakeDir(const char* path, bool adjust) {
  tString s(path ? path : "");
  s.Trim();
  adjFileName(s, adjust);
  SetError(0);
  if (mkdir(s.Str(), 0777) == 0) return 0;
  const int error = errno;
  SetErrno(__LINE__);
  return error == ENOENT ? 3 : 5;
}

int tDiskManLocalAbs::RemoveDir(const char* path) {
  SetError(0);
  if (rmdir(path ? path : "") == 0) return 0;
  SetErrno(__LINE__);
  return -1;
}

int tDiskManLocalAbs::FileDelete(const char* name, bool adjust) {
  const tString s = Adjusted(name, adjust);
  if (unlink(s.Str()) != 0) {
    SetErrno(__LINE__);
    return -1;
  }
  SetError(0);
  return 0;
}

int tDiskManLocalAbs::FileRename(const char* oldName, const char* newName, bool adjustOld, bool adjustNew) {
  const tString from = Adjusted(oldName, adjustOld);
  const tString to = Adjusted(newName, adjustNew);
  SetError(0);
  if (rename(from.Str(), to.Str()) == 0) return 0;
  SetErrno(__LINE__);
  return -1;
}

bool IsSameFile(const char* a, const char* b) {
  struct stat first {}, second {};
  return a && b && stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool tDiskManLocalAbs::FileCopy(const char* source, const char* target, bool, bool) {
  SetError(0);
  const int in = Retry([&] { return open(source ? source : "", O_RDONLY | O_CLOEXEC); });
  if (in < 0) {
    SetErrno(__LINE__);
    return false;
  }
  // Copying a file onto itself would truncate it before the first read.
  struct stat from {}, to {};
  if (fstat(in, &from) == 0 && stat(target ? target : "", &to) == 0 && from.st_dev == to.st_dev &&
      from.st_ino == to.st_ino) {
    close(in);
    SetError(hostToFE(EINVAL, kFilesFile, __LINE__));
    return false;
  }
  const int out = Retry([&] { return open(target ? target : "", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
  if (out < 0) {
    SetErrno(__LINE__);
    close(in);
    return false;
  }
  char chunk[1024];
  for (;;) {
    const ssize_t n = Retry([&] { return read(in, chunk, sizeof chunk); });
    if (n == 0) break;
    if (n < 0) {
      SetErrno(__LINE__);
      break;
    }
    const ssize_t w = Retry([&] { return write(out, chunk, static_cast<size_t>(n)); });
    if (w != n) {
      if (w >= 0) errno = ENOSPC;
      SetErrno(__LINE__);
      break;
    }
  }
  close(in);
  close(out);
  struct stat link {};
  if (lstat(source, &link) != 0) {
    SetErrno(__LINE__);
    return false;
  }
  const struct timespec times[2] = {link.st_atim, link.st_mtim};
  if (utimensat(AT_FDCWD, target, times, 0) != 0 || ::chmod(target, link.st_mode & 07777) != 0) {
    SetErrno(__LINE__);
    return false;
  }
  return lastError == 0;
}

bool tDiskManLocalAbs::FileGetTime(int handle, time_t* time, const char* name, bool adjust) {
  SetError(0);
  int opened = 0;
  if (name) {
    // Only the time is read: a file without write permission has one too.
    opened = FileOpen(name, 0, 0, nullptr, adjust, true);
    if (lastError != 0) return false;
    handle = opened;
  }
  const int fd = Descriptor(handle);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0)
    SetErrno(__LINE__);
  else if (time)
    *time = st.st_mtime;
  if (opened > 0) {
    const VEKFileError kept = lastError;
    FileClose(opened);
    if (kept != 0) SetError(kept);
  }
  return lastError == 0;
}

bool tDiskManLocalAbs::FileSetTime(const char* path, const time_t* time) {
  SetError(0);
  if (!path || !time) return false;
  const struct timespec times[2] = {{*time, 0}, {*time, 0}};
  if (utimensat(AT_FDCWD, path, times, 0) == 0) return true;
  SetErrno(__LINE__);
  return false;
}

bool tDiskManLocalAbs::chmod(const char* path, unsigned mode, VEKLocalDir, bool) {
  if (::chmod(path ? path : "", static_cast<mode_t>(mode)) == 0) return true;
  SetErrno(__LINE__);
  return false;
}

double tDiskManLocalAbs::GetFreeDiskSpace(int) { return -100.0; }

double tDiskManLocalAbs::GetFreeDiskSpace(const char* path) {
  SetError(0);
  struct statvfs fs {};
  if (statvfs(path ? path : "", &fs) != 0) {
    SetErrno(__LINE__);
    return -1.0;
  }
  // Blocks an unprivileged writer may still use.
  return static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
}

// ---- errors -------------------------------------------------------------------------------------------

const char* tDiskManLocalAbs::FileErrorStr(VEKFileError code) { return VEKFileErrorText(code); }

VEKFileError tDiskManLocalAbs::hostToFE(int error, const char* source, int line) {
  return VEKHostToFE(error, source, line);
}
