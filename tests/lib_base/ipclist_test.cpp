// Named rendezvous between threads, and the payload holder it passes around.
#include "lib_base/ipclist.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "lib_base/threads.h"
#include "test_hooks.h"
#include "thread_helpers.h"

namespace {

// A payload that reports its deletion.
class Payload : public tIPCTransfer {
 public:
  explicit Payload(std::atomic<int>* deleted = nullptr) : deleted_(deleted) {}
  ~Payload() override {
    if (deleted_) ++*deleted_;
  }

 private:
  std::atomic<int>* deleted_;
};

class IPCListTest : public HookedTest {};

TEST_F(IPCListTest, ContainerSharesOneReference) {
  std::atomic<int> deleted{0};
  auto* p = new Payload(&deleted);
  {
    tIPCContainer a;
    EXPECT_EQ(a.Get(), nullptr);
    a = p;
    EXPECT_EQ(p->RefCount(), 1);
    a = p;  // the holder of the last reference keeps it
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(p->RefCount(), 1);
    {
      tIPCContainer b;
      b = a.Get();
      EXPECT_EQ(p->RefCount(), 2);
    }
    EXPECT_EQ(p->RefCount(), 1);
    auto* q = new Payload(&deleted);
    a = q;  // gives back the last reference to p
    EXPECT_EQ(deleted, 1);
    a = nullptr;
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(a.Get(), nullptr);
    a = new Payload(&deleted);
  }
  EXPECT_EQ(deleted, 3);  // a holder's destruction gives its reference back
}

TEST_F(IPCListTest, HandsOnePayloadToOneWaiter) {
  std::atomic<int> deleted{0};
  auto* list = new tIPCList();
  tIPCContainer sent;
  sent = new Payload(&deleted);

  // Nobody has waited under the name: refused, and no item is made.
  EXPECT_FALSE(list->go("jobs", sent));
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->IPCCount("jobs"), 0);

  tIPCContainer received;
  bool served = false;
  std::thread waiter([&] { served = list->waitThread("jobs", 0, 0, received); });
  ASSERT_TRUE(Eventually([&] { return list->IPCCount("jobs") == 1; }));
  EXPECT_TRUE(list->go("jobs", sent));
  EXPECT_FALSE(list->go("jobs", sent));  // the one waiter is served already
  waiter.join();
  EXPECT_TRUE(served);
  EXPECT_EQ(received.Get(), sent.Get());
  // The sender, the receiver and the holder kept for reuse.
  EXPECT_EQ(sent.Get()->RefCount(), 3);
  EXPECT_EQ(list->IPCCount("jobs"), 0);

  delete list;
  EXPECT_EQ(sent.Get()->RefCount(), 2);
  sent = nullptr;
  received = nullptr;
  EXPECT_EQ(deleted, 1);
}

TEST_F(IPCListTest, WaiterTimesOut) {
  tIPCList list;
  bool served = true;
  std::thread waiter([&] {
    tIPCContainer out;
    served = list.waitThread("slow", 100, 0, out);
  });
  ASSERT_TRUE(Eventually([&] { return list.IPCCount("slow") == 1; }));
  waiter.join();
  EXPECT_FALSE(served);
  EXPECT_EQ(list.IPCCount("slow"), 0);
  tIPCContainer late;
  late = new Payload();
  EXPECT_FALSE(list.go("slow", late));  // the name exists, but nobody waits
}

