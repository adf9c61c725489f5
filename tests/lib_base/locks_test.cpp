#include "lib_base/locks.h"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/threadid.h"
#include "test_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class LocksTest : public HookedTest {};

TEST_F(LocksTest, RecursiveLockNeedsAsManyExits) {
  tCriticalSection cs;
  cs.Enter();
  cs.Enter();
  EXPECT_TRUE(pthread_equal(cs.Owner(), pthread_self()));
  auto tryFromOther = [&] { return std::async(std::launch::async, [&] {
                              if (!cs.TryEnter()) return false;
                              cs.Exit();
                              return true;
                            }).get(); };
  EXPECT_FALSE(tryFromOther());
  cs.Exit();
  EXPECT_FALSE(tryFromOther());
  cs.Exit();
  EXPECT_TRUE(tryFromOther());
}

TEST_F(LocksTest, LockSerialisesThreads) {
  tCriticalSection cs;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        tCSLocker outer(cs);
        tCSLocker inner(cs);
        ++counter;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(counter, 80000);
}

TEST_F(LocksTest, SemaphoreCounts) {
  tSemaphore sem;
  sem.Set();
  sem.Set();
  EXPECT_TRUE(sem.Wait(1));
  EXPECT_TRUE(sem.Wait(1));
  EXPECT_FALSE(sem.Wait(1));  // below 10 ms: one attempt
  sem.Set();
  sem.Set();
  sem.Reset();
  EXPECT_FALSE(sem.Wait(1));

  tMTSemaphore mt;
  mt.Set();
  EXPECT_TRUE(mt.Wait(0));
  EXPECT_FALSE(mt.Wait(5));
}

TEST_F(LocksTest, TimedWaitsPollEveryTenMilliseconds) {
  // tSemaphore tries while the elapsed time is at most the limit (0, 10, 20
  // for 25 ms; 11 tries for 100 ms); tMTSemaphore stops when it reaches it
  // (10 tries for 100 ms). Each try is followed by a 10 ms sleep.
  struct Case {
    bool cancellable;
    unsigned limit;
    long atLeastMs;
  };
  const Case cases[] = {{false, 25, 30}, {true, 25, 30}, {false, 100, 110}, {true, 100, 100}};
  for (const Case& c : cases) {
    tSemaphore plain;
    tMTSemaphore cancellable;
    const auto start = Clock::now();
    const bool taken = c.cancellable ? cancellable.Wait(c.limit) : plain.Wait(c.limit);
    EXPECT_FALSE(taken);
    EXPECT_GE(ElapsedMs(start), c.atLeastMs) << (c.cancellable ? "tMTSemaphore " : "tSemaphore ") << c.limit;
  }
}

TEST_F(LocksTest, WaitsAcrossThreads) {
  tSemaphore sem;
  tMTSemaphore mt;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sem.Set();
    mt.Set();
  });
  EXPECT_TRUE(sem.Wait(0));
  EXPECT_TRUE(mt.Wait(5000));
  poster.join();
}

TEST_F(LocksTest, DestructionCancelsWaiters) {
  for (unsigned limit : {0u, 60000u}) {
    auto* sem = new tMTSemaphore();
    std::atomic<bool> started{false};
    auto waiter = std::async(std::launch::async, [&] {
      started = true;
      return sem->Wait(limit);
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    delete sem;  // returns once the waiter has left
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready) << limit;
    EXPECT_FALSE(waiter.get()) << limit;
  }
}

void OnSignal(int) {}

TEST_F(LocksTest, InterruptedUntimedWaitGivesUpAfterThreeWaits) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  sigaction(SIGUSR1, &action, &previous);

  for (bool cancellable : {false, true}) {
    testhooks::Clear();
    tSemaphore plain;
    tMTSemaphore mt;
    std::atomic<unsigned> waiterId{0};
    std::atomic<bool> done{false};
    bool result = true;
    std::thread waiter([&] {
      waiterId = vekThreadId();
      result = cancellable ? mt.Wait(0) : plain.Wait(0);
      done = true;
    });
    // Every signal that finds the thread waiting interrupts one wait.
    for (int i = 0; i < 1000 && !done; ++i) {
      pthread_kill(waiter.native_handle(), SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waiter.join();
    EXPECT_FALSE(result);
    auto logs = testhooks::Logs();
    ASSERT_EQ(logs.size(), 1u);
    const std::string id = std::to_string(waiterId.load());
    if (cancellable)
      EXPECT_EQ(logs[0].text, "\n[WARN ][SERVER] [Thread " + id + "] tMTSemaphore::Wait() INTERRUPTED (errno = 4)\n");
    else
      EXPECT_EQ(logs[0].text, "\n[WARN ][SERVER] [Thread " + id + "] tSemaphore::Wait() INTERRUPTED (errno = 4)\n");
  }
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
