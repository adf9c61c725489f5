#include "lib_base/partowhash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PartowHash, KnownValues) {
  const struct {
    const char* text;
    unsigned hash;
  } cases[] = {
      {"", 0u},
      {"a", 97u},
      {"ab", 1650u},  // 97 * 16 + 98
      {"\xE9", 268435225u},  // the byte counts as -23, not 233
      {"The quick brown fox jumps over the lazy dog", 69733463u},  // the high nibble folds back
      {"caf\xE9 au lait", 249720164u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartowHash::hash(c.text), c.hash) << c.text;
    EXPECT_EQ(PartowHash::hash_data(c.text, strlen(c.text)), c.hash) << c.text;
  }
  EXPECT_EQ(PartowHash::hash(nullptr), 0u);
  EXPECT_EQ(PartowHash::hash_data("a\0b", 3), 24930u);  // bytes past a NUL count
  EXPECT_EQ(PartowHash::hash_data("abc", 0), 0u);
}

}  // namespace
