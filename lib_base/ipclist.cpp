#include "lib_base/ipclist.h"

#include <cstring>

#include "lib_base/threads.h"
#include "lib_base/sortedfind.h"

tIPCList* glbIPCList = nullptr;

namespace {

// Lets a standard condition wait on an engine lock held once.
struct EngineLock {
  tCriticalSection& cs;
  void lock() { cs.Enter(); }
  void unlock() { cs.Exit(); }
};

bool RegistryClearing() { return glbThreadList && glbThreadList->Clearing(); }

}  // namespace

// ---- tIPCItem ------------------------------------------------------------------------

tIPCItem::tIPCItem(const char* name_) : name(name_) {}

tIPCItem::~tIPCItem() = default;

int tIPCItem::Waiting() {
  tCSLocker hold(lock);
  return waiting;
}

bool tIPCItem::waitThread(int milliseconds, int, tIPCContainer& out) {
  bool pendingAtStart;
  {
    tCSLocker hold(lock);
    if (closed) return false;
    ++waiting;
    pendingAtStart = pending.Count() > 0;
  }
  if (!pendingAtStart) wake.Wait(static_cast<unsigned>(milliseconds));

  tIPCContainer* holder;
  {
    tCSLocker hold(lock);
    if (pending.Count() == 0) {
      // Timed out, or woken for a payload that a newer waiter found pending.
      --waiting;
      return false;
    }
    holder = pending.RemoveLast();
  }
  out = holder->Get();
  tCSLocker hold(poolLock);
  spare.Add(holder);
  return true;
}

bool tIPCItem::go(tIPCContainer& payload) {
  tCSLocker hold(lock);
  if (waiting <= 0) return false;
  --waiting;
  tIPCContainer* holder;
  {
    tCSLocker pool(poolLock);
    holder = spare.Count() > 0 ? spare.RemoveLast() : new tIPCContainer();
  }
  *holder = payload.Get();
  pending.Add(holder);
  wake.Set();
  return true;
}

void tIPCItem::Close() {
  tCSLocker hold(lock);
  closed = true;
  for (int i = 0; i < waiting; ++i) wake.Set();
}

// ---- tIPCList ------------------------------------------------------------------------

tIPCList::~tIPCList() {
  EngineLock held{listLock};
  std::unique_lock<EngineLock> hold(held);
  closing = true;
  for (int i = 0; i < Count(); ++i) Get(i)->Close();
  idle.wait(hold, [this] {
    for (int i = 0; i < Count(); ++i) {
      if (Get(i)->inUse > 0) return false;
    }
    return true;
  });
}

tIPCItem* tIPCList::Find(const char* name, int& at) {
  // strcmp: unsigned bytes
  if (SortedFind(Count(), [&](int i) { return strcmp(Get(i)->Name().Str(), name); }, at)) return Get(at);
  return nullptr;
}

tIPCItem* tIPCList::Hold(const char* name, bool create) {
  if (!name) name = "";
  tCSLocker hold(listLock);
  if (closing) return nullptr;
  int at = 0;
  tIPCItem* item = Find(name, at);
  if (!item) {
    if (!create) return nullptr;
    item = new tIPCItem(name);
    if (at < Count())
      Insert(item, at);
    else
      Add(item);
  }
  ++item->inUse;
  return item;
}

void tIPCList::Release(tIPCItem* item) {
  tCSLocker hold(listLock);
  --item->inUse;
  if (closing) idle.notify_all();
}

bool tIPCList::waitThread(const char* name, int milliseconds, int reserved, tIPCContainer& out) {
  if (RegistryClearing()) return false;
  tIPCItem* item = Hold(name, true);
  if (!item) return false;
  Held release{this, item};
  return item->waitThread(milliseconds, reserved, out);
}

bool tIPCList::go(const char* name, tIPCContainer& payload) {
  if (RegistryClearing()) return false;
  tIPCItem* item = Hold(name, false);
  if (!item) return false;
  Held release{this, item};
  return item->go(payload);
}

int tIPCList::IPCCount(const char* name) {
  tCSLocker hold(listLock);
  int at = 0;
  tIPCItem* item = Find(name ? name : "", at);
  return item ? item->Waiting() : 0;
}
