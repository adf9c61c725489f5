// The environment's file services: a path resolves to the server or the
// thin client's machine, and every operation then goes to the disk manager
// or to one request of the session interface.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/autochar.h"
#include "lib_base/pathname.h"
#include "lib_base/servername.h"
#include "lib_base/tinifile.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/vekcrc32.h"
#include "vm/env/fileserverclient.h"
#include "vm/server/initglbs.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"

const char* const kRemoteSendFailure = "Error to comunicate with Remote / invalid SendMsg return tMsgManager::SendMsg";

namespace {

constexpr int kExclusiveLock = 0x10;

[[noreturn]] void RemoteFailure(unsigned line) { DoAssert("publicenv", line, vekTr(kRemoteSendFailure).Str()); }

// A pause of its full length even when a signal cuts it short.
void SleepFully(unsigned milliseconds) {
  timespec rest{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

// The handle the environment answers for what the client answered to an
// open or a create.
int ClientHandle(int result, int handle) {
  if (result == -1 || handle == 0) return -1;
  const int marked = handle | kClientHandleBit;
  return marked > 0 ? marked : -1;
}

int ToClient(int handle) { return handle & ~kClientHandleBit; }

tString Lowered(const char* name, bool lower) {
  tString out(name ? name : "");
  if (lower) out.Lower();
  return out;
}

}  // namespace

tProtocolAbs* tPublicEnv::FileClient() {
  tProtocolHandler* handler = getProtocolHandler();
  return handler ? handler->getProtocolImpl() : nullptr;
}

tDiskManLocal& tPublicEnv::DiskMan() {
  if (!fileSystem) {
    tString root, current;
    if (ini) {
      ini->ReadString(EnvServer(), "ROOTPATH", "", root);
      ini->ReadString(EnvServer(), "STARTPATH", "", current);
    }
    fileSystem = std::make_unique<tDiskManLocal>(current.Str(), root.Str());
  }
  return *fileSystem;
}

const tString& tPublicEnv::getRootPath() {
  if (rootPathCache.Len() == 0 && ini) ini->ReadString(EnvServer(), "ROOTPATH", "", rootPathCache);
  return rootPathCache;
}

// ---- path resolution -----------------------------------------------------------------------

int tPublicEnv::ExpandPath(const char* path, tString& out, VEKLocalDir side, bool lower) {
  const tString copy = Lowered(path, lower);
  out = copy;
  if (side != ldAuto) return side;
  tString expanded;
  DiskMan().ExpandPath(copy.Str(), expanded, ldAuto, lower);
  if (::IsFullPath(copy.Str())) {
    // A client name: the disk manager's form, even where a server root
    // would have refused it.
    if (expanded.Len() == 0) {
      expanded = copy;
      expanded.Trim();
      adjFileName(expanded, lower);
    }
    out = expanded;
    return ldClient;
  }
  out = expanded;
  tString head(out);
  if (lower) head.Lower();
  if ((strncmp(head.Str(), "serverlpt", 9) == 0 || strncmp(head.Str(), "servercom", 9) == 0) && head.Str()[9] >= '1' &&
      head.Str()[9] <= '4') {
    const char* at = strstr(out.Str(), "server");
    if (at) out.Remove(static_cast<int>(at - out.Str()), 6);
  }
  return ldServer;
}

// ---- the lock-server guard ------------------------------------------------------------------

namespace {

tFileServerClientAbs* LockGuard(tPublicEnv* env) {
  return env->serverType == 13 ? env->lockServer.client : nullptr;
}

}  // namespace

// ---- operations on names --------------------------------------------------------------------

int tPublicEnv::MakeDir(const char* name, VEKLocalDir side, bool lower) {
  fileOnClient = 0;
  tString exp;
  if (ExpandPath(name, exp, side, lower) != ldClient) return DiskMan().MakeDir(exp.Str(), lower);
  fileOnClient = 1;
  int code = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_MAKEDIR(exp.Str(), lower, code, 0) == -1) return -1;
  return code;
}

int tPublicEnv::RemoveDir(const char* name, VEKLocalDir side, bool lower) {
  fileOnClient = 0;
  tString exp;
  if (ExpandPath(name, exp, side, lower) != ldClient) return DiskMan().RemoveDir(exp.Str());
  fileOnClient = 1;
  int code = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_REMOVEDIR(exp.Str(), lower, code, 0) == -1) return -1;
  return code;
}

