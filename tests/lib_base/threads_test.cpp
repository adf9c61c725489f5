#include "lib_base/threads.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/platform.h"
#include "lib_base/threadid.h"
#include "test_hooks.h"
#include "thread_helpers.h"

namespace {

class ThreadsTest : public HookedTest {
 protected:
  tThreadList registry;
};

TEST_F(ThreadsTest, ResumeModes) {
  // No wait: returns with the id while the thread is still at work.
  {
    Gate release;
    FnThread t(&registry, [&](FnThread&) { release.Wait(); });
    unsigned id = 0;
    ASSERT_TRUE(t.Resume(rmNoWait, id));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, t.ThreadID());
    EXPECT_FALSE(t.Terminated());
    release.Open();
  }  // the owner's delete waits for the thread to end

  // Wait for the start: running and still at work. Resuming a running thread
  // only reports its id.
  std::atomic<int> runs{0};
  {
    Gate release;
    FnThread t(&registry, [&](FnThread&) {
      ++runs;
      release.Wait();
    });
    unsigned id = 0;
    unsigned handle = 0;
    ASSERT_TRUE(t.Resume(rmWaitStarted, id, handle));
    EXPECT_TRUE(t.Running());
    EXPECT_FALSE(t.Terminated());
    EXPECT_EQ(id, t.ThreadID());
    EXPECT_NE(handle, 0u);
    unsigned again = 0;
    EXPECT_TRUE(t.Resume(rmWaitFinished, again));
    EXPECT_EQ(again, id);
    release.Open();
  }
  EXPECT_EQ(runs, 1);

  // Wait for the end: the work is done and the thread has left the registry.
  {
    std::atomic<bool> worked{false};
    std::atomic<unsigned> idInside{0};
    FnThread t(&registry, [&](FnThread&) {
      idInside = vekThreadId();
      worked = true;
    });
    unsigned id = 0;
    ASSERT_TRUE(t.Resume(rmWaitFinished, id));
    EXPECT_TRUE(worked);
    EXPECT_TRUE(t.Terminated());
    EXPECT_FALSE(t.Linked());
    EXPECT_EQ(id, idInside.load());
  }
  EXPECT_TRUE(testhooks::Logs().empty());
}

TEST_F(ThreadsTest, StackSizeSeenFromInside) {
  struct Case {
    unsigned long stackUnit;
    size_t bytes;
  };
  const Case cases[] = {{0, 6u << 20}, {0x200000, 12u << 20}};
  for (const Case& c : cases) {
    size_t seen = 0;
    FnThread t(
        &registry,
        [&](FnThread&) {
          pthread_attr_t attr;
          ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
          pthread_attr_getstacksize(&attr, &seen);
          pthread_attr_destroy(&attr);
        },
        ttThread, false, c.stackUnit);
    EXPECT_EQ(t.StackSize(), c.bytes);
    unsigned id = 0;
    ASSERT_TRUE(t.Resume(rmWaitFinished, id));
    // The C library may hand over a cached stack that is larger still; 12 MiB
    // is above its default of 8 MiB.
    EXPECT_GE(seen, c.bytes) << c.stackUnit;
  }
}

TEST_F(ThreadsTest, RefusedStackSizeIsAFatalLine) {
  FnThread t(&registry, [](FnThread&) {}, ttThread, false, 1);  // 6 bytes
  unsigned id = 7;
  EXPECT_FALSE(t.Resume(rmWaitFinished, id));
  EXPECT_EQ(id, 0u);
  EXPECT_FALSE(t.Running());
  const auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 1u);
  const std::string tail = "[Thread " + std::to_string(vekThreadId()) + "] SetStackSize Failed - Error 22 - " +
                           GetOSerrnoStr(22) + "\n";
  EXPECT_EQ(logs[0].text.rfind("\n[FATAL][SERVER] [", 0), 0u) << logs[0].text;
  EXPECT_NE(logs[0].text.find("]" + tail), std::string::npos) << logs[0].text;
}

