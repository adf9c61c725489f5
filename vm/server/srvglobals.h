// Process globals of the server's later subsystems that the process
// initialisation creates and the shutdown deletes: shared global lists,
// global tables and their locks, queue managers, load balancing, the memory
// monitor, power schemes, the 4GL profile parser, the job manager and the
// c-tree engines' thread-support entries.
#pragma once

#include <atomic>
#include <ctime>
#include <map>
#include <string>

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"

class tLocalEnv;

// Placeholder: the thread-shared globals (global lists, global tables, queue and stack managers) replace this part.
// A process-wide list of named values with its own lock.
class tGlobalList {
 public:
  void Add(const char* name, const char* value);
  int Count();
  // The stored size of every value plus, per element, its name's length
  // and 224.
  unsigned ByteTotal();
  // Frees every entry.
  void Clear();

  // The web sessions: the variables of a frame saved under a session id and
  // loaded back (the frame's variables parked first; an unknown id loads
  // none). A null name or frame is refused ("invalid use of httpSession").
  void LoadEnvVars(const char* name, tLocalEnv* frame);
  void SaveEnvVars(const char* name, tLocalEnv* frame);
  // Removes the entry (every entry matching it when it holds "*" or "?"),
  // only those saved more than `seconds` ago when that is not 0.
  void clearValue(const char* name, unsigned char, int seconds);
  bool HasValue(const char* name);

  tCriticalSection lock;

 private:
  struct tEntry {
    tString name;
    tString value;
  };
  tAutoArray<tEntry> entries;
  // Placeholder: the real store keeps the session variables as its own
  // entries; here the frame's saved stream under the session id.
  struct tSaved {
    std::string bytes;
    time_t saved = 0;
  };
  std::map<std::string, tSaved> sessions;
};

// Placeholder: the global tables replace these three.
class tCSGlobalTable {
 public:
  explicit tCSGlobalTable(const char* name) : name(name) {}
  tString name;
  tCriticalSection lock;
};
class tVarList;
class LS_tCStringHashMap {
 public:
  // Sets the three counters to 0, then appends to x and a one row per entry
  // of the tables' X and A parts: an array [name, count, bytes]; rows whose
  // name begins with "*" are summary rows.
  void printAll(tVarList* x, tVarList* a, int flag, unsigned long long& tables, unsigned long long& keysX,
                unsigned long long& keysA);
  // What the tables hold stands in as this filler of printAll's arrays and
  // counters (none: no table).
  void (*rows)(tVarList* x, tVarList* a, unsigned long long& tables, unsigned long long& keysX,
               unsigned long long& keysA) = nullptr;
  tCriticalSection lock;
};
template <class V, class H>
class tCStringHashMap {};
class PartowHash;

// Placeholder: the global queue, stack and file-queue managers replace these.
// Each answers one information line per existing named stack, queue or file
// queue; the lines stand in for the instances.
class tGlbInstancesInfo {
 public:
  tStringList GetAllInstancesInfoStr();
  tStringList lines;
};
class tGlbQueueManager : public tGlbInstancesInfo {};
class tGlbStackManager : public tGlbInstancesInfo {};
class tGlbFileQueueManager : public tGlbInstancesInfo {};
extern tGlbQueueManager* pGlbQManager;
extern tGlbStackManager* pGlbSManager;
extern tGlbFileQueueManager* pGlbQFManager;
// The static manager objects whose addresses the pointers above receive.
tGlbQueueManager* StaticQueueManager();
tGlbStackManager* StaticStackManager();
tGlbFileQueueManager* StaticFileQueueManager();

// Placeholder: load balancing replaces this list of slave servers.
class aRemoteSrvList {};

// Placeholder: the server's memory monitor thread replaces this: its flag,
// its thread's started and ended states and its configured limit.
class tMemoryMonitor {
 public:
  // Raised by the end of the last live environment.
  bool noEnvironmentLeft = false;
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  // The server's memory limit in kilobytes; 0 when none is set.
  double GetServerLimit() {
    tCSLocker hold(lock);
    return serverLimit;
  }
  double serverLimit = 0;
  tCriticalSection lock;
};

// Placeholder: the 4GL profile parser's lock and profile manager replace these.
class tRudexProfileParserMutex {
 public:
  static tRudexProfileParserMutex* getInstance();
  // Deletes the singleton (the shutdown's last use).
  static void release();
  tCriticalSection lock;
};
class tRudexProfileManager {};
extern tRudexProfileManager* glb4GLProfileManager;

// Placeholder: the job manager replaces this.
class tJobManager {};
extern tJobManager* jobManager;

// Placeholder: the c-tree engine interface replaces these: each flavour's
// thread-support termination entry (standard, client, bound), null while not
// loaded; 0 or an error number.
typedef int (*tCtThrdTerm)();
extern tCtThrdTerm ctThrdTermStd;
extern tCtThrdTerm ctThrdTermClient;
extern tCtThrdTerm ctThrdTermBound;
// The server folder of the engine libraries.
const char* GetServerPath();

// Process switches: set while the process runs one application from its
// command line; set when the shutdown begins.
extern bool lGLB_AppCLRun;
extern bool EndOk;
