// The engine's run memory: block pools whose blocks may outlive the run or
// the run memory itself, blocks made outside any run, and shared texts.
#include "compiler/norelpre/runmemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using precomp::RunText;
using precomp::SetRunText;
using precomp::tBlockPool;
using precomp::tRunMemory;
using precomp::tRunScope;

// Fills a block so that a block handed out twice, or freed under a live
// owner, shows as overwritten bytes (and to ASan as a bad access).
void* Filled(size_t size, unsigned char byte) {
  void* block = tBlockPool::Allocate(size);
  memset(block, byte, size);
  return block;
}

bool Holds(const void* block, size_t size, unsigned char byte) {
  const auto* p = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < size; ++i)
    if (p[i] != byte) return false;
  return true;
}

TEST(RunMemoryTest, BlocksOfARunAreDistinctAndCounted) {
  tRunMemory memory;
  std::vector<std::pair<void*, size_t>> blocks;
  {
    tRunScope scope(&memory);
    // Sizes across the steps, one beyond the largest pooled size (a heap
    // block), many of each so that more than one chunk is carved.
    const size_t sizes[] = {1, 8, 16, 24, 100, 496, 504, 4000};
    int n = 0;
    for (int round = 0; round < 200; ++round)
      for (size_t size : sizes) blocks.emplace_back(Filled(size, static_cast<unsigned char>(n++)), size);
  }
  EXPECT_EQ(memory.pool->Live(), 200 * 7);  // the 4000-byte blocks are the heap's
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_TRUE(Holds(blocks[i].first, blocks[i].second, static_cast<unsigned char>(i))) << i;
  // Released outside the run: each block finds its pool by its header.
  for (auto& [block, size] : blocks) tBlockPool::Release(block, size);
  EXPECT_EQ(memory.pool->Live(), 0);
}

TEST(RunMemoryTest, ReleasedBlocksAreReusedBySize) {
  tRunMemory memory;
  tRunScope scope(&memory);
  void* a = tBlockPool::Allocate(40);
  tBlockPool::Release(a, 40);
  EXPECT_EQ(tBlockPool::Allocate(40), a);  // the same step
  void* b = tBlockPool::Allocate(200);
  EXPECT_NE(b, a);
  tBlockPool::Release(b, 200);
  tBlockPool::Release(a, 40);
  tBlockPool::Release(nullptr, 40);  // a null block is no block
  EXPECT_EQ(memory.pool->Live(), 0);
}

TEST(RunMemoryTest, PoolOutlivesItsRunMemoryUntilTheLastBlockIsBack) {
  std::vector<void*> blocks;
  {
    auto memory = std::make_unique<tRunMemory>();
    tRunScope scope(memory.get());
    for (int i = 0; i < 3000; ++i) blocks.push_back(Filled(48, 0x5A));
    // The run ends with blocks still out: the chunks must stay.
    memory->EndRun();
    for (void* block : blocks) EXPECT_TRUE(Holds(block, 48, 0x5A));
  }  // the run memory goes; its pool is orphaned, not freed
  for (void* block : blocks) ASSERT_TRUE(Holds(block, 48, 0x5A));
  for (size_t i = 0; i + 1 < blocks.size(); ++i) tBlockPool::Release(blocks[i], 48);
  EXPECT_TRUE(Holds(blocks.back(), 48, 0x5A));
  tBlockPool::Release(blocks.back(), 48);  // the pool goes with this one (ASan, LSan watch)
}

TEST(RunMemoryTest, TrimKeepsChunksWhileBlocksAreOut) {
  tRunMemory memory;
  tRunScope scope(&memory);
  void* kept = Filled(64, 0x11);
  memory.pool->Trim();
  EXPECT_TRUE(Holds(kept, 64, 0x11));
  void* next = Filled(64, 0x22);
  EXPECT_TRUE(Holds(kept, 64, 0x11));
  tBlockPool::Release(next, 64);
  tBlockPool::Release(kept, 64);
  memory.pool->Trim();  // all back: the chunks go, and the pool carves anew
  void* again = Filled(64, 0x33);
  EXPECT_EQ(memory.pool->Live(), 1);
  tBlockPool::Release(again, 64);
}

