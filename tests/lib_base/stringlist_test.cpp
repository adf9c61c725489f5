#include "lib_base/stringlist.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(StringList, Operations) {
  tStringList list;
  EXPECT_EQ(list.Find("x"), -1);
  EXPECT_FALSE(list.AddString(nullptr));
  EXPECT_TRUE(list.AddString("alpha"));
  EXPECT_TRUE(list.AddString("beta"));
  EXPECT_TRUE(list.AddString("gamma"));
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_STREQ(list.GetString(1), "beta");
  EXPECT_EQ(list.GetString(3), nullptr);
  EXPECT_EQ(list.GetString(-1), nullptr);

  int offset = -1;
  EXPECT_STREQ(list.GetString("ph", &offset), "alpha");
  EXPECT_EQ(offset, 2);
  EXPECT_EQ(list.GetString("zz", &offset), nullptr);
  EXPECT_EQ(list.GetString(nullptr, &offset), nullptr);

  EXPECT_TRUE(list.Exists("gamma"));
  EXPECT_FALSE(list.Exists("gam"));
  EXPECT_EQ(list.Find("gamma"), 2);

  EXPECT_TRUE(list.DeleteString(0));
  EXPECT_FALSE(list.DeleteString(5));
  EXPECT_STREQ(list.GetString(0), "beta");
  EXPECT_TRUE(list.DeleteString(1));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_TRUE(list.AddString("delta"));
  EXPECT_STREQ(list.GetString(1), "delta");

  tStringList copy(list);
  tStringList assigned;
  assigned.AddString("old");
  assigned = list;
  assigned = assigned;
  for (const tStringList* l : {&copy, &assigned}) {
    ASSERT_EQ(l->GetCount(), 2);
    EXPECT_STREQ(l->GetString(0), "beta");
    EXPECT_STREQ(l->GetString(1), "delta");
  }
  EXPECT_TRUE(list.ClearList());
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(copy.GetCount(), 2);
}

TEST(StringList, ConcurrentUse) {
  tStringList list;
  tStringList other;
  other.AddString("x");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        list.AddString(t % 2 ? "odd" : "even");
        // Lists assigned to each other at the same time must not deadlock.
        if (t == 0) list = other;
        if (t == 1) other = list;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_GE(list.GetCount(), 1);
}

}  // namespace
