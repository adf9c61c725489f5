#include "lib_base/generichashmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "lib_base/partowhash.h"

namespace {

struct Key {
  uint64_t a = 0;
  uint64_t b = 0;
  static Key Empty() { return {}; }
  static Key Deleted() { return {~uint64_t{0}, 0}; }
};
using Map = tGenericHashMap<Key, int, PartowHash>;

TEST(GenericHashMap, KeysAreWholeByteStringsAndTheReservedOnesAreRefused) {
  Map map;
  EXPECT_EQ(map.BucketCount(), 32u);
  const struct {
    Key key;
    bool stored;
  } cases[] = {
      {{0, 1}, true},
      {{1, 0}, true},                       // the same bytes in the other word: another key
      {{0, 1}, false},                      // already there
      {{0, 0}, false},                      // the empty-slot key
      {{~uint64_t{0}, 0}, false},           // the deleted-slot key
      {{~uint64_t{0}, 1}, true},            // only the whole deleted key is reserved
  };
  int value = 0;
  for (const auto& c : cases) EXPECT_EQ(map.Insert(c.key, ++value), c.stored) << c.key.a << "," << c.key.b;
  EXPECT_EQ(map.Count(), 3u);
  ASSERT_NE(map.Find({0, 1}), nullptr);
  EXPECT_EQ(*map.Find({0, 1}), 1);  // the refused second insert left the first value
  EXPECT_EQ(*map.Find({~uint64_t{0}, 1}), 6);
  EXPECT_EQ(map.Find({0, 0}), nullptr);
  EXPECT_EQ(map.Find({~uint64_t{0}, 0}), nullptr);
  EXPECT_EQ(map.Find({2, 2}), nullptr);
}

TEST(GenericHashMap, GrowsWithItsEntriesAndClearsToItsSmallestSize) {
  Map map;
  for (uint64_t i = 1; i <= 1000; ++i) ASSERT_TRUE(map.Insert({i, i * 7}, static_cast<int>(i)));
  EXPECT_EQ(map.Count(), 1000u);
  EXPECT_GE(map.BucketCount(), 2000u);  // never more than half full
  std::set<uint64_t> seen;
  long sum = 0;
  map.ForEach([&](const Key& key, int& value) {
    seen.insert(key.a);
    sum += value;
  });
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_EQ(sum, 500500);
  for (uint64_t i = 1; i <= 1000; ++i) ASSERT_NE(map.Find({i, i * 7}), nullptr);
  map.Clear();
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_LT(map.BucketCount(), 32u);
  EXPECT_EQ(map.Find({5, 35}), nullptr);
  EXPECT_TRUE(map.Insert({5, 35}, 1));
}

}  // namespace
