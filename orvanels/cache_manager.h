// The index cache, as far as the language-server core holds it.
#pragma once

// Stand-in until the project indexer brings the real cache (RealCacheManager).
struct ICacheManager {
  virtual ~ICacheManager() = default;
};
