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

void GetAVGService(tString& report) { report = ""; }