bool tPublicEnv::ExistDir(const char* name, VEKLocalDir side, bool lower) {
  fileOnClient = 0;
  tString adjusted(name ? name : "");
  adjFileName(adjusted, lower);
  tString exp;
  if (side == ldAuto) {
    side = ExpandPath(name, exp, ldAuto, lower) == ldClient ? ldClient : ldServer;
  } else if (side == ldServer || side == ldClient) {
    exp = adjusted;
  } else {
    return false;
  }
  if (side == ldServer) return DiskMan().ExistDir(exp.Str());
  fileOnClient = 1;
  bool exists = false;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_EXISTDIR(exp.Str(), lower, exists, 0) == -1) return false;
  return exists;
}

bool tPublicEnv::FileExists(const char* name, VEKLocalDir side, bool lower) {
  fileOnClient = 0;
  tString exp;
  if (ExpandPath(name, exp, side, lower) == ldClient) {
    fileOnClient = 1;
    bool exists = false;
    tProtocolAbs* client = FileClient();
    if (!client || client->SVEK_FILEEXISTS(exp.Str(), lower, exists, 0) == -1) return false;
    return exists;
  }
  if (DiskMan().FileExists(exp.Str(), 0, lower)) return true;
  if (serverType != 13 || (LocalFiles() != 2 && LocalFiles() != 3)) return false;
  tCTDriver* driver = GetCtreeLocalDriver();
  return driver && driver->ExistCtreeFile(exp.Str());
}

int tPublicEnv::FileOpen(const char* name, int mode, VEKLocalDir side, const char* extra, bool lower) {
  fileOnClient = 0;
  tString exp;
  if (ExpandPath(name, exp, side, lower) == ldClient) {
    fileOnClient = 1;
    int handle = 0;
    tProtocolAbs* client = FileClient();
    const int result = client ? client->SVEK_FILEOPEN(exp.Str(), mode, extra ? extra : "NULL", lower, handle, 0) : -1;
    return ClientHandle(result, handle);
  }
  tFileServerClientAbs* guard = LockGuard(this);
  if (guard && !guard->LockArq(exp.Str(), mode & kExclusiveLock)) return -1;
  WaitFlush(exp.Str(), "publicenv", __LINE__, false);
  const int handle = DiskMan().FileOpen(exp.Str(), mode, side, extra, lower, false);
  if (guard && handle < 1) guard->UnlockArq(exp.Str());
  return handle;
}

int tPublicEnv::FileCreate(const char* name, unsigned short attributes, VEKLocalDir side, bool lower) {
  fileOnClient = 0;
  tString exp;
  bool onClient = false;
  if (side == ldClientAsIs || side == ldServerAsIs) {
    exp = Lowered(name, lower);
    onClient = side == ldClientAsIs;
  } else {
    onClient = ExpandPath(name, exp, side, lower) == ldClient;
  }
  if (onClient) {
    fileOnClient = 1;
    int handle = 0;
    tProtocolAbs* client = FileClient();
    const int result = client ? client->SVEK_FILECREATE(exp.Str(), attributes, lower, handle, 0) : -1;
    return ClientHandle(result, handle);
  }
  tFileServerClientAbs* guard = LockGuard(this);
  if (guard && !guard->LockArq(exp.Str(), kExclusiveLock)) return -1;
  const int handle = DiskMan().FileCreate(exp.Str(), attributes, side, lower);
  if (guard && handle < 1) guard->UnlockArq(exp.Str());
  return handle;
}

int tPublicEnv::FileRename(const char* oldName, const char* newName, VEKLocalDir side, bool lowerOld,
                           bool lowerNew) {
  fileOnClient = 0;
  tString oldExp, newExp;
  const int oldSide = ExpandPath(oldName, oldExp, side, lowerOld);
  if (ExpandPath(newName, newExp, side, lowerNew) != oldSide) return -1;
  if (oldSide != ldClient) {
    WaitFlush(oldExp.Str(), "publicenv", __LINE__, false);
    return DiskMan().FileRename(oldExp.Str(), newExp.Str(), lowerOld, lowerNew);
  }
  fileOnClient = 1;
  bool renamed = false;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILERENAME(oldExp.Str(), newExp.Str(), lowerOld, lowerNew, renamed, 0) == -1)
    return -1;
  return renamed ? 0 : -1;
}

