#include "lib_base/memacct.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Accounting runs only in the server's main phase, which this system never
// enters: the switches answer, the counters stay 0.
TEST(MemAccount, StaysZeroOutsideTheMainPhase) {
  EXPECT_FALSE(vekGetMemUsedActived());
  vekSetMemUsedActived(true);
  EXPECT_TRUE(vekGetMemUsedActived());
  vekSetMemUsedActivedRuntime(true);

  void* block = malloc(1000);
  VEKFreeMemPtrGen(block);
  VEKFreeMemSize(1000);
  VEKAddMemPtrGen(block);
  free(block);
  veksetusedmemleak(12345);
  EXPECT_EQ(vekgetusedmem(), 0);
  EXPECT_EQ(vekgetusedmemleak(), 0);

  tMemAccount perThread;
  perThread.runtime = true;
  perThread.used = 500;
  EXPECT_EQ(tmi::thread::getMemoryForThread(&perThread), 0);
  EXPECT_EQ(tmi::thread::getMemoryForThread(nullptr), 0);

  vekSetMemUsedActived(false);
  EXPECT_FALSE(vekGetMemUsedActived());
  EXPECT_EQ(vekgetusedmemleak(), 0);
}

}  // namespace
