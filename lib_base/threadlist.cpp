// The thread registry: joining, finding, counting, the user-message marks,
// and stopping every thread in two phases.
#include <chrono>

#include "lib_base/assertexp.h"
#include "lib_base/platform.h"
#include "lib_base/threadid.h"
#include "lib_base/threads.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

tThreadList* glbThreadList = nullptr;

namespace {

// The kinds asked to stop first: the workers that serve clients and jobs.
constexpr eThreadType kPriority20[] = {
    ttWThread,
    ttLSThread,
    ttRmtSockThread,
    ttJobThread,
    ttIPCJobThread,
    ttWebJobThread,
    ttWebJobExThread,
    ttDbgSockThread,
    ttMonitSockThread,
    ttSockClientMonitor,
    ttHttpThread,
    ttFtpThread,
    ttRPCThread,
    ttRpcSockThread,
    ttLBSockThread,
    ttHttpsThread,
    ttFileRmt,
    ttGenThread,
    ttVtThread,
    ttSockClientListener,
    ttFileServerSockThread,
    ttHttpCfgRefreshThread,
    ttTCPThread,
    ttJobTCPThread,
    ttRmtWTThread,
    ttRudexTelnetWTThread,
    ttRudexRmtSockThread,
    ttRestServerThread,
};

// The kinds whose ids getThreadHandleList reports.
constexpr eThreadType kHandleKinds[] = {
    ttRmtSockThread, ttJobThread, ttIPCJobThread, ttWebJobExThread, ttRpcSockThread, ttJobTCPThread, ttRudexRmtSockThread,
};

bool Live(tThread* t) { return t && t->Running() && !t->Terminated(); }

tThreadNode* Next(tThreadNode* node) { return node->next.load(std::memory_order_acquire); }

void LogClearStep(const char* step) {
  vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s\n", vekTr("[Thread ").Str(), vekThreadId(), vekTr(step).Str());
}

void LogClearRound(const char* phase, int notified, int live) {
  vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s%d%s%d\n", vekTr("[Thread ").Str(), vekThreadId(), vekTr(phase).Str(), notified,
         vekTr(" Live Threads ").Str(), live);
}

// Runs step on one node under its lock; an exception raised while the node
// is examined is dropped so that the walk goes on.
template <class F>
void Examine(tThreadNode* node, F step) {
  tCSLocker hold(*node);
  try {
    step(node->thread);
  } catch (tAssertException* e) {
    delete e;
  } catch (...) {
  }
}

}  // namespace

tThreadList::tThreadList() {
  first = last = new tThreadNode();
  for (unsigned char& p : priority) p = 0;
  for (eThreadType kind : kPriority20) priority[kind] = 20;
}

tThreadList::~tThreadList() {
  clear();
  tCSLocker hold(listLock);
  for (tThreadNode* node = last; node;) {
    tThreadNode* older = node->previous;
    // A thread that has just left its node may still be releasing its lock.
    node->Enter();
    node->Exit();
    delete node;
    node = older;
  }
}

int tThreadList::StopPriority(eThreadType kind) const {
  const unsigned index = static_cast<unsigned char>(kind);
  return index < kThreadKinds ? priority[index] : 0;
}

void tThreadList::Link(tThread* thread) {
  for (tThreadNode* node = first; node; node = Next(node)) {
    if (!node->TryEnter()) continue;
    if (!node->thread) {
      node->thread = thread;
      thread->node = node;
      thread->linked = true;
      node->Exit();
      return;
    }
    node->Exit();
  }
  auto* node = new tThreadNode();
  node->thread = thread;
  thread->node = node;
  tCSLocker hold(listLock);
  node->previous = last;
  last->next.store(node, std::memory_order_release);
  last = node;
  thread->linked = true;
}

void tThreadList::NoteLeft() {
  std::lock_guard<std::mutex> hold(leftLock);
  ++leftCount;
  leftChanged.notify_all();
}

unsigned long tThreadList::LeftCount() {
  std::lock_guard<std::mutex> hold(leftLock);
  return leftCount;
}

void tThreadList::WaitForLeave(unsigned long seen, int milliseconds) {
  std::unique_lock<std::mutex> hold(leftLock);
  leftChanged.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return leftCount != seen; });
}

tThread* tThreadList::FindThread(unsigned id) {
  for (tThreadNode* node = first; node; node = Next(node)) {
    tCSLocker hold(*node);
    tThread* t = node->thread;
    if (Live(t) && t->ThreadID() == id) return t;
  }
  return nullptr;
}

template <class F>
bool tThreadList::WithLiveThread(unsigned id, F fn) {
  for (tThreadNode* node = first; node; node = Next(node)) {
    tCSLocker hold(*node);
    tThread* t = node->thread;
    if (Live(t) && t->ThreadID() == id) {
      fn(t);
      return true;
    }
  }
  return false;
}

int tThreadList::ThreadCount(eThreadType kind) {
  int n = 0;
  for (tThreadNode* node = first; node; node = Next(node)) {
    tCSLocker hold(*node);
    if (Live(node->thread) && node->thread->Type() == kind) ++n;
  }
  return n;
}