TEST_F(ThreadsTest, NullRegistryAsserts) {
  auto e = CatchAssert([] { FnThread t(nullptr, [](FnThread&) {}); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->file, "threads.cpp");
  EXPECT_EQ(e->line, 1475u);
  EXPECT_EQ(e->message, nullptr);
}

TEST_F(ThreadsTest, EscapedExceptionIsPrintedAndTheThreadEndsNormally) {
  const std::vector<std::string> block = {
      "\n****************************************\n",
      "*** Unexpected exception found ***\n",
      "*** tThread::DoExecute() ***\n",
      "\n****************************************\n",
      "Please, contact ORVANE Technology Department.\n",
  };
  const std::function<void(FnThread&)> throwers[] = {
      [](FnThread&) { throw std::runtime_error("lost"); },
      [](FnThread&) { DoAssert("here.cpp", 1, "engine assertion", 1); },  // the heap object is deleted
  };
  for (const auto& body : throwers) {
    testhooks::Clear();
    FnThread t(&registry, body);
    unsigned id = 0;
    ASSERT_TRUE(t.Resume(rmWaitFinished, id));
    EXPECT_TRUE(t.Terminated());
    EXPECT_FALSE(t.Linked());
    EXPECT_EQ(testhooks::Prints(), block);
  }
}

std::atomic<unsigned> exitedId{0};
void OnThreadExit(unsigned id) { exitedId = id; }

// Remembers the threads it was told about.
class Observer : public FnThread {
 public:
  using FnThread::FnThread;
  void Notification(tThread* done, bool forcedStop) override {
    told.push_back(done);
    toldForced = forcedStop;
  }
  // `other` is told when this thread is done.
  void Add(tThread* other) {
    tCSLocker hold(lock);
    observers.Add(other);
  }
  std::vector<tThread*> told;
  bool toldForced = false;
};

TEST_F(ThreadsTest, DoneThreadTellsObserversAndTheExitHook) {
  Observer watcher(&registry, [](FnThread&) {});
  Observer worker(&registry, [](FnThread& self) { self.Terminate(true); });
  worker.Add(&watcher);
  tThread::pGlbThreadExitFn = OnThreadExit;
  unsigned id = 0;
  ASSERT_TRUE(worker.Resume(rmWaitFinished, id));
  // The finished semaphore is posted before the observers are told.
  ASSERT_TRUE(worker.done.Wait());
  tThread::pGlbThreadExitFn = nullptr;
  EXPECT_EQ(exitedId, id);
  ASSERT_EQ(watcher.told.size(), 1u);
  EXPECT_EQ(watcher.told[0], &worker);
  EXPECT_TRUE(watcher.toldForced);
}

// Sets a flag in its destructor.
class SelfDeleting : public FnThread {
 public:
  SelfDeleting(tThreadList* registry, Gate& gone) : FnThread(registry, [](FnThread&) {}, ttThread, true), gone_(gone) {}
  ~SelfDeleting() override { gone_.Open(); }

 private:
  Gate& gone_;
};

TEST_F(ThreadsTest, DeleteAtEndThreadDeletesItself) {
  for (eResumeType mode : {rmNoWait, rmWaitStarted, rmWaitFinished}) {
    Gate gone;
    auto* t = new SelfDeleting(&registry, gone);
    unsigned id = 0;
    ASSERT_TRUE(t->Resume(mode, id));
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(gone.Wait()) << mode;
  }
  EXPECT_TRUE(testhooks::Logs().empty());
}

// Exposes the signal context to its body.
class Guarded : public FnThread {
 public:
  using FnThread::FnThread;
  void Attach(tSignalContext* c) { signalContext = c; }
};

TEST_F(ThreadsTest, SignalFramesAreRegisteredAroundTheRun) {
  tManageSignal none(nullptr, "x.cpp", 3);
  EXPECT_EQ(none.context, nullptr);
  EXPECT_EQ(none.previous, nullptr);

  tSignalContext context;
  tManageSignal outer(&context, "outer.cpp", 10);
  EXPECT_EQ(context.frames, &outer);
  std::string fileInside;
  int lineInside = 0;
  tManageSignal* previousInside = nullptr;
  Guarded t(&registry, [&](FnThread&) {
    fileInside = context.frames->file;
    lineInside = context.frames->line;
    previousInside = context.frames->previous;
  });
  t.Attach(&context);
  unsigned id = 0;
  ASSERT_TRUE(t.Resume(rmWaitFinished, id));
  EXPECT_EQ(fileInside, "threads.cpp");
  EXPECT_EQ(lineInside, 1964);
  EXPECT_EQ(previousInside, &outer);
  EXPECT_EQ(context.frames, &outer);  // put back after the run
}

TEST_F(ThreadsTest, WorkerForwardsToItsApplication) {
  struct App : tThreadApp {
    const char* clName() override { return "tApp"; }
    bool getMonitorInfo(TMemoryStream*, bool) override { return true; }
    void SendUserMsg(tString& text) override { messages += text.Str(); }
    void ClearUserMsgList() override { ++clears; }
    void DoAppKill() override { ++kills; }
    void DoKill() override { ++kills; }
    tString ComputerName() override { return tString("PC-1"); }
    tString UserName() override { return tString("ana"); }
    void Terminate(bool force) override { ++terminates; }
    std::string messages;
    int clears = 0, kills = 0, terminates = 0;
  };
  struct Worker : tWThreadBase {
    using tWThreadBase::tWThreadBase;
    tThreadApp* GetSockApp() override { return app; }
    tCriticalSection& Lock() { return appLock; }
    tThreadApp* app = nullptr;
  };
  Worker w(&registry, false);
  EXPECT_STREQ(w.clName(), "tWThreadBase");
  EXPECT_STREQ(w.ComputerName().Str(), "");
  EXPECT_FALSE(w.getMonitorInfo(nullptr, false));
  EXPECT_EQ(w.Execute(), 0);

  App app;
  w.app = &app;
  w.SetType(ttRestServerThread);
  w.SetMonitorEnabled(true);
  EXPECT_EQ(w.Type(), ttRestServerThread);
  EXPECT_TRUE(w.isMonitorEnabled());
  EXPECT_STREQ(w.clName(), "tApp");
  EXPECT_STREQ(w.ComputerName().Str(), "PC-1");
  EXPECT_STREQ(w.UserName().Str(), "ana");
  tString hello("hello");
  w.SendUserMsg(hello);
  w.ClearUserMsgList();
  w.DoAppKill();
  w.DoKill();
  EXPECT_EQ(app.messages, "hello");
  EXPECT_EQ(app.clears, 1);
  EXPECT_EQ(app.kills, 2);
  EXPECT_TRUE(w.getMonitorInfo(nullptr, false));

  // The monitor question never waits for the worker's lock.
  Gate held, release;
  std::thread holder([&] {
    w.Lock().Enter();
    held.Open();
    release.Wait();
    w.Lock().Exit();
  });
  held.Wait();
  EXPECT_FALSE(w.getMonitorInfo(nullptr, false));
  release.Open();
  holder.join();

  // Terminate goes to the application once; a terminated worker ignores it.
  w.Terminate(false);
  w.Terminate(true);
  EXPECT_EQ(app.terminates, 1);
  EXPECT_TRUE(w.Terminated());
  EXPECT_FALSE(w.Forced());
}

}  // namespace
