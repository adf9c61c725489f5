// Directory entries, searches, the list builders and tree removal of the
// local file system.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/diskman.h"
#include "lib_base/diskman_internal.h"
#include "lib_base/pathname.h"
#include "lib_base/veklog.h"

static const char kDirFile[] = "diskman_dir.cpp";

namespace {

struct AttribLetter {
  unsigned short bit;
  char rendered;  // GetAttribFile's letter
  char filter;    // GetDirList's filter letter
};

// In rendering order; the offline bit adds "V" after all of them.
constexpr AttribLetter kAttribLetters[] = {
    {faNormal, 'N', 'N'},     {faHidden, 'H', 'H'},    {faSystem, 'S', 'S'},     {faArchive, 'A', 'A'},
    {faDirectory, 'D', 'D'},  {faCompressed, 'C', 'C'}, {faReadOnly, 'R', 'R'},  {faEncrypted, 'E', 'E'},
    {faNotIndexed, 'I', 'I'}, {faOffline, 'O', 'O'},   {faReparse, 'P', 'P'},    {faSparse, 'Z', 'X'},
    {faTemporary, 'T', 'T'},
};

unsigned short StatAttrib(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return faArchive;
  if (S_ISDIR(st.st_mode)) return faDirectory;
  if (S_ISCHR(st.st_mode)) return faCharDevice;
  return 0;
}

bool Matches(const tString& pattern, const char* name) {
  const int n = pattern.Len();
  if (n >= 3 && strcmp(pattern.Str() + n - 3, "*.*") == 0) return true;
  return fnmatch(pattern.Str(), name, FNM_PERIOD) == 0;
}

// Byte comparison with ASCII letters lowered.
int CompareLowered(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = tString::_toLowerASCII[static_cast<unsigned char>(*a)];
    const int cb = tString::_toLowerASCII[static_cast<unsigned char>(*b)];
    if (ca != cb || !ca) return ca - cb;
  }
}

}  // namespace

// ---- entries -----------------------------------------------------------------------------------

void tFileInfo::setName(const char* text) { name = text && *text ? text : ""; }

void tFileInfo::GetAttribFile(tString& text) const {
  text = "";
  for (const AttribLetter& l : kAttribLetters)
    if (attrib & l.bit) text += l.rendered;
  if (attrib & faOffline) text += 'V';
}

void OrderbyFileName(tFileList& list) {
  const int n = list.Count();
  for (int k = n; k >= 2; --k) {
    bool exchanged = false;
    for (int i = 0; i <= k - 2; ++i) {
      if (CompareLowered(list[i]->getName().Str(), list[i + 1]->getName().Str()) >= 0) {
        list.Exchange(i, i + 1);
        exchanged = true;
      }
    }
    if (!exchanged) break;  // strictly ascending: no later pass exchanges anything
  }
}

// ---- searches ------------------------------------------------------------------------------------

tvekDataFind* tDiskManLocalAbs::FindFirst(const char* mask, tFileInfo* info, bool adjust, bool adjustFlag, bool*) {
  const diskman::PathParts parts = diskman::SplitPathParts(mask, adjust, adjustFlag);
  const tString dirPath = parts.drive + parts.dir;
  DIR* dir = opendir(dirPath.Str());
  if (!dir) {
    SetErrno(__LINE__);
    return nullptr;
  }
  auto* find = new tvekDataFind;
  find->dir = dir;
  find->pattern = parts.file;
  find->prefix = dirPath;
  // Unreadable matches are logged and passed over here too: whether a
  // listing comes back must not depend on where they sit in the directory.
  bool found;
  while ((found = FindNext(find, info)) && info->getError()) {
  }
  if (!found) {
    FindClose(find);
    return nullptr;
  }
  return find;
}

bool tDiskManLocalAbs::FindNext(tvekDataFind* find, tFileInfo* info) {
  if (!find || !find->dir) DoAssert(kDirFile, __LINE__, nullptr, 0);
  while (const dirent* e = readdir(find->dir)) {
    if (!Matches(find->pattern, e->d_name)) continue;
    const tString full = find->prefix + e->d_name;
    // The name is set even when the status fails, so that the caller knows
    // which entry the error flag is about.
    info->setName(e->d_name);
    struct stat st {};
    if (stat(full.Str(), &st) != 0) {
      SetErrno(__LINE__);
      vekLog(vlError, "\n[ERROR][SERVER] Error to Read Attributes of file %s", full.Str());
      info->setError(true);
      return true;
    }
    info->setError(false);
    info->setSize(static_cast<int>(static_cast<uint32_t>(st.st_size)));
    time_t t = 0;
    hostToAppTime(&st.st_mtime, &t);
    info->setTime(t);
    info->setAttrib(StatAttrib(st));
    return true;
  }
  return false;
}