int tThreadList::ThreadCountType(tString& text) {
  unsigned perKind[kThreadKinds] = {};
  unsigned total = 0;
  for (tThreadNode* node = first; node; node = Next(node)) {
    tCSLocker hold(*node);
    if (!Live(node->thread)) continue;
    ++total;
    const unsigned kind = static_cast<unsigned char>(node->thread->Type());
    if (kind < kThreadKinds) ++perKind[kind];
  }
  tString line;
  line.sprintf("%30s ... %u\n", "Total Threads", total);
  text += line;
  for (int kind = 0; kind < kThreadKinds; ++kind) {
    if (perKind[kind] == 0) continue;
    line.sprintf("%30s ... %u\n", ThreadTypeStr(static_cast<eThreadType>(kind)), perKind[kind]);
    text += line;
  }
  return static_cast<int>(total);
}

int tThreadList::ForAll(bool (*fn)(tThread*, void*, int&, bool), void* data, bool flag) {
  if (clearing) return 0;
  int sum = 0;
  for (tThreadNode* node = first; node; node = Next(node)) {
    if (!node->TryEnter()) continue;
    if (tThread* t = node->thread) {
      int count = 0;
      try {
        fn(t, data, count, flag);
      } catch (...) {
        node->Exit();
        throw;
      }
      sum += count;
    }
    node->Exit();
  }
  return sum;
}

void tThreadList::getThreadHandleList(tAutoArray<unsigned>& ids) {
  for (tThreadNode* node = first; node; node = Next(node)) {
    tCSLocker hold(*node);
    tThread* t = node->thread;
    if (!Live(t)) continue;
    for (eThreadType kind : kHandleKinds) {
      if (t->Type() == kind) {
        ids.Add(new unsigned(t->ThreadID()));
        break;
      }
    }
  }
}

void tThreadList::clear() {
  if (clearing) return;
  {
    tCSLocker hold(clearLock);
    if (clearing) return;
    clearing = true;
  }
  LogClearStep("][Thread Priority 20] Stopping Threads...");

  // Each round asks the threads still there, then waits up to 500 ms; the
  // wait ends early once a thread has left, and a round that finds none
  // ends the phase without waiting.
  int notified = 0;
  int live = 0;
  do {
    const unsigned long seen = LeftCount();
    notified = live = 0;
    for (tThreadNode* node = first; node; node = Next(node)) {
      Examine(node, [&](tThread* t) {
        if (!t || StopPriority(t->Type()) != 20) return;
        ++live;
        if (!t->Terminated() && t->Running()) {
          t->Terminate(true);
          ++notified;
        }
      });
    }
    LogClearRound("][Thread Priority 20] Notified finalization for ", notified, live);
    if (live > 0) WaitForLeave(seen, 500);
  } while (live > 0);
  LogClearStep("][Thread Priority 20] Stopped Successfully");
  LogClearStep("][Thread Priority XX] Stopping All Other Threads...");

  // The notified count goes on from the last round of the first phase.
  do {
    const unsigned long seen = LeftCount();
    live = 0;
    for (tThreadNode* node = first; node; node = Next(node)) {
      Examine(node, [&](tThread* t) {
        if (!t) return;
        ++live;
        if (!t->Terminated()) {
          t->Terminate(true);
          ++notified;
        }
      });
    }
    LogClearRound("][Thread Priority XX] Notified finalization for ", notified, live);
    if (live > 0) WaitForLeave(seen, 500);
  } while (live > 0);
  LogClearStep("] All Threads Stopped Successfully ");
}

// ---- user-message marks -------------------------------------------------------------

void tThreadList::AddThreadUserMsgList(tString id) {
  tCSLocker hold(userMsgLock);
  if (!userMsgList.Exists(id.Str())) userMsgList.AddString(id.Str());
}

void tThreadList::DelThreadUserMsgList(tString id) {
  tCSLocker hold(userMsgLock);
  const int at = userMsgList.Find(id.Str());
  if (at >= 0) userMsgList.DeleteString(at);
}

void tThreadList::setClearThreadMsgBox(const char* computerName) {
  tCSLocker hold(userMsgLock);
  for (int i = 0; i < userMsgList.GetCount(); ++i) {
    const unsigned id = static_cast<unsigned>(tString(userMsgList.GetString(i)).atoi());
    WithLiveThread(id, [&](tThread* t) {
      const tString name = t->ComputerName();
      if (computerName && _stricmp(name.Str(), computerName) == 0) t->clearMessageBox = true;
    });
  }
  clearPending = true;
}

void tThreadList::CheckThreadUserMsgList() {
  tCSLocker hold(userMsgLock);
  if (!clearPending) return;
  for (int i = 0; i < userMsgList.GetCount();) {
    const unsigned id = static_cast<unsigned>(tString(userMsgList.GetString(i)).atoi());
    bool cleared = false;
    WithLiveThread(id, [&](tThread* t) {
      if (!t->clearMessageBox) return;
      t->ClearUserMsgList();
      t->clearMessageBox = false;
      cleared = true;
    });
    // A cleared id leaves the list, so the same position holds the next one.
    if (cleared)
      userMsgList.DeleteString(i);
    else
      ++i;
  }
  clearPending = false;
}

// ---- tAutoFindThreadLock ----------------------------------------------------------------

tAutoFindThreadLock::tAutoFindThreadLock(unsigned id, tThread** found) {
  if (!glbThreadList) return;
  for (tThreadNode* node = glbThreadList->first; node; node = Next(node)) {
    node->Enter();
    tThread* t = node->thread;
    if (Live(t) && t->ThreadID() == id) {
      held = node;
      if (found) *found = t;
      return;
    }
    node->Exit();
  }
}

tAutoFindThreadLock::~tAutoFindThreadLock() {
  if (held) held->Exit();
}
