// The named global locks of InitGlbs. Every operation runs entirely under
// csGlbLockReg and never waits for a named lock, so none can deadlock.
#include <cstring>

#include "lib_base/sortedfind.h"
#include "lib_base/threadid.h"
#include "vm/server/initglbs.h"

namespace {

// strcmp orders by unsigned byte values.
bool FindLock(tAutoArray<rGlbLockReg>& locks, const char* name, int& at) {
  auto order = [&](int i) { return strcmp(locks[i]->name.Str(), name); };
  return SortedFind(locks.Count(), order, at);
}

}  // namespace

bool InitGlbs::GetGlbNamedLock(const char* name) {
  const char* key = name ? name : "";
  const unsigned me = vekThreadId();
  tCSLocker hold(csGlbLockReg);
  int at = 0;
  if (FindLock(glbLockReg, key, at)) return glbLockReg[at]->threadId == me;
  auto* lock = new rGlbLockReg{tString(key), me};
  if (at == glbLockReg.Count())
    glbLockReg.Add(lock);
  else
    glbLockReg.Insert(lock, at);
  return true;
}

bool InitGlbs::ReleaseGlbNamedLock(const char* name) {
  const char* key = name ? name : "";
  const unsigned me = vekThreadId();
  tCSLocker hold(csGlbLockReg);
  int at = 0;
  if (!FindLock(glbLockReg, key, at) || glbLockReg[at]->threadId != me) return false;
  delete glbLockReg.Remove(at);
  return true;
}

bool InitGlbs::ReleaseGlbNamedLock(unsigned threadId) {
  tCSLocker hold(csGlbLockReg);
  bool released = false;
  for (int i = 0; i < glbLockReg.Count();) {
    if (glbLockReg[i]->threadId == threadId) {
      delete glbLockReg.Remove(i);
      released = true;
    } else {
      ++i;
    }
  }
  return released;
}
