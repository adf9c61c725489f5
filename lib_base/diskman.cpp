// The local file system: construction, root and current directory, path
// expansion, split/make path, the process working directory and temporary
// files. Open files are in diskman_files.cpp, directory lists in
// diskman_dir.cpp, the error codes in diskman_errors.cpp.
#include "lib_base/diskman.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/autochar.h"
#include "lib_base/diskman_internal.h"
#include "lib_base/pathname.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

static const char kDiskFile[] = "diskman.cpp";

tNewDMFunc getNewDM = __getNewDMLocal;

tDiskManAbs* __getNewDMLocal(const char* current, const char* root) { return new tDiskManLocalAbs(current, root); }

tDiskManAbs::~tDiskManAbs() = default;

unsigned char tDiskManAbs::setDefaultAdjustFileNameCaseOption(unsigned char option) {
  const unsigned char previous = adjustCaseOption;
  adjustCaseOption = option;
  return previous;
}

// ---- split and make path ----------------------------------------------------------------

namespace diskman {

PathParts SplitPathParts(const char* path, bool adjust, bool adjustFlag) {
  PathParts parts;
  if (!path || !*path) return parts;
  tString copy(path);
  if (adjust) adjFileName(copy, adjustFlag);
  const char* p = copy.Str();
  if (copy.Len() >= 2 && p[1] == ':') {
    parts.drive = copy.Copy(0, 2);
    p += 2;
  }
  const char* slash = strrchr(p, '/');
  const char* file = p;
  if (slash) {
    parts.dir = tString(p, 0, static_cast<unsigned long>(slash - p + 1));
    if (strcmp(parts.dir.Str(), "./") == 0) parts.dir = "";
    file = slash + 1;
  }
  const char* dot = strrchr(file, '.');
  if (dot) parts.ext = dot;
  // A name that begins with its only dot is both name and extension.
  parts.name = dot && dot != file ? tString(file, 0, static_cast<unsigned long>(dot - file)) : tString(file);
  parts.file = file;
  return parts;
}

bool IsUnder(const char* path, const char* base) {
  const size_t n = strlen(base);
  if (n == 0) return true;
  for (size_t i = 0; i < n; ++i)
    if ((path[i] & ~0x20) != (base[i] & ~0x20) || !path[i]) return false;
  return base[n - 1] == '/' || path[n] == '\0' || path[n] == '/';
}

bool ResolveDots(tString& path) {
  const char* p = path.Str();
  bool dots = false;
  for (const char* c = p; *c; ++c) {
    const bool start = c == p || c[-1] == '/';
    if (start && c[0] == '.' && (c[1] == '/' || !c[1] || (c[1] == '.' && (c[2] == '/' || !c[2])))) dots = true;
  }
  if (!dots) return true;
  tAutoArray<tString> kept;
  tTokList parts(p, "/");
  for (tNode<tString>* n = parts.Oldest(); n; n = n->newer) {
    const tString& part = *n->item;
    if (strcmp(part.Str(), ".") == 0) continue;
    if (strcmp(part.Str(), "..") == 0) {
      if (kept.Count() == 0) return false;
      delete kept.RemoveLast();
      continue;
    }
    kept.Add(new tString(part));
  }
  tString result(p[0] == '/' ? "/" : "");
  for (int i = 0; i < kept.Count(); ++i) {
    if (i > 0) result += '/';
    result += *kept[i];
  }
  if (kept.Count() > 0 && path.Len() > 0 && p[path.Len() - 1] == '/') result += '/';
  path = result;
  return true;
}

}  // namespace diskman

namespace {

void CopyOut(char* out, const tString& text) {
  if (!out) return;
  const size_t n = static_cast<size_t>(text.Len()) < kMaxPathBuffer - 1 ? static_cast<size_t>(text.Len())
                                                                        : kMaxPathBuffer - 1;
  memcpy(out, text.Str(), n);
  out[n] = '\0';
}

bool Given(const char* text) { return text && *text; }

}  // namespace

void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext, bool adjust, bool adjustFlag) {
  const diskman::PathParts parts = diskman::SplitPathParts(path, adjust, adjustFlag);
  CopyOut(drive, parts.drive);
  CopyOut(dir, parts.dir);
  CopyOut(name, parts.name);
  CopyOut(ext, parts.ext);
}

void SplitPath(const char* path, tString& drive, tString& dir, tString& name, tString& ext, bool adjust,
               bool adjustFlag) {
  const diskman::PathParts parts = diskman::SplitPathParts(path, adjust, adjustFlag);
  drive = parts.drive;
  dir = parts.dir;
  name = parts.name;
  ext = parts.ext;
}

