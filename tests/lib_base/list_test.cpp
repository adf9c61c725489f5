#include "lib_base/list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <vector>

#include "test_hooks.h"

namespace {

class ListTest : public HookedTest {};

// Counts its destructions.
struct Counted {
  explicit Counted(int* deaths_) : deaths(deaths_) {}
  virtual ~Counted() { ++*deaths; }
  int* deaths;
};

TEST_F(ListTest, CapacityGrowsByTheSteps) {
  tArray<int> array;
  std::vector<int> capacities;
  int value = 0;
  for (int i = 0; i < 143; ++i) {
    array.Add(&value);
    if (capacities.empty() || capacities.back() != array.Capacity()) capacities.push_back(array.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{2, 4, 6, 8, 10, 26, 42, 58, 74, 92, 115, 143}));

  tArray<int> large;
  large.SetCount(131073);
  large.Add(&value);  // a tenth from 131,073 on
  EXPECT_EQ(large.Capacity(), 131073 + 13107);
  tArray<int> quarter;
  quarter.SetCount(131072);
  quarter.Add(&value);
  EXPECT_EQ(quarter.Capacity(), 131072 + 32768);
}

TEST_F(ListTest, AccessErrorsAssertWithoutMessage) {
  int a = 1, b = 2;
  struct Case {
    const char* name;
    void (*call)(tArray<int>&);
  };
  const Case cases[] = {
      {"index past count", [](tArray<int>& x) { x.Get(2); }},
      {"negative index", [](tArray<int>& x) { x.Get(-1); }},
      {"insert at count", [](tArray<int>& x) { x.Insert(nullptr, 2); }},
      {"exchange out of range", [](tArray<int>& x) { x.Exchange(0, 2); }},
      {"remove past count", [](tArray<int>& x) { x.Remove(2); }},
      {"capacity below count", [](tArray<int>& x) { x.SetCapacity(1); }},
      {"capacity 0 on a non-empty array", [](tArray<int>& x) { x.SetCapacity(0); }},
      {"negative count", [](tArray<int>& x) { x.SetCount(-1); }},
  };
  for (const Case& c : cases) {
    tArray<int> array;
    array.Add(&a);
    array.Add(&b);
    auto e = CatchAssert([&] { c.call(array); });
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->message, nullptr) << c.name;
    EXPECT_STREQ(e->file, "list.hpp") << c.name;
    EXPECT_EQ(array.Count(), 2) << c.name;
  }
  tArray<int> empty;
  EXPECT_TRUE(CatchAssert([&] { empty.Get(0); }));
  EXPECT_TRUE(CatchAssert([&] { empty.RemoveLast(); }));
}

TEST_F(ListTest, Operations) {
  int v[5] = {0, 1, 2, 3, 4};
  tArray<int> array;
  array.Add(&v[0]);
  array.Add(&v[2]);
  array.Insert(&v[1], 1);
  EXPECT_EQ(array[0], &v[0]);
  EXPECT_EQ(array[1], &v[1]);
  EXPECT_EQ(array[2], &v[2]);
  array.Exchange(0, 2);
  EXPECT_EQ(array[0], &v[2]);
  EXPECT_EQ(array[2], &v[0]);
  EXPECT_EQ(array.RemoveLast(), &v[0]);
  EXPECT_EQ(array.Count(), 2);
  array.Add(&v[3]);
  EXPECT_EQ(array.Remove(0), &v[2]);  // the later elements move down
  EXPECT_EQ(array[0], &v[1]);
  EXPECT_EQ(array[1], &v[3]);
  array.Insert(&v[2], 0);
  array.RemoveLast();

  array.SetCount(4);  // new slots are null
  EXPECT_EQ(array[2], nullptr);
  EXPECT_EQ(array[3], nullptr);
  EXPECT_EQ(array.AddFirstFree(&v[3]), 2);
  EXPECT_EQ(array.AddFirstFree(&v[4]), 3);
  EXPECT_EQ(array.AddFirstFree(&v[0]), 4);  // none free: added at the end

  const int capacity = array.Capacity();
  array.SetCapacity(capacity);
  EXPECT_EQ(array.Capacity(), capacity);
  array.Destroy();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 0);
  EXPECT_EQ(array.Items(), nullptr);
}

