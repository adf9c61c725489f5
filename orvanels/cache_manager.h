// The index cache: for each indexed source file, a copy of the indexed text
// and its serialised index, in a folder on disk named by the settings.
//
// For a source file with cache path P (GetCachePath): P holds the indexed
// text, bytes unchanged; P + ".json" holds Serialize's output. The folders
// are neither created nor cleaned here; writing into a missing folder is
// logged and skipped.
//
// Threads: the cache manager holds no state, so any thread may call it; two
// writers of the same source file race on the same two files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "orvanels/index_file.h"

struct ICacheManager {
  // A file-based cache manager.
  static std::shared_ptr<ICacheManager> Make();

  virtual ~ICacheManager() = default;
  // Stores the index's text and its serialised form.
  virtual void WriteToCache(IndexFile& file) = 0;
  // The current contents of the file at `path` itself (not of its cached
  // copy), or nothing when it cannot be read.
  virtual std::optional<std::string> LoadCachedFileContents(const std::string& path) = 0;
  // The cached index of the source file at `path`; null unless both cache
  // files are read and the index is of the current major version.
  virtual std::unique_ptr<IndexFile> RawCacheLoad(const std::string& path) = 0;

  // The settings' cacheDirectory (used as given, so it ends in "/"), then one
  // folder per project root (a second one, with a leading "@", for sources
  // outside it), then the source's path below the root as one file name:
  // "/", "\" and ":" become "@".
  std::string GetCachePath(const std::string& sourceFile) const;
};

struct RealCacheManager : ICacheManager {
  void WriteToCache(IndexFile& file) override;
  std::optional<std::string> LoadCachedFileContents(const std::string& path) override;
  std::unique_ptr<IndexFile> RawCacheLoad(const std::string& path) override;
};
