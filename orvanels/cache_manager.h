// The index cache, as far as the language-server core holds it.
#pragma once

#include <memory>
#include <optional>
#include <string>

// Stand-in until the project indexer brings the real cache (RealCacheManager):
// it only reads a file's current contents.
struct ICacheManager {
  static std::shared_ptr<ICacheManager> Make();

  virtual ~ICacheManager() = default;
  // The current contents of the file at `path`, or nothing when it cannot be read.
  virtual std::optional<std::string> LoadCachedFileContents(const std::string& path);
};