TEST_F(ListTest, AutoArrayDeletesItsElements) {
  int deaths = 0;
  {
    tAutoArray<Counted> owned;
    for (int i = 0; i < 5; ++i) owned.Add(new Counted(&deaths));
    owned.Add(nullptr);
  }
  EXPECT_EQ(deaths, 5);

  int arrays = 0;
  {
    tAutoArray<Counted> owned(true);
    for (int i = 0; i < 2; ++i) owned.Add(new Counted[3]{Counted(&arrays), Counted(&arrays), Counted(&arrays)});
    EXPECT_EQ(arrays, 0);
  }
  EXPECT_EQ(arrays, 6);
  EXPECT_TRUE(testhooks::Logs().empty());
}

// Destroys the array a second time. That is outside the language's rules (the
// object is gone), so the type check of the call is left out here.
__attribute__((no_sanitize("vptr"))) void DestroyAgain(tAutoArray<Counted>* owned) {
  owned->tAutoArray<Counted>::~tAutoArray();
}

TEST_F(ListTest, DoubleDestructionIsLoggedAndIgnored) {
  int deaths = 0;
  alignas(tAutoArray<Counted>) unsigned char storage[sizeof(tAutoArray<Counted>)];
  auto* owned = new (storage) tAutoArray<Counted>();
  owned->Add(new Counted(&deaths));
  owned->Add(new Counted(&deaths));
  owned->tAutoArray<Counted>::~tAutoArray();
  EXPECT_TRUE(testhooks::Logs().empty());
  DestroyAgain(owned);
  EXPECT_EQ(deaths, 2);
  auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, "\n[WARN ][SERVER] Double delete on tAutoArray - Ignored\n");
  EXPECT_EQ(logs[0].level, 4);
}

int CompareInts(void* a, void* b, void*) {
  const int x = *static_cast<int*>(a);
  const int y = *static_cast<int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

TEST_F(ListTest, QuickSort) {
  std::mt19937 random(7);
  for (int size : {1, 2, 3, 10, 1000}) {
    std::vector<int> values(static_cast<size_t>(size));
    for (int& v : values) v = static_cast<int>(random() % 50);  // with duplicates
    std::vector<int*> items;
    for (int& v : values) items.push_back(&v);
    tAutoSortArray<int>::QuickSort(items.data(), 0, size - 1, nullptr, CompareInts);
    std::vector<int> sorted;
    for (int* p : items) sorted.push_back(*p);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << size;
  }
  int one = 1;
  int* withNull[3] = {&one, nullptr, &one};
  auto e = CatchAssert([&] { tAutoSortArray<int>::QuickSort(withNull, 0, 2, nullptr, CompareInts); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Array element cannot be NULL");
}

TEST_F(ListTest, LinkedList) {
  int deaths = 0;
  Counted* kept = new Counted(&deaths);
  {
    tList<Counted> list;
    list.AddNewest(new Counted(&deaths), true);
    list.AddNewest(kept, false);
    list.AddOldest(new Counted(&deaths), true);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Oldest()->newer->newer->item, kept);
    EXPECT_EQ(list.Newest()->item, kept);
    tNode<Counted>* oldest = list.UnlinkOldest();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Oldest()->older, nullptr);
    delete oldest;
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 2);  // the node that did not own its element left it alone
  delete kept;
  tList<Counted> empty;
  EXPECT_EQ(empty.UnlinkNewest(), nullptr);
}

TEST_F(ListTest, TokList) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"a,,b", ",", {"a", "b"}},
      {",a;b,", ",;", {"a", "b"}},
      {"", ",", {}},
      {"one two", ",", {"one two"}},
  };
  for (const Case& c : cases) {
    tTokList tokens(c.text, c.delimiters);
    std::vector<std::string> got;
    for (tNode<tString>* n = tokens.Oldest(); n; n = n->newer) got.push_back(n->item->Str());
    EXPECT_EQ(got, c.tokens) << c.text;
    EXPECT_EQ(tokens.Count(), static_cast<int>(c.tokens.size()));
  }
}

}  // namespace
