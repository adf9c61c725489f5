// Semantic highlighting, as far as the language-server core keeps it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvanels/match.h"

// Stand-in until the project indexer brings the per-file highlighting
// cache: entries hold only their path.
struct SemanticHighlightSymbolCache {
  struct Entry {
    std::string path;
  };

  // Rebuilds the file filter from the highlight white and black lists.
  void Init();
  // The entry of `path`, made on demand; the most recent few are kept.
  std::shared_ptr<Entry> GetCacheForFile(const std::string& path);

  std::unique_ptr<GroupMatch> match;

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> recent_;  // most recent last
};
