#include "orvanels/cache_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "orvanels/config.h"
#include "orvanels/utils.h"

namespace {

// The whole file; nothing when it cannot be opened or read (a missing file,
// a folder), unlike an empty file.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      close(fd);
      return std::nullopt;
    }
    if (count == 0) break;
    content.append(buffer, static_cast<size_t>(count));
  }
  close(fd);
  return content;
}

}  // namespace

std::shared_ptr<ICacheManager> ICacheManager::Make() { return std::make_shared<RealCacheManager>(); }

std::string ICacheManager::GetCachePath(const std::string& sourceFile) const {
  const std::string& root = g_config->projectRoot;
  std::string name;
  if (StartsWith(sourceFile, root))
    name = EscapeFileName(root) + "/" + EscapeFileName(sourceFile.substr(root.size()));
  else
    name = "@" + EscapeFileName(root) + "/" + EscapeFileName(sourceFile);
  return g_config->cacheDirectory + name;
}

void RealCacheManager::WriteToCache(IndexFile& file) {
  std::string cachePath = GetCachePath(file.path.path);
  WriteToFile(cachePath, file.fileContents);
  WriteToFile(cachePath + ".json", Serialize(g_config->cacheFormat, file));
}

std::optional<std::string> RealCacheManager::LoadCachedFileContents(const std::string& path) {
  return ReadWholeFile(path);
}

std::unique_ptr<IndexFile> RealCacheManager::RawCacheLoad(const std::string& path) {
  std::string cachePath = GetCachePath(path);
  std::optional<std::string> text = ReadWholeFile(cachePath);
  std::optional<std::string> serialized = ReadWholeFile(cachePath + ".json");
  if (!text || !serialized) return nullptr;
  return Deserialize(g_config->cacheFormat, AbsolutePath(path), *serialized, *text, IndexFile::kMajorVersion);
}
