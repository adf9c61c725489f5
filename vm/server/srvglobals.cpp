#include "vm/server/srvglobals.h"

#include <cstring>
#include <iterator>

#include "lib_base/assertexp.h"
#include "lib_base/memstream.h"
#include "lib_base/wildcard.h"
#include "vm/env/localenv.h"
#include "vm/env/rpomanager.h"
#include "vm/values/variablelist.h"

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
  sessions.clear();
}

namespace {

void RefuseSessionUse(unsigned line) { DoAssert("srvglobals", line, "invalid use of httpSession"); }

}  // namespace

void tGlobalList::SaveEnvVars(const char* name, tLocalEnv* frame) {
  if (!name || !frame) RefuseSessionUse(__LINE__);
  TMemoryStream stream;
  frame->VarList()->save(&stream, 0);
  const unsigned size = stream.Position();
  std::string bytes(size, '\0');
  if (size > 0) stream.Read(bytes.data(), size, 0);
  tCSLocker hold(lock);
  tSaved& entry = sessions[name];
  entry.bytes.swap(bytes);
  entry.saved = time(nullptr);
}

void tGlobalList::LoadEnvVars(const char* name, tLocalEnv* frame) {
  if (!name || !frame) RefuseSessionUse(__LINE__);
  std::string bytes;
  {
    tCSLocker hold(lock);
    auto found = sessions.find(name);
    if (found == sessions.end()) return;
    bytes = found->second.bytes;
  }
  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()), -1);
  stream.Position(0);
  frame->VarList()->load(frame, &stream, 0);
}

void tGlobalList::clearValue(const char* name, unsigned char, int seconds) {
  if (!name) return;
  const bool pattern = strchr(name, '*') || strchr(name, '?');
  const time_t now = time(nullptr);
  tCSLocker hold(lock);
  for (auto it = sessions.begin(); it != sessions.end();) {
    const bool named = pattern ? Match(it->first.c_str(), name) : it->first == name;
    const bool old = seconds == 0 || now - it->second.saved > seconds;
    it = named && old ? sessions.erase(it) : std::next(it);
  }
}

bool tGlobalList::HasValue(const char* name) {
  tCSLocker hold(lock);
  return name && sessions.count(name) > 0;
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
