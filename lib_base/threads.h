// Engine threads and the process-wide thread registry.
//
// Every long-lived engine thread is an object derived from tThread. The
// object starts its own detached platform thread (Resume), joins a registry
// node while it runs and frees the node when it is done. The registry finds
// threads by id, counts them by kind, and stops them all in two phases:
// the kinds with stop priority 20 (the workers serving clients and jobs)
// first, then every other thread.
//
// Who calls what: Resume and the destructor run on the owner's thread;
// Execute, DoExecute and ThreadDone on the thread itself; Terminate, the
// registry walks and the user-message operations on any thread.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"
#include "lib_base/threadtype.h"

class TMemoryStream;
class tManageSignal;
class tSockConn;
class tThread;
class tThreadList;
class tThreadNode;

// Number of thread kinds (eThreadType 0 to 43).
inline constexpr int kThreadKinds = 44;

// The chain of signal-recovery frames of one thread; derived thread classes
// that guard calls own one and point tThreadBase's signal context at it.
struct tSignalContext {
  tManageSignal* frames = nullptr;
};

// A signal-recovery frame: with a context it becomes the head of the
// context's chain; the code that registered it puts the previous head back
// when the guarded call returns. Nothing in this system jumps back to a
// frame, so it keeps no recovery point.
class tManageSignal {
 public:
  tManageSignal(tSignalContext* context, const char* file, int line);

  int status = 0;
  tManageSignal* previous = nullptr;
  tSignalContext* context = nullptr;
  char file[512] = {};  // at most 511 characters of the source name
  int line;
};

// What every engine thread answers. Flags are read from other threads.
class tThreadBase {
 public:
  tThreadBase() = default;
  virtual ~tThreadBase() = default;
  tThreadBase(const tThreadBase&) = delete;
  tThreadBase& operator=(const tThreadBase&) = delete;

  virtual eThreadType Type() = 0;
  virtual int Execute() = 0;
  virtual const char* clName() = 0;
  virtual bool DisableConn() { return false; }
  virtual bool EnableConn() { return false; }
  virtual bool TempDisableConn() { return false; }
  virtual bool GetConnStatus() { return true; }
  virtual bool getMonitorInfo(TMemoryStream* out, bool flag) { return false; }
  virtual bool isMonitorEnabled() = 0;
  virtual void SendUserMsg(tString& text) = 0;
  virtual void ClearUserMsgList() = 0;
  virtual void DoAppKill() = 0;
  virtual void DoKill() = 0;
  // The client machine's name; a copy of its own.
  virtual tString ComputerName() = 0;
  virtual tString UserName() = 0;
  virtual const char* ThreadComments() { return nullptr; }
  virtual bool Terminated() { return terminated; }
  // Only asks: Execute is expected to look at Terminated() and return.
  virtual void Terminate(bool force) {
    terminated = true;
    if (force) forced = true;
  }
  virtual void showException(const char* text, double a, double b) {}

  // Started executing.
  bool Running() const { return running; }
  bool Forced() const { return forced; }
  // The operating-system id of the thread; 0 until it has started.
  unsigned ThreadID() const { return threadId; }
  // The chain of signal-recovery frames, none unless the thread keeps one.
  tSignalContext* SignalContext() const { return signalContext; }

 protected:
  std::atomic<bool> running{false};
  std::atomic<bool> terminated{false};
  std::atomic<bool> forced{false};
  std::atomic<bool> inProcedure{false};
  std::atomic<unsigned> threadId{0};
  tSignalContext* signalContext = nullptr;
};

// How Resume waits for the thread it starts.
enum eResumeType { rmNoWait = 0, rmWaitStarted = 1, rmWaitFinished = 2 };

class tThread : public tThreadBase {
 public:
  // A null registry asserts. The stack is 6 x stackUnit bytes, 6 MiB when
  // stackUnit is 0. With deleteAtEnd the thread deletes the object when it is
  // done; otherwise the owner deletes it, and the destructor waits for the
  // thread to finish.
  tThread(tThreadList* registry, bool deleteAtEnd, int reserved = 0, unsigned long stackUnit = 0);
  ~tThread() override;

