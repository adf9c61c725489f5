#include "lib_base/locks.h"

#include <cerrno>
#include <ctime>

#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

namespace {

// Sleeps 10 ms; an interrupted sleep goes on for the rest of its time.
void Sleep10() {
  struct timespec left {0, 10 * 1000 * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Counts a thread inside Wait for as long as the object lives.
class WaitScope {
 public:
  explicit WaitScope(std::atomic<int>& n) : n_(n) { ++n_; }
  ~WaitScope() { --n_; }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  std::atomic<int>& n_;
};

// Destroys a semaphore once no thread waits on it, waking waiters meanwhile.
void DestroyWhenIdle(sem_t& sem, const std::atomic<int>& waiting) {
  while (waiting.load() > 0) {
    sem_post(&sem);
    Sleep10();
  }
  sem_destroy(&sem);
}

}  // namespace

tCriticalSection::tCriticalSection() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

tCriticalSection::~tCriticalSection() { pthread_mutex_destroy(&mutex); }

void tCriticalSection::Enter() {
  pthread_mutex_lock(&mutex);
  owner = pthread_self();
}

bool tCriticalSection::TryEnter() {
  if (pthread_mutex_trylock(&mutex) != 0) return false;
  owner = pthread_self();
  return true;
}

void tCriticalSection::Exit() { pthread_mutex_unlock(&mutex); }

tSemaphore::tSemaphore() { sem_init(&sem, 0, 0); }

tSemaphore::~tSemaphore() { DestroyWhenIdle(sem, waiting); }

bool tSemaphore::Wait(unsigned milliseconds) {
  if (milliseconds == 0) {
    int error = 0;
    {
      WaitScope inside(waiting);
      for (int waits = 0; waits < 3; ++waits) {
        if (sem_wait(&sem) == 0) return true;
        error = errno;
        if (error != EINTR) break;
      }
    }
    vekLog(vlWarn, "\n[WARN ][SERVER] [%s %u] %s%d%s\n", vekTr("Thread").Str(), vekThreadId(),
           vekTr("tSemaphore::Wait() INTERRUPTED (errno = ").Str(), error, ")");
    return false;
  }
  WaitScope inside(waiting);
  for (unsigned elapsed = 0; elapsed <= milliseconds; elapsed += 10) {
    if (sem_trywait(&sem) == 0) return true;
    Sleep10();
  }
  return false;
}

void tSemaphore::Set() { sem_post(&sem); }

void tSemaphore::Reset() {
  while (sem_trywait(&sem) == 0) {
  }
}

tMTSemaphore::tMTSemaphore() { sem_init(&sem, 0, 0); }

tMTSemaphore::~tMTSemaphore() {
  cancelled = true;
  DestroyWhenIdle(sem, waiting);
}

bool tMTSemaphore::Wait(unsigned milliseconds) {
  if (cancelled) return false;
  if (milliseconds == 0) {
    int error = 0;
    {
      WaitScope inside(waiting);
      for (int waits = 0; waits < 3; ++waits) {
        if (sem_wait(&sem) == 0) return !cancelled;
        error = errno;
        if (error != EINTR || cancelled) break;
      }
      if (cancelled) return false;
    }
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%u%s%d%s\n", vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] tMTSemaphore::Wait() INTERRUPTED (errno = ").Str(), error, ")");
    return false;
  }
  WaitScope inside(waiting);
  unsigned elapsed = 0;
  do {
    if (cancelled) return false;
    // A post that the destructor sends to wake waiters is no success.
    if (sem_trywait(&sem) == 0) return !cancelled;
    Sleep10();
    elapsed += 10;
  } while (elapsed < milliseconds);
  return false;
}

void tMTSemaphore::Set() { sem_post(&sem); }
