#include "lib_base/symtab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/threadid.h"
#include "test_hooks.h"

using ::testing::MatchesRegex;

namespace {

class SymTabTest : public HookedTest {};

TEST_F(SymTabTest, InternsOnce) {
  tSymTab table;
  const char* abc = table.getSymTabRef("abc", 0);
  std::string copy("abc");
  EXPECT_EQ(table.getSymTabRef(copy.c_str(), 0), abc);
  const char* upper = table.getSymTabRef("abc", 1);
  EXPECT_NE(upper, abc);
  EXPECT_STREQ(upper, "ABC");
  EXPECT_EQ(table.getSymTabRef("ABC", 0), upper);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.storedBytes, 6u);
  EXPECT_EQ(table.lookups, 4u);

  EXPECT_EQ(table.getSymTabRef(nullptr, 0), nullptr);
  const char* empty = table.getSymTabRef("", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(table.Count(), 2);  // the empty text is not stored
}

TEST_F(SymTabTest, PageRules) {
  struct Case {
    int length;
    int pages;     // pages after storing the name into a fresh table
    int lastSize;  // size of the page that holds it
  };
  const Case cases[] = {
      {524276, 1, 524288},  // the largest name of a standard page (10 reserved bytes, terminator, spare byte)
      {600000, 3, 600012},  // its own page, after two standard pages that stay empty
  };
  for (const Case& c : cases) {
    tSymTab table;
    const std::string name(static_cast<size_t>(c.length), 'n');
    const char* stored = table.getSymTabRef(name.c_str(), 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(strlen(stored), static_cast<size_t>(c.length));
    EXPECT_EQ(table.pages.Count(), c.pages) << c.length;
    EXPECT_EQ(table.pages.Newest()->item->size, c.lastSize) << c.length;
    EXPECT_EQ(stored, table.pages.Newest()->item->data + 10);
  }

  tSymTab table;
  const std::string awkward(524280, 'a');  // fits neither a standard page nor a page of its own size
  auto e = CatchAssert([&] { table.getSymTabRef(awkward.c_str(), 0); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Cannot allocate a new char page size with actual object");
  EXPECT_STREQ(e->file, "../lib_base/symtab.hpp");
  // The failed lookup leaves the table usable.
  EXPECT_STREQ(table.getSymTabRef("after", 0), "after");
}

TEST_F(SymTabTest, NamesShareAPageUntilItIsFull) {
  tSymTab table;
  const std::string big(524270, 'b');
  table.getSymTabRef(big.c_str(), 0);  // 524,278 free, 524,271 used
  table.getSymTabRef("xyz", 0);        // 7 free: fits
  EXPECT_EQ(table.pages.Count(), 1);
  table.getSymTabRef("uvwxy", 0);      // 3 free: a new page
  EXPECT_EQ(table.pages.Count(), 2);
  EXPECT_EQ(table.pages.Oldest()->item->names, 2);
}

TEST_F(SymTabTest, SortedAndSearchable) {
  tSymTab table;
  std::set<std::string> names;
  for (int i = 0; i < 1100; ++i) {
    // A scrambled order; the last 100 names end in a high byte, which sorts after ASCII.
    std::string name = "n" + std::to_string((i * 7919) % 1000);
    if (i >= 1000) name = "n" + std::to_string(i - 1000) + "\xE9";
    names.insert(name);
    table.getSymTabRef(name.c_str(), 0);
  }
  ASSERT_EQ(table.Count(), static_cast<int>(names.size()));
  int i = 0;
  for (const std::string& n : names) EXPECT_STREQ(table.Name(i++), n.c_str());  // std::string orders bytes unsigned

  int index = -1;
  EXPECT_FALSE(table.Find("n0a", index));
  EXPECT_STREQ(table.Name(index - 1), "n0");
  EXPECT_STREQ(table.Name(index), "n0\xE9");
  EXPECT_FALSE(table.Find("", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(table.Find("zzz", index));
  EXPECT_EQ(index, table.Count());
  EXPECT_TRUE(table.Find("n5", index));
  EXPECT_STREQ(table.Name(index), "n5");
}

TEST_F(SymTabTest, CollisionIsFatal) {
  tSymTab table;
  table.useLock = 0;
  table.owner = 77;
  table.busy = 1;  // another lookup is running without the lock
  auto e = CatchAssert([&] { table.getSymTabRef("abc", 0); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "*** GETSYMTABREF COLLISION ***");
  auto logs = testhooks::Logs();
  ASSERT_GE(logs.size(), 1u);
  EXPECT_THAT(logs[0].text, MatchesRegex("\n\\[FATAL\\]\\[SERVER\\] \\[[0-9/]+ [0-9:]+\\]getSymTabRef Collision at " +
                                         std::to_string(vekThreadId()) + " Owner 77\n"));
  EXPECT_EQ(table.busy, 1);  // the running lookup still owns it
}

TEST_F(SymTabTest, ManyThreadsInternTheSameNames) {
  tSymTab table;
  std::vector<std::vector<const char*>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) seen[static_cast<size_t>(t)].push_back(table.getSymTabRef(("s" + std::to_string(i)).c_str(), 0));
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(table.Count(), 400);
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[static_cast<size_t>(t)], seen[0]);
  EXPECT_TRUE(testhooks::Logs().empty());
}

}  // namespace