  // Told when an observed thread is done.
  virtual void Notification(tThread* done, bool forced) {}
  // Leaves the registry, releases the starter and tells the observers.
  virtual void ThreadDone();

  // Starts the thread (a running one only reports its id). Returns false,
  // after a fatal log line, when the platform refuses the stack size or the
  // thread.
  bool Resume(eResumeType mode, unsigned& id);
  bool Resume(eResumeType mode, unsigned& id, unsigned& handle);

  // Called when any thread is done, with its id; null unless a host sets it.
  static void (*pGlbThreadExitFn)(unsigned id);

  unsigned long StackSize() const { return stackSize; }
  bool Linked() const { return linked; }
  // The registry node held while running, or null.
  tThreadNode* Node() const { return node; }
  long MemoryUsed() const { return memUsed; }
  long MemoryPeak() const { return memPeak; }

 protected:
  // The run, on the new thread.
  void DoExecute();

  void* run = nullptr;  // null at construction and when a run ends
  // Threads told through Notification when this one is done (not owned;
  // changed and walked under `lock`).
  tArray<tThread> observers;
  tCriticalSection lock;

 private:
  friend class tThreadList;
  static void* theThreadProc(void* thread);
  void SetStarting(bool on);
  void LogStartFailure(const char* what, int error);

  std::atomic<bool> linked{false};
  pthread_t handle{};
  tSemaphore finished;
  tSemaphore started;
  std::atomic<int> resumeMode{-1};
  bool starting = false;  // under stateLock
  bool deleteAtEnd;
  std::atomic<bool> executing{false};
  long memUsed = 0;
  long memPeak = 0;
  std::atomic<bool> clearMessageBox{false};
  tThreadList* registry;
  tThreadNode* node = nullptr;
  unsigned char* procFlags = nullptr;  // reserved, error, delete at end: in the thread procedure's frame
  unsigned long stackSize;
  int reservedArgument;
  // Wakes the starter waiting for the id, the thread waiting for the starter
  // to leave Resume, and the owner waiting for the thread procedure to end.
  std::mutex stateLock;
  std::condition_variable stateChanged;
};

// The application a worker thread serves (a client session or a job); those
// classes implement it and the worker forwards to it.
class tThreadApp {
 public:
  virtual ~tThreadApp() = default;
  virtual const char* clName() = 0;
  virtual bool getMonitorInfo(TMemoryStream* out, bool flag) = 0;
  virtual void SendUserMsg(tString& text) = 0;
  virtual void ClearUserMsgList() = 0;
  virtual void DoAppKill() = 0;
  virtual void DoKill() = 0;
  virtual tString ComputerName() = 0;
  virtual tString UserName() = 0;
  virtual void Terminate(bool force) = 0;
};

// Base of the worker threads that serve one client application: it forwards
// its questions and orders to GetSockApp(), each under its own lock.
class tWThreadBase : public tThread {
 public:
  tWThreadBase(tThreadList* registry, bool deleteAtEnd, int reserved = 0, unsigned long stackUnit = 0)
      : tThread(registry, deleteAtEnd, reserved, stackUnit) {}

  virtual tThreadApp* GetSockApp() { return nullptr; }
  virtual void SetType(eThreadType kind) { type = kind; }
  virtual void SetMonitorEnabled(bool on) { monitor = on; }
  virtual tSockConn* getSockConn() { return nullptr; }
  virtual void CreateInstance() {}

  int Execute() override { return 0; }
  eThreadType Type() override { return type; }
  bool isMonitorEnabled() override { return monitor; }
  const char* clName() override;
  // Never waits for the lock: false when it is taken.
  bool getMonitorInfo(TMemoryStream* out, bool flag) override;
  void SendUserMsg(tString& text) override;
  void ClearUserMsgList() override;
  void DoAppKill() override;
  void DoKill() override;
  tString ComputerName() override;
  tString UserName() override;
  // Nothing when already terminated; else the application first, then the thread.
  void Terminate(bool force) override;

