// One small record per source file for semantic highlighting, for the ten
// files asked for most recently made, and the filter of highlighted files.
//
// Threads: only the query-database thread uses it.
#pragma once

#include <memory>
#include <string>

#include "orvanels/lru_cache.h"
#include "orvanels/match.h"

struct SemanticHighlightSymbolCache {
  struct Entry {
    SemanticHighlightSymbolCache* owner;
    std::string path;  // as asked for
  };

  SemanticHighlightSymbolCache() : cache(10) {}

  // Rebuilds the file filter from the highlight white and black lists.
  void Init();
  // The record of `path`, made on demand. A lookup does not count as a use,
  // so a full cache drops the record made longest ago.
  std::shared_ptr<Entry> GetCacheForFile(const std::string& path);

  LruCache<std::string, Entry> cache;
  std::unique_ptr<GroupMatch> filter;
};
