// The small least-recently-used caches: the completion sessions' LruCache and
// the semantic highlight records built on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orvanels/config.h"
#include "orvanels/lru_cache.h"
#include "orvanels/semantic_highlight_symbol_cache.h"

namespace {

using Cache = LruCache<std::string, int>;

std::string Keys(const Cache& cache) {
  std::string keys;
  for (const Cache::Entry& entry : cache.entries()) keys += entry.key + std::to_string(entry.score) + " ";
  return keys;
}

void Put(Cache& cache, const std::string& key) { cache.Insert(key, std::make_shared<int>(0)); }

}  // namespace

TEST(LruCache, UsesDecideWhichEntryAFullCacheDrops) {
  struct Case {
    const char* name;
    void (*uses)(Cache&);
    const char* expected;  // key and score of each entry, in list order
  } cases[] = {
      {"the smallest score goes", [](Cache& c) { Put(c, "d"); }, "b1 c2 d3 "},
      {"TryGet refreshes",
       [](Cache& c) {
         std::shared_ptr<int> out;
         EXPECT_TRUE(c.TryGet("a", &out));
         Put(c, "d");
       },
       "a3 c2 d4 "},
      {"Get does not refresh",
       [](Cache& c) {
         EXPECT_NE(c.Get("a"), nullptr);
         Put(c, "d");
       },
       "b1 c2 d3 "},
      {"TryTake keeps the others in order",
       [](Cache& c) {
         std::shared_ptr<int> out;
         EXPECT_TRUE(c.TryTake("b", &out));
         EXPECT_NE(out, nullptr);
         EXPECT_FALSE(c.TryTake("b", nullptr));
         Put(c, "d");
       },
       "a0 c2 d3 "},
      {"a miss leaves out alone and counts nothing",
       [](Cache& c) {
         std::shared_ptr<int> out = std::make_shared<int>(7);
         EXPECT_FALSE(c.TryGet("x", &out));
         EXPECT_EQ(*out, 7);
         Put(c, "d");
       },
       "b1 c2 d3 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cache cache(3);
    Put(cache, "a");
    Put(cache, "b");
    Put(cache, "c");
    c.uses(cache);
    EXPECT_EQ(Keys(cache), c.expected);
  }
}

TEST(LruCache, TheScoreCounterWrapsByRenumberingInOrderOfUse) {
  Cache cache(3);
  cache.set_next_score(UINT32_MAX - 2);
  Put(cache, "a");  // UINT32_MAX - 2
  Put(cache, "b");  // UINT32_MAX - 1
  Put(cache, "c");  // UINT32_MAX, then the wrap
  EXPECT_EQ(Keys(cache), "a0 b1 c2 ");
  EXPECT_EQ(cache.next_score(), 3u);

  cache.set_next_score(UINT32_MAX);
  std::shared_ptr<int> out;
  EXPECT_TRUE(cache.TryGet("a", &out));  // the newest use: renumbered last
  EXPECT_EQ(Keys(cache), "b0 c1 a2 ");
  Put(cache, "d");  // b is still the least recently used
  EXPECT_EQ(Keys(cache), "c1 a2 d3 ");

  cache.Clear();
  EXPECT_EQ(cache.next_score(), 0u);
  EXPECT_TRUE(cache.entries().empty());
}

TEST(SemanticHighlightSymbolCache, KeepsTheTenRecordsMadeLastWhateverTheirUse) {
  SemanticHighlightSymbolCache cache;
  auto first = cache.GetCacheForFile("/p/0");
  EXPECT_EQ(cache.GetCacheForFile("/p/0"), first);
  EXPECT_EQ(first->owner, &cache);
  EXPECT_EQ(first->path, "/p/0");
  EXPECT_EQ(cache.cache.entries().size(), 1u);

  // Asking for the first path again on the way does not save it.
  for (int i = 1; i <= 10; ++i) {
    cache.GetCacheForFile("/p/" + std::to_string(i));
    EXPECT_EQ(cache.GetCacheForFile("/p/0") == first, i < 10) << i;
  }
  // It was dropped, but stays valid for its holder; a new one is made.
  EXPECT_EQ(first->path, "/p/0");
  auto again = cache.GetCacheForFile("/p/0");
  EXPECT_NE(again, first);
  EXPECT_EQ(cache.cache.Get("/p/1"), nullptr);
  EXPECT_EQ(cache.cache.entries().size(), 10u);

  // No folding of case or of a trailing slash.
  EXPECT_NE(cache.GetCacheForFile("/P/0"), again);
  EXPECT_NE(cache.GetCacheForFile("/p/0/"), again);
}

TEST(SemanticHighlightSymbolCache, InitRebuildsTheFilterFromTheCurrentLists) {
  Config* saved = g_config;
  Config config;
  g_config = &config;
  SemanticHighlightSymbolCache cache;
  EXPECT_EQ(cache.filter, nullptr);
  config.highlight.blacklist = {".*\\.ch"};
  cache.Init();
  EXPECT_FALSE(cache.filter->IsMatch("/a/x.ch"));
  config.highlight.blacklist = {".*\\.norel"};
  cache.Init();
  EXPECT_TRUE(cache.filter->IsMatch("/a/x.ch"));
  EXPECT_FALSE(cache.filter->IsMatch("/a/x.norel"));
  g_config = saved;
}
