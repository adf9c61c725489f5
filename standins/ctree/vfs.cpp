#include "standins/ctree/vfs.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace ctsi {
namespace {

// Our file object: the default layer's file object follows it in the same
// allocation. `offset` is kHeaderSize for the main database, 0 otherwise.
struct OffsetFile {
  sqlite3_file base;
  sqlite3_file* real;
  sqlite3_int64 offset;
};

sqlite3_vfs* g_default = nullptr;
sqlite3_vfs g_vfs;
char g_name[64];

OffsetFile* Of(sqlite3_file* f) { return reinterpret_cast<OffsetFile*>(f); }

int Close(sqlite3_file* f) {
  return Of(f)->real->pMethods ? Of(f)->real->pMethods->xClose(Of(f)->real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 ofs) {
  return Of(f)->real->pMethods->xRead(Of(f)->real, buf, amt, ofs + Of(f)->offset);
}
int Write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 ofs) {
  return Of(f)->real->pMethods->xWrite(Of(f)->real, buf, amt, ofs + Of(f)->offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Of(f)->real->pMethods->xTruncate(Of(f)->real, size + Of(f)->offset);
}
int Sync(sqlite3_file* f, int flags) { return Of(f)->real->pMethods->xSync(Of(f)->real, flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  sqlite3_int64 all = 0;
  int rc = Of(f)->real->pMethods->xFileSize(Of(f)->real, &all);
  *size = all > Of(f)->offset ? all - Of(f)->offset : 0;
  return rc;
}
int Lock(sqlite3_file* f, int level) { return Of(f)->real->pMethods->xLock(Of(f)->real, level); }
int Unlock(sqlite3_file* f, int level) { return Of(f)->real->pMethods->xUnlock(Of(f)->real, level); }
int CheckReserved(sqlite3_file* f, int* out) {
  return Of(f)->real->pMethods->xCheckReservedLock(Of(f)->real, out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  // A size hint is a size of the database: the file is larger by the header.
  if (op == SQLITE_FCNTL_SIZE_HINT && arg) {
    sqlite3_int64 hint = *static_cast<sqlite3_int64*>(arg) + Of(f)->offset;
    return Of(f)->real->pMethods->xFileControl(Of(f)->real, op, &hint);
  }
  return Of(f)->real->pMethods->xFileControl(Of(f)->real, op, arg);
}
int SectorSize(sqlite3_file* f) { return Of(f)->real->pMethods->xSectorSize(Of(f)->real); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Of(f)->real->pMethods->xDeviceCharacteristics(Of(f)->real);
}

// Version 1: no shared memory (no WAL) and no memory mapping, whose offsets
// would bypass the shift.
const sqlite3_io_methods kMethods = {
    .iVersion = 1,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReserved,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  OffsetFile* of = Of(f);
  of->base.pMethods = nullptr;
  of->real = reinterpret_cast<sqlite3_file*>(of + 1);
  of->offset = (flags & SQLITE_OPEN_MAIN_DB) ? kHeaderSize : 0;
  int rc = g_default->xOpen(g_default, name, of->real, flags, outFlags);
  if (rc == SQLITE_OK) of->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_default->xDelete(g_default, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_default->xAccess(g_default, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_default->xFullPathname(g_default, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_default->xDlOpen(g_default, name); }
void DlError(sqlite3_vfs*, int n, char* msg) { g_default->xDlError(g_default, n, msg); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_default->xDlSym(g_default, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { g_default->xDlClose(g_default, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_default->xRandomness(g_default, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_default->xSleep(g_default, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_default->xCurrentTime(g_default, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) {
  return g_default->xGetLastError ? g_default->xGetLastError(g_default, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  if (g_default->iVersion >= 2 && g_default->xCurrentTimeInt64) return g_default->xCurrentTimeInt64(g_default, out);
  double now = 0;
  int rc = g_default->xCurrentTime(g_default, &now);
  *out = static_cast<sqlite3_int64>(now * 86400000.0);
  return rc;
}

}  // namespace

const char* OffsetVfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    g_default = sqlite3_vfs_find(nullptr);
    std::snprintf(g_name, sizeof g_name, "norel-ctree-%p", static_cast<void*>(&g_vfs));
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(sizeof(OffsetFile)) + g_default->szOsFile;
    g_vfs.mxPathname = g_default->mxPathname;
    g_vfs.zName = g_name;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
  });
  return g_name;
}

}  // namespace ctsi
