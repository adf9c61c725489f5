#include "orvanels/cache_manager.h"

#include "orvanels/absolute_path.h"
#include "orvanels/utils.h"

std::shared_ptr<ICacheManager> ICacheManager::Make() { return std::make_shared<ICacheManager>(); }

std::optional<std::string> ICacheManager::LoadCachedFileContents(const std::string& path) {
  return ReadContent(AbsolutePath(path));
}
