// Named rendezvous between threads: a thread waits under a name until
// another hands it a payload (tIPCContainer). The language's inter-process
// call functions and the IPC job threads are built on it.
//
// Lock order: the list lock, then an item's lock, then its pool lock. The
// list lock is never held while waiting; an item's in-use count keeps it
// alive between the look-up and the end of the call.
#pragma once

#include <condition_variable>

#include "lib_base/ipctransfer.h"
#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"

// One rendezvous name.
class tIPCItem {
 public:
  explicit tIPCItem(const char* name);
  ~tIPCItem();
  tIPCItem(const tIPCItem&) = delete;
  tIPCItem& operator=(const tIPCItem&) = delete;

  // Waits up to `milliseconds` (0: without limit) for a payload; true with
  // the most recently handed payload in `out`, false on time-out. The
  // reserved argument is ignored.
  bool waitThread(int milliseconds, int reserved, tIPCContainer& out);
  // Hands the payload to one waiting thread; false when nobody waits.
  bool go(tIPCContainer& payload);

  const tString& Name() const { return name; }
  // Threads waiting and not yet served.
  int Waiting();

 private:
  friend class tIPCList;
  // Refuses new waits and wakes every thread waiting, which then gives up
  // unless it finds a payload.
  void Close();

  int waiting = 0;
  int inUse = 0;  // calls holding the item; changed under the list's lock
  bool closed = false;
  tCriticalSection lock;      // waiting, closed and the pending stack
  tCriticalSection poolLock;  // the free holders
  tMTSemaphore wake;
  tAutoArray<tIPCContainer> pending;  // handed over, not yet taken; last in, first out
  tAutoArray<tIPCContainer> spare;    // kept for reuse, each still holding its last payload
  tString name;
};

// The items, sorted by name in ascending unsigned byte order. Items are
// created on the first wait under a name and live as long as the list.
// While the thread registry (glbThreadList) is clearing, waits and hand-overs
// refuse at once.
class tIPCList : public tAutoArray<tIPCItem> {
 public:
  tIPCList() = default;
  // Refuses new calls, wakes every waiter and waits for every call to leave
  // before the items are deleted.
  ~tIPCList() override;

  bool waitThread(const char* name, int milliseconds, int reserved, tIPCContainer& out);
  // False when nobody has ever waited under the name (no item is created).
  bool go(const char* name, tIPCContainer& payload);
  // Threads waiting under the name; 0 for an unknown name.
  int IPCCount(const char* name);

 private:
  // Under listLock: the item with that name, or null; `at` gets its place
  // or the place where it belongs.
  tIPCItem* Find(const char* name, int& at);
  // Takes the item for a call, or null when the list is closing.
  tIPCItem* Hold(const char* name, bool create);
  void Release(tIPCItem* item);
  // Gives the item back when the call ends, also by an exception.
  struct Held {
    tIPCList* list;
    tIPCItem* item;
    ~Held() { list->Release(item); }
  };

  tCriticalSection listLock;
  bool closing = false;
  std::condition_variable_any idle;  // an item's in-use count dropped while closing
};

// The process-wide list, created and deleted by the server initialisation.
extern tIPCList* glbIPCList;
