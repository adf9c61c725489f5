#include "lib_base/vekmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TrackedAllocation, ForwardsToTheAllocator) {
  void* grown = _vekrealloc(nullptr, 16, mtArray, "t.cpp", 1);  // a null block: a new one
  ASSERT_NE(grown, nullptr);
  memset(grown, 1, 16);
  grown = _vekrealloc(grown, 64, mtArray, "t.cpp", 2);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(grown)[15], 1);
  _vekfree(grown, mtArray, "t.cpp", 3);
  _vekfree(nullptr, mtArray, "t.cpp", 4);

  auto* zeros = static_cast<unsigned char*>(_vekcalloc(8, 4, 99, "t.cpp", 5));
  ASSERT_NE(zeros, nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(zeros[i], 0);
  _vekfree(zeros, 99, "t.cpp", 6);
}

}  // namespace
