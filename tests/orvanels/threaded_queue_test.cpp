#include "orvanels/threaded_queue.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "orvanels/log.h"
#include "orvanels/work_thread.h"

using namespace std::chrono_literals;

namespace {

struct Queues {
  std::shared_ptr<MultiQueueWaiter> waiter = std::make_shared<MultiQueueWaiter>();
  ThreadedQueue<int> a{waiter}, b{waiter}, c{waiter};
};

}  // namespace

TEST(ThreadedQueue, PriorityLaneGoesFirstAndEachLaneKeepsItsOrder) {
  Queues q;
  q.a.Enqueue(1, false);
  q.a.Enqueue(2, false);
  q.a.Enqueue(3, false);
  q.a.Enqueue(10, true);
  q.a.Enqueue(11, true);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(q.a.Dequeue());
  EXPECT_EQ(order, (std::vector<int>{10, 11, 1, 2, 3}));
  EXPECT_TRUE(q.a.IsEmpty());
}

TEST(ThreadedQueue, TryDequeueChoosesTheLaneOrder) {
  Queues q;
  EXPECT_EQ(q.a.TryDequeue(true), std::nullopt);
  EXPECT_TRUE(q.a.IsEmpty());
  EXPECT_EQ(q.a.Size(), 0);

  q.a.Enqueue(1, true);
  q.a.Enqueue(2, false);
  EXPECT_EQ(q.a.TryDequeue(false), 2);
  EXPECT_EQ(q.a.TryDequeue(false), 1);

  q.a.Enqueue(1, true);
  q.a.Enqueue(2, false);
  EXPECT_EQ(q.a.TryDequeue(true), 1);
  EXPECT_EQ(q.a.TryDequeue(true), 2);
  EXPECT_EQ(q.a.TryDequeue(true), std::nullopt);
}

TEST(MultiQueueWaiter, WaitReturnsAtOnceWhenAnyQueueHoldsAnItemAndLeavesIt) {
  Queues q;
  EXPECT_FALSE(MultiQueueWaiter::HasState({}));
  EXPECT_FALSE(MultiQueueWaiter::HasState({&q.a, &q.b, &q.c}));
  q.c.Enqueue(7, false);
  EXPECT_TRUE(MultiQueueWaiter::HasState({&q.a, &q.b, &q.c}));
  q.waiter->Wait(&q.a, &q.b, &q.c);
  EXPECT_EQ(q.c.TryDequeue(true), 7);
}

TEST(MultiQueueWaiter, ProducersOnOtherThreadsWakeTheSleeper) {
  // Many hand-overs, each racing the consumer's check against its sleep: a
  // lost wake-up would leave the consumer asleep and the future unready.
  Queues q;
  constexpr int kItems = 20000;
  auto consumer = std::async(std::launch::async, [&] {
    long sum = 0;
    for (int taken = 0; taken < kItems;) {
      q.waiter->Wait(&q.a, &q.b);
      while (auto item = q.a.TryDequeue(true)) sum += *item, ++taken;
      while (auto item = q.b.TryDequeue(false)) sum += *item, ++taken;
    }
    return sum;
  });
  std::thread other([&] {
    for (int i = 0; i < kItems / 2; ++i) q.b.Enqueue(2, i % 2 == 0);
  });
  for (int i = 0; i < kItems / 2; ++i) q.a.Enqueue(1, false);
  other.join();
  ASSERT_EQ(consumer.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(consumer.get(), kItems / 2 * 3);
}

TEST(ThreadedQueue, BlockingDequeueWakesForAnItemFromAnotherThread) {
  Queues q;
  auto consumer = std::async(std::launch::async, [&] {
    long sum = 0;
    for (int i = 0; i < 10000; ++i) sum += q.a.Dequeue();
    return sum;
  });
  for (int i = 0; i < 10000; ++i) q.a.Enqueue(1, i % 3 == 0);
  ASSERT_EQ(consumer.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(consumer.get(), 10000);
}

TEST(WorkThread, TheThreadCarriesItsNameBeforeItsEntryRuns) {
  auto names = std::make_shared<std::promise<std::string>>();
  auto seen = names->get_future();
  WorkThread::StartThread("stdin", [names] {
    char systemName[16] = {};
    pthread_getname_np(pthread_self(), systemName, sizeof systemName);
    std::ifstream comm("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/comm");
    std::string listed;
    std::getline(comm, listed);
    names->set_value(std::string(systemName) + "|" + listed + "|" + lslog::ThreadName());
  });
  ASSERT_EQ(seen.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(seen.get(), "stdin|stdin|stdin");
}