void MakePath(char* out, const char* drive, const char* dir, const char* name, const char* ext, bool adjust) {
  tString path;
  if (Given(drive)) path += drive;
  if (Given(dir)) {
    path += '/';
    path += dir;
  }
  if (Given(name)) {
    path += '/';
    path += name;
  }
  if (Given(ext)) path += ext;
  while (strstr(path.Str(), "//")) path.ReplaceFirst(tString("//"), tString("/"));
  adjFileName(path, adjust);
  CopyOut(out, path);
}

int GetFileNameCorrect(tString& path) {
  const diskman::PathParts parts = diskman::SplitPathParts(path.Str(), true, false);
  const tString dirPath = parts.drive + parts.dir;
  DIR* dir = opendir(dirPath.Str());
  if (!dir) return errno;
  bool exact = false;
  tString candidate;
  while (const dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, parts.file.Str()) == 0) {
      exact = true;
    } else if (candidate.Len() == 0 && _stricmp(e->d_name, parts.file.Str()) == 0) {
      candidate = e->d_name;
    }
  }
  closedir(dir);
  if (!exact && candidate.Len() > 0) path = dirPath + candidate;
  return 0;
}

// ---- construction ----------------------------------------------------------------------------

tDiskManLocalAbs::tDiskManLocalAbs(const char* current, const char* root) : handles(new tHandleList) {
  SetRootDir(root ? root : "", true);
  if (Given(current)) SetCurDir(current, true);
}

tDiskManLocalAbs::~tDiskManLocalAbs() {
  for (int h = 1; h <= handles->Count(); ++h) FileClose(h);
  delete handles;
}

void tDiskManLocalAbs::SetErrno(int line) { lastError = hostToFE(errno, kDiskFile, line); }

// ---- root and current directory ---------------------------------------------------------------

bool tDiskManLocalAbs::SetRootDir(const char* path, bool adjust) {
  if (!path) path = "";
  if (_stricmp(path, rootDir.Str()) != 0) {
    tString s(path);
    adjFileName(s, adjust);
    if (s.Len() > 0 && s[s.Len() - 1] == '/') s.Remove(s.Len() - 1, 1);
    if (!ExistDir(s.Str())) return false;
    rootDir = s;
    SetCurDir("/", adjust);
  }
  adjFileName(rootDir, adjust);
  return true;
}

int tDiskManLocalAbs::SetCurDir(const char* path, bool adjust) {
  tString s(path ? path : "");
  adjFileName(s, adjust);
  CorrectPath(s);
  if (strcmp(s.Str(), "..") == 0) {
    // The parent, never above the root: the current directory is relative to it.
    if (curDir.Len() > 1 && curDir[curDir.Len() - 1] == '/') curDir.Remove(curDir.Len() - 1, 1);
    const char* slash = strrchr(curDir.Str(), '/');
    if (slash) curDir.Remove(static_cast<int>(slash - curDir.Str()), curDir.Len());
    if (curDir.Len() == 0) curDir = "/";
    return 0;
  }
  if (s.Len() > 0 && s[0] != '/') {
    tString full(curDir);
    if (full.Len() > 0 && full[full.Len() - 1] != '/') full += '/';
    full += s;
    s = full;
  }
  adjFileName(s, adjust);
  tString host;
  if (!ExpandPath(s.Str(), host, 0, adjust) || !ExistDir(host.Str())) return -1;
  diskman::ResolveDots(s);  // cannot climb: ExpandPath refused that
  curDir = s;
  return 0;
}

