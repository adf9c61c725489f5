// The thread registry.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/threadid.h"
#include "lib_base/threads.h"
#include "test_hooks.h"
#include "thread_helpers.h"

namespace {

class ThreadListTest : public HookedTest {
 protected:
  // Starts a thread that runs until asked to stop.
  std::unique_ptr<FnThread> Start(eThreadType kind) {
    auto t = std::make_unique<FnThread>(&registry, FnThread::UntilStopped, kind);
    unsigned id = 0;
    EXPECT_TRUE(t->Resume(rmWaitStarted, id));
    return t;
  }
  static void Stop(FnThread& t) {
    t.Terminate(false);
    t.done.Wait();
  }

  tThreadList registry;
};

TEST_F(ThreadListTest, FinishedThreadsFreeTheirNodeForTheNext) {
  auto a = Start(ttThread);
  auto b = Start(ttThread);
  tThreadNode* nodeA = a->Node();
  tThreadNode* nodeB = b->Node();
  ASSERT_NE(nodeA, nullptr);
  ASSERT_NE(nodeB, nullptr);
  EXPECT_NE(nodeA, nodeB);
  Stop(*a);
  Stop(*b);
  EXPECT_FALSE(a->Linked());
  EXPECT_EQ(a->Node(), nullptr);

  // The third thread takes the first free node; nothing new is appended.
  auto c = Start(ttThread);
  EXPECT_EQ(c->Node(), nodeA);
  EXPECT_EQ(nodeA->next.load(), nodeB);
  EXPECT_EQ(nodeB->next.load(), nullptr);
  Stop(*c);
}

TEST_F(ThreadListTest, FindThreadSeesOnlyLiveThreads) {
  auto a = Start(ttJobThread);
  auto b = Start(ttJobThread);
  EXPECT_EQ(registry.FindThread(a->ThreadID()), a.get());
  EXPECT_EQ(registry.FindThread(b->ThreadID()), b.get());
  EXPECT_EQ(registry.FindThread(0), nullptr);

  // Asked to stop but still running: no longer found or counted.
  a->tThread::Terminate(false);
  EXPECT_TRUE(a->Running());
  EXPECT_EQ(registry.FindThread(a->ThreadID()), nullptr);
  EXPECT_EQ(registry.ThreadCount(ttJobThread), 1);

  Stop(*a);
  Stop(*b);
  EXPECT_EQ(registry.FindThread(b->ThreadID()), nullptr);
}

bool CountOne(tThread*, void* calls, int& count, bool) {
  ++*static_cast<int*>(calls);
  count = 1;
  return true;
}

TEST_F(ThreadListTest, FoundThreadStaysLockedUntilTheFinderGoes) {
  auto a = Start(ttThread);
  tThreadList* saved = glbThreadList;
  glbThreadList = &registry;
  int calls = 0;
  {
    tThread* found = nullptr;
    tAutoFindThreadLock finder(a->ThreadID(), &found);
    EXPECT_EQ(found, a.get());
    // ForAll skips a node another thread holds.
    std::thread([&] { EXPECT_EQ(registry.ForAll(CountOne, &calls, false), 0); }).join();
  }
  std::thread([&] { EXPECT_EQ(registry.ForAll(CountOne, &calls, false), 1); }).join();
  EXPECT_EQ(calls, 1);

  tThread* none = nullptr;
  tAutoFindThreadLock missing(a->ThreadID() + 100000, &none);
  EXPECT_EQ(none, nullptr);
  glbThreadList = saved;
  Stop(*a);
}

TEST_F(ThreadListTest, CountsByKind) {
  auto job1 = Start(ttJobThread);
  auto job2 = Start(ttJobThread);
  auto rest = Start(ttRestServerThread);
  auto plain = Start(ttThread);
  plain->tThread::Terminate(false);  // not live: counts nowhere

  EXPECT_EQ(registry.ThreadCount(ttJobThread), 2);
  EXPECT_EQ(registry.ThreadCount(ttRestServerThread), 1);
  EXPECT_EQ(registry.ThreadCount(ttThread), 0);

  tString text("before\n");
  EXPECT_EQ(registry.ThreadCountType(text), 3);
  EXPECT_STREQ(text.Str(),
               "before\n"
               "                 Total Threads ... 3\n"
               "                     JobThread ... 2\n"
               "              RestServerThread ... 1\n");

  // Only the kinds that serve clients and jobs report their ids.
  tAutoArray<unsigned> ids;
  registry.getThreadHandleList(ids);
  ASSERT_EQ(ids.Count(), 2);
  EXPECT_EQ(*ids[0], job1->ThreadID());
  EXPECT_EQ(*ids[1], job2->ThreadID());

  for (auto* t : {job1.get(), job2.get(), rest.get(), plain.get()}) Stop(*t);
}

TEST_F(ThreadListTest, ClearStopsPriority20KindsFirst) {
  // The plain thread must still be running when the job thread is asked to stop.
  std::atomic<bool> plainStoppedFirst{false};
  FnThread plain(&registry, FnThread::UntilStopped, ttThread);
  FnThread job(
      &registry,
      [&](FnThread& self) {
        self.stopAsked.Wait();
        plainStoppedFirst = plain.Terminated();
      },
      ttJobThread);
  unsigned id = 0;
  ASSERT_TRUE(plain.Resume(rmWaitStarted, id));
  ASSERT_TRUE(job.Resume(rmWaitStarted, id));
  int calls = 0;
  EXPECT_EQ(registry.ForAll(CountOne, &calls, false), 2);

  registry.clear();
  EXPECT_TRUE(registry.Clearing());
  EXPECT_FALSE(plainStoppedFirst);
  EXPECT_TRUE(job.Forced());
  EXPECT_TRUE(plain.Forced());
  EXPECT_FALSE(job.Linked());
  EXPECT_FALSE(plain.Linked());

  // Every round logs its counts; the rounds that matter are fixed.
  const std::string me = "[Thread " + std::to_string(vekThreadId()) + "]";
  std::vector<std::string> lines;
  for (const CapturedLog& log : testhooks::Logs()) lines.push_back(log.text);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "\n[INFO ][SERVER] " + me + "[Thread Priority 20] Stopping Threads...\n");
  EXPECT_EQ(lines[1], "\n[INFO ][SERVER] " + me + "[Thread Priority 20] Notified finalization for 1 Live Threads 1\n");
  const auto at = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  };
  const int stopped = at("\n[INFO ][SERVER] " + me + "[Thread Priority 20] Stopped Successfully\n");
  const int others = at("\n[INFO ][SERVER] " + me + "[Thread Priority XX] Stopping All Other Threads...\n");
  ASSERT_GT(stopped, 1);
  EXPECT_EQ(others, stopped + 1);
  // The first round of phase one that found no job thread ends it.
  EXPECT_EQ(lines[stopped - 1],
            "\n[INFO ][SERVER] " + me + "[Thread Priority 20] Notified finalization for 0 Live Threads 0\n");
  EXPECT_EQ(lines[others + 1],
            "\n[INFO ][SERVER] " + me + "[Thread Priority XX] Notified finalization for 1 Live Threads 1\n");
  EXPECT_EQ(lines.back(), "\n[INFO ][SERVER] " + me + " All Threads Stopped Successfully \n");

  // Cleared once: a second call returns at once and ForAll answers 0 unasked.
  testhooks::Clear();
  registry.clear();
  EXPECT_TRUE(testhooks::Logs().empty());
  calls = 0;
  EXPECT_EQ(registry.ForAll(CountOne, &calls, false), 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(ThreadListTest, ClearRunsOnceWhenCalledTogether) {
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) callers.emplace_back([&] { registry.clear(); });
  for (auto& c : callers) c.join();
  int starts = 0;
  for (const CapturedLog& log : testhooks::Logs())
    if (log.text.find("Stopping Threads...") != std::string::npos) ++starts;
  EXPECT_EQ(starts, 1);
}