int tPublicEnv::FileDelete(const char* name, VEKLocalDir side, bool lower) {
  fileOnClient = 0;
  tString exp;
  const tString lowered = Lowered(name, lower);
  if (ExpandPath(lowered.Str(), exp, side, lower) != ldClient) {
    WaitFlush(exp.Str(), "publicenv", __LINE__, false);
    tFileServerClientAbs* guard = LockGuard(this);
    if (guard && !guard->LockArq(exp.Str(), kExclusiveLock)) return -1;
    const int result = DiskMan().FileDelete(exp.Str(), lower);
    if (guard) guard->UnlockArq(exp.Str());
    return result;
  }
  fileOnClient = 1;
  tProtocolAbs* client = FileClient();
  tConnection* connection = client ? client->Connection() : nullptr;
  if (IsDeleting() || (connection && !connection->IsConnected(0))) {
    // Nothing was sent, so nothing was deleted.
    vekLog(vlWarn, "\n[WARN ][SERVER] [%s %u] %s [%s]\n", vekTr("Thread").Str(), ThreadID(),
           vekTr("File Delete IGNORED due thread end - File").Str(), exp.Str());
    return -1;
  }
  int code = -1;
  if (!client || client->SVEK_FILEDELETE(exp.Str(), lower, code, 0) == -1) return -1;
  return code;
}

bool tPublicEnv::FileSetTime(const char* name, long long time, bool lower) {
  fileOnClient = 0;
  tString exp;
  if (ExpandPath(name, exp, ldAuto, lower) != ldClient) {
    const time_t when = static_cast<time_t>(time);
    return DiskMan().FileSetTime(exp.Str(), &when);
  }
  fileOnClient = 1;
  char text[32];
  snprintf(text, sizeof text, "%ld", static_cast<long>(time));
  bool done = false;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILESETTIME(exp.Str(), text, lower, done, 0) == -1) return false;
  return done;
}

bool tPublicEnv::FileGetTime(const char* name, long long& time, VEKLocalDir side, bool lower) {
  const int handle = FileOpen(name, 64, side, nullptr, lower);
  if (handle == -1) return false;
  bool read = false;
  if (!IsClientHandle(handle)) {
    time_t when = 0;
    read = DiskMan().FileGetTime(handle, &when, nullptr, lower);
    if (read) time = when;
  }
  FileClose(handle);
  return read;
}

bool tPublicEnv::chmod(const char* name, int mode, VEKLocalDir side, bool lower) {
  tString exp;
  const int resolved = ExpandPath(name, exp, side, lower);
  if (resolved == ldServer) return DiskMan().chmod(exp.Str(), static_cast<unsigned>(mode), resolved, lower);
  if (remoteType() == 0) return false;
  bool done = false;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILECHMOD(exp.Str(), mode, lower, done, 0) == -1) return false;
  return done;
}

bool tPublicEnv::DelTree(const char* folder, VEKLocalDir side, bool lower) {
  fileOnClient = 0;
  tString exp;
  const tString lowered = Lowered(folder, lower);
  if (ExpandPath(lowered.Str(), exp, side, lower) == ldClient) {
    fileOnClient = 1;
    return false;
  }
  return DiskMan().DelTree(exp.Str(), 0, lower);
}

namespace {

// The client's listing appended to the caller's list.
int ClientDirList(tProtocolAbs* client, const tString& mask, const char* letters, tFileList& list, bool lower,
                  bool sort) {
  tFileList received;
  if (!client || client->SVEK_FILEDIR(mask.Str(), letters ? letters : "", lower, received, 0) == -1) return 0;
  const int count = received.Count();
  for (int i = 0; i < count; ++i) {
    const tFileInfo* entry = received[i];
    list.Add(new tFileInfo(entry->getName().Str(), entry->getSize(), entry->getTime(), entry->getAttrib()));
  }
  if (count > 0 && sort) OrderbyFileName(list);
  return count;
}

}  // namespace

int tPublicEnv::GetDirList(const char* mask, const char* letters, tFileList& list, VEKLocalDir side, bool lower,
                           bool sort) {
  fileOnClient = 0;
  tString exp;
  if (ExpandPath(mask, exp, side, lower) != ldClient) return DiskMan().GetDirList(exp.Str(), letters, list, lower, sort);
  fileOnClient = 1;
  return ClientDirList(FileClient(), exp, letters, list, lower, sort);
}