bool tDiskManLocalAbs::ExpandPath(const char* path, tString& out, VEKLocalDir, bool adjust) {
  tString s(path ? path : "");
  s.Trim();
  adjFileName(s, adjust);
  const char* p = s.Str();
  const bool rooted = rootDir.Len() > 0;
  if ((strncmp(p, "serverlpt", 9) == 0 || strncmp(p, "servercom", 9) == 0) && p[9] >= '1' && p[9] <= '4') {
    out = s;
  } else if (::IsFullPath(p) || (s.Len() >= 2 && p[0] == '/' && p[1] == '/')) {
    // Devices, drive paths and network paths keep their form; under a root
    // they must not climb, and "//" is the host's own root there.
    tString check(s);
    if (rooted && (p[0] == '/' || !diskman::ResolveDots(check))) {
      out = "";
      SetError(13);
      return false;
    }
    out = s;
  } else {
    const diskman::PathParts parts = diskman::SplitPathParts(p, true, true);
    tString base(rootDir);
    if (parts.dir.Len() == 0) base += curDir;
    adjFileName(base, adjust);
    if (s.Len() > 0 && p[0] != '/' && base.Len() > 0 && base[base.Len() - 1] != '/') base += '/';
    if (s.Len() == 0 || base.Len() == 0 || diskman::IsUnder(p, base.Str()))
      out = s;
    else
      out = base + s;
  }
  adjFileName(out, adjust);
  if (rooted && out.Len() > 0 && diskman::IsUnder(out.Str(), rootDir.Str())) {
    tString rest(out.Str() + rootDir.Len());
    if (!diskman::ResolveDots(rest)) {
      out = "";
      SetError(13);
      return false;
    }
    out = tString(out.Str(), 0, static_cast<unsigned long>(rootDir.Len())) + rest;
  }
  return true;
}

bool tDiskManLocalAbs::IsFullPath(const char* path) { return ::IsFullPath(path); }

bool tDiskManLocalAbs::MakePath(tString& out, const char* name) {
  if (!name || name[0] != '/') {
    out = name ? name : "";
    return true;
  }
  tString dir(curDir);
  if (dir.Len() > 0 && dir[dir.Len() - 1] == '/') dir.Remove(dir.Len() - 1, 1);
  out = dir + name;
  return true;
}

bool tDiskManLocalAbs::CorrectPath(tString& path) {
  path.Replace("/\\/", "");
  return true;
}

// ---- process working directory --------------------------------------------------------------

bool tDiskManLocalAbs::GetDir(tString& out) {
  tAutoChar buffer(kDiskFile, __LINE__, kMaxPathBuffer);
  if (!getcwd(buffer.data(), kMaxPathBuffer)) {
    SetErrno(__LINE__);
    return false;
  }
  buffer.CheckBuffer();
  out = buffer.data();
  return true;
}

bool tDiskManLocalAbs::ChangeDir(const tString& path) {
  SetError(0);
  if (chdir(path.Str()) != 0) SetErrno(__LINE__);
  return lastError == 0;
}

bool tDiskManLocalAbs::ChangeDir(const char* path, tString& previous) {
  if (!GetDir(previous)) return false;
  return ChangeDir(tString(path ? path : ""));
}

// ---- temporary files ------------------------------------------------------------------------------

int tDiskManLocalAbs::getTempPath(tString& out) {
  tString dir;
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = getenv(name);
    if (!value || !*value) continue;
    dir = value;
    if (dir.Len() > 1 && dir[dir.Len() - 1] == '/') dir.Remove(dir.Len() - 1, 1);
    break;
  }
  if (dir.Len() == 0) dir = "/tmp";
  // A probe file proves the folder usable before anyone relies on it.
  tString probe = dir + "/QB_XXXXXX";
  probe.Unlink(probe.Len());  // private before mkstemp writes into it
  const int fd = mkstemp(probe.Data());
  if (fd < 0) {
    vekLog(vlError, "\n[ERROR][SERVER] %s", vekTr("Fail to get temp name.").Str());
    return 0;
  }
  close(fd);
  unlink(probe.Str());
  out = dir;
  return out.Len();
}

bool tDiskManLocalAbs::getTempFileName(const char*, const char* prefix, bool, tString& out) {
  tString dir;
  if (getTempPath(dir) == 0) return false;
  tString path = dir + "/";
  if (prefix && strlen(prefix) <= 3) path += prefix;
  path += "XXXXXX";
  path.Unlink(path.Len());
  const int fd = mkstemp(path.Data());
  if (fd < 0) {
    SetErrno(__LINE__);
    return false;
  }
  close(fd);
  out = path;
  return true;
}

// ---- not supported here ---------------------------------------------------------------------------

bool tDiskManLocalAbs::ZipServerFiles(const char*, const char*, tStringList&, bool) {
  DoAssert(kDiskFile, __LINE__, "ZipServerFiles not supported on tDiskManLocalAbs", 1);
}

bool tDiskManLocalAbs::UnzipServerFile(const char*, const char*, const char*, bool) {
  DoAssert(kDiskFile, __LINE__, "UnzipServerFile not supported on tDiskManLocalAbs", 1);
}

void tDiskManLocalAbs::getFileInfo(const char*, tFileInfo&) {}

int tDiskManLocalAbs::FileGetTimeEx(const char*, time_t*, time_t*, time_t*) { return 0; }