 protected:
  std::atomic<eThreadType> type{ttThread};
  std::atomic<bool> monitor{false};
  tCriticalSection appLock;
};

// One registry slot. Its own lock guards the thread pointer and every use of
// that thread through the registry.
class tThreadNode : public tCriticalSection {
 public:
  tThread* thread = nullptr;
  tThreadNode* previous = nullptr;
  // Published only once the node is complete, so walkers need no list lock.
  std::atomic<tThreadNode*> next{nullptr};
};

// The registry. Nodes are never removed while it lives; a finished thread
// frees its node and the next thread to join reuses the first free node it
// can lock. Walks hold one node lock at a time.
class tThreadList {
 public:
  tThreadList();
  // Stops every thread (clear), then deletes the nodes.
  virtual ~tThreadList();
  tThreadList(const tThreadList&) = delete;
  tThreadList& operator=(const tThreadList&) = delete;

  void Link(tThread* thread);
  // The first live (running, not terminated) thread with that id, or null.
  tThread* FindThread(unsigned id);
  // Live threads of that kind.
  int ThreadCount(eThreadType kind);
  // Appends a "Total Threads" line and one line per kind with live threads;
  // returns the total.
  int ThreadCountType(tString& text);
  // Calls fn on every thread whose node is free at once; returns the sum of
  // the counts fn leaves. 0 while clearing.
  int ForAll(bool (*fn)(tThread* thread, void* data, int& count, bool flag), void* data, bool flag);
  // Appends the ids of the live threads of the kinds that serve clients and jobs.
  void getThreadHandleList(tAutoArray<unsigned>& ids);
  bool Clearing() const { return clearing; }
  // Stops every thread: priority-20 kinds first, then all others. Runs once;
  // the registry stays clearing afterwards.
  void clear();

  void AddThreadUserMsgList(tString id);
  void DelThreadUserMsgList(tString id);
  void setClearThreadMsgBox(const char* computerName);
  void CheckThreadUserMsgList();

  // The stop priority of a kind (20 or 0).
  int StopPriority(eThreadType kind) const;

 private:
  friend class tThread;
  friend class tAutoFindThreadLock;
  // Called by a thread under its node's lock right after it left the node.
  void NoteLeft();
  // Waits up to `milliseconds` unless a thread has left since `seen`.
  void WaitForLeave(unsigned long seen, int milliseconds);
  unsigned long LeftCount();
  // Runs fn on the live thread with that id under its node's lock.
  template <class F>
  bool WithLiveThread(unsigned id, F fn);

  tCriticalSection listLock;
  tCriticalSection clearLock;
  tThreadNode* first;
  tThreadNode* last;
  std::atomic<bool> clearing{false};
  tStringList userMsgList;
  bool clearPending = false;
  tCriticalSection userMsgLock;
  unsigned char priority[kThreadKinds];
  std::mutex leftLock;
  std::condition_variable leftChanged;
  unsigned long leftCount = 0;
};

// Finds a live thread in glbThreadList and keeps its node locked until the
// finder is destroyed. Not found: `found` is untouched and nothing is held.
// The holder must not walk the registry meanwhile.
class tAutoFindThreadLock {
 public:
  tAutoFindThreadLock(unsigned id, tThread** found);
  ~tAutoFindThreadLock();
  tAutoFindThreadLock(const tAutoFindThreadLock&) = delete;
  tAutoFindThreadLock& operator=(const tAutoFindThreadLock&) = delete;

 private:
  tThreadNode* held = nullptr;
};

// The process-wide registry, created and deleted by the server initialisation.
extern tThreadList* glbThreadList;
// Module lock, constructed by static initialisation.
extern tCriticalSection crThrPath;
