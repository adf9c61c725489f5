// The application's text outputs besides its error reports: the console
// line, the 4GL debug line, the SQL replay, the operations log and the
// routine that appends a text to a file.
#include <cstdio>
#include <cstring>

#include "lib_base/diskman.h"
#include "lib_base/logtime.h"
#include "lib_base/threadid.h"
#include "lib_base/tinifile.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/publicenv.h"

namespace {

// The files of side 1 go through the disk manager until the environment has
// file services of its own.
tDiskManLocalAbs& Files() {
  static tDiskManLocalAbs* files = new tDiskManLocalAbs("", "");
  return *files;
}

// Opens for shared writing, or creates; -1 when neither works.
int OpenOrCreate(const char* path) {
  int handle = Files().FileOpen(path, 65, 1, nullptr, false, false);
  if (handle == -1) handle = Files().FileCreate(path, 0, 1, false);
  return handle;
}

void AppendAndClose(int handle, const char* text, size_t length) {
  Files().FileSeek64(handle, 0, vsFromEnd);
  Files().FileWrite64(handle, text, static_cast<unsigned long>(length));
  Files().FileClose(handle);
}

}  // namespace

const char* t4GLExternalEnvList::Find(const char* name) const {
  for (const auto& [key, value] : entries)
    if (strcasecmp(key.c_str(), name) == 0) return value.c_str();
  return nullptr;
}

void t4GLExternalEnvList::Set(const char* name, const char* value) {
  for (auto& [key, kept] : entries)
    if (strcasecmp(key.c_str(), name) == 0) {
      kept = value ? value : "";
      return;
    }
  entries.emplace_back(name, value ? value : "");
}

void tPublicEnv::printineof(const tString& path, const tString& text) {
  const int handle = OpenOrCreate(path.Str());
  if (handle == -1) {
    vekLog(vlError, "\n[ERROR][SERVER] %s %s %s", vekTr("Cannot create file").Str(), path.Str(),
           vekTr("to print").Str());
    return;
  }
  AppendAndClose(handle, text.Str(), static_cast<size_t>(text.Len()));
}

void tPublicEnv::Conout(const char* text) {
  const char* shown = text ? text : "";
  const char* mode = externalEnv.Find("G_OutputConsoleLog");
  if (!mode) {
    vekprintf("[Thread %u] %s", vekThreadId(), shown);
    return;
  }
  if (strcmp(mode, "1") == 0) {
    const char* path = externalEnv.Find("sOutputConsoleLog");
    if (path && *path) {
      const int handle = OpenOrCreate(path);
      if (handle == -1)
        vekprintf("[Thread %u] ***WARNING*** The file \"%s\" could not be created", vekThreadId(), path);
      else
        AppendAndClose(handle, shown, strlen(shown));
    }
    if (ini && ini->ReadBool("GENERAL", "ConsoleLog", false)) vekprintf("[Thread %u] %s", vekThreadId(), shown);
  } else if (strcmp(mode, "0") == 0) {
    // Standard output is the language server's channel: the line goes to
    // the console hook instead.
    vekprintf("[Thread %u] %s", vekThreadId(), shown);
  }
}

int tPublicEnv::GetConsoleDebugLevel() {
  if (consoleDebugLevel == -1) {
    const int general = ini ? ini->ReadInteger("GENERAL", "ConsoleDebugLevel", 0) : 0;
    consoleDebugLevel = ini ? ini->ReadInteger(EnvServer(), "ConsoleDebugLevel", general) : general;
  }
  return consoleDebugLevel;
}

void tPublicEnv::ConsoleDebug(const char* text) {
  vekprintf("%s%5u%s%s\n", vekTr("[Thread ").Str(), vekThreadId(), "] ", text ? text : "");
}

bool tPublicEnv::GetFGLSQLReplay() {
  if (fglSqlReplay == 3) fglSqlReplay = ini && ini->ReadBool(EnvServer(), "FGLSQLREPLAY", false) ? 1 : 0;
  return fglSqlReplay != 0 || outputSqlReplay4GL != 0;
}

