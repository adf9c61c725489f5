// The engine's locks: a recursive lock and two counting semaphores over
// POSIX threads. Time limits are milliseconds; 0 waits without limit.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <atomic>

// Recursive lock: the thread that holds it may enter again and must exit as
// many times as it entered.
class tCriticalSection {
 public:
  tCriticalSection();
  virtual ~tCriticalSection();
  tCriticalSection(const tCriticalSection&) = delete;
  tCriticalSection& operator=(const tCriticalSection&) = delete;

  void Enter();
  bool TryEnter();
  void Exit();
  // The thread that entered last; informative only (kept without atomics).
  pthread_t Owner() const { return owner; }

 private:
  pthread_t owner{};
  pthread_mutex_t mutex;
};

// Holds a tCriticalSection for a scope, so that an assertion thrown inside
// releases it.
class tCSLocker {
 public:
  explicit tCSLocker(tCriticalSection& cs) : cs_(&cs) { cs_->Enter(); }
  // A null lock is not taken.
  explicit tCSLocker(tCriticalSection* cs) : cs_(cs) {
    if (cs_) cs_->Enter();
  }
  ~tCSLocker() {
    if (cs_) cs_->Exit();
  }
  tCSLocker(const tCSLocker&) = delete;
  tCSLocker& operator=(const tCSLocker&) = delete;

 private:
  tCriticalSection* cs_;
};

// Counting semaphore, count 0 at start. Set posts once (it counts, it does
// not latch). A timed wait polls every 10 ms while the elapsed time is at
// most the limit. Destruction waits until no thread is inside Wait.
class tSemaphore {
 public:
  tSemaphore();
  virtual ~tSemaphore();
  tSemaphore(const tSemaphore&) = delete;
  tSemaphore& operator=(const tSemaphore&) = delete;

  bool Wait(unsigned milliseconds);
  void Set();
  // Count back to 0; no thread may be waiting.
  void Reset();

 private:
  sem_t sem;
  std::atomic<int> waiting{0};
};

// Cancellable counting semaphore: its destruction cancels it, and every
// wait, current or later, then gives up with false. A timed wait polls every
// 10 ms until the elapsed time reaches the limit.
class tMTSemaphore {
 public:
  tMTSemaphore();
  virtual ~tMTSemaphore();
  tMTSemaphore(const tMTSemaphore&) = delete;
  tMTSemaphore& operator=(const tMTSemaphore&) = delete;

  bool Wait(unsigned milliseconds);
  void Set();

 private:
  sem_t sem;
  std::atomic<bool> cancelled{false};
  std::atomic<int> waiting{0};
};
