// The process-wide engine initialisation. One InitGlbs exists per process
// (held by `glbs`): its constructor creates the process globals every
// environment, job and built-in shares; Ok fills the built-in registry; its
// destructor is the orderly shutdown. Environments count themselves with
// InitEnv and FreeEnv; the end of the last one empties the shared IMAP,
// variable and TCP lists.
//
// Construction and Ok run on one thread before any other engine thread;
// the registry is read without locks afterwards and must not change.
#pragma once

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"
#include "lib_base/tinifile.h"
#include "vm/server/powerschemes.h"
#include "vm/server/srvglobals.h"

class tSymTab;
class tInstrVar;
class tSocketBase;
class tIPCList;

// The INI-backed configuration base of InitGlbs and of every environment.
class tConfigObj : public tIniFile {
 public:
  tConfigObj() : tIniFile(nullptr, nullptr) {}
  ~tConfigObj() override = default;

  tString textA;
  tString textB;
};

// One held named lock: its name (compared byte by byte, so letter case
// matters) and the operating-system id of the owning thread.
struct rGlbLockReg {
  tString name;
  unsigned threadId = 0;
};

class InitGlbs : public tConfigObj {
 public:
  InitGlbs();
  ~InitGlbs() override;
  InitGlbs(const InitGlbs&) = delete;
  InitGlbs& operator=(const InitGlbs&) = delete;

  // Calls every function-family routine with its id base, then the class
  // families. False after an exception, with the families registered so far
  // kept and one banner printed. `path` takes no part.
  bool Ok(const char* path);

  // The boolean "keepLogFile" of section "DEZMOREPLAY" (default false).
  bool keepReplayLogFile();
  void setJobDebugProfiler(bool on);

  // Named global locks: advisory records owned by a thread. Holding one
  // blocks nobody; a second taker is told no and decides itself whether to
  // retry. A null name is the empty name. Taking a lock the calling thread
  // holds answers true and changes nothing (there is no hold count).
  bool GetGlbNamedLock(const char* name);
  // Gives back the lock if the calling thread holds it.
  bool ReleaseGlbNamedLock(const char* name);
  // Gives back every lock of that thread; true when there was one.
  bool ReleaseGlbNamedLock(unsigned threadId);

  // The status report (maps, threads, sessions, processes, lists, queues,
  // global tables, registries, memory), appended to `report`.
  void GetAVGService(tString& report);
  // Distribution, kernel version and CPU power scheme; refreshes the
  // power-scheme readings.
  void GetOSDetails(tString& report);
  // The operating system's memory lines; uses no state of the object.
  void GetOSMemory(tString& report);
  // The power-scheme readings as an array of rows [name, id, cpu].
  int GetPowerSchemeActiveInformation(tInstrVar*& value);

  // Sorted by name in unsigned byte order, each name once; under csGlbLockReg.
  tAutoArray<rGlbLockReg> glbLockReg;
  tCriticalSection csInitGlbs;
  bool lJobDebugProfiler = false;
  tSocketBase* pRmtListener = nullptr;
  tMemoryMonitor* pMemoryMonitor = nullptr;
  unsigned char nServerKind = 0;  // no server kind set by a host
  bool lIPv6 = false;
  unsigned nCloudEnv = 0;
  void* hWebAppLib = nullptr;
  IPowerSchemesManager* pPowerSchemes = nullptr;
  tRudexProfileParserMutex* pProfileParserMutex = nullptr;

  static void (*_stopWebApp)();
};

extern InitGlbs* glbs;

// One live environment more / less (the constructors and destructors of
// the environments call them).
void InitEnv();
void FreeEnv();

// The process globals the constructor creates (each reset to null when the
// shutdown deletes it).
extern tSymTab* symTab;
extern int glbVarNameLen;
extern int glbFuncNameLen;
extern int glbMethodVarLen;
extern tInstrVar* instrVarNull;
extern tGlobalList* imapVList;
extern tGlobalList* glbVList;
extern tGlobalList* sessionVList;
extern tGlobalList* tcpVList;
extern tGlobalList* sslVList;
extern tCSGlobalTable* LS_csID;
extern LS_tCStringHashMap* LS_hashID;
extern tCSGlobalTable* LS_csSemGT;
extern tCStringHashMap<tCSGlobalTable*, PartowHash>* LS_hashSemGT;
extern tCriticalSection* glbSessionID;
extern tCriticalSection* initEnvCrSec;
extern tCriticalSection* csProfiler;
extern tCriticalSection* csGlbLockNorel;
extern aRemoteSrvList* fRemoteSrvList;
extern bool glbActiveLockServer;
extern int glbLockServerPort;
extern tString glbLockServerIP;
extern bool lGlbFreeObjJson;
// The live-environment count, under initEnvCrSec.
extern int usrCnt;
// Made by this unit's static initialisation.
extern tCriticalSection csRunCommand;
extern tCriticalSection csGlbLockReg;
extern tString cGLB_AppMonitorURI;
extern tString currentDateTime;
