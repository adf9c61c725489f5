#include "vm/initglbs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib_base/ipclist.h"
#include "lib_base/threads.h"
#include "test_hooks.h"
#include "thread_helpers.h"

namespace {

class InitGlbsTest : public HookedTest {};

TEST_F(InitGlbsTest, OwnsTheRegistryAndTheRendezvousList) {
  std::atomic<bool> stopped{false};
  FnThread* worker = nullptr;
  {
    InitGlbs init;
    ASSERT_NE(glbThreadList, nullptr);
    ASSERT_NE(glbIPCList, nullptr);
    worker = new FnThread(
        glbThreadList,
        [&](FnThread& self) {
          self.stopAsked.Wait();
          stopped = true;
        },
        ttJobThread);
    unsigned id = 0;
    ASSERT_TRUE(worker->Resume(rmWaitStarted, id));
    EXPECT_EQ(glbThreadList->FindThread(id), worker);
  }  // stops every registered thread, then deletes both
  EXPECT_TRUE(stopped);
  EXPECT_EQ(glbThreadList, nullptr);
  EXPECT_EQ(glbIPCList, nullptr);
  EXPECT_NE(testhooks::AllLogText().find("All Threads Stopped Successfully"), std::string::npos);
  delete worker;
}

}  // namespace
