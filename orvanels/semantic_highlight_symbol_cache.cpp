#include "orvanels/semantic_highlight_symbol_cache.h"

#include <algorithm>

#include "orvanels/config.h"

void SemanticHighlightSymbolCache::Init() {
  match = std::make_unique<GroupMatch>(g_config->highlight.whitelist, g_config->highlight.blacklist);
}

std::shared_ptr<SemanticHighlightSymbolCache::Entry> SemanticHighlightSymbolCache::GetCacheForFile(
    const std::string& path) {
  constexpr size_t kKept = 10;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(recent_.begin(), recent_.end(), [&](auto& entry) { return entry->path == path; });
  std::shared_ptr<Entry> entry;
  if (it != recent_.end()) {
    entry = *it;
    recent_.erase(it);
  } else {
    entry = std::make_shared<Entry>(Entry{path});
    if (recent_.size() >= kKept) recent_.erase(recent_.begin());
  }
  recent_.push_back(entry);
  return entry;
}