void tPublicEnv::SQLReplay(const char* statement, unsigned char flush) {
  GetFGLSQLReplay();
  if (fglSqlReplay == 0 && !outputSqlReplay4GL && !flush) return;
  const char* added = statement ? statement : "";
  if (*added) sqlReplayBuffer += added;
  tString stamp;
  GetCurrentDateTime(stamp);
  const unsigned thread = vekThreadId();
  if (fglSqlReplay == 1 && (sqlReplayBuffer.Len() > 524000 || (flush && sqlReplayBuffer.Len() > 0))) {
    vekprintf("%s%u%s%s%s%s", vekTr("[THREAD ").Str(), thread, vekTr("] [").Str(), stamp.Str(), "]\n", added);
    vekprintf("[THREAD %u] [%s]\n%s", thread, stamp.Str(), sqlReplayBuffer.Str());
    flush = 1;
  }
  bool write;
  if (flush && outputSqlReplay4GL) {
    write = sqlReplayBuffer.Len() > 0;
  } else {
    write = sqlReplayBuffer.Len() > 524000;
    if (!write) {
      if (flush) sqlReplayBuffer = tString();
      return;
    }
  }
  if (!write) {
    sqlReplayBuffer = tString();
    return;
  }
  const char* path = externalEnv.Find("sOutputSQLReplay");
  if (!path || !*path) {
    sqlReplayBuffer = tString();
    return;
  }
  const int handle = OpenOrCreate(path);
  if (handle == -1) {
    vekprintf("[%s %u] %s %s %s", vekTr("Thread").Str(), thread, "***WARNING*** The file '", path,
              "' could not be created");
    sqlReplayBuffer = tString();
    return;
  }
  tString head;
  head.sprintf("[THREAD %u - %s]\n", thread, stamp.Str());
  head += sqlReplayBuffer;
  AppendAndClose(handle, head.Str(), static_cast<size_t>(head.Len()));
  sqlReplayBuffer = tString();
}

tString tPublicEnv::OperationsLogName() {
  // The computer name comes from the client: it must not lead the name
  // into another folder.
  tString computer;
  for (const char* c = ComputerName(); c && *c; ++c) {
    if (*c == '/' || *c == '\\') continue;
    if (c[0] == '.' && c[1] == '.') {
      ++c;
      continue;
    }
    computer += *c;
  }
  tString name;
  name.sprintf("QBLOG%u%s.txt", ThreadID(), computer.Str());
  return name;
}

void tPublicEnv::OpenLogOperationsFile() {
  const tString name = OperationsLogName();
  tDiskManLocalAbs& files = Files();
  int handle = files.FileExists(name.Str(), 0, false) ? files.FileOpen(name.Str(), 18, 0, nullptr, false, false)
                                                     : files.FileCreate(name.Str(), 0, 0, false);
  if (handle == -1) {
    vekprintf("%s%s%s\n", vekTr("\n**** Warning - Could not write ").Str(), name.Str(),
              ". FileOpen or FileCreate error. ");
    logAvailable = 0;
    logOpHandle = -1;
    return;
  }
  if (files.FileSize64(handle) >= 10000000) {
    vekprintf("%s%s\n", vekTr("\n**** Warning - Log File will be created again - ").Str(), name.Str());
    files.FileClose(handle);
    handle = files.FileCreate(name.Str(), 0, 0, false);
    if (handle == -1) {
      vekprintf("%s%s%s\n", vekTr("\n**** Warning - Could not write ").Str(), name.Str(), ". FileCreate error. ");
      logAvailable = 0;
      logOpHandle = -1;
      return;
    }
  }
  files.FileSeek64(handle, 0, vsFromEnd);
  logOpHandle = handle;
  vekprintf("%s\n", vekTr("Operations Log is enabled").Str());
}

void tPublicEnv::CloseLogOperationsFile() {
  if (logAvailable && logOpHandle >= 0) Files().FileClose(logOpHandle);
  logOpHandle = -1;
}
