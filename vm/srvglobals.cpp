#include "vm/srvglobals.h"

#include "vm/rpomanager.h"

tAppMapArray tManagerRpo::allmaps;

namespace {
tGlbQueueManager queueManager;
tGlbStackManager stackManager;
tGlbFileQueueManager fileQueueManager;
tRudexProfileParserMutex* profileParserMutex = nullptr;
tCriticalSection profileParserMutexLock;
}  // namespace

tGlbQueueManager* pGlbQManager = nullptr;
tGlbStackManager* pGlbSManager = nullptr;
tGlbFileQueueManager* pGlbQFManager = nullptr;
tRudexProfileManager* glb4GLProfileManager = nullptr;
tJobManager* jobManager = nullptr;
tCtThrdTerm ctThrdTermStd = nullptr;
tCtThrdTerm ctThrdTermClient = nullptr;
tCtThrdTerm ctThrdTermBound = nullptr;
bool lGLB_AppCLRun = false;
bool EndOk = false;

// The managers are static objects; the process initialisation publishes
// their addresses.
tGlbQueueManager* StaticQueueManager() { return &queueManager; }
tGlbStackManager* StaticStackManager() { return &stackManager; }
tGlbFileQueueManager* StaticFileQueueManager() { return &fileQueueManager; }

void tGlobalList::Add(const char* name, const char* value) {
  tCSLocker hold(lock);
  entries.Add(new tEntry{tString(name), tString(value)});
}

int tGlobalList::Count() {
  tCSLocker hold(lock);
  return entries.Count();
}

unsigned tGlobalList::ByteTotal() {
  tCSLocker hold(lock);
  unsigned total = 0;
  for (int i = 0; i < entries.Count(); ++i)
    total += static_cast<unsigned>(entries[i]->value.Len() + entries[i]->name.Len() + 224);
  return total;
}

void tGlobalList::Clear() {
  tCSLocker hold(lock);
  entries.Destroy();
}

tRudexProfileParserMutex* tRudexProfileParserMutex::getInstance() {
  tCSLocker hold(profileParserMutexLock);
  if (!profileParserMutex) profileParserMutex = new tRudexProfileParserMutex;
  return profileParserMutex;
}

void tRudexProfileParserMutex::release() {
  tCSLocker hold(profileParserMutexLock);
  delete profileParserMutex;
  profileParserMutex = nullptr;
}

const char* GetServerPath() { return "./"; }

tStringList tGlbInstancesInfo::GetAllInstancesInfoStr() { return lines; }

void LS_tCStringHashMap::printAll(tVarList* x, tVarList* a, int, unsigned long long& tables,
                                  unsigned long long& keysX, unsigned long long& keysA) {
  tables = keysX = keysA = 0;
  tCSLocker hold(lock);
  if (rows) rows(x, a, tables, keysX, keysA);
}
