#include "lib_base/tbinarybuffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "lib_base/binarylist.h"
#include "test_hooks.h"

namespace {

TEST(BinaryBuffer, SetLen) {
  tBinaryBuffer b;
  EXPECT_EQ(b.Len(), 0);
  b.SetLen(5);
  ASSERT_NE(b.Data(), nullptr);
  EXPECT_EQ(b.Len(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.Data()[i], 0);
  EXPECT_EQ(b.ref->refCount, 1);
  memcpy(b.Data(), "abcde", 5);
  unsigned char* memory = b.Data();
  b.SetLen(3);  // keeps the memory
  EXPECT_EQ(b.Len(), 3);
  EXPECT_EQ(b.Data(), memory);
  b.SetLen(8);
  EXPECT_EQ(memcmp(b.Data(), "abc\0\0\0\0\0", 8), 0);
}

TEST(BinaryBuffer, SharedStorage) {
  auto* storage = new tBinaryRef();
  storage->SetBuf("xyz", 3);
  {
    tBinaryBuffer first;
    first = storage;
    tBinaryBuffer second;
    second = first.ref;
    EXPECT_EQ(storage->refCount, 2);
    second.SetLen(6);  // changes the storage for both
    EXPECT_EQ(first.Len(), 6);
    second = storage;  // the storage it holds already
    EXPECT_EQ(storage->refCount, 2);
    second = nullptr;
    EXPECT_EQ(storage->refCount, 1);
    EXPECT_EQ(memcmp(first.Data(), "xyz\0\0\0", 6), 0);
  }
  // The last buffer deleted the storage (checked by the leak checker).
}

TEST(BinaryBuffer, SetBufLimits) {
  tBinaryRef ref;
  ref.SetBuf(nullptr, 4);
  EXPECT_EQ(ref.len, 4);
  ref.SetBuf(nullptr, 0);
  EXPECT_EQ(ref.data, nullptr);

  auto negative = CatchAssert([&] { ref.SetBuf(nullptr, -1); });
  ASSERT_TRUE(negative);
  EXPECT_STREQ(negative->message, "Invalid binary buffer");

  ref.SetBuf(nullptr, 2097153);
  auto tooLong = CatchAssert([&] { ref.SetBuf("a", 1); });
  ASSERT_TRUE(tooLong);
  EXPECT_STREQ(tooLong->message, "Invalid binary buffer len");
  EXPECT_EQ(ref.len, 2097153);  // nothing changed
}

// The list owns its buffers; in the array form each element is an array of
// buffers, every one of which gives up its share of the storage.
TEST(BinaryBuffer, AListReleasesItsBuffersStorage) {
  tBinaryRef* storage = new tBinaryRef;
  storage->SetBuf("abc", 3);
  tBinaryBuffer keeper;
  keeper = storage;
  {
    tBinaryList single;
    auto* one = new tBinaryBuffer;
    *one = storage;
    single.Add(one);
    tBinaryList arrays(true);
    auto* pair = new tBinaryBuffer[2];
    pair[0] = storage;
    pair[1] = storage;
    arrays.Add(pair);
    EXPECT_EQ(storage->refCount, 4);
    arrays.Destroy();
    EXPECT_EQ(arrays.Count(), 0);
    EXPECT_EQ(storage->refCount, 2);
  }
  EXPECT_EQ(storage->refCount, 1);
  EXPECT_EQ(memcmp(keeper.Data(), "abc", 3), 0);
}

}  // namespace
