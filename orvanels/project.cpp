#include "orvanels/project.h"

#include "orvanels/utils.h"

void Project::Load(const AbsolutePath& root) {
  entries.clear();
  absolutePathToEntryIndex.clear();
  // No workspace yet (the project root is set by initialize).
  if (root.path.empty()) return;
  GetFilesAndDirectoriesInFolder(root.path, true, true, [&](const std::string& path) {
    entries.push_back(Entry{AbsolutePath(path), {}});
  });
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) absolutePathToEntryIndex[entries[i].filename] = i;
}

void Project::Index(QueueManager*, WorkingFiles*, lsRequestId) {}