TEST_F(ThreadListTest, UserMessageMarksClearTheMatchingMachines) {
  struct App : tThreadApp {
    explicit App(const char* machine) : name(machine) {}
    const char* clName() override { return "tApp"; }
    bool getMonitorInfo(TMemoryStream*, bool) override { return false; }
    void SendUserMsg(tString&) override {}
    void ClearUserMsgList() override { ++clears; }
    void DoAppKill() override {}
    void DoKill() override {}
    tString ComputerName() override { return tString(name); }
    tString UserName() override { return tString(); }
    void Terminate(bool) override {}
    const char* name;
    std::atomic<int> clears{0};
  };
  struct Worker : FnThread {
    Worker(tThreadList* registry, App* app_) : FnThread(registry, FnThread::UntilStopped), app(app_) {}
    tThreadApp* GetSockApp() override { return app; }
    App* app;
  };
  App pc1("PC-1"), pc2("PC-2");
  Worker w1(&registry, &pc1), w2(&registry, &pc2);
  unsigned id1 = 0, id2 = 0;
  ASSERT_TRUE(w1.Resume(rmWaitStarted, id1));
  ASSERT_TRUE(w2.Resume(rmWaitStarted, id2));
  const tString text1(std::to_string(id1).c_str()), text2(std::to_string(id2).c_str());
  registry.AddThreadUserMsgList(text1);
  registry.AddThreadUserMsgList(text1);  // kept once
  registry.AddThreadUserMsgList(text2);
  registry.AddThreadUserMsgList(tString("4000000"));  // no such thread

  registry.CheckThreadUserMsgList();  // nothing marked yet
  EXPECT_EQ(pc1.clears, 0);

  registry.setClearThreadMsgBox("pc-1");  // compared ignoring case
  registry.CheckThreadUserMsgList();
  EXPECT_EQ(pc1.clears, 1);
  EXPECT_EQ(pc2.clears, 0);

  // The cleared id left the list: marking again finds nothing for PC-1.
  registry.setClearThreadMsgBox("PC-1");
  registry.CheckThreadUserMsgList();
  EXPECT_EQ(pc1.clears, 1);

  registry.DelThreadUserMsgList(text2);
  registry.setClearThreadMsgBox("PC-2");
  registry.CheckThreadUserMsgList();
  EXPECT_EQ(pc2.clears, 0);

  Stop(w1);
  Stop(w2);
}

}  // namespace