TEST(RunMemoryTest, ARewoundPoolCarvesItsChunksAgain) {
  tRunMemory memory;
  tRunScope scope(&memory);
  // Enough blocks for several chunks, in a mix of sizes.
  const size_t sizes[] = {24, 72, 200, 496};
  auto run = [&](std::vector<void*>& blocks, unsigned char byte) {
    for (int i = 0; i < 6000; ++i) blocks.push_back(Filled(sizes[i % 4], byte));
  };
  std::vector<void*> first;
  run(first, 0x61);
  for (size_t i = 0; i < first.size(); ++i) tBlockPool::Release(first[i], sizes[i % 4]);
  memory.EndRun();  // every block back: the chunks stay for the next run
  std::vector<void*> second;
  run(second, 0x62);
  EXPECT_EQ(second, first);  // the same blocks, in the same order
  for (size_t i = 0; i < second.size(); ++i) ASSERT_TRUE(Holds(second[i], sizes[i % 4], 0x62)) << i;

  // A block still out when the run ends: nothing is carved again over it.
  void* kept = second.back();
  second.pop_back();
  for (size_t i = 0; i < second.size(); ++i) tBlockPool::Release(second[i], sizes[i % 4]);
  memory.EndRun();
  std::vector<void*> third;
  run(third, 0x63);
  EXPECT_TRUE(Holds(kept, sizes[(first.size() - 1) % 4], 0x62));
  for (size_t i = 0; i < third.size(); ++i) {
    ASSERT_NE(third[i], kept);
    tBlockPool::Release(third[i], sizes[i % 4]);
  }
  tBlockPool::Release(kept, sizes[(first.size() - 1) % 4]);
  EXPECT_EQ(memory.pool->Live(), 0);
  memory.pool->Trim();  // the kept chunks go too (LSan watches)
}

TEST(RunMemoryTest, BlocksMadeOutsideARunGoBackToTheHeapFromInsideOne) {
  void* outside = Filled(32, 0x44);
  tRunMemory memory;
  {
    tRunScope scope(&memory);
    void* inside = Filled(32, 0x55);
    EXPECT_EQ(memory.pool->Live(), 1);
    tBlockPool::Release(outside, 32);  // a heap block: not counted, not pooled
    EXPECT_EQ(memory.pool->Live(), 1);
    void* reused = tBlockPool::Allocate(32);  // from the pool, never the freed heap block
    EXPECT_NE(reused, outside);
    EXPECT_EQ(memory.pool->Live(), 2);
    tBlockPool::Release(reused, 32);
    tBlockPool::Release(inside, 32);
  }
  EXPECT_EQ(memory.pool->Live(), 0);
}

TEST(RunMemoryTest, ScopesNestAndRestore) {
  tRunMemory outer;
  tRunMemory inner;
  EXPECT_EQ(tRunScope::Current(), nullptr);
  {
    tRunScope a(&outer);
    {
      tRunScope b(&inner);
      EXPECT_EQ(tRunScope::Current(), &inner);
      void* block = tBlockPool::Allocate(16);
      EXPECT_EQ(inner.pool->Live(), 1);
      tRunScope none(nullptr);
      tBlockPool::Release(block, 16);  // back to inner, though no run is current
      EXPECT_EQ(inner.pool->Live(), 0);
    }
    EXPECT_EQ(tRunScope::Current(), &outer);
  }
  EXPECT_EQ(tRunScope::Current(), nullptr);
}

TEST(RunMemoryTest, TextsAreSharedInARunAndOwnOutsideIt) {
  const char line[] = "LOCAL nTotal nTotal";
  tString a = RunText(line + 6, 6);
  tString b = RunText(line + 13, 6);
  EXPECT_STREQ(a.Str(), "nTotal");
  EXPECT_NE(a.Str(), b.Str());  // no run: each its own string
  EXPECT_STREQ(RunText(line, 0).Str(), "");

  tString kept;
  {
    tRunMemory memory;
    tRunScope scope(&memory);
    tString x = RunText(line + 6, 6);
    tString y = RunText(line + 13, 6);
    EXPECT_STREQ(x.Str(), "nTotal");
    EXPECT_EQ(x.Str(), y.Str());  // one shared buffer
    EXPECT_NE(RunText(line, 5).Str(), x.Str());
    // Many distinct texts make the table grow; each keeps its bytes.
    std::vector<tString> many;
    for (int i = 0; i < 5000; ++i) {
      const std::string t = "name" + std::to_string(i);
      many.push_back(RunText(t.c_str(), static_cast<int>(t.size())));
    }
    for (int i = 0; i < 5000; ++i) ASSERT_STREQ(many[i].Str(), ("name" + std::to_string(i)).c_str());
    const std::string t = "name4999";
    EXPECT_EQ(RunText(t.c_str(), static_cast<int>(t.size())).Str(), many[4999].Str());
    SetRunText(kept, line + 6, 6);
    EXPECT_EQ(kept.Str(), x.Str());
    SetRunText(y, line, 0);
    EXPECT_STREQ(y.Str(), "");
    memory.EndRun();  // the table lets go; the strings keep their buffers
    EXPECT_STREQ(x.Str(), "nTotal");
  }
  EXPECT_STREQ(kept.Str(), "nTotal");  // outlives its run memory
  SetRunText(kept, line, 5);
  EXPECT_STREQ(kept.Str(), "LOCAL");
}

}  // namespace