bool tDiskManLocalAbs::FindClose(tvekDataFind* find) {
  if (!find) return true;
  if (find->dir) closedir(find->dir);
  delete find;
  return true;
}

// ---- lists ------------------------------------------------------------------------------------------

int tDiskManLocalAbs::GetDirList(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) {
  tFileInfo entry;
  tvekDataFind* find = FindFirst(mask, &entry, true, adjust);
  if (!find) {
    if (sort && list.Count() > 0) OrderbyFileName(list);
    return 0;
  }
  const bool filtered = letters && *letters;
  unsigned filter = 0;
  for (const char* c = letters; filtered && *c; ++c) {
    const char upper = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
    for (const AttribLetter& l : kAttribLetters)
      if (l.filter == upper) filter |= l.bit;
  }
  int added = 0;
  do {
    if (entry.getError()) continue;
    if (filtered && (filter & entry.getAttrib()) != entry.getAttrib()) continue;
    list.Add(new tFileInfo(entry));
    ++added;
  } while (FindNext(find, &entry));
  FindClose(find);
  if (sort && list.Count() > 0) OrderbyFileName(list);
  return added;
}

int tDiskManLocalAbs::GetDirListEx(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) {
  tFileInfo entry;
  bool flag = false;
  tvekDataFind* find = FindFirst(mask, &entry, true, adjust, &flag);
  if (!find) return 0;
  unsigned requested = 0;
  for (const char* c = letters; c && *c; ++c) {
    switch (toupper(static_cast<unsigned char>(*c))) {
      case 'D': requested |= faDirectory; break;
      case 'H': requested |= faHidden; break;
      case 'S': requested |= faSystem; break;
      default: break;
    }
  }
  constexpr unsigned kKinds = faDirectory | faHidden | faSystem;
  int added = 0;
  do {
    if (entry.getError()) continue;
    if (entry.getAttrib() & kKinds & ~requested) continue;
    list.Add(new tFileInfo(entry));
    ++added;
  } while (FindNext(find, &entry));
  if (sort && list.Count() > 0) OrderbyFileName(list);
  FindClose(find);
  return added;
}

int tDiskManLocalAbs::GetDeviceList(const char* mask, tFileList& list, bool adjust) {
  tFileInfo entry;
  tvekDataFind* find = FindFirst(mask, &entry, adjust, true);
  if (!find) return 0;
  int added = 0;
  do {
    if (entry.getError()) continue;
    if (entry.getAttrib() != 0 && entry.getAttrib() != faCharDevice) continue;
    if (fnmatch(find->pattern.Str(), entry.getName().Str(), FNM_PATHNAME) != 0) continue;
    list.Add(new tFileInfo(entry));
    ++added;
  } while (FindNext(find, &entry));
  FindClose(find);
  return added;
}

// ---- tree removal --------------------------------------------------------------------------------------

// The walk reads the directory itself and takes every status without
// following links: a link is an entry of the tree, whatever it points at is
// not, and an entry whose target is gone must still be removable.
bool tDiskManLocalAbs::DelTree(const char* path, VEKLocalDir kind, bool adjust) {
  tString s(path ? path : "");
  adjFileName(s, adjust);
  struct stat st {};
  if (lstat(s.Str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (stat(s.Str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return FileDelete(s.Str(), false) == 0;  // the link goes, its target stays
  }
  if (!ExistDir(s.Str())) return false;
  DIR* dir = opendir(s.Str());
  if (!dir) {
    SetErrno(__LINE__);
    return false;  // unreadable: nothing removed, and not reported as done
  }
  bool ok = true;
  while (const dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    const tString child = tString(path) + "/" + e->d_name;
    tString host(child);
    adjFileName(host, adjust);
    if (lstat(host.Str(), &st) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      SetErrno(__LINE__);
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      ok = DelTree(child.Str(), kind, adjust);
    } else {
      ok = FileDelete(child.Str(), adjust) == 0;
    }
    if (!ok) break;
  }
  closedir(dir);
  if (!ok) return false;
  if (rmdir(s.Str()) != 0) {
    SetErrno(__LINE__);
    return false;
  }
  return true;
}
