#include "orvanels/project.h"

#include "orvanels/utils.h"

void Project::Load(const AbsolutePath& root) {
  std::vector<Entry> loaded;
  // No workspace yet (the project root is set by initialize).
  if (!root.path.empty())
    GetFilesAndDirectoriesInFolder(root.path, true, true, [&](const std::string& path) {
      loaded.push_back(Entry{AbsolutePath(path), {}});
    });
  std::lock_guard<std::mutex> lock(mutex_);
  entries = std::move(loaded);
  absolutePathToEntryIndex.clear();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) absolutePathToEntryIndex[entries[i].path] = i;
}

void Project::Index(QueueManager*, WorkingFiles*, lsRequestId) {}

Project::Entry Project::FindCompilationEntryForFile(const AbsolutePath& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = absolutePathToEntryIndex.find(path);
  if (known != absolutePathToEntryIndex.end()) return entries[known->second];
  return Entry{path, {}, true};
}

void Project::SetFlagsForFile(const std::vector<std::string>& flags, const AbsolutePath& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = absolutePathToEntryIndex.find(path);
  if (known != absolutePathToEntryIndex.end()) {
    entries[known->second].arguments = flags;
    return;
  }
  absolutePathToEntryIndex[path] = static_cast<int>(entries.size());
  entries.push_back(Entry{path, flags});
}