int tPublicEnv::GetDirListEx(const char* mask, const char* letters, tFileList& list, VEKLocalDir side, bool lower,
                             bool sort) {
  fileOnClient = 0;
  tString exp;
  if (ExpandPath(mask, exp, side, lower) != ldClient)
    return DiskMan().GetDirListEx(exp.Str(), letters, list, lower, sort);
  fileOnClient = 1;
  return ClientDirList(FileClient(), exp, letters, list, lower, sort);
}

// ---- operations on handles ------------------------------------------------------------------

bool tPublicEnv::FileClose(int handle) {
  fileOnClient = 0;
  if (handle == -1 || handle == 0) return false;
  if (!IsClientHandle(handle)) {
    if (tFileServerClientAbs* guard = LockGuard(this)) {
      const tString name = DiskMan().GetFileName(handle);
      if (name.Len() > 0) guard->UnlockArq(name.Str());
    }
    return DiskMan().FileClose(handle);
  }
  fileOnClient = 1;
  if (IsDeleting()) {
    // Nothing was sent: the client's file is not known to be closed.
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%u%s\n", vekTr("[Thread ").Str(), ThreadID(),
           vekTr("] File Close IGNORED due thread end").Str());
    return false;
  }
  bool closed = false;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILECLOSE(ToClient(handle), closed, 0) == -1) return false;
  return closed;
}

int tPublicEnv::FileSize(int handle) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileSize(handle);
  int size = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_GETFILESIZE(ToClient(handle), size, 0) == -1) RemoteFailure(__LINE__);
  return size;
}

int tPublicEnv::FileRead(int handle, void* buffer, unsigned count) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileRead(handle, buffer, count);
  fileOnClient = 1;
  int read = -1;
  tBinaryBuffer data;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILEREAD(ToClient(handle), count, read, data, 0) == -1) RemoteFailure(__LINE__);
  // More than asked for, or more than arrived, cannot be this file's bytes.
  if (read > 0 && (static_cast<unsigned>(read) > count || read > data.Len())) {
    vekLog(vlError, "\n[ERROR][SERVER] %s ", vekTr("Mismatch in client and server file").Str());
    return -1;
  }
  if (read > 0) memcpy(buffer, data.Data(), static_cast<size_t>(read));
  return read;
}

int tPublicEnv::FileReadString(int handle, tString& text, unsigned count) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileReadString(handle, text, count);
  fileOnClient = 1;
  int read = -1;
  tString received;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILEREADSTRING(ToClient(handle), count, received, read, 0) == -1) return -1;
  if (read < 1 || static_cast<unsigned>(read) > count) {
    text = tString();
    return 0;
  }
  const int kept = read < received.Len() ? read : received.Len();
  text = tString(received.Str(), 0, static_cast<unsigned long>(kept));
  return kept;
}

int tPublicEnv::FileReadLine(int handle, char* buffer, unsigned size) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileReadLine(handle, buffer, size);
  fileOnClient = 1;
  int read = -1;
  tString received;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILEREADSTRING(ToClient(handle), size, received, read, 0) == -1) return -1;
  if (read < 1 || static_cast<unsigned>(read) > size) {
    if (size > 0) memset(buffer, 0, size);
    return 0;
  }
  // Only the bytes that arrived.
  const int kept = read < received.Len() ? read : received.Len();
  memcpy(buffer, received.Str(), static_cast<size_t>(kept));
  if (static_cast<unsigned>(kept) < size) buffer[kept] = '\0';
  return kept;
}

int tPublicEnv::FileWrite(int handle, const void* buffer, unsigned count) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileWrite(handle, buffer, count);
  fileOnClient = 1;
  int written = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILEWRITE(ToClient(handle), buffer, count, written, 0) == -1) return -1;
  return written;
}

int tPublicEnv::FileWriteString(int handle, const char* text) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileWriteString(handle, text);
  fileOnClient = 1;
  int written = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILEWRITESTRING(ToClient(handle), text ? text : "", written, 0) == -1) return -1;
  return written;
}

