#include "vm/server/serverlog.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "lib_base/diskman.h"
#include "lib_base/netclient.h"
#include "lib_base/sockets.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/server/initglbs.h"
#include "vm/env/publicenvabs.h"

bool isFSRemote = false;

namespace {

std::mutex& LogErrorLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

void ReportCannotWrite(tDiskManLocalAbs& fs, const tString& name) {
  vekLog(vlError, "\n[ERROR][SERVER] %s%u%s%s%s%s%s", vekTr("[Thread ").Str(), vekThreadId(),
         vekTr("] **** Could not write ").Str(), name.Str(), vekTr(". (").Str(), fs.FileErrorStr(fs.FileError()),
         ")\n");
}

// "Mmm dd yyyy" (a blank pads a one-digit day) as YYYYMMDD.
std::string CompileDate(const char* date) {
  static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (strncasecmp(date, months[i], 3) == 0) month = i + 1;
  char out[9];
  snprintf(out, sizeof out, "%.4s%02d%c%c", date + 7, month, date[4] == ' ' ? '0' : date[4], date[5]);
  return out;
}

}  // namespace

void LogTrace(const char* text, tPublicEnvAbs* env, bool enabled) {
  if (!enabled) return;
  tString block;
  if (!env || env->IsDeleting()) {
    block = "\n";
    block += std::string(63, '*').c_str();
    block += "\n";
  } else {
    block = "\n************************ (";
    if (const char* computer = env->ComputerName()) block += computer;
    block += ",";
    if (const char* user = env->UserName()) block += user;
    block += ") ************************\n";
  }
  if (text) block += text;
  if (env && env->isTraceStack()) env->GetEnvStack(block);
  vekprintf("%s%s", block.Str(), "\n");
}

bool LogError(const char* path, const char* text, bool truncate, int maxSize) {
  const tString build(GetQBBuild());
  tString name(path ? path : "");
  if (isFSRemote) {
    tString drive, folder, base, extension;
    SplitPath(name.Str(), drive, folder, base, extension, false, false);
    name = tString(GetServerPath()) + base + extension;
  }
  std::lock_guard<std::mutex> hold(LogErrorLock());
  tDiskManLocalAbs fs("", "");
  int handle = truncate || !fs.FileExists(name.Str(), 0, false) ? fs.FileCreate(name.Str(), 0x80, 0, false)
                                                                 : fs.FileOpen(name.Str(), 2, 0, nullptr, false, false);
  if (handle == -1) {
    ReportCannotWrite(fs, name);
    return false;
  }
  if (maxSize != 0 && static_cast<int>(fs.FileSize(handle)) >= maxSize) {
    fs.FileClose(handle);
    tString drive, folder, base, extension;
    SplitPath(name.Str(), drive, folder, base, extension, false, false);
    const tString backup = drive + folder + base + ".bak";
    fs.FileDelete(backup.Str(), false);
    // When the file cannot move aside it is kept and appended to: a new
    // file in its place would throw the log away.
    handle = fs.FileRename(name.Str(), backup.Str(), false, false) == 0
                 ? fs.FileCreate(name.Str(), 0x80, 0, false)
                 : fs.FileOpen(name.Str(), 2, 0, nullptr, false, false);
    if (handle == -1) {
      ReportCannotWrite(fs, name);
      return false;
    }
  }
  tString record(std::string(73, '*').c_str());
  record += "\r\n";
  record += build;
  if (text) record += text;
  record += "\r\n";
  fs.FileSeek64(handle, 0, vsFromEnd);
  const bool written = fs.FileWrite64(handle, record.Str(), static_cast<unsigned long>(record.Len())) == record.Len();
  fs.FileClose(handle);
  return written;
}

const char* GetQBBuild() {
  static tString build;
  static std::once_flag once;
  std::call_once(once, [] {
    tString text(128);
    text = ("7.00.210324P-" + CompileDate(__DATE__)).c_str();
    build = text;
  });
  return build.Str();
}

char* IniName() {
  static char name[1024] = {};
  return name;
}

int GetRemoteServerPort() { return glbs && glbs->pRmtListener ? glbs->pRmtListener->GetPort() : 0; }

bool GetRemoteServerPortSSL() {
  bool tls = false, second = false;
  tSocketPorts::instance()->getPort(1, tls, second);
  return tls;
}
