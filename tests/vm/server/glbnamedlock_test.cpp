#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/threadid.h"
#include "test_hooks.h"
#include "vm/server/initglbs.h"

namespace {

// A thread that runs the steps it is handed, one at a time, so that two
// threads can interleave their lock calls in a fixed order.
class Worker {
 public:
  Worker() : thread_([this] { Loop(); }) {}
  ~Worker() {
    Do([this] { stop_ = true; });
    thread_.join();
  }
  bool Run(const std::function<bool()>& f) {
    bool result = false;
    Do([&] { result = f(); });
    return result;
  }
  unsigned Id() {
    unsigned id = 0;
    Do([&] { id = vekThreadId(); });
    return id;
  }

 private:
  void Do(const std::function<void()>& f) {
    std::unique_lock<std::mutex> hold(m_);
    task_ = &f;
    cv_.notify_all();
    cv_.wait(hold, [this] { return task_ == nullptr; });
  }
  void Loop() {
    std::unique_lock<std::mutex> hold(m_);
    while (!stop_) {
      cv_.wait(hold, [this] { return task_ != nullptr; });
      (*task_)();
      task_ = nullptr;
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  const std::function<void()>* task_ = nullptr;
  bool stop_ = false;
  std::thread thread_;
};

class GlbNamedLockTest : public HookedTest {
 protected:
  std::vector<std::string> Held() {
    std::vector<std::string> names;
    tCSLocker hold(csGlbLockReg);
    for (int i = 0; i < init.glbLockReg.Count(); ++i) names.push_back(init.glbLockReg[i]->name.Str());
    return names;
  }
  InitGlbs init;
  Worker a;
  Worker b;
};

TEST_F(GlbNamedLockTest, TwoThreadsOneTable) {
  auto take = [this](Worker& w, const char* name) { return w.Run([&] { return init.GetGlbNamedLock(name); }); };
  auto give = [this](Worker& w, const char* name) { return w.Run([&] { return init.ReleaseGlbNamedLock(name); }); };
  EXPECT_TRUE(take(a, "X"));
  EXPECT_TRUE(take(a, "X"));   // held once: no count
  EXPECT_FALSE(take(b, "X"));  // advisory: B is told no at once
  EXPECT_FALSE(give(b, "X"));
  EXPECT_EQ(Held(), std::vector<std::string>{"X"});
  EXPECT_TRUE(give(a, "X"));
  EXPECT_FALSE(give(a, "X"));
  EXPECT_TRUE(take(b, "X"));
  EXPECT_TRUE(take(a, "x"));  // letter case makes another lock
  EXPECT_FALSE(give(a, "nobody"));
  // A missing name is the empty name.
  EXPECT_TRUE(take(a, nullptr));
  EXPECT_FALSE(take(b, ""));
  EXPECT_TRUE(give(a, ""));
}

TEST_F(GlbNamedLockTest, ReleasingByThreadFreesAllItsLocksAndKeepsTheOrder) {
  for (const char* name : {"R", "P", "\xC3\xA9t\xC3\xA9", "Q", "~"})
    EXPECT_TRUE(a.Run([&] { return init.GetGlbNamedLock(name); }));
  EXPECT_TRUE(b.Run([&] { return init.GetGlbNamedLock("S"); }));
  // Unsigned byte order: bytes above 127 after every plain ASCII name.
  EXPECT_EQ(Held(), (std::vector<std::string>{"P", "Q", "R", "S", "~", "\xC3\xA9t\xC3\xA9"}));
  const unsigned idA = a.Id();
  EXPECT_TRUE(init.ReleaseGlbNamedLock(idA));
  EXPECT_EQ(Held(), std::vector<std::string>{"S"});
  EXPECT_FALSE(init.ReleaseGlbNamedLock(idA));
  EXPECT_TRUE(a.Run([&] { return init.GetGlbNamedLock("P"); }));
}

TEST_F(GlbNamedLockTest, ManyThreadsRaceForOneName) {
  std::atomic<int> winners{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < 8; ++i)
    racers.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        if (init.GetGlbNamedLock("race")) {
          ++winners;
          EXPECT_TRUE(init.ReleaseGlbNamedLock("race"));
        }
      }
    });
  for (std::thread& t : racers) t.join();
  EXPECT_GT(winners.load(), 0);
  EXPECT_TRUE(Held().empty());
}

}  // namespace