int tPublicEnv::FileSeek(int handle, int offset, VEKSeek origin) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileSeek(handle, offset, origin);
  fileOnClient = 1;
  int position = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILESEEK(ToClient(handle), offset, origin, position, 0) == -1) return -1;
  return position;
}

long long tPublicEnv::FileSeek64(int handle, long long offset, VEKSeek origin) {
  fileOnClient = 0;
  if (handle == -1) return -1;
  if (!IsClientHandle(handle)) return DiskMan().FileSeek64(handle, static_cast<long>(offset), origin);
  fileOnClient = 1;
  long long position = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILESEEK64(ToClient(handle), offset, origin, position, 0) == -1) return -1;
  return position;
}

unsigned tPublicEnv::FileChkSum(int handle) {
  fileOnClient = 0;
  if (handle == -1)
    DoAssert("publicenv", __LINE__, vekTr("tPublicEnv::FileChkSum( vekhandleF aFile ): invalid file handle.").Str());
  if (IsClientHandle(handle)) {
    unsigned crc = 0;
    tProtocolAbs* client = FileClient();
    if (!client || client->SVEK_CHKSUM32(ToClient(handle), crc, 0) == -1) return 0;
    return crc;
  }
  const int size = FileSeek(handle, 0, vsFromEnd);
  if (size < 0) DoAssert("publicenv", __LINE__, "Invalid file size");
  FileSeek(handle, 0, vsFromBeginning);
  tString whole(size + 1);
  const int read = size > 0 ? FileRead(handle, whole.Data(), static_cast<unsigned>(size)) : 0;
  whole.SetLength(read > 0 ? read : 0);
  return VEKCRC32::Get_CRC(whole);
}

int tPublicEnv::FileError() {
  if (!fileOnClient) return DiskMan().FileError();
  int code = -1;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_FILEERROR(code, 0) == -1) return -1;
  return code;
}

double tPublicEnv::GetFreeDiskSpace(int drive) {
  tString path;
  if (drive != 0) {
    path += static_cast<char>(64 + drive);
    path += ":/";
  }
  return GetFreeDiskSpace(path.Str());
}

double tPublicEnv::GetFreeDiskSpace(const char* path) {
  fileOnClient = 0;
  if (!path) return DiskMan().GetFreeDiskSpace(static_cast<const char*>(nullptr));
  fileOnClient = 1;
  const int drive = path[0] ? toupper(static_cast<unsigned char>(path[0])) - 64 : 0;
  double space = -1.0;
  tProtocolAbs* client = FileClient();
  if (!client || client->SVEK_GETDISKSPACE(drive, space, 0) == -1) return -1.0;
  return space;
}

const tString& tPublicEnv::GetDBExtension() {
  if (dbExtension.Len() == 0) {
    const bool newer = getQBversion() >= '8';
    const char* fallback = ".dbf";
    if (newer && LocalFiles() == 2) fallback = ".dtc";
    if (newer && LocalFiles() == 4) fallback = ".db";
    tString value(fallback);
    if (ini) ini->ReadString(EnvServer(), "LOCALDBEXTENSION", fallback, value);
    value.Trim();
    if (value.Len() < 3 || value[0] != '.') {
      vekLog(vlWarn, "\n[WARN ][SERVER] Invalid LocalDBExtension [%s] -- Using [%s] instead.", value.Str(), fallback);
      value = fallback;
    }
    dbExtension = value;
  }
  dbExtension.Lower();
  return dbExtension;
}

void tPublicEnv::WaitFlush(const char* name, const char* source, int line, bool) {
  if (serverType != 13) return;
  if (DiskMan().FileExists(name, 0, true)) return;
  if (LocalFiles() != 2 && LocalFiles() != 3) return;
  tCTDriver* driver = GetCtreeLocalDriver();
  if (!driver || !driver->ExistCtreeFile(name)) return;
  for (unsigned attempt = 1; attempt <= 40; ++attempt) {
    if (DiskMan().FileExists(name, 0, true)) return;
    tFileList found;
    if (GetDirListEx(name, "A", found, ldServer, false, false) > 0) return;
    if (glbActiveLockServer) sync();
    (flushSleep ? flushSleep : SleepFully)(attempt * 100);
  }
  tString text;
  text.sprintf("[WARNING] WaitFlush - File %s NOT FOUND - Called from %s:%i", name, source, line);
  LogTrace(text.Str(), this, true);
}