TEST_F(IPCListTest, ItemsAreSortedByUnsignedBytes) {
  tIPCList list;
  tIPCContainer out;
  for (const char* name : {"b", "a", "\xE9t\xE9", "c", "a", "B"}) EXPECT_FALSE(list.waitThread(name, 1, 0, out));
  ASSERT_EQ(list.Count(), 5);
  const char* order[] = {"B", "a", "b", "c", "\xE9t\xE9"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(list[i]->Name().Str(), order[i]) << i;
}

// Pipes of the signal handler that parks a waiter: it reports that it has
// entered, then blocks until released.
int gEntered[2];
int gRelease[2];

void Park(int) {
  char c = 1;
  if (write(gEntered[1], &c, 1) != 1) return;
  if (read(gRelease[0], &c, 1) != 1) return;
}

TEST_F(IPCListTest, PendingPayloadsAreTakenLastInFirstOut) {
  ASSERT_EQ(pipe(gEntered), 0);
  ASSERT_EQ(pipe(gRelease), 0);
  struct sigaction park {};
  park.sa_handler = Park;
  sigemptyset(&park.sa_mask);
  struct sigaction previous {};
  sigaction(SIGUSR1, &park, &previous);

  tIPCList list;
  tIPCContainer first, second;
  first = new Payload();
  second = new Payload();
  struct Result {
    bool served = false;
    tIPCTransfer* got = nullptr;
  } results[2];
  std::thread waiters[2];
  for (int i = 0; i < 2; ++i) {
    waiters[i] = std::thread([&, i] {
      tIPCContainer out;
      results[i].served = list.waitThread("q", 0, 0, out);
      results[i].got = out.Get();
    });
  }
  // Both counted as waiting, then parked in a signal handler so that neither
  // can take a payload before both hand-overs are done.
  ASSERT_TRUE(Eventually([&] { return list.IPCCount("q") == 2; }));
  for (auto& w : waiters) pthread_kill(w.native_handle(), SIGUSR1);
  for (int parked = 0; parked < 2;) {
    char c;
    ASSERT_EQ(read(gEntered[0], &c, 1), 1);
    ++parked;
  }

  EXPECT_TRUE(list.go("q", first));
  EXPECT_TRUE(list.go("q", second));
  EXPECT_FALSE(list.go("q", second));

  // A newcomer finds payloads pending, does not wait, and takes the newest.
  tIPCContainer newest;
  EXPECT_TRUE(list.waitThread("q", 0, 0, newest));
  EXPECT_EQ(newest.Get(), second.Get());

  // The parked waiters resume their interrupted waits: one takes the older
  // payload, the other was woken for the payload the newcomer took.
  ASSERT_EQ(write(gRelease[1], "xx", 2), 2);
  for (auto& w : waiters) w.join();
  EXPECT_NE(results[0].served, results[1].served);
  const Result& winner = results[0].served ? results[0] : results[1];
  EXPECT_EQ(winner.got, first.Get());
  EXPECT_EQ(list.IPCCount("q"), 0);

  sigaction(SIGUSR1, &previous, nullptr);
  for (int fd : {gEntered[0], gEntered[1], gRelease[0], gRelease[1]}) close(fd);
}

TEST_F(IPCListTest, EverythingRefusesWhileThreadsAreCleared) {
  tIPCList list;
  tIPCContainer payload;
  payload = new Payload();
  bool served = false;
  std::thread waiter([&] {
    tIPCContainer out;
    served = list.waitThread("w", 0, 0, out);
  });
  ASSERT_TRUE(Eventually([&] { return list.IPCCount("w") == 1; }));

  tThreadList registry;
  tThreadList* saved = glbThreadList;
  glbThreadList = &registry;
  registry.clear();
  tIPCContainer out;
  EXPECT_FALSE(list.waitThread("w", 0, 0, out));  // would wait without limit
  EXPECT_FALSE(list.go("w", payload));            // a waiter is there
  EXPECT_EQ(list.IPCCount("w"), 1);
  glbThreadList = saved;

  EXPECT_TRUE(list.go("w", payload));
  waiter.join();
  EXPECT_TRUE(served);
}

TEST_F(IPCListTest, DestroyingTheListReleasesItsWaiters) {
  for (int limit : {0, 60000}) {
    auto* list = new tIPCList();
    bool served = true;
    std::thread waiter([&] {
      tIPCContainer out;
      served = list->waitThread("gone", limit, 0, out);
    });
    ASSERT_TRUE(Eventually([&] { return list->IPCCount("gone") == 1; }));
    delete list;  // returns once the waiter has left the list
    waiter.join();
    EXPECT_FALSE(served) << limit;
  }
}

}  // namespace
