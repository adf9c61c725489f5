#include "orvanels/semantic_highlight_symbol_cache.h"

#include "orvanels/config.h"

void SemanticHighlightSymbolCache::Init() {
  filter = std::make_unique<GroupMatch>(g_config->highlight.whitelist, g_config->highlight.blacklist);
}

std::shared_ptr<SemanticHighlightSymbolCache::Entry> SemanticHighlightSymbolCache::GetCacheForFile(
    const std::string& path) {
  if (std::shared_ptr<Entry> entry = cache.Get(path)) return entry;
  auto entry = std::make_shared<Entry>(Entry{this, path});
  cache.Insert(path, entry);
  return entry;
}
