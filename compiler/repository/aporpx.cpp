// RPX update files: a copy of a repository file marked 42 bytes before its
// end with "QBNSRM0418" (in the trailer's random filler), made to replace
// the repository of another installation.
#include <strings.h>

#include <cstring>
#include <memory>

#include "compiler/repository/appmap.h"
#include "compiler/repository/managerrpo.h"
#include "compiler/repository/rootpath.h"
#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/vektr.h"
#include "vm/env/publicenv.h"

namespace Halvor::RPO {

namespace {

constexpr char kRpxMark[] = "QBNSRM0418";
constexpr int kMarkLength = 10;
constexpr int kMarkFromEnd = 42;
constexpr char kRenameFailed[] = "Error renaming files. RPX update aborted";

// The repository file a build of the environment targets.
tString RepositoryPath(tPublicEnv* env) {
  if (!env->rpoManager && !env->IsDeleting() && glbManagerRpoFactory)
    env->rpoManager = glbManagerRpoFactory(env->EnvServer());
  auto* set = dynamic_cast<tManagerRpo*>(env->rpoManager);
  tString path;
  if (!set) return path;
  tString name(env->EnvServer());
  set->GetRpoName(path, name, nullptr);
  return path;
}

// Whether the ten bytes at size - 42 of the open file are the mark (any
// case); false for a file too short to hold it.
bool HasMark(tDiskManLocal& disk, int handle, long size) {
  if (size < kMarkFromEnd) return false;
  char mark[kMarkLength + 1] = {};
  if (disk.FileSeek64(handle, size - kMarkFromEnd, vsFromBeginning) < 0) return false;
  if (disk.FileRead(handle, mark, kMarkLength) != kMarkLength) return false;
  return strncasecmp(mark, kRpxMark, kMarkLength) == 0;
}

bool WriteMark(tDiskManLocal& disk, int handle, long size) {
  if (size < kMarkFromEnd) return false;
  return disk.FileSeek64(handle, size - kMarkFromEnd, vsFromBeginning) >= 0 &&
         disk.FileWrite(handle, kRpxMark, kMarkLength) == kMarkLength;
}

tString BackupPath(tDiskManLocal& disk, const tString& repository) {
  tString path = repository + "bak";
  if (!disk.FileExists(path.Str(), 0, false)) return path;
  for (int n = 0; n <= 98; ++n) {
    path.sprintf("%sbak%d", repository.Str(), n);
    if (!disk.FileExists(path.Str(), 0, false)) return path;
  }
  return path;  // bak98, replaced
}

}  // namespace

bool tAppMap::GenRPX(tPublicEnv* env, const char* folder) {
  auto failed = [] {
    vekprintf("%s\n", vekTr("RPX file failed.").Str());
    return false;
  };
  // A folder a program names stays below ROOTPATH.
  if (!StaysInsideRoot(folder)) return failed();
  const tString repository = RepositoryPath(env);
  if (repository.Len() == 0) return failed();
  tString rpx = RootPath(env->EnvServer());
  if (folder && *folder) {
    rpx += folder;
    if (rpx.Str()[rpx.Len() - 1] != '/') rpx += "/";
  }
  tString drive, dir, name, ext;
  SplitPath(repository.Str(), drive, dir, name, ext, false, false);
  rpx += name + ".rpx";

  tDiskManLocal disk("", "");
  if (!disk.FileCopy(repository.Str(), rpx.Str(), false, false)) return failed();
  const int handle = disk.FileOpen(rpx.Str(), 0x12, 0, nullptr, false, false);
  if (handle == -1) return failed();
  const long size = disk.FileSize64(handle);
  const bool marked = size >= 1 && WriteMark(disk, handle, size);
  disk.FileClose(handle);
  if (!marked) return failed();
  vekprintf("%s\n", vekTr("RPX file OK.").Str());
  return true;
}

bool tAppMap::ApplyRPX(tPublicEnv* env, const char* name, tString& error) {
  const tString badRpx = vekTr("Invalid RPX signature. Please update your RPX/BIN file.");
  // Replacing the file under environments that read it would pull their
  // maps and programs out from under them.
  try {
    CheckSingleUse("ApplyRPX");
  } catch (tAssertException* e) {
    error += e->message ? e->message : vekTr("assert failed").Str();
    delete e;
    return false;
  }
  {
    tCSLocker hold(fileLock);
    if (apoFile && apoFile->handle != -1) apoFile->Close();
  }
  const tString repository = RepositoryPath(env);
  tString rpx = RootPath(env->EnvServer()) + (name ? name : "");
  tDiskManLocal disk("", "");
  const int handle = StaysInsideRoot(name) && repository.Len() ? disk.FileOpen(rpx.Str(), 0x12, 0, nullptr, false, false)
                                                               : -1;
  if (handle == -1) {
    error += vekTr("Cannot open") + " " + rpx + ".";
    return false;
  }
  const long size = disk.FileSize64(handle);
  if (size < 1) {
    error += vekTr("Invalid RPX file size.");
    disk.FileClose(handle);
    return false;
  }
  const bool marked = HasMark(disk, handle, size);
  disk.FileClose(handle);
  if (!marked) {
    error += badRpx;
    return false;
  }
  // Only a whole repository of the kind it replaces is installed.
  {
    tApoFile candidate(eRpoStatusUnset, rpoType);
    tString why;
    bool readable = false;
    try {
      readable = candidate.Open(rpx.Str(), false) && candidate.handle != -1 && candidate.ReadIndex(why) &&
                 !candidate.newFile;
    } catch (tAssertException* e) {
      delete e;
    }
    if (!readable) {
      error += badRpx;
      return false;
    }
  }
  const int current = disk.FileOpen(repository.Str(), 0x12, 0, nullptr, false, false);
  if (current != -1) {
    const long currentSize = disk.FileSize64(current);
    const bool alreadyMarked = currentSize >= 1 && HasMark(disk, current, currentSize);
    disk.FileClose(current);
    if (alreadyMarked) {
      error += vekTr("Invalid RPO signature. Please update your RPO file") + ".";
      return false;
    }
  }
  // The backup is a copy, and the RPX takes the repository's place by one
  // rename: a repository file exists at every moment.
  const tString backup = BackupPath(disk, repository);
  const bool hadRepository = disk.FileExists(repository.Str(), 0, false);
  if (hadRepository && !disk.FileCopy(repository.Str(), backup.Str(), false, false)) {
    error += vekTr(kRenameFailed) + "\n";
    return false;
  }
  if (disk.FileRename(rpx.Str(), repository.Str(), false, false) != 0) {
    if (hadRepository) disk.FileDelete(backup.Str(), false);
    error += vekTr(kRenameFailed) + "\n";
    return false;
  }
  const int installed = disk.FileOpen(repository.Str(), 0x12, 0, nullptr, false, false);
  if (installed == -1) {
    // The RPX goes back to its name and the old repository to its place.
    disk.FileCopy(repository.Str(), rpx.Str(), false, false);
    if (hadRepository) disk.FileRename(backup.Str(), repository.Str(), false, false);
    error += vekTr("Error updating files. RPX update aborted") + "\n";
    return false;
  }
  const long installedSize = disk.FileSize64(installed);
  if (installedSize >= 1) WriteMark(disk, installed, installedSize);
  disk.FileClose(installed);
  DropFileAndCatalogue();
  return true;
}

void tAppMap::DropFileAndCatalogue() {
  tCSLocker map(mapLock);
  tCSLocker file(fileLock);
  if (apoFile) {
    clearConstApo(apoFile);
    delete apoFile;
    apoFile = nullptr;
  }
  openMode = 0;
  functionMap.Destroy();
  functionMap.DropPool();
  classMap.Destroy();
  parentClassMap.Destroy();
  resourceMap.Destroy();
  callMap.Destroy();
  badPrgList.Destroy();
  annotationMap.Destroy();
  srcInfoList.Destroy();
  loaded = false;
}

}  // namespace Halvor::RPO
