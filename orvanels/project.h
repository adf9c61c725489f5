// The workspace project, as far as the language-server core loads it.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/lsp.h"

class QueueManager;
class WorkingFiles;

// Stand-in until the project indexer brings project loading (arguments
// file, compilation database): here every file below the root is one entry.
struct Project {
  struct Entry {
    AbsolutePath path;
    std::vector<std::string> arguments;
    bool isInferred = false;
  };

  void Load(const AbsolutePath& root);
  // Queues nothing until the project indexer exists.
  void Index(QueueManager* queues, WorkingFiles* workingFiles, lsRequestId id);

  // The entry of a known file, else one for `path` with no arguments.
  // Any thread; the lists are read under the lock.
  Entry FindCompilationEntryForFile(const AbsolutePath& path) const;
  // Stores `flags` as the arguments of `path`, adding an entry when needed.
  void SetFlagsForFile(const std::vector<std::string>& flags, const AbsolutePath& path);

  std::vector<Directory> quoteIncludeDirectories;
  std::vector<Directory> angleIncludeDirectories;
  std::vector<Entry> entries;
  std::unordered_map<AbsolutePath, int> absolutePathToEntryIndex;

 private:
  mutable std::mutex mutex_;
};
